/*
 * Tests for reading and saving the preferences file, run against a real file in a temporary folder
 * with a fake host that records prompts, warnings and form updates. Expected files are built, and
 * written files taken apart, with a separate reference cipher, so a mistake in the program's
 * cipher cannot cancel itself out. A typical test writes bytes, has the host read them into the
 * shared AppState, then checks the state, the host and the flags in StorageState; the save tests
 * go the other way, from state and form values to bytes. The timing tests watch the state from
 * inside the event pump, and the failure tests swap single system calls for failing ones. The same
 * state, host and store serve each round of a loop, so the rounds reset what they depend on.
 */
#include "storage/PreferencesFile.h"
#include "storage/AppState.h"
#include "storage/LineCipher.h"
#include "storage/StorageState.h"
#include "support/FakeStorageHost.h"
#include "support/FixedClock.h"
#include "support/ReferenceCipher.h"
#include "support/SiblingFiles.h"
#include "system/EventPump.h"
#include "system/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using wrenfold::AppState;
using wrenfold::PosixCalls;
using wrenfold::PosixFileSystem;
using wrenfold::SavePreferences;
using wrenfold::StorageContext;
using wrenfold::StorageState;
using wrenfold::test::FakeStorageHost;
using wrenfold::test::FixedClock;
using Lines = std::vector<std::string>;

// Compared whole with the prompt the host records, so the wording and the bare CR line ends are
// both part of what is tested.
const std::string Question = "This version of Wrenfold has encryption capabilities.\r"
                             "On slower machines, this may be time consuming.\r"
                             "Would you like to enable them?\r"
                             "(You may also change this on your user preferences later.)";

// The ten values of an enciphered file, in the order of its lines 2 to 11.
Lines goodValues() {
    // By index: 0 password, 1 owner, 2 OfferSave, 3 SpareFlag, 4 AutoSaveOn, 5 save period in
    // minutes, 6 font name, 7 font size, 8 cipher choice, 9 entry count. Tests damage a value by
    // its index, so the order must not change. The blanks before 15 and 42 match how a save writes
    // numbers that are not negative.
    return {"Secret", "Anna Smith", "True", "False", "True", " 15", "Arial", "9.75", "True", " 42"};
}

// A file in the enciphered form, made without the program's cipher.
std::string encipheredFile(const Lines& values) {
    // The marker is spelled out here and stands in the clear; only the lines after it are
    // enciphered.
    std::string bytes = "msvcrt.dll\r\n";
    for (const auto& value : values) {
        // Each value is enciphered on its own and the CR LF stays in the clear, so a file can be
        // cut or damaged at one line without touching the others.
        bytes += wrenfold::test::referenceEncipher(value, wrenfold::installationKey()) + "\r\n";
    }
    return bytes;
}

// The plain form has no marker: its first line is already the password.
std::string plainFile(const Lines& lines) {
    std::string bytes;
    for (const auto& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

// The lines of an enciphered file as written, deciphered without the program's cipher.
Lines readBack(const std::string& bytes) {
    // Index 0 of the result is the marker, so the value at index i of goodValues() comes back at
    // index i + 1.
    Lines lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            // ADD_FAILURE records the fault and goes on; the ASSERT macros cannot be used in a
            // function that returns a value. The lines found so far are still returned.
            ADD_FAILURE() << "last line without CR LF";
            break;
        }
        std::string line = bytes.substr(start, end - start);
        // The first line is the marker and is taken as it stands; deciphering it would garble it.
        lines.push_back(lines.empty()
                            ? line
                            : wrenfold::test::referenceDecipher(line, wrenfold::installationKey()));
        // Steps over the CR LF. After a complete last line, start equals the size and the loop
        // ends without adding an empty line.
        start = end + 2;
    }
    return lines;
}

// What runs when a pump processes events (the pump takes a plain function).
std::function<void()> g_whenEventsRun;

// Runs look from every pump that processes events while it is in scope. Events are processed
// only when a few milliseconds have passed since the last time, so it waits that long before
// the work starts and after each look: every later check of the clock processes events.
class WatchingEvents {
public:
    // The function is stored before the handler is set, since the handler calls it without
    // checking that it is there.
    explicit WatchingEvents(std::function<void()> look) {
        g_whenEventsRun = std::move(look);
        // The lambda captures nothing, so that it converts to a plain function pointer; that is
        // why the function to run lives in a global.
        wrenfold::pump::setHandler([] {
            g_whenEventsRun();
            std::this_thread::sleep_for(PastTheInterval);
        });
        std::this_thread::sleep_for(PastTheInterval);
    }
    ~WatchingEvents() {
        // The handler goes first: an event processed after the global was emptied would call an
        // empty std::function, which throws.
        wrenfold::pump::setHandler(nullptr);
        g_whenEventsRun = nullptr;
    }
    // Not copyable, because the destructor of a copy would take the handler away while the first
    // object is still watching.
    WatchingEvents(const WatchingEvents&) = delete;
    WatchingEvents& operator=(const WatchingEvents&) = delete;

private:
    // Must stay longer than the pump's own interval between two rounds of events, or some checks
    // of the clock would pass without a look.
    static constexpr auto PastTheInterval = std::chrono::milliseconds(6);
};

