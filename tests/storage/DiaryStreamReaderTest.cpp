// The diary file read piece by piece, against the same bytes read whole: whatever the pieces,
// it gives what ReadDiary gives for a file without damage, and gives up on every file that
// ReadDiary finds damaged (which the load then reads whole).
#include "storage/DiaryFormat.h"

#include "storage/DiaryFile.h"
#include "support/DiaryRig.h"
#include "support/FakeStorageHost.h"
#include "support/FixedClock.h"
#include "system/CodePage.h"
#include "system/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wrenfold {
namespace {

using test::encipheredFile;
using test::FilePage;
using test::plainFile;

struct Streamed {
    bool gaveUp = false;
    DiaryReadResult result;
    std::vector<std::size_t> progress; // the counts entryRead was given
};

// Hands the bytes to the reader in pieces of at most piece bytes, as many as room() takes.
Streamed streamed(const std::string& bytes, std::size_t piece) {
    Streamed out;
    DiaryStreamReader reader([&](std::size_t count) { out.progress.push_back(count); },
                             windows1252(), 4);
    std::size_t pos = 0;
    while (pos < bytes.size() && !reader.gaveUp()) {
        std::size_t size = 0;
        char* room = reader.room(size);
        const std::size_t count = std::min({size, piece, bytes.size() - pos});
        std::copy_n(bytes.data() + pos, count, room);
        pos += count;
        reader.took(count);
    }
    if (!reader.gaveUp()) {
        reader.finish();
    }
    out.gaveUp = reader.gaveUp();
    if (!out.gaveUp) {
        out.result = reader.take();
    }
    return out;
}

// What the whole reading gives, and what the streamed one gives in pieces of every size. A file
// that reads cleanly only in the form its first line does not tell is left to the whole
// reading too (wholeOnly).
void expectSameAsWhole(const std::string& bytes, const std::string& what, bool wholeOnly = false) {
    std::vector<std::size_t> progress;
    const DiaryReadResult whole =
        ReadDiary(bytes, [&](std::size_t count) { progress.push_back(count); });
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64},
                                    std::size_t{1000}, bytes.size() + 1}) {
        const Streamed stream = streamed(bytes, piece);
        if (whole.damage.any() || whole.entries.empty() || wholeOnly) {
            EXPECT_TRUE(stream.gaveUp) << what << ", pieces of " << piece;
            continue;
        }
        ASSERT_FALSE(stream.gaveUp) << what << ", pieces of " << piece;
        EXPECT_EQ(stream.result.entries, whole.entries) << what << ", pieces of " << piece;
        EXPECT_EQ(stream.result.enciphered, whole.enciphered) << what;
        EXPECT_EQ(stream.result.utf8, whole.utf8) << what;
        EXPECT_FALSE(stream.result.damage.any()) << what;
        EXPECT_EQ(stream.progress, progress) << what << ", pieces of " << piece;
    }
}

const std::vector<FilePage> Pages = {
    {"first memo", "Monday, 4 March 2024", {"a line", "", "another line"}},
    {"", "", {}},
    {"caf\xE9 memo", "Tuesday, 5 March 2024", {std::string(700, 'x'), "\x93quoted\x94"}},
    {"last", "Wednesday, 6 March 2024", {"one"}},
};

TEST(DiaryStreamReader, ReadsEveryFormAsTheWholeReadingDoesInPiecesOfAnySize) {
    const std::string mark(Utf8Mark);
    std::string utf8Plain =
        mark + plainFile({{"\xD0\x96 memo", "Monday", {"\xCE\xB1\xCE\xB2", "x"}}});
    std::string utf8Enciphered =
        mark + encipheredFile({{"\xD0\x96 memo", "Monday", {"\xD1\x8F\xD1\x91 \xCF\x89", "y"}}});
    const struct {
        const char* what;
        std::string bytes;
        bool wholeOnly = false;
    } cases[] = {
        {"plain", plainFile(Pages)},
        {"enciphered", encipheredFile(Pages)},
        {"plain in UTF-8", utf8Plain},
        {"enciphered in UTF-8", utf8Enciphered},
        {"one page", plainFile({Pages[0]})},
        {"lone LF line ends",
         [] {
             std::string bytes = plainFile(Pages);
             bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
             return bytes;
         }()},
        {"lone CR line ends",
         [] {
             std::string bytes = plainFile(Pages);
             bytes.erase(std::remove(bytes.begin(), bytes.end(), '\n'), bytes.end());
             return bytes;
         }()},
        {"a first memo that reads as the marker", plainFile({{"msvcrt.dll", "Monday", {"p"}}}),
         true},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        expectSameAsWhole(c.bytes, c.what, c.wholeOnly);
    }
}

