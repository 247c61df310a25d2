// The start-up load of a sealed diary: read piece by piece from the disk and opened chunk by
// chunk into the book, never held whole, with the progress window shown; a file that is not
// sound is read whole as before, with what authenticated kept and a copy of the file.
#include "storage/DiaryFile.h"

#include "storage/KeptCopy.h"
#include "storage/SealedDiary.h"
#include "support/DiaryRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace wrenfold {
namespace {

using test::TempFolder;

const std::string Monday = "Monday, 4 March 2024";
const std::string Today = "Tuesday, 5 March 2024";
const std::string Folded = "sesame street";

std::vector<DiaryEntry> bookOf(int pages) {
    std::vector<DiaryEntry> book;
    for (int i = 0; i < pages; ++i) {
        std::string text;
        for (int line = 0; line < 6; ++line) {
            text += "Page " + std::to_string(i) + " line " + std::to_string(line) +
                    ": caf\xC3\xA9 \xE2\x80\x94 a day by the sea\r\n";
        }
        book.push_back({text, Monday, "memo " + std::to_string(i)});
    }
    book.push_back({"today's page\r\n", Today, "today"});
    return book;
}

// The machine's file system, whose readers hand the diary out in pieces that end where the
// test says; it counts the diary's whole reads.
class PieceFileSystem final : public test::ForwardingFileSystem {
public:
    std::string diaryPath;
    std::function<std::size_t(std::size_t offset)> pieceAt; // the next piece's size
    int wholeReads = 0;

    Status readFile(const std::string& path, std::string& bytes) override {
        wholeReads += path == diaryPath ? 1 : 0;
        return real_->readFile(path, bytes);
    }
    std::unique_ptr<FileReader> openForReading(const std::string& path, Status& status) override {
        std::unique_ptr<FileReader> file = real_->openForReading(path, status);
        if (!file || path != diaryPath || !pieceAt) {
            return file;
        }
        return std::make_unique<Pieces>(std::move(file), pieceAt);
    }

private:
    class Pieces final : public FileReader {
    public:
        Pieces(std::unique_ptr<FileReader> file, std::function<std::size_t(std::size_t)> pieceAt)
            : file_(std::move(file)), pieceAt_(std::move(pieceAt)) {}
        Status read(char* buffer, std::size_t size, std::size_t& got) override {
            const Status status =
                file_->read(buffer, std::min(size, std::max<std::size_t>(1, pieceAt_(at_))), got);
            at_ += got;
            return status;
        }

    private:
        std::unique_ptr<FileReader> file_;
        std::function<std::size_t(std::size_t)> pieceAt_;
        std::size_t at_ = 0;
    };
};

// Anna's sealed diary in a folder of its own, and the runs that load it.
struct SealedLoad {
    TempFolder folder;
    AppState state;
    PieceFileSystem files;
    test::FixedClock clock{"2024-03-05"};
    test::FakeStorageHost host;
    SealedKeyring keyring;
    StorageState store;
    StorageContext context{state, files, clock, host, windows1252(), &keyring, &store};
    std::vector<DiaryEntry> book = bookOf(1500);
    std::string file;

