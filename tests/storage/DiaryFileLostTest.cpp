#include "storage/Backups.h"
#include "storage/DiaryFile.h"
#include "storage/PreferencesFile.h"
#include "storage/SealedDiary.h"

#include "support/DiaryRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wrenfold {
namespace {

using test::DiaryRig;

const std::string Folded = "open sesame";

enum class Form { Plain, Enciphered, Sealed };

// A user's folder after some days of writing: the preferences, a diary of three pages, the
// temporary file of the last save and a version kept of today.
struct WrittenRig : DiaryRig {
    explicit WrittenRig(Form form) {
        keyring.params = {1, 8192};
        host.sealChoice = form == Form::Sealed;
        host.cipher = form != Form::Plain;
        state.Password = Folded;
        if (form == Form::Sealed) {
            keyring.password = SecretBytes::copyOf(Folded);
        }
    }
    void writeDays(int pages) {
        std::vector<DiaryEntry> book;
        for (int i = 1; i < pages; ++i) {
            book.push_back(
                {"page " + std::to_string(i) + "\r\n", "2024-03-0" + std::to_string(i), "memo"});
        }
        book.push_back({"today\r\n", "", "memo"});
        setBook(book);
        state.SealOn = host.sealChoice;
        state.EncipherOn = host.cipher;
        // The first save writes the diary; the second keeps it as today's version first.
        ASSERT_TRUE(SaveWork(context, false, host.shownPage()));
        ASSERT_TRUE(SaveWork(context, false, host.shownPage()));
        ASSERT_TRUE(SavePreferences(context, host.formPreferences()));
    }
    // The next start, up to the loaded book.
    void start() {
        restart();
        host.showPreferences(GetPreferences(context));
        ASSERT_TRUE(host.warnings.empty()) << host.warnings.front();
        ASSERT_EQ(SignIn(context, SecretBytes::copyOf(Folded), state.Password == Folded),
                  SignInOutcome::Accepted);
        load();
    }
    std::map<std::string, std::string> versions() {
        std::map<std::string, std::string> found;
        for (const KeptVersion& version : ListBackups(files, folder.path(), "anna")) {
            found[version.path] = test::readBytes(version.path);
        }
        return found;
    }
};

// A diary file cut to nothing, or gone, while the preferences tell of its pages (in every form
// of the diary): the user is told where the pages may be, an empty file is kept as a copy, and
// no save of the run writes over the diary file, the temporary file or the kept versions: the
// run's pages go beside the diary, and the preferences keep their count.
TEST(DiaryFileLost, AnEmptyOrMissingDiaryWithPagesInThePreferencesIsToldAndOverwritesNothing) {
    struct Case {
        const char* what;
        Form form;
        bool removed; // the file is gone rather than empty
    };
    const Case cases[] = {
        {"plain, empty", Form::Plain, false},
        {"enciphered, empty", Form::Enciphered, false},
        {"sealed, empty", Form::Sealed, false},
        {"plain, missing", Form::Plain, true},
        {"enciphered, missing", Form::Enciphered, true},
        {"sealed, missing", Form::Sealed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WrittenRig rig(c.form);
        rig.writeDays(3);
        const std::string temp = test::readBytes(rig.state.TempPath);
        ASSERT_FALSE(temp.empty());
        const auto versions = rig.versions();
        ASSERT_EQ(versions.size(), 1u);
        if (c.removed) {
            std::filesystem::remove(rig.state.DiaryPath);
        } else {
            rig.setDiary("");
        }

        rig.start();
        ASSERT_EQ(rig.host.warnings.size(), 1u);
        const std::string& told = rig.host.warnings[0];
        EXPECT_NE(told.find(c.removed ? "is missing" : "is empty"), std::string::npos) << told;
        EXPECT_NE(told.find("3 pages"), std::string::npos) << told;
        EXPECT_NE(told.find(rig.state.TempPath), std::string::npos) << told;
        const std::string copy = rig.state.DiaryPath + ".damaged";
        EXPECT_EQ(test::fileExists(copy), !c.removed);
        EXPECT_EQ(rig.state.EntryCount, 1);

        // Today's page typed and saved, twice.
        rig.host.warnings.clear();
        rig.host.page = "written after the loss";
        EXPECT_FALSE(SaveWork(rig.context, false, rig.host.shownPage()));
        EXPECT_FALSE(SaveWork(rig.context, false, rig.host.shownPage()));
        EXPECT_TRUE(rig.saves.lastKeptAside());
        EXPECT_TRUE(test::fileExists(rig.state.DiaryPath + ".unsaved"));
        EXPECT_EQ(test::readBytes(rig.state.TempPath), temp) << "temp.tmp is as it was";
        EXPECT_EQ(rig.versions(), versions) << "the versions are as they were";
        EXPECT_EQ(test::fileExists(rig.state.DiaryPath), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(rig.diary(), "");
        }

        // The next start knows of the pages still.
        rig.restart();
        GetPreferences(rig.context);
        EXPECT_EQ(rig.state.StoredEntryCount, 3);
    }
}

// What a first sign-in leaves before anything is saved (preferences counting today's page,
// no diary file, no version) is a new diary, without a word; so is no preferences count.
TEST(DiaryFileLost, ADiaryNeverSavedIsANewOne) {
    for (const Form form : {Form::Plain, Form::Enciphered, Form::Sealed}) {
        WrittenRig rig(form);
        rig.state.EntryCount = 1;
        ASSERT_TRUE(SavePreferences(rig.context, rig.host.formPreferences()));
        rig.start();
        EXPECT_TRUE(rig.host.warnings.empty()) << rig.host.warnings.front();
        rig.host.page = "the first page";
        EXPECT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        EXPECT_FALSE(test::fileExists(rig.state.DiaryPath + ".unsaved"));
        EXPECT_TRUE(test::fileExists(rig.state.DiaryPath));
    }
}

// One page of today, saved and kept as a version, then lost: the kept version tells of it.
TEST(DiaryFileLost, AOnePageDiaryWithAKeptVersionIsLostToo) {
    WrittenRig rig(Form::Enciphered);
    rig.writeDays(1);
    ASSERT_EQ(rig.versions().size(), 1u);
    std::filesystem::remove(rig.state.DiaryPath);
    rig.start();
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find("is missing"), std::string::npos);
    EXPECT_FALSE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_FALSE(test::fileExists(rig.state.DiaryPath));
}

} // namespace
} // namespace wrenfold

namespace wrenfold {
namespace {

// A diary file larger than the machine can read (here: a limit on the address space, and a
// sparse file of 1 GiB) is told before anything of it is read, and never saved over; reading
// it would end the program.
TEST(DiaryFileLost, ADiaryBeyondTheMachinesMemoryIsToldBeforeItIsRead) {
    DiaryRig rig;
    constexpr std::uint64_t Size = 1ull << 30;
    std::filesystem::resize_file((rig.setDiary(""), rig.state.DiaryPath), Size);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::uint64_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const auto used = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        const rlimit limit{used + (256u << 20), used + (256u << 20)};
        ::setrlimit(RLIMIT_AS, &limit);
        rig.load();
        const bool told =
            rig.host.warnings.size() == 1 &&
            rig.host.warnings[0].find("more than this machine's memory") != std::string::npos;
        rig.host.page = "typed";
        const bool saved = SaveWork(rig.context, false, rig.host.shownPage());
        ::_exit(told && rig.store.DiaryUnreadable && rig.state.EntryCount == 1 && !saved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(std::filesystem::file_size(rig.state.DiaryPath), Size) << "not saved over";
}

} // namespace
} // namespace wrenfold