// Gives each test its own folder, state, fake host and a context that ties them together.
// GoogleTest builds a new fixture per test, so nothing carries over from one test to the next,
// only between rounds of a loop within one.
class PreferencesFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the name it chose in place of the X characters.
        char pattern[] = "/tmp/wrenfold-prefs-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        state.PrefsPath = dir + "/anna.prf";
        // Only the path is set and no diary is created, so a test that writes none runs the case
        // where no diary file can tell the cipher choice.
        state.DiaryPath = dir + "/anna.dry";
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void writeFile(const std::string& bytes) {
        // Binary mode writes the CR LF pairs and enciphered bytes as given, and trunc drops what a
        // longer earlier file held.
        std::ofstream out(state.PrefsPath, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string fileBytes() const {
        std::ifstream in(state.PrefsPath, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    unsigned mode() const {
        struct stat info {};
        // EXPECT rather than ASSERT, as the function returns a value. If stat fails, the zeroed
        // struct gives mode 0, which matches no mode expected here.
        EXPECT_EQ(::stat(state.PrefsPath.c_str(), &info), 0);
        return info.st_mode & 0777;
    }

    // Reads the file with fresh windows; the state keeps what the test put in it.
    void read(const std::string& bytes) {
        writeFile(bytes);
        // Assigned in place, so the context's reference to the host stays good while old warnings,
        // prompts and calls are dropped. Anything a test sets on the host before calling this is
        // lost.
        host = FakeStorageHost{};
        host.readPreferences(context);
    }

    // Values that are not the start values, to see which a read replaces.
    void fillWithOtherValues() {
        // Leaves EncipherOn alone; tests that care about it set it themselves.
        state.Password = "old password";
        state.Owner = "old owner";
        state.OfferSave = state.SpareFlag = state.AutoSaveOn = true;
        state.AutoSaveMinutes = 99.0f;
        state.StoredEntryCount = 77;
    }

    std::string dir;
    // The declaration order matters: the context is built from state, files, clock and host, and
    // store refers into the context, so each must come after what it uses.
    AppState state;
    PosixFileSystem files;
    FixedClock clock;
    FakeStorageHost host;
    StorageContext context{state, files, clock, host};
    StorageState& store = context.store;
};

TEST_F(PreferencesFileTest, ReadsTheEncipheredForm) {
    // Starts at the opposite of what the file says, so the true checked below must come from the
    // read.
    state.EncipherOn = false;
    read(encipheredFile(goodValues()));

    EXPECT_EQ(state.Password, "Secret");
    EXPECT_EQ(state.Owner, "Anna Smith");
    EXPECT_TRUE(state.OfferSave);
    EXPECT_FALSE(state.SpareFlag);
    EXPECT_TRUE(state.AutoSaveOn);
    EXPECT_EQ(state.AutoSaveMinutes, 15.0f);
    EXPECT_EQ(host.fontName, "Arial");
    EXPECT_EQ(host.fontSize, 9.75f);
    // The whole list is compared, which also proves the choice was set once and not set again on
    // the way.
    EXPECT_EQ(host.cipherSelections, std::vector<bool>{true});
    EXPECT_EQ(state.StoredEntryCount, 42);
    EXPECT_TRUE(state.EncipherOn);
    EXPECT_FALSE(store.PrefsDamaged);
    EXPECT_FALSE(store.PasswordUnreadable);
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_TRUE(host.encryptionPrompts.empty());
    ASSERT_FALSE(host.calls.empty());
    // The form is refreshed last, once the values it is to show are in place.
    EXPECT_EQ(host.calls.back(), "updatePrefForm");
    EXPECT_EQ(host.updatePrefFormCount, 1);
}

TEST_F(PreferencesFileTest, ReadsThePlainFormAndAsksAboutTheCipher) {
    // Eight values in the order of the enciphered form, but without the cipher choice and the
    // entry count. The two further lines show that reading stops after the eighth without calling
    // the file damaged.
    const Lines plain = {"Secret",      "Bob",   "true",
                         "TRUE",        "False", "10",
                         "Courier New", "14",    "lines after the eighth",
                         "are not read"};
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        state.StoredEntryCount = 77;
        // Starts opposite to the answer, so a read that left EncipherOn alone would fail in both
        // rounds.
        state.EncipherOn = !answer;
        writeFile(plainFile(plain));
        host = FakeStorageHost{};
        host.encryptionAnswer = answer;
        // Stays empty if the question is never asked, and an empty optional does not equal false,
        // so the check below also fails in that case.
        std::optional<bool> encipherOnWhileAsking;
        host.onCall = [&](const std::string& call) {
            if (call == "askEncryption") {
                encipherOnWhileAsking = state.EncipherOn;
            }
        };
        host.readPreferences(context);

        EXPECT_EQ(state.Password, "Secret");
        EXPECT_EQ(state.Owner, "Bob");
        EXPECT_TRUE(state.OfferSave);
        EXPECT_TRUE(state.SpareFlag);
        EXPECT_FALSE(state.AutoSaveOn);
        EXPECT_EQ(state.AutoSaveMinutes, 10.0f);
        EXPECT_EQ(host.fontName, "Courier New");
        EXPECT_EQ(host.fontSize, 14.0f);
        EXPECT_EQ(host.encryptionPrompts, Lines{Question});
        EXPECT_EQ(host.cipherSelections, std::vector<bool>{answer});
        EXPECT_EQ(encipherOnWhileAsking, false);
        EXPECT_EQ(state.EncipherOn, answer);
        // The plain form carries no entry count, so the value from before the read must survive.
        EXPECT_EQ(state.StoredEntryCount, 77);
        EXPECT_TRUE(host.warnings.empty());
        EXPECT_FALSE(store.PrefsDamaged);
        EXPECT_EQ(host.calls.back(), "updatePrefForm");
    }
}

TEST_F(PreferencesFileTest, AFirstLineThatIsNotExactlyTheMarkerIsThePlainForm) {
    // Another case, a blank after and a blank before: each makes the line an ordinary password,
    // kept letter for letter, blanks included.
    for (const std::string first : {"MSVCRT.DLL", "msvcrt.dll ", " msvcrt.dll"}) {
        read(plainFile({first, "o", "False", "False", "False", "0", "Arial", "12"}));
        EXPECT_EQ(state.Password, first);
        EXPECT_EQ(host.encryptionPrompts.size(), 1u) << first;
    }
}

TEST_F(PreferencesFileTest, WritesTheEncipheredFormLineByLine) {
    struct Case {
        float minutes;
        float fontSize;
        bool choice;
        std::int32_t entryCount;
        // The expected text of the four number and choice lines. The period and the count have a
        // blank where a minus sign would go (" 10", "-3"); the font size has none ("9.75").
        Lines numbers; // lines 7, 9, 10 and 11 as written
    };
    const std::vector<Case> cases = {
        {10.0f, 12.0f, true, 5, {" 10", "12", "True", " 5"}},
        {0.0f, 9.75f, false, 0, {" 0", "9.75", "False", " 0"}},
        {-3.0f, 10.5f, false, 10001, {"-3", "10.5", "False", " 10001"}},
        {32767.0f, 8.25f, true, 1, {" 32767", "8.25", "True", " 1"}},
        // The count is read back into 16 bits, so a larger book stores the largest.
        {5.0f, 12.0f, true, 40000, {" 5", "12", "True", " 32767"}},
    };
    for (const auto& c : cases) {
        state.Password = "Pass Word";
        // In memory the quotes are UTF-8, three bytes each; the expected line below holds them as
        // the single bytes 0x93 and 0x94.
        state.Owner = "Anna \u201CWren\u201D Smith"; // the file holds it in Windows-1252
        state.OfferSave = true;
        state.SpareFlag = false;
        state.AutoSaveOn = true;
        state.AutoSaveMinutes = c.minutes;
        state.EntryCount = c.entryCount;
        host = FakeStorageHost{};
        host.fontName = "Arial";
        host.fontSize = c.fontSize;
        host.cipher = c.choice;

        ASSERT_TRUE(SavePreferences(context, host.formPreferences()));

        // Eleven lines: the marker, then the ten values. The period, font size, choice and count
        // come from the case.
        const Lines expected = {"msvcrt.dll", "Pass Word", "Anna \x93Wren\x94 Smith",
                                "True",       "False",     "True",
                                c.numbers[0], "Arial",     c.numbers[1],
                                c.numbers[2], c.numbers[3]};
        EXPECT_EQ(readBack(fileBytes()), expected);
        // The choice on the form takes effect in the state once the save is done.
        EXPECT_EQ(state.EncipherOn, c.choice);
        // The busy pointer is switched off once, as the last call of the save.
        EXPECT_EQ(host.pointerCalls, std::vector<bool>{false});
        EXPECT_EQ(host.calls.back(), "setBusyPointer");
        EXPECT_TRUE(host.warnings.empty());
    }
}

// The choice says how the diary is kept, not the preferences: with No they are still enciphered.
// EncipherOn is true for the length of the write and takes the value No only at the end.
TEST_F(PreferencesFileTest, CipherChoiceNoStillWritesTheEncipheredForm) {
    state.EncipherOn = false;
    host.cipher = false;
    // An owner long enough that enciphering it lets events run.
    state.Owner = std::string(3000, 'o');
    std::vector<bool> encipherOnWhileWriting;
    {
        // The inner block ends the watching right after the save, so no later pump adds to the
        // list.
        const WatchingEvents watching([&] { encipherOnWhileWriting.push_back(state.EncipherOn); });
        ASSERT_TRUE(SavePreferences(context, host.formPreferences()));
    }

    const std::string bytes = fileBytes();
    // The first 12 bytes are the ten characters of the marker and its CR LF.
    EXPECT_EQ(bytes.substr(0, 12), "msvcrt.dll\r\n");
    const Lines lines = readBack(bytes);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9], "False");
    // Line 10 as it stands in the file: "False" enciphered, not the word itself.
    EXPECT_NE(bytes.find(wrenfold::test::referenceEncipher("False", wrenfold::installationKey()) +
                         "\r\n"),
              std::string::npos);
    // No word False may stand in the clear anywhere, which also covers the flag lines.
    EXPECT_EQ(bytes.find("False"), std::string::npos);
    // Without this, a run in which no events were processed would pass the next check by comparing
    // two empty lists.
    ASSERT_FALSE(encipherOnWhileWriting.empty());
    EXPECT_EQ(encipherOnWhileWriting, std::vector<bool>(encipherOnWhileWriting.size(), true));
    EXPECT_FALSE(state.EncipherOn);
}

