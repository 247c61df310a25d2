#pragma once

#include "storage/AppState.h"
#include "storage/DiaryFile.h"
#include "storage/LineCipher.h"
#include "storage/SaveQueue.h"
#include "storage/SealedDiary.h"
#include "storage/StorageHost.h"
#include "storage/StorageState.h"
#include "support/FakeStorageHost.h"
#include "support/FixedClock.h"
#include "support/ForwardingFileSystem.h"
#include "support/SiblingFiles.h"
#include "system/FileSystem.h"
#include "system/PosixFileSystem.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace wrenfold {

inline bool operator==(const DiaryEntry& a, const DiaryEntry& b) {
    return a.PageText == b.PageText && a.DateText == b.DateText && a.Memo == b.Memo;
}
inline void PrintTo(const DiaryEntry& entry, std::ostream* out) {
    *out << "{memo \"" << entry.Memo << "\", date \"" << entry.DateText << "\", page \""
         << entry.PageText << "\"}";
}

} // namespace wrenfold

namespace wrenfold::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wrenfold-diary-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool fileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

// Sets the user file set of the user anna in folder.
inline void useFolder(AppState& state, const TempFolder& folder) {
    state.UserName = "anna";
    state.DiaryPath = folder.file("anna.dry");
    state.PrefsPath = folder.file("anna.prf");
    state.TempPath = folder.file("temp.tmp");
}

inline unsigned modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777u) : 0u;
}

// One page of a diary file as a test writes it by hand.
struct FilePage {
    std::string memo;
    std::string date;
    std::vector<std::string> lines; // the page text's lines
};

inline const std::string Terminator = "'twas brillig and the slithy toves...all mimsy were...";

// The plain form of these pages, written line by line.
inline std::string plainFile(const std::vector<FilePage>& pages) {
    std::string bytes;
    for (const auto& page : pages) {
        bytes += page.memo + "\r\n" + page.date + "\r\n";
        for (const auto& line : page.lines) {
            bytes += line + "\r\n";
        }
        bytes += Terminator + "\r\n";
    }
    return bytes;
}

// The enciphered form: the marker, then every line enciphered on its own. A page's lines are
// joined into one text first, as the program writes them.
inline std::string encipheredFile(const std::vector<FilePage>& pages) {
    std::string bytes = "msvcrt.dll\r\n";
    for (const auto& page : pages) {
        std::string text;
        for (std::size_t i = 0; i < page.lines.size(); ++i) {
            text += (i == 0 ? "" : "\r\n") + page.lines[i];
        }
        for (const std::string* line :
             {&page.memo, &page.date, &std::as_const(text), &Terminator}) {
            bytes += Encipher(true, *line) + "\r\n";
        }
    }
    return bytes;
}

// The file system of this machine, with failures a test asks for and a count of the writes.
class FaultyFileSystem final : public ForwardingFileSystem {
public:
    explicit FaultyFileSystem(PosixCalls calls = PosixCalls::system())
        : ForwardingFileSystem(calls) {}

    // Paths whose reading, or whose durable or atomic writing, fails.
    std::vector<std::string> failRead;
    std::vector<std::string> failWrite;
    std::atomic<int> durableWrites = 0;
    std::atomic<int> atomicWrites = 0;
    std::atomic<bool> overlapped = false; // a file's write began while another one of it ran
    // Run inside every write (on the thread that writes): before it goes to disk, with the
    // path and the bytes, and once it is done.
    std::function<void(const std::string&, std::string_view)> duringWrite;
    std::function<void(const std::string&)> afterWrite;