// Every file one change away from a whole one (a byte flipped, dropped, or the file cut short
// at any point): each reading the whole file finds damaged is given up, and each it reads
// cleanly is read the same.
TEST(DiaryStreamReader, GivesUpOnEveryDamageTheWholeReadingFinds) {
    for (const std::string& whole : {plainFile(Pages), encipheredFile(Pages)}) {
        for (std::size_t at = 0; at < whole.size(); at += 7) {
            std::string flipped = whole;
            flipped[at] = static_cast<char>(flipped[at] ^ 0x04);
            expectSameAsWhole(flipped, "a bit flipped at " + std::to_string(at));
            std::string dropped = whole;
            dropped.erase(at, 1);
            expectSameAsWhole(dropped, "a byte dropped at " + std::to_string(at));
            expectSameAsWhole(whole.substr(0, at), "cut short at " + std::to_string(at));
        }
        expectSameAsWhole(whole + "\r\n", "an empty line after the last page");
        expectSameAsWhole(whole + "\n", "an odd line end after the last page");
    }
}

// The start-up load of diaries of many pieces from the machine's file system: a whole one is
// read piece by piece, one with damage in its last piece read again whole; both as the bytes
// read whole give, with the progress and the message of the damage.
TEST(DiaryStreamReader, TheLoadReadsABigDiaryFromTheDiskAsItsBytesRead) {
    std::vector<FilePage> pages;
    for (int i = 0; i < 900; ++i) {
        pages.push_back({"memo " + std::to_string(i),
                         "Monday, 4 March 2024",
                         {std::string(500 + i % 300, static_cast<char>('a' + i % 26)), "end"}});
    }
    const std::string whole = encipheredFile(pages);
    ASSERT_GT(whole.size(), 2 * 256'000u); // more than two pieces of 256 KB
    const std::string damaged = whole.substr(0, whole.size() - 30); // the last page cut short
    for (const std::string* bytes : {&whole, &damaged}) {
        const bool isWhole = bytes == &whole;
        SCOPED_TRACE(isWhole ? "whole" : "cut short");
        test::TempFolder folder;
        AppState state;
        test::useFolder(state, folder);
        state.StoredEntryCount = 900;
        test::writeBytes(state.DiaryPath, *bytes);
        PosixFileSystem files;
        test::FixedClock clock;
        test::FakeStorageHost host;
        StorageContext context{state, files, clock, host};

        const LoadedDiary loaded = LoadDiaryFile(context, true, state.CurrentEntry);

        const DiaryReadResult expected = ReadDiary(*bytes);
        ASSERT_EQ(expected.damage.any(), !isWhole);
        ASSERT_EQ(state.EntryCount, static_cast<std::int32_t>(expected.entries.size()) + 1);
        for (std::size_t i = 0; i < expected.entries.size(); ++i) {
            ASSERT_EQ(state.Entries[i], expected.entries[i]) << i;
        }
        EXPECT_TRUE(state.EncipherOn);
        EXPECT_EQ(loaded.messages.size(), isWhole ? 0u : 1u);
        // A damaged file is shown reading again when it is read whole.
        EXPECT_EQ(host.logged("show:").size(), isWhole ? 1u : 2u);
        EXPECT_EQ(host.logged("hide").size(), host.logged("show:").size());
        if (isWhole) {
            EXPECT_EQ(host.logged("progress:").size(), expected.entries.size());
        }
        EXPECT_EQ(host.logged("progress:").back(), "progress:100% complete");
    }
}

} // namespace
} // namespace wrenfold