TEST_F(PreferencesFileTest, WhatIsWrittenReadsBackAsItWas) {
    // The dash, ellipsis and curly quotes all exist in Windows-1252, so the conversion to the file
    // and back loses nothing.
    state.Password = "p\u2013q";
    state.Owner = "Owner \u2026 with \u2018quotes\u2019";
    state.OfferSave = false;
    state.SpareFlag = true;
    state.AutoSaveOn = true;
    state.AutoSaveMinutes = 7.0f;
    // A save writes EntryCount, but a read puts the number into StoredEntryCount, which is the one
    // checked at the end.
    state.EntryCount = 12;
    host.fontName = "Liberation Serif";
    host.fontSize = 13.5f;
    host.cipher = true;
    ASSERT_TRUE(SavePreferences(context, host.formPreferences()));

    const AppState written = state;
    // Everything but the path is cleared, so the values checked below can only come from the file.
    state = AppState{};
    state.PrefsPath = written.PrefsPath;
    host = FakeStorageHost{};
    host.readPreferences(context);

    EXPECT_EQ(state.Password, written.Password);
    EXPECT_EQ(state.Owner, written.Owner);
    EXPECT_EQ(state.OfferSave, written.OfferSave);
    EXPECT_EQ(state.SpareFlag, written.SpareFlag);
    EXPECT_EQ(state.AutoSaveOn, written.AutoSaveOn);
    EXPECT_EQ(state.AutoSaveMinutes, written.AutoSaveMinutes);
    EXPECT_EQ(host.fontName, "Liberation Serif");
    EXPECT_EQ(host.fontSize, 13.5f);
    EXPECT_TRUE(host.cipher);
    EXPECT_EQ(state.StoredEntryCount, 12);
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(PreferencesFileTest, SpareFlagReadIsWrittenBack) {
    for (const std::string word : {"True", "False"}) {
        Lines values = goodValues();
        values[3] = word;
        read(encipheredFile(values));
        ASSERT_TRUE(SavePreferences(context, host.formPreferences()));
        // Index 4 is the SpareFlag line: value 3, moved on by one for the marker.
        EXPECT_EQ(readBack(fileBytes())[4], word);
    }
}

TEST_F(PreferencesFileTest, TheFontReadGoesToThePageBoxAndTheNextWriteTakesItFromThere) {
    read(encipheredFile(goodValues()));
    EXPECT_EQ(host.fontName, "Arial");
    EXPECT_EQ(host.fontSize, 9.75f);

    // The font is not kept from the read: a save takes it from the form values, so a change made
    // there reaches the file.
    host.fontName = "Georgia"; // the page box changed since
    host.fontSize = 20.0f;
    ASSERT_TRUE(SavePreferences(context, host.formPreferences()));
    const Lines lines = readBack(fileBytes());
    EXPECT_EQ(lines[7], "Georgia");
    EXPECT_EQ(lines[8], "20");
}

TEST_F(PreferencesFileTest, FlagLinesReadTrueWhenTheyHoldTrueInAnyCase) {
    // A flag is true if the line contains the letters true anywhere, in any case, so even "untrue"
    // counts. Anything else is false and is no damage: "yes", "-1" and an empty line give no
    // warning.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"True", true},   {"true", true},     {"TRUE", true},   {"tRuE", true},
        {"untrue", true}, {"xxTRUEyy", true}, {" true ", true}, {"False", false},
        {"", false},      {"-1", false},      {"tru e", false}, {"yes", false},
    };
    for (const auto& [line, expected] : cases) {
        Lines values = goodValues();
        values[2] = values[3] = values[4] = line;
        // Sets the three flags to true, so an expected false proves the read replaced them.
        fillWithOtherValues();
        read(encipheredFile(values));
        EXPECT_EQ(state.OfferSave, expected) << '"' << line << '"';
        EXPECT_EQ(state.SpareFlag, expected) << '"' << line << '"';
        EXPECT_EQ(state.AutoSaveOn, expected) << '"' << line << '"';
        EXPECT_TRUE(host.warnings.empty()) << '"' << line << '"';
    }
}

