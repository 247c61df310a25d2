// The sealed envelope piece by piece: a file opened as it comes from the disk gives what the
// whole file opened with the kept key gives, whatever the pieces and wherever the damage; a
// book sealed with a pause after every chunk is the same file as one sealed at once.
#include "storage/SealedEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace wrenfold;
using namespace wrenfold::sealed;

namespace {

constexpr KdfParams Low{1, 8192};
constexpr std::size_t StreamHeader = 24;
constexpr std::size_t Overhead = 17;

std::string bookOf(std::size_t size) {
    std::string book(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        book[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    }
    return book;
}

DataKey lowKey() {
    DataKey key;
    std::string detail;
    EXPECT_EQ(makeDataKey(SecretBytes::copyOf("pass"), Low, key, detail), OpenStatus::Opened)
        << detail;
    return key;
}

// Where a file's chunks begin (their length prefixes), after the header and stream header.
std::vector<std::size_t> chunkStarts(std::string_view file, std::size_t headerSize) {
    std::vector<std::size_t> starts;
    for (std::size_t at = headerSize + StreamHeader; at + 4 <= file.size();) {
        std::size_t length = 0;
        for (int i = 3; i >= 0; --i) {
            length = (length << 8) | static_cast<unsigned char>(file[at + i]);
        }
        starts.push_back(at);
        at += 4 + length;
    }
    return starts;
}

struct Streamed {
    OpenResult result;
    std::string plain;       // everything the sink was given
    std::size_t refusedAt{}; // how much of the file had been offered when take() said no
    bool refused = false;
};

// Offers the file in pieces that end at the given offsets (and at its end).
Streamed streamedAt(std::string_view file, const DataKey& key, std::vector<std::size_t> cuts) {
    Streamed out;
    StreamOpening opening(key, [&](std::string_view plain) { out.plain += plain; });
    cuts.push_back(file.size());
    std::sort(cuts.begin(), cuts.end());
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        if (cut <= at || cut > file.size()) {
            continue;
        }
        if (!opening.take(file.substr(at, cut - at))) {
            out.refused = true;
            out.refusedAt = cut;
            break;
        }
        at = cut;
    }
    out.result = opening.finish();
    return out;
}

Streamed streamedIn(std::string_view file, const DataKey& key, std::size_t piece) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = piece; at < file.size(); at += piece) {
        cuts.push_back(at);
    }
    return streamedAt(file, key, cuts);
}

// Every place where one part of the file meets the next, and a byte either side of it.
std::vector<std::size_t> everyBoundary(std::string_view file, std::size_t headerSize) {
    std::vector<std::size_t> cuts;
    auto around = [&](std::size_t at) {
        for (const std::size_t cut : {at - 1, at, at + 1}) {
            cuts.push_back(cut);
        }
    };
    around(headerSize);
    around(headerSize + StreamHeader);
    for (const std::size_t start : chunkStarts(file, headerSize)) {
        around(start);
        around(start + 4);
    }
    return cuts;
}

TEST(SealedStream, OpensInPiecesOfAnySizeAndAtEveryBoundaryAsTheWholeFileOpens) {
    const DataKey key = lowKey();
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, ChunkSize - 1, ChunkSize,
                                   ChunkSize + 1, 3 * ChunkSize + 100}) {
        const std::string book = bookOf(size);
        const std::string file = sealWith(book, key);
        ASSERT_TRUE(openWith(file, key).ok());
        std::vector<std::size_t> pieces = {
            1, 3, 4, 23, 24, 4096, ChunkSize, ChunkSize + Overhead + 4, file.size()};
        for (const std::size_t piece : pieces) {
            const Streamed streamed = streamedIn(file, key, piece);
            EXPECT_EQ(streamed.result.status, OpenStatus::Opened)
                << size << " bytes in pieces of " << piece << ": " << streamed.result.detail;
            EXPECT_TRUE(streamed.plain == book) << size << " bytes in pieces of " << piece;
            EXPECT_TRUE(streamed.result.plain.empty());
        }
        const Streamed cut = streamedAt(file, key, everyBoundary(file, key.header.size()));
        EXPECT_EQ(cut.result.status, OpenStatus::Opened) << size << ": " << cut.result.detail;
        EXPECT_TRUE(cut.plain == book) << size << " bytes cut at every boundary";
    }
}

