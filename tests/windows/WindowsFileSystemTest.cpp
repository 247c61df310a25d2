// What the file system does on Windows alone: the hidden and read-only attributes, files that
// another program holds open, devices, names in the ANSI code page, and locks between
// processes. The cases that hold on every system are in FileSystemContractTest.
#include "system/FileSystem.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace wrenfold {
namespace {

namespace fs = std::filesystem;

// The test paths are ASCII but for the one test of the code page, which converts its own.
std::wstring ascii(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

DWORD attributesOf(const std::string& path) {
    return ::GetFileAttributesW(ascii(path).c_str());
}

class WindowsFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        const fs::path base = fs::temp_directory_path();
        for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
            const fs::path candidate = base / ("wrenfold-windows-" + std::to_string(random()));
            if (fs::create_directory(candidate)) {
                dir_ = candidate.string();
            }
        }
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name) const { return files_->join(dir_, name); }

    static void put(const std::string& file, const std::string& bytes) {
        std::ofstream out(fs::path(file), std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good()) << file;
    }

    static std::string contentOf(const std::string& file) {
        std::ifstream in(fs::path(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::string> namesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    std::unique_ptr<FileSystem> files_ = makeNativeFileSystem();
};

// A handle on path that lets nobody delete or rename the file, as a virus scanner's may.
HANDLE holdOpen(const std::string& path, DWORD share) {
    return ::CreateFileW(ascii(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(WindowsFileSystemTest, HidingChangesTheHiddenAttributeAlone) {
    put(path("diary"), "x");
    ASSERT_TRUE(::SetFileAttributesW(ascii(path("diary")).c_str(),
                                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(files_->setHidden(path("diary"), true));
    EXPECT_EQ(attributesOf(path("diary")),
              DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN});
    ASSERT_TRUE(files_->setHidden(path("diary"), false));
    EXPECT_EQ(attributesOf(path("diary")), DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE});
}

// Whichever way a hidden file is written again, it stays hidden.
TEST_F(WindowsFileSystemTest, AHiddenFileStaysHiddenWhenWritten) {
    put(path("source"), "copied");
    put(path("diary"), "old");
    ASSERT_TRUE(files_->setHidden(path("diary"), true));
    ASSERT_TRUE(files_->writeFileDurably(path("diary"), "written"));
    EXPECT_NE(attributesOf(path("diary")) & FILE_ATTRIBUTE_HIDDEN, 0u);
    ASSERT_TRUE(files_->replaceFileAtomically(path("diary"), "replaced"));
    EXPECT_NE(attributesOf(path("diary")) & FILE_ATTRIBUTE_HIDDEN, 0u);
    ASSERT_TRUE(files_->copyFile(path("source"), path("diary")));
    EXPECT_NE(attributesOf(path("diary")) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(contentOf(path("diary")), "copied");
    EXPECT_EQ(namesInDir(), (std::vector<std::string>{"diary", "source"}));
}

// A read-only file is refused, as its user meant it to be, and stays as it was.
TEST_F(WindowsFileSystemTest, AReadOnlyFileIsNotReplaced) {
    using Write = Status (FileSystem::*)(const std::string&, std::string_view);
    for (const Write write : {&FileSystem::writeFileDurably, &FileSystem::replaceFileAtomically}) {
        put(path("diary"), "old");
        ASSERT_TRUE(::SetFileAttributesW(ascii(path("diary")).c_str(), FILE_ATTRIBUTE_READONLY));
        const Status status = (files_.get()->*write)(path("diary"), "new");
        EXPECT_FALSE(status.ok());
        EXPECT_NE(status.message().find(path("diary")), std::string::npos) << status.message();
        EXPECT_EQ(contentOf(path("diary")), "old");
        EXPECT_EQ(namesInDir(), std::vector<std::string>{"diary"});
        ASSERT_TRUE(::SetFileAttributesW(ascii(path("diary")).c_str(), FILE_ATTRIBUTE_NORMAL));
    }
}

// A program that holds the file for a moment (a virus scanner, the indexer) is waited for; one
// that keeps holding it makes the replacement fail, leaving the old file and no sibling.
TEST_F(WindowsFileSystemTest, AFileHeldByAnotherProgramIsWaitedForAWhile) {
    put(path("diary"), "old");
    HANDLE held = holdOpen(path("diary"), FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread letGo([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ::CloseHandle(held);
    });
    const Status status = files_->replaceFileAtomically(path("diary"), "new");
    letGo.join();
    ASSERT_TRUE(status) << status.message();
    EXPECT_EQ(contentOf(path("diary")), "new");

    held = holdOpen(path("diary"), FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Status failed = files_->replaceFileAtomically(path("diary"), "newer");
    ::CloseHandle(held);
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.message().find(path("diary")), std::string::npos) << failed.message();
    EXPECT_EQ(contentOf(path("diary")), "new");
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"diary"});
}

// A sibling that a running replacement holds open is no stray, even in another process.
TEST_F(WindowsFileSystemTest, ASiblingHeldOpenIsNoStray) {
    put(path("anna.dia"), "diary");
    put(path(".anna.dia.saving-held00"), "half");
    put(path(".anna.dia.saving-left00"), "half");
    HANDLE held =
        ::CreateFileW(ascii(path(".anna.dia.saving-held00")).c_str(), GENERIC_WRITE,
                      FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::vector<std::string> stray = files_->straySiblingsOf(path("anna.dia"));
    ::CloseHandle(held);
    EXPECT_EQ(stray, std::vector<std::string>{path(".anna.dia.saving-left00")});
}

// Windows opens a device for names like NUL and CON in any folder (and, before Windows 11, with
// any ending: "nul.dry"); reading CON would wait for typing at the console.
TEST_F(WindowsFileSystemTest, DevicesAreNoFiles) {
    for (const char* name : {"NUL", "CON", "COM1"}) {
        const std::string device = path(name);
        const Status checked = files_->checkIsFile(device);
        EXPECT_FALSE(checked.ok()) << name;
        EXPECT_NE(checked.message().find("is a device, not a file."), std::string::npos)
            << checked.message();
        std::string bytes = "left over";
        const Status read = files_->readFile(device, bytes);
        EXPECT_FALSE(read.ok()) << name;
        EXPECT_TRUE(bytes.empty()) << name;
        EXPECT_FALSE(files_->probeReadable(device)) << name;
        EXPECT_FALSE(files_->replaceFileAtomically(device, "x").ok()) << name;
        EXPECT_FALSE(files_->writeFileDurably(device, "x").ok()) << name;
    }
    EXPECT_TRUE(namesInDir().empty());
}

// Paths are text in the ANSI code page: a name with a letter beyond ASCII is written, listed
// and read under that name.
TEST_F(WindowsFileSystemTest, NamesAreInTheAnsiCodePage) {
    const std::wstring wideName = L"caf\u00E9.dia";
    char spelled[64] = {};
    BOOL lossy = FALSE;
    const int length =
        ::WideCharToMultiByte(CP_ACP, 0, wideName.c_str(), -1, spelled, sizeof spelled, nullptr,
                              ::GetACP() == CP_UTF8 ? nullptr : &lossy);
    if (length <= 0 || lossy) {
        GTEST_SKIP() << "The code page " << ::GetACP() << " has no \u00E9.";
    }
    const std::string name = spelled;
    ASSERT_TRUE(files_->replaceFileAtomically(path(name), "pages"));
    EXPECT_NE(::GetFileAttributesW((ascii(dir_) + L"\\" + wideName).c_str()),
              INVALID_FILE_ATTRIBUTES);
    std::vector<std::string> names;
    ASSERT_TRUE(files_->listFiles(dir_, names));
    EXPECT_EQ(names, std::vector<std::string>{name});
    std::string bytes;
    ASSERT_TRUE(files_->readFile(path(name), bytes));
    EXPECT_EQ(bytes, "pages");
}

TEST_F(WindowsFileSystemTest, HiddenFoldersAreNotListed) {
    fs::create_directory(path("shown"));
    fs::create_directory(path("hidden"));
    ASSERT_TRUE(::SetFileAttributesW(ascii(path("hidden")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    std::vector<std::string> names;
    ASSERT_TRUE(files_->listFolders(dir_, names));
    EXPECT_EQ(names, std::vector<std::string>{"shown"});
    const std::vector<std::string> drives = files_->drives();
    EXPECT_NE(std::find(drives.begin(), drives.end(), "C:\\"), drives.end());
}

// The lock holder (lock_holder.exe beside this program) takes the lock in another process.
class LockHolder {
public:
    explicit LockHolder(const std::string& file) {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::wstring program = fs::path(self).parent_path() / L"lock_holder.exe";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childIn = nullptr;
        HANDLE childOut = nullptr;
        if (!::CreatePipe(&childIn, &input_, &inherit, 0) ||
            !::CreatePipe(&output_, &childOut, &inherit, 0)) {
            return;
        }
        ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        std::wstring command = L"\"" + program + L"\" \"" + ascii(file) + L"\"";
        PROCESS_INFORMATION process{};
        if (::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &startup, &process)) {
            process_ = process.hProcess;
            ::CloseHandle(process.hThread);
        }
        ::CloseHandle(childIn);
        ::CloseHandle(childOut);
    }
    ~LockHolder() {
        letGo();
        if (output_ != nullptr) {
            ::CloseHandle(output_);
        }
    }
    // True once the child says it holds the lock (false when it ended without).
    bool holds() {
        char said[5] = {};
        DWORD got = 0;
        return process_ != nullptr && ::ReadFile(output_, said, 4, &got, nullptr) && got == 4 &&
               std::string(said) == "held";
    }
    // Ends the child's input, so that it lets the lock go and ends; its exit code.
    DWORD letGo() {
        if (input_ != nullptr) {
            ::CloseHandle(input_);
            input_ = nullptr;
        }
        DWORD code = 99;
        if (process_ != nullptr) {
            ::WaitForSingleObject(process_, 15000);
            ::GetExitCodeProcess(process_, &code);
            ::CloseHandle(process_);
            process_ = nullptr;
        }
        return code;
    }

private:
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    HANDLE process_ = nullptr;
};

TEST_F(WindowsFileSystemTest, TryLockFailsWhileAnotherProcessHoldsTheLock) {
    const std::string lockFile = path("anna.lock");
    LockHolder holder(lockFile);
    ASSERT_TRUE(holder.holds());
    Status status;
    bool held = false;
    EXPECT_EQ(files_->tryLock(lockFile, status, held), nullptr);
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(held);
    EXPECT_NE(status.message().find(lockFile), std::string::npos) << status.message();
    EXPECT_EQ(holder.letGo(), 0u);
    EXPECT_NE(files_->tryLock(lockFile, status, held), nullptr) << status.message();
}

} // namespace
} // namespace wrenfold