TEST_F(PreferencesFileTest, CipherLineIsYesOnlyWhenItIsTheWordTrue) {
    // Stricter than the flag lines: here the whole line must be the word. A line that is neither
    // true nor false is damage, tested below.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"True", true}, {"true", true}, {"TRUE", true}, {"False", false}, {"fALSE", false},
    };
    for (const auto& [line, yes] : cases) {
        Lines values = goodValues();
        values[8] = line;
        read(encipheredFile(values));
        EXPECT_EQ(host.cipherSelections, std::vector<bool>{yes}) << '"' << line << '"';
        EXPECT_EQ(state.EncipherOn, yes) << '"' << line << '"';
        // The count line after it is deciphered either way.
        EXPECT_EQ(state.StoredEntryCount, 42) << '"' << line << '"';
        EXPECT_TRUE(host.warnings.empty());
    }
}

// A cipher line that is missing (the file cut after its fifth line), cannot be deciphered, or
// is no truth word cannot say whether the diary is enciphered: the diary file's own form on
// disk decides, so damage never writes an enciphered diary in the clear, and the user is told
// what was assumed.
TEST_F(PreferencesFileTest, ACipherLineThatCannotBeReadLeavesTheDiaryInTheFormItHas) {
    const Lines values = goodValues();
    Lines garbled = values;
    // One letter off. A flag line would read this as false without a word, but a wrong No here
    // could leave an enciphered diary in the clear.
    garbled[8] = "Trte";
    Lines blank = values;
    // The blank is enough to make it no truth word, though a flag line with the same text reads as
    // true.
    blank[8] = " true";
    // Finds the enciphered "9.75" line, then the CR LF after it; two bytes on is the first byte of
    // the cipher line, which is replaced. The other lines stay whole.
    std::string undecipherable = encipheredFile(values);
    undecipherable[undecipherable.find("\r\n",
                                       undecipherable.find(wrenfold::test::referenceEncipher(
                                           "9.75", wrenfold::installationKey()))) +
                   2] = '\x01';
    const std::vector<std::pair<const char*, std::string>> prefsFiles = {
        {"cut after the fifth line", encipheredFile(Lines(values.begin(), values.begin() + 4))},
        {"undecipherable", undecipherable},
        {"not a truth word", encipheredFile(garbled)},
        {"a blank before the word", encipheredFile(blank)},
    };
    // The diary on disk, if any, the choice a read must draw from it, and words the warning must
    // contain.
    struct Diary {
        const char* what;
        std::optional<std::string> bytes;
        bool enciphered;
        const char* told;
    };
    std::string flippedMarker = "msvcrt.dll\r\nx\r\n";
    // Flips one bit of the third character: v (0x76) becomes r (0x72). A marker with such slight
    // damage must still count as enciphered, or the diary would be taken for a plain one.
    flippedMarker[2] ^= 0x04;
    const Diary diaries[] = {
        {"an enciphered diary", "msvcrt.dll\r\nx\r\n", true,
         "The diary file is enciphered, so it stays enciphered."},
        {"an enciphered diary with a flipped marker", flippedMarker, true, "stays enciphered"},
        {"a plain diary", "memo\r\n", false, "is not enciphered, so it stays unenciphered"},
        {"no diary", std::nullopt, true, "No diary file could tell"},
    };
    for (const auto& [what, bytes] : prefsFiles) {
        for (const Diary& d : diaries) {
            SCOPED_TRACE(std::string(what) + ", " + d.what);
            // Clears the diary of the round before, as the last case needs none. Removing a file
            // that is not there is no error.
            std::filesystem::remove(state.DiaryPath);
            if (d.bytes) {
                std::ofstream(state.DiaryPath, std::ios::binary) << *d.bytes;
            }
            // Starts at the opposite of the expected choice, so it must be the read that sets it.
            state.EncipherOn = !d.enciphered;
            read(bytes);
            EXPECT_EQ(host.cipherSelections, std::vector<bool>{d.enciphered});
            EXPECT_EQ(state.EncipherOn, d.enciphered);
            EXPECT_TRUE(store.PrefsDamaged);
            ASSERT_EQ(host.warnings.size(), 1u);
            EXPECT_NE(host.warnings[0].find("is damaged"), std::string::npos) << host.warnings[0];
            EXPECT_NE(host.warnings[0].find(d.told), std::string::npos) << host.warnings[0];

            // The file is written back with that choice.
            ASSERT_TRUE(SavePreferences(context, host.formPreferences()));
            // The cipher choice is value 8, so it stands at index 9 after the marker. The save
            // puts a readable word where the damaged line was.
            EXPECT_EQ(readBack(fileBytes()).at(9), d.enciphered ? "True" : "False");
            EXPECT_EQ(state.EncipherOn, d.enciphered);
        }
    }
}