// The sink gets the chunks that authenticated before the damage, no more: what the whole file
// opened with the kept key keeps; and the file is Damaged with the same words.
TEST(SealedStream, DamageAnywhereGivesTheChunksBeforeItAndIsToldAsTheWholeFileTellsIt) {
    const DataKey key = lowKey();
    const std::string book = bookOf(3 * ChunkSize + 100);
    const std::string file = sealWith(book, key);
    const std::size_t header = key.header.size();
    const std::vector<std::size_t> chunks = chunkStarts(file, header);
    ASSERT_EQ(chunks.size(), 4u);
    auto flipped = [&](std::size_t at) {
        std::string bytes = file;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        return bytes;
    };
    struct Case {
        std::string what;
        std::string bytes;
        std::size_t chunksKept;
        bool sameWords; // the whole file's words: the header itself reads
    };
    const std::vector<Case> cases = {
        {"the header", flipped(10), 0, false},
        {"the stream header", flipped(header + 5), 0, true},
        {"the first length", flipped(chunks[0] + 1), 0, true},
        {"the first chunk", flipped(chunks[0] + 4 + 100), 0, true},
        {"the third length", flipped(chunks[2] + 2), 2, true},
        {"the third chunk", flipped(chunks[2] + 4 + ChunkSize), 2, true},
        {"the last tag", flipped(file.size() - 1), 3, true},
        {"a byte after the end", file + "x", 4, true},
        {"cut in the header", file.substr(0, header - 1), 0, false},
        {"cut in the stream header", file.substr(0, header + 3), 0, true},
        {"cut before the second chunk", file.substr(0, chunks[1]), 1, true},
        {"cut in the second length", file.substr(0, chunks[1] + 2), 1, true},
        {"cut in the fourth chunk", file.substr(0, file.size() - 1), 3, true},
        {"the final chunk dropped", file.substr(0, chunks[3]), 3, true},
    };
    for (const Case& c : cases) {
        const OpenResult whole = openWith(c.bytes, key);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}, c.bytes.size()}) {
            SCOPED_TRACE(c.what + ", pieces of " + std::to_string(piece));
            const Streamed streamed = streamedIn(c.bytes, key, piece);
            EXPECT_EQ(streamed.result.status, OpenStatus::Damaged);
            EXPECT_EQ(whole.status, OpenStatus::Damaged);
            const std::size_t kept = std::min(c.chunksKept * ChunkSize, book.size());
            EXPECT_EQ(streamed.plain.size(), kept);
            EXPECT_TRUE(streamed.plain == book.substr(0, kept));
            EXPECT_TRUE(streamed.plain == whole.plain) << "what openWith keeps";
            if (c.sameWords) {
                EXPECT_EQ(streamed.result.detail, whole.detail);
            } else {
                EXPECT_FALSE(streamed.result.detail.empty());
            }
        }
    }
    // Once refused, nothing more is taken.
    const std::string damaged = flipped(chunks[1] + 50);
    const Streamed refused = streamedIn(damaged, key, 4096);
    ASSERT_TRUE(refused.refused);
    EXPECT_GT(refused.refusedAt, chunks[1]);
    EXPECT_LE(refused.refusedAt, chunks[2] + 4096);
}

TEST(SealedStream, TheHeaderOfAnotherKeyIsRefusedBeforeAnyChunk) {
    const DataKey key = lowKey();
    const DataKey other = lowKey();
    const std::string file = sealWith(bookOf(2 * ChunkSize), other);
    const Streamed streamed = streamedIn(file, key, 4096);
    EXPECT_EQ(streamed.result.status, OpenStatus::Damaged);
    EXPECT_EQ(streamed.result.detail, "the header is not the one of the kept key");
    EXPECT_TRUE(streamed.plain.empty());
}

// A pause after every chunk but the last; the file is the one sealWith writes at once (the
// same header, the same chunk lengths) and opens to the book. false from the pause stops.
TEST(SealedStream, SealingWithAPauseBetweenChunksWritesTheSameFileAndCanBeStopped) {
    const DataKey key = lowKey();
    for (const std::size_t size :
         {std::size_t{0}, ChunkSize, ChunkSize + 1, 3 * ChunkSize, 3 * ChunkSize + 7}) {
        SCOPED_TRACE(size);
        const std::string book = bookOf(size);
        std::string paused;
        std::size_t pauses = 0;
        ASSERT_TRUE(sealWith(book, key, paused, [&] {
            ++pauses;
            return true;
        }));
        const std::size_t chunks = std::max<std::size_t>(1, (size + ChunkSize - 1) / ChunkSize);
        EXPECT_EQ(pauses, chunks - 1);
        const std::string atOnce = sealWith(book, key);
        EXPECT_EQ(paused.size(), atOnce.size());
        EXPECT_EQ(paused.substr(0, key.header.size()), key.header);
        EXPECT_EQ(chunkStarts(paused, key.header.size()), chunkStarts(atOnce, key.header.size()));
        const OpenResult opened = openWith(paused, key);
        ASSERT_TRUE(opened.ok()) << opened.detail;
        EXPECT_TRUE(opened.plain == book);
    }
    std::string stopped;
    std::size_t pauses = 0;
    EXPECT_FALSE(sealWith(bookOf(3 * ChunkSize + 7), key, stopped, [&] { return ++pauses < 2; }));
    EXPECT_EQ(pauses, 2u);
    EXPECT_FALSE(openWith(stopped, key).ok());
}

} // namespace