    SealedLoad() {
        restart();
        keyring.password = SecretBytes::copyOf(Folded);
        state.Entries = book;
        state.EntryCount = static_cast<std::int32_t>(book.size());
        state.CurrentEntry = state.EntryCount;
        state.SealOn = true;
        EXPECT_TRUE(SaveWork(context, false, {book.back().Memo, book.back().PageText}));
        file = test::readBytes(state.DiaryPath);
        EXPECT_TRUE(sealed::looksSealed(file));
    }
    void restart() {
        state = AppState();
        store = StorageState();
        test::useFolder(state, folder);
        files.diaryPath = state.DiaryPath;
        host = test::FakeStorageHost();
        keyring.clear();
        keyring.params = {1, 8192};
    }
    // A new run: the sign-in (which keeps the diary's key), then the load.
    LoadedDiary signInAndLoad() {
        restart();
        files.wholeReads = 0;
        state.StoredEntryCount = static_cast<std::int32_t>(book.size());
        EXPECT_EQ(SignIn(context, SecretBytes::copyOf(Folded), true), SignInOutcome::Accepted);
        const LoadedDiary loaded = LoadDiaryFile(context, true, state.CurrentEntry);
        host.displayLoadedBook();
        return loaded;
    }
    std::vector<DiaryEntry> loadedBook() const {
        return {state.Entries.begin(), state.Entries.begin() + state.EntryCount};
    }
    // Where the file's chunks begin (their length prefixes).
    std::vector<std::size_t> chunkStarts() const {
        std::vector<std::size_t> starts;
        for (std::size_t at = keyring.dataKey.header.size() + 24; at + 4 <= file.size();) {
            std::size_t length = 0;
            for (int i = 3; i >= 0; --i) {
                length = (length << 8) | static_cast<unsigned char>(file[at + i]);
            }
            starts.push_back(at);
            at += 4 + length;
        }
        return starts;
    }
};

// Pieces of every kind of size, and pieces that end at every boundary of the file's parts:
// the book comes whole, and the file is never read whole.
TEST(SealedLoad, ReadsTheBookInPiecesWithoutEverHoldingTheFileWhole) {
    SealedLoad rig;
    ASSERT_GT(rig.file.size(), 3 * sealed::ChunkSize) << "a book of several chunks";
    rig.signInAndLoad();
    const std::vector<std::size_t> chunks = rig.chunkStarts();
    ASSERT_GE(chunks.size(), 4u);
    std::vector<std::size_t> cuts = {rig.keyring.dataKey.header.size(),
                                     rig.keyring.dataKey.header.size() + 24};
    for (const std::size_t start : chunks) {
        cuts.push_back(start);
        cuts.push_back(start + 4);
        cuts.push_back(start + 1);
    }
    std::sort(cuts.begin(), cuts.end());
    struct Case {
        std::string what;
        std::function<std::size_t(std::size_t)> pieceAt;
    };
    const std::vector<Case> cases = {
        {"pieces of 7 bytes", [](std::size_t) { return 7; }},
        {"pieces of 4096 bytes", [](std::size_t) { return 4096; }},
        {"pieces of a chunk with its length",
         [](std::size_t) { return sealed::ChunkSize + 17 + 4; }},
        {"pieces of a chunk and a byte", [](std::size_t) { return sealed::ChunkSize + 22; }},
        {"pieces that end at every boundary",
         [cuts](std::size_t at) {
             const auto next = std::upper_bound(cuts.begin(), cuts.end(), at);
             return next == cuts.end() ? std::size_t{1} << 20 : *next - at;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.files.pieceAt = c.pieceAt;
        const LoadedDiary loaded = rig.signInAndLoad();
        EXPECT_TRUE(loaded.messages.empty());
        EXPECT_EQ(rig.loadedBook(), rig.book);
        EXPECT_TRUE(rig.store.DiarySealed);
        EXPECT_FALSE(rig.store.DiaryUnreadable);
        EXPECT_FALSE(rig.store.DiaryEnciphered);
        EXPECT_EQ(rig.files.wholeReads, 0) << "the diary was read whole";
        EXPECT_TRUE(test::siblingsBeside(rig.state.DiaryPath).empty());
    }
}

// Damage in the middle of the stream, in pieces: the pages of the chunks that authenticated
// before it are read, the user is told, a copy of the file as it was is kept, and the next
// save does not lose it.
TEST(SealedLoad, DamageMidStreamKeepsThePagesBeforeItAndACopy) {
    SealedLoad rig;
    rig.signInAndLoad();
    const std::vector<std::size_t> chunks = rig.chunkStarts();
    ASSERT_GE(chunks.size(), 4u);
    struct Case {
        std::string what;
        std::string bytes;
    };
    std::string flipped = rig.file;
    flipped[chunks[2] + 100] = static_cast<char>(flipped[chunks[2] + 100] ^ 0x04);
    const std::vector<Case> cases = {
        {"a byte of the third chunk changed", flipped},
        {"cut in the third chunk's length", rig.file.substr(0, chunks[2] + 2)},
        {"cut before the final chunk", rig.file.substr(0, chunks.back())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(rig.folder.path())) {
            if (entry.path().filename().string().find(".damaged") != std::string::npos) {
                std::filesystem::remove(entry.path());
            }
        }
        test::writeBytes(rig.state.DiaryPath, c.bytes);
        rig.files.pieceAt = [](std::size_t) { return 4096; };
        const LoadedDiary loaded = rig.signInAndLoad();
        ASSERT_EQ(loaded.messages.size(), 1u);
        EXPECT_NE(loaded.messages[0].find("is damaged"), std::string::npos) << loaded.messages[0];
        const std::size_t read = static_cast<std::size_t>(rig.state.EntryCount) - 1;
        EXPECT_GT(read, 100u) << "the pages of the first two chunks";
        EXPECT_LT(read, rig.book.size() - 1);
        for (std::size_t i = 0; i + 1 < read; ++i) {
            EXPECT_EQ(rig.state.Entries[i], rig.book[i]) << i;
        }
        const std::string copy = rig.state.DiaryPath + std::string(DamagedCopySuffix);
        ASSERT_TRUE(test::fileExists(copy));
        EXPECT_TRUE(test::readBytes(copy) == c.bytes);
        EXPECT_TRUE(rig.store.DiarySealed);
    }
}

// The progress window is up while the diary opens, with the share of the file read, and
// down before the book is shown.
TEST(SealedLoad, TheProgressWindowShowsWhileTheDiaryOpens) {
    SealedLoad rig;
    rig.files.pieceAt = [](std::size_t) { return 64 * 1024; };
    rig.signInAndLoad();
    const std::vector<std::string> log = rig.host.loadLog();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0], "busy");
    EXPECT_EQ(log[1], "show:Opening your sealed diary.");
    EXPECT_EQ(log[log.size() - 3], "progress:100% complete");
    EXPECT_EQ(log[log.size() - 2], "hide");
    EXPECT_EQ(log.back(), "display");
    int last = -1;
    for (std::size_t i = 2; i + 2 < log.size(); ++i) {
        ASSERT_EQ(log[i].rfind("progress:", 0), 0u) << log[i];
        const int percent = std::stoi(log[i].substr(9));
        EXPECT_GT(percent, last) << log[i];
        last = percent;
    }
    EXPECT_GE(log.size(), 5u + rig.file.size() / (64 * 1024) / 2) << "the percentage moves";

    // The same for a file read whole (here, damaged).
    std::string damaged = rig.file;
    damaged[damaged.size() - 5] = static_cast<char>(damaged[damaged.size() - 5] ^ 0x01);
    test::writeBytes(rig.state.DiaryPath, damaged);
    rig.signInAndLoad();
    const std::vector<std::string> again = rig.host.loadLog();
    EXPECT_EQ(std::count(again.begin(), again.end(), "hide"),
              std::count_if(again.begin(), again.end(),
                            [](const std::string& e) { return e.rfind("show:", 0) == 0; }));
    EXPECT_EQ(again.back(), "display");
    EXPECT_NE(std::find(again.begin(), again.end(), "show:Opening your sealed diary."),
              again.end());
}

} // namespace
} // namespace wrenfold