TEST_F(PreferencesFileTest, EncipherOnStaysTrueUntilTheEndOfAnEncipheredRead) {
    // Deciphering the lines depends on EncipherOn, so a read must hold it true to the last line
    // even when the file's own choice is No. The choice must not take effect when its line is
    // read, since the count line still follows.
    Lines values = goodValues();
    values[8] = "False";
    // A font name and a count line long enough that deciphering each lets events run: one
    // before the cipher choice is read and one after it.
    values[6] = std::string(3000, 'F');
    // The blanks make the line long without changing its number, which is still read as 42.
    values[9] = " 42" + std::string(3000, ' ');
    writeFile(encipheredFile(values));
    state.EncipherOn = false;

    // The lines pump once per character, so the pumps counted since the read began tell which
    // line was being deciphered when events ran.
    std::size_t throughFont = 0;
    for (std::size_t i = 0; i <= 6; ++i) {
        throughFont += values[i].size();
    }
    const std::size_t beforeFont = throughFont - values[6].size();
    // 3032 + 4 for "9.75" + 5 for "False" + 1 = 3042. The lower bound in seenWhile is exclusive,
    // so the window for the count line opens just after its first character.
    const std::size_t throughChoice = throughFont + values[7].size() + values[8].size() + 1;
    // The pump count runs on across the whole program, so each look is measured from here.
    const std::uint64_t start = wrenfold::pump::count();
    std::vector<std::pair<std::uint64_t, bool>> seen; // pumps so far, EncipherOn
    {
        const WatchingEvents watching(
            [&] { seen.emplace_back(wrenfold::pump::count() - start, state.EncipherOn); });
        host.readPreferences(context);
    }

    const auto seenWhile = [&seen](std::uint64_t from, std::uint64_t through) {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const auto& s) { return s.first > from && s.first <= through; });
    };
    // These two checks prove that events ran in both long lines; without them the loop below could
    // pass without having looked at the moments that matter.
    EXPECT_TRUE(seenWhile(beforeFont, throughFont)) << "no events while the font line was read";
    EXPECT_TRUE(seenWhile(throughChoice, throughChoice + values[9].size()))
        << "no events while the count line was read";
    for (const auto& [pumps, encipherOn] : seen) {
        EXPECT_TRUE(encipherOn) << "after " << pumps << " pumps";
    }
    // Only after the last line does the file's No take effect.
    EXPECT_FALSE(state.EncipherOn);
    EXPECT_FALSE(host.cipher);
    EXPECT_EQ(host.fontName, values[6]);
    EXPECT_EQ(state.StoredEntryCount, 42);
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(PreferencesFileTest, PeriodLineIsAWholeNumberRoundedHalfToEven) {
    // Halves go to the even neighbour: 10.5 gives 10, 11.5 gives 12, -2.5 gives -2. A comma is
    // read as a decimal point, so "9,5" is 9.5 and gives 10. The range is checked after rounding:
    // 32767.4 still fits 16 bits, while 32767.5 is damage in a later test.
    const std::vector<std::pair<std::string, float>> good = {
        {"10", 10.0f},   {" 10", 10.0f},      {"10.5", 10.0f},       {"11.5", 12.0f},
        {"-3", -3.0f},   {"   7", 7.0f},      {"7 ", 7.0f},          {"+4", 4.0f},
        {"0", 0.0f},     {"0.5", 0.0f},       {"1.5", 2.0f},         {"-2.5", -2.0f},
        {"9,5", 10.0f},  {"32767", 32767.0f}, {"-32768", -32768.0f}, {"32767.4", 32767.0f},
        {"1e2", 100.0f},
    };
    for (const auto& [line, minutes] : good) {
        Lines values = goodValues();
        values[5] = line;
        read(encipheredFile(values));
        EXPECT_EQ(state.AutoSaveMinutes, minutes) << '"' << line << '"';
        EXPECT_TRUE(host.warnings.empty()) << '"' << line << '"';
    }
}