    Status readFile(const std::string& path, std::string& bytes) override {
        if (listed(failRead, path)) {
            bytes.clear();
            return Status::failure("Could not read \"" + path + "\": Input/output error.");
        }
        return real_->readFile(path, bytes);
    }
    Status writeFileDurably(const std::string& path, std::string_view bytes) override {
        ++durableWrites;
        return write(path, bytes, [&] { return real_->writeFileDurably(path, bytes); });
    }
    Status replaceFileAtomically(const std::string& path, std::string_view bytes) override {
        return replaceFileAtomicallyAfter(path, bytes, [] { return Status(); });
    }
    Status replaceFileAtomicallyAfter(const std::string& path, std::string_view bytes,
                                      const std::function<Status()>& ready) override {
        ++atomicWrites;
        return write(path, bytes,
                     [&] { return real_->replaceFileAtomicallyAfter(path, bytes, ready); });
    }
    // A new file (a kept copy, a version) counts with the atomic writes.
    Status createFileDurably(const std::string& path, std::string_view bytes) override {
        ++atomicWrites;
        return write(path, bytes, [&] { return real_->createFileDurably(path, bytes); });
    }

private:
    static bool listed(const std::vector<std::string>& paths, const std::string& path) {
        for (const auto& p : paths) {
            if (p == path) {
                return true;
            }
        }
        return false;
    }
    template <typename Write>
    Status write(const std::string& path, std::string_view bytes, Write&& doWrite) {
        {
            std::lock_guard lock(mutex_);
            if (!writing_.insert(path).second) {
                overlapped = true;
            }
        }
        if (duringWrite) {
            duringWrite(path, bytes);
        }
        Status status = listed(failWrite, path)
                            ? Status::failure("Could not write \"" + path + "\": No space left.")
                            : doWrite();
        if (afterWrite) {
            afterWrite(path);
        }
        std::lock_guard lock(mutex_);
        writing_.erase(path);
        return status;
    }

    std::mutex mutex_;
    std::set<std::string> writing_;
};

// Everything a diary test works on: a folder of its own with anna's file set, a set clock
// and the test host. files is the real file system, with failures on request.
struct DiaryRig {
    TempFolder folder;
    AppState state;
    FaultyFileSystem files;
    FixedClock clock{"2024-03-05"};
    FakeStorageHost host;
    // The run's sealed keys; tests that seal make them with the fastest parameters.
    SealedKeyring keyring;
    // What storage keeps for itself, and the saves (a writing under way ends before files go).
    StorageState store;
    SaveQueue saves;
    StorageContext context{state, files, clock, host, windows1252(), &keyring, &store, &saves};

    explicit DiaryRig(PosixCalls calls = PosixCalls::system()) : files(calls) {
        useFolder(state, folder);
    }
    // A new run on the same folder: the state and the windows as at program start.
    void restart() {
        saves.reset();
        store = StorageState();
        state = AppState();
        useFolder(state, folder);
        host = FakeStorageHost();
        const sealed::KdfParams params = keyring.params;
        keyring.clear();
        keyring.params = params;
    }
    // Fills the book with these entries, the last of them today's page and shown, and puts
    // its memo and page text into the windows.
    void setBook(const std::vector<DiaryEntry>& entries) {
        state.EntryCount = static_cast<std::int32_t>(entries.size());
        state.CurrentEntry = state.EntryCount;
        if (state.Entries.size() < entries.size()) {
            state.Entries.resize(entries.size());
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            state.Entries[i] = entries[i];
        }
        host.memo = entries.back().Memo;
        host.page = entries.back().PageText;
    }
    // The start-up load, as the start-up sequence calls it.
    void load() { load(files.probeReadable(state.DiaryPath)); }
    void load(bool fileAlreadyExists) {
        const LoadedDiary loaded = LoadDiaryFile(context, fileAlreadyExists, state.CurrentEntry);
        host.displayLoadedBook();
        FinishDiaryLoad(context, loaded, host.formPreferences());
    }
    std::string diary() const { return readBytes(state.DiaryPath); }
    void setDiary(const std::string& bytes) const { writeBytes(state.DiaryPath, bytes); }
    // The texts of the entries in use.
    std::vector<DiaryEntry> book() const {
        return {state.Entries.begin(), state.Entries.begin() + state.EntryCount};
    }
};

} // namespace wrenfold::test