TEST_F(PreferencesFileTest, FontSizeLineIsANumberThePageBoxAccepts) {
    // Unlike the period, the size keeps its fraction. Blanks around it and a decimal comma are
    // accepted.
    const std::vector<std::pair<std::string, float>> good = {
        {"12", 12.0f}, {"9.75", 9.75f}, {" 14 ", 14.0f}, {"8,25", 8.25f}, {"72", 72.0f}};
    for (const auto& [line, size] : good) {
        Lines values = goodValues();
        values[7] = line;
        read(encipheredFile(values));
        EXPECT_EQ(host.fontSize, size) << '"' << line << '"';
        EXPECT_TRUE(host.warnings.empty()) << '"' << line << '"';
    }
}

TEST_F(PreferencesFileTest, EntryCountIsTheNumberTheLineBeginsWith) {
    // Text after the number is ignored here, while on the period line it is damage. Halves round
    // to even too: 12.5 gives 12 and 13.5 gives 14. A line that begins with no number counts as 0
    // without a warning; a negative number also gives 0, but is told.
    struct Case {
        std::string line;
        std::int32_t count;
        bool told = false; // no save writes a count below 0
    };
    const std::vector<Case> cases = {
        {" 42", 42},      {"42", 42},   {"42abc", 42},  {"  -7", 0, true},
        {" -5", 0, true}, {"12.5", 12}, {"13.5", 14},   {"abc", 0},
        {"", 0},          {"- 5", 0},   {"7 pages", 7}, {"32767", 32767},
    };
    for (const auto& [line, count, told] : cases) {
        Lines values = goodValues();
        values[9] = line;
        // Neither 0 nor any expected count, so a read that left the value alone would show.
        state.StoredEntryCount = 77;
        host.warnings.clear();
        read(encipheredFile(values));
        EXPECT_EQ(state.StoredEntryCount, count) << '"' << line << '"';
        EXPECT_EQ(host.warnings.size(), told ? 1u : 0u) << '"' << line << '"';
    }
}

// A damaged file: each value that cannot be read takes its start value, the others are read,
// and the user is told once.
TEST_F(PreferencesFileTest, ADamagedFileGivesStartValuesAndOneWarning) {
    const std::string damagedCipher = std::string("\x05") + "xyz";
    struct Case {
        const char* what;
        std::string bytes;
        // Whether the read must report the password as lost; the warning has to mention it in
        // exactly these cases.
        bool passwordUnreadable;
        std::function<void(const AppState&, const FakeStorageHost&)> check;
    };
    // The line deciphers well but holds a bad value, so the fault is found when the value is read,
    // not by the cipher.
    auto encipheredWith = [](std::size_t index, const std::string& value) {
        Lines values = goodValues();
        values[index] = value;
        return encipheredFile(values);
    };
    // Here the line cannot be deciphered at all. The lines around it are good, which shows that
    // one bad line does not stop the ones after it from being read.
    auto withDamagedLine = [&](std::size_t index) {
        // The file's line itself is replaced by text no enciphering gives.
        Lines values = goodValues();
        std::string bytes = "msvcrt.dll\r\n";
        for (std::size_t i = 0; i < values.size(); ++i) {
            bytes += (i == index ? damagedCipher
                                 : wrenfold::test::referenceEncipher(values[i],
                                                                     wrenfold::installationKey())) +
                     "\r\n";
        }
        return bytes;
    };
    // A named copy, because the ranges below take begin() twice and both iterators must belong to
    // the same list; each call of goodValues() returns a new one.
    const Lines allGood = goodValues();
    const std::vector<Case> cases = {
        {"only the marker", "msvcrt.dll\r\n", true,
         [](const AppState& s, const FakeStorageHost& h) {
             // With no value lines at all, this case shows the full set of start values.
             EXPECT_EQ(s.Owner, "");
             EXPECT_FALSE(s.OfferSave);
             EXPECT_EQ(s.AutoSaveMinutes, 0.0f);
             EXPECT_EQ(h.fontName, "Times New Roman");
             EXPECT_EQ(h.fontSize, 12.0f);
             EXPECT_TRUE(h.cipher); // no diary file tells: enciphered
             EXPECT_EQ(s.StoredEntryCount, 0);
         }},
        {"enciphered form cut after the period",
         encipheredFile(Lines(allGood.begin(), allGood.begin() + 6)), false,
         [](const AppState& s, const FakeStorageHost& h) {
             // A cut file keeps what stands before the cut: the period is the last line present,
             // and the font is the first to take its start value.
             EXPECT_EQ(s.Password, "Secret");
             EXPECT_EQ(s.AutoSaveMinutes, 15.0f);
             EXPECT_EQ(h.fontName, "Times New Roman");
             EXPECT_EQ(h.fontSize, 12.0f);
             EXPECT_TRUE(h.cipher); // no diary file tells: enciphered
             EXPECT_EQ(s.StoredEntryCount, 0);
         }},
        {"enciphered form without the entry count",
         encipheredFile(Lines(allGood.begin(), allGood.begin() + 9)), false,
         [](const AppState& s, const FakeStorageHost& h) {
             EXPECT_TRUE(h.cipher);
             EXPECT_EQ(s.StoredEntryCount, 0);
         }},
        {"damaged password line", withDamagedLine(0), true,
         [](const AppState& s, const FakeStorageHost&) { EXPECT_EQ(s.Owner, "Anna Smith"); }},
        {"damaged owner line", withDamagedLine(1), false,
         [](const AppState& s, const FakeStorageHost&) {
             EXPECT_EQ(s.Owner, "");
             EXPECT_TRUE(s.OfferSave);
         }},
        {"damaged flag line", withDamagedLine(4), false,
         [](const AppState& s, const FakeStorageHost&) { EXPECT_FALSE(s.AutoSaveOn); }},
        {"damaged cipher line", withDamagedLine(8), false,
         [](const AppState& s, const FakeStorageHost& h) {
             EXPECT_TRUE(h.cipher); // no diary file tells: enciphered
             // The count stands after the damaged line and is still read.
             EXPECT_EQ(s.StoredEntryCount, 42);
         }},
        {"period of letters", encipheredWith(5, "ten"), false,
         [](const AppState& s, const FakeStorageHost&) { EXPECT_EQ(s.AutoSaveMinutes, 0.0f); }},
        {"empty period", encipheredWith(5, ""), false,
         [](const AppState& s, const FakeStorageHost&) { EXPECT_EQ(s.AutoSaveMinutes, 0.0f); }},
        {"period above 16 bits", encipheredWith(5, "32768"), false,
         [](const AppState& s, const FakeStorageHost&) { EXPECT_EQ(s.AutoSaveMinutes, 0.0f); }},
        {"period rounding above 16 bits", encipheredWith(5, "32767.5"), false,
         [](const AppState& s, const FakeStorageHost&) { EXPECT_EQ(s.AutoSaveMinutes, 0.0f); }},
        {"period below 16 bits", encipheredWith(5, "-32769"), false,
         [](const AppState& s, const FakeStorageHost&) { EXPECT_EQ(s.AutoSaveMinutes, 0.0f); }},
        {"period with words after it", encipheredWith(5, "10 minutes"), false,
         [](const AppState& s, const FakeStorageHost&) { EXPECT_EQ(s.AutoSaveMinutes, 0.0f); }},
        {"font size of letters", encipheredWith(7, "big"), false,
         [](const AppState&, const FakeStorageHost& h) {
             EXPECT_EQ(h.fontName, "Arial");
             EXPECT_EQ(h.fontSize, 12.0f);
         }},
        {"font size the page box refuses", encipheredWith(7, "0"), false,
         [](const AppState&, const FakeStorageHost& h) { EXPECT_EQ(h.fontSize, 12.0f); }},
        {"negative font size", encipheredWith(7, "-5"), false,
         [](const AppState&, const FakeStorageHost& h) { EXPECT_EQ(h.fontSize, 12.0f); }},
        {"font size beyond float", encipheredWith(7, "1e40"), false,
         [](const AppState&, const FakeStorageHost& h) { EXPECT_EQ(h.fontSize, 12.0f); }},
        {"entry count above 16 bits", encipheredWith(9, "99999"), false,
         [](const AppState& s, const FakeStorageHost&) { EXPECT_EQ(s.StoredEntryCount, 0); }},
        {"entry count below 16 bits", encipheredWith(9, "-40000 entries"), false,
         [](const AppState& s, const FakeStorageHost&) { EXPECT_EQ(s.StoredEntryCount, 0); }},
        {"plain form of three lines", plainFile({"pw", "me", "True"}), false,
         [](const AppState& s, const FakeStorageHost& h) {
             // The password is the first line of the plain form, so it survives the cut; the
             // missing flag and font lines take their start values.
             EXPECT_EQ(s.Password, "pw");
             EXPECT_TRUE(s.OfferSave);
             EXPECT_FALSE(s.SpareFlag);
             EXPECT_EQ(h.fontName, "Times New Roman");
             EXPECT_EQ(s.StoredEntryCount, 77); // the plain form has none to read
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fills in values unlike the start values, so a start value found after the read was put
        // there by it.
        fillWithOtherValues();
        state.EncipherOn = true;
        read(c.bytes);
        EXPECT_TRUE(store.PrefsDamaged);
        EXPECT_EQ(store.PasswordUnreadable, c.passwordUnreadable);
        if (c.passwordUnreadable) {
            EXPECT_EQ(state.Password, "");
        }
        ASSERT_EQ(host.warnings.size(), 1u);
        EXPECT_NE(host.warnings[0].find("is damaged"), std::string::npos) << host.warnings[0];
        // Compares two truths: the warning mentions the password when it was lost, and does not
        // when it was read.
        EXPECT_EQ(host.warnings[0].find("password") != std::string::npos, c.passwordUnreadable)
            << host.warnings[0];
        // The state and the form must agree on the choice, however it was reached.
        EXPECT_EQ(state.EncipherOn, host.cipher);
        EXPECT_EQ(host.calls.back(), "updatePrefForm");
        // A damaged file is made private like a good one.
        EXPECT_EQ(mode(), 0600u);
        c.check(state, host);
    }
}

TEST_F(PreferencesFileTest, AGoodReadAfterADamagedOneClearsTheFlags) {
    // The marker alone counts as damage, because the password and everything after it are missing.
    read("msvcrt.dll\r\n");
    ASSERT_TRUE(store.PrefsDamaged);
    read(encipheredFile(goodValues()));
    EXPECT_FALSE(store.PrefsDamaged);
    EXPECT_FALSE(store.PasswordUnreadable);
}

TEST_F(PreferencesFileTest, AFileThatCannotBeReadGivesStartValuesAndSaysWhy) {
    // Unlike a damaged file, nothing at all can be read here, and the warning says so in other
    // words.
    std::filesystem::create_directory(state.PrefsPath); // reading a folder fails
    fillWithOtherValues();
    host.readPreferences(context);

    EXPECT_EQ(state.Password, "");
    EXPECT_TRUE(store.PasswordUnreadable);
    EXPECT_TRUE(store.PrefsDamaged);
    EXPECT_EQ(state.Owner, "");
    EXPECT_FALSE(state.OfferSave);
    // Zero and not the 77 from before: without any content, the count is not left alone as in the
    // plain form.
    EXPECT_EQ(state.StoredEntryCount, 0);
    // A file that cannot be read is not taken for the plain form, which would bring up the
    // question about the cipher.
    EXPECT_TRUE(host.encryptionPrompts.empty());
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("could not be read"), std::string::npos) << host.warnings[0];
    EXPECT_EQ(host.calls.back(), "updatePrefForm");
}

TEST_F(PreferencesFileTest, ReadingAndWritingLeaveTheFilePrivate) {
    writeFile(encipheredFile(goodValues()));
    // Opened to others on purpose, so the 0600 below must come from the read itself.
    ASSERT_EQ(::chmod(state.PrefsPath.c_str(), 0644), 0);
    host.readPreferences(context);
    EXPECT_EQ(mode(), 0600u);

    ASSERT_EQ(::chmod(state.PrefsPath.c_str(), 0644), 0);
    ASSERT_TRUE(SavePreferences(context, host.formPreferences()));
    EXPECT_EQ(mode(), 0600u);
}

namespace counting {
// A global, because PosixCalls takes plain functions, which cannot carry a counter of their own.
// Tests set it to 0 before the save they measure.
int fsyncs = 0;
int fsync(int fd) {
    ++fsyncs;
    return ::fsync(fd);
}
} // namespace counting

// The start-up and the exit save the preferences mostly as they are: a file that holds the
// same bytes already stays as it is (no write waits for the disk), and is still made private;
// a file that differs in anything, even in one byte of its last line, is written anew.
TEST_F(PreferencesFileTest, AFileThatHoldsTheSameBytesAlreadyIsNotWrittenAgain) {
    // The system's own calls with only fsync replaced; the counting version still passes each call
    // on, so the files are written for real.
    PosixCalls calls = PosixCalls::system();
    calls.fsync = &counting::fsync;
    PosixFileSystem countingFiles(calls);
    StorageContext countingContext{state, countingFiles, clock, host};
    // A file replaced by renaming a new one over it gets another inode, so an unchanged number
    // shows the file was not replaced.
    const auto inode = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(state.PrefsPath.c_str(), &info), 0);
        return info.st_ino;
    };
    state.Password = "Pass Word";
    state.EntryCount = 41;
    ASSERT_TRUE(SavePreferences(countingContext, host.formPreferences()));
    const std::string written = fileBytes();
    const auto first = inode();

    counting::fsyncs = 0;
    // Widened again, so the mode check below shows that the permissions are put right even when no
    // bytes are written.
    ASSERT_EQ(::chmod(state.PrefsPath.c_str(), 0644), 0);
    ASSERT_TRUE(SavePreferences(countingContext, host.formPreferences()));
    EXPECT_EQ(counting::fsyncs, 0);
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(fileBytes(), written);
    EXPECT_EQ(mode(), 0600u);
    EXPECT_TRUE(host.warnings.empty());

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the entry count", [&] { state.EntryCount = 42; }},
        {"the file cut short", [&] { writeFile(written.substr(0, written.size() - 1)); }},
        {"the file run on", [&] { writeFile(written + "x"); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // Each round starts from a file and a count that agree, so the one change made next is the
        // only reason to write.
        writeFile(written);
        state.EntryCount = 41;
        c.change();
        counting::fsyncs = 0;
        ASSERT_TRUE(SavePreferences(countingContext, host.formPreferences()));
        EXPECT_GT(counting::fsyncs, 0);
        // Only the first case changes the count. In the other two the save must bring back the
        // full file, and readBack also fails if the last CR LF is missing.
        EXPECT_EQ(readBack(fileBytes()).back(), state.EntryCount == 42 ? " 42" : " 41");
    }
}

// Each step of the write fails in turn; the old file stays and the user is told.
namespace failing {
int open(const char*, int, mode_t) {
    errno = EACCES;
    return -1;
}
ssize_t write(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}
int fsync(int) {
    errno = EIO;
    return -1;
}
// Renaming comes last, when the new file is already complete, so this case shows that it is
// cleared away again.
int rename(const char*, const char*) {
    errno = EXDEV;
    return -1;
}
} // namespace failing

TEST_F(PreferencesFileTest, AFailedWriteKeepsTheOldFileAndWarns) {
    // Kept unchanged and copied anew before each replacement, so a case has one failing call and
    // not those of the cases before it.
    const PosixCalls system = PosixCalls::system();
    std::vector<std::pair<const char*, PosixCalls>> cases;
    PosixCalls calls = system;
    calls.open = &failing::open;
    cases.emplace_back("open", calls);
    calls = system;
    calls.write = &failing::write;
    cases.emplace_back("write", calls);
    calls = system;
    calls.fsync = &failing::fsync;
    cases.emplace_back("fsync", calls);
    calls = system;
    calls.rename = &failing::rename;
    cases.emplace_back("rename", calls);

    const std::string old = encipheredFile(goodValues());
    for (const auto& [what, failingCalls] : cases) {
        SCOPED_TRACE(what);
        // Written through a plain stream, not through the failing calls, so every case starts with
        // the same good file.
        writeFile(old);
        PosixFileSystem failingFiles(failingCalls);
        StorageContext failingContext{state,   failingFiles, clock, host, wrenfold::windows1252(),
                                      nullptr, &store};
        host = FakeStorageHost{};
        host.cipher = false;
        // Makes the new content differ from the old file; a save of the same bytes would write
        // nothing and could not fail.
        state.Password = "new password";

        EXPECT_FALSE(SavePreferences(failingContext, host.formPreferences()));

        EXPECT_EQ(fileBytes(), old);
        ASSERT_EQ(host.warnings.size(), 1u);
        EXPECT_NE(host.warnings[0].find("could not be saved"), std::string::npos)
            << host.warnings[0];
        // The busy pointer is switched off after a failed save too.
        EXPECT_EQ(host.pointerCalls, std::vector<bool>{false});
        // The new choice holds for the running program although the file still has the old one. It
        // also shows that the true needed during the write is undone when the write fails.
        EXPECT_FALSE(state.EncipherOn);
        // No partly written file may stay behind in the folder, whichever step failed.
        EXPECT_TRUE(wrenfold::test::siblingsBeside(state.PrefsPath).empty());
    }
}

} // namespace
