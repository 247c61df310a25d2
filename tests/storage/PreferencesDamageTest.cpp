#include "storage/PreferencesFile.h"

#include "storage/DiaryFormat.h"
#include "storage/LineCipher.h"
#include "support/DiaryRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace wrenfold {
namespace {

using test::DiaryRig;
using Lines = std::vector<std::string>;

Lines goodValues() {
    return {"Secret", "Anna Smith", "True", "False", "True", " 15", "Arial", "9.75", "True", " 42"};
}

std::string encipheredFile(const Lines& values) {
    std::string bytes = std::string(EncipheredMarker) + "\r\n";
    for (const auto& value : values) {
        bytes += Encipher(true, value) + "\r\n";
    }
    return bytes;
}

Lines with(std::size_t index, const std::string& value) {
    Lines values = goodValues();
    values[index] = value;
    return values;
}

const std::string Mark = "\xEF\xBB\xBF";

// Preferences that no writer writes are damage: told once, kept as a copy before the start-up
// writes them anew, and read as far as they can be: a line longer than any the program writes,
// or a file larger than a few such lines, is read no further.
TEST(PreferencesDamage, WhatNoWriterWritesIsToldAndKeptBeforeTheRewrite) {
    const std::string longOwner(MaxPreferenceLineBytes + 1, 'o');
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(const AppState&, const StorageState&, const FormPreferences&)> check;
    };
    const Case cases[] = {
        {"a doubled UTF-8 mark", Mark + Mark + encipheredFile(goodValues()),
         [](const AppState& s, const StorageState&, const FormPreferences& f) {
             EXPECT_EQ(s.Owner, "Anna Smith") << "read on after the marks";
             EXPECT_TRUE(f.cipherChoice);
             EXPECT_EQ(s.StoredEntryCount, 42);
         }},
        {"a NUL in the owner line", encipheredFile(with(1, std::string("Anna\0Smith", 10))),
         [](const AppState& s, const StorageState&, const FormPreferences& f) {
             EXPECT_EQ(s.Owner, "");
             EXPECT_EQ(f.pageFontName, "Arial");
         }},
        {"a NUL in the password of an earlier installation's plain file",
         std::string("Se\0cret\r\nAnna Smith\r\nTrue\r\nFalse\r\nTrue\r\n 15\r\n 42\r\n", 50),
         [](const AppState& s, const StorageState& k, const FormPreferences&) {
             EXPECT_TRUE(k.PasswordUnreadable);
             EXPECT_EQ(s.Password, "");
             EXPECT_EQ(s.Owner, "Anna Smith");
         }},
        {"a page count of -5", encipheredFile(with(9, " -5")),
         [](const AppState& s, const StorageState&, const FormPreferences&) {
             EXPECT_EQ(s.StoredEntryCount, 0);
         }},
        {"an owner line beyond the bound", encipheredFile(with(1, longOwner)),
         [](const AppState& s, const StorageState& k, const FormPreferences& f) {
             EXPECT_FALSE(k.PasswordUnreadable) << "the lines before it are read";
             EXPECT_EQ(s.Owner, "");
             EXPECT_EQ(f.pageFontName, "Times New Roman") << "nothing after it is read";
             EXPECT_EQ(s.StoredEntryCount, 0);
         }},
        {"a file beyond the bound",
         encipheredFile(goodValues()) + std::string(MaxPreferencesFileBytes, '\0'),
         [](const AppState& s, const StorageState&, const FormPreferences& f) {
             EXPECT_EQ(s.Owner, "Anna Smith");
             EXPECT_EQ(f.pageFontName, "Arial");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiaryRig rig;
        test::writeBytes(rig.state.PrefsPath, c.bytes);
        const FormPreferences forms = GetPreferences(rig.context);
        ASSERT_EQ(rig.host.warnings.size(), 1u);
        const std::string copy = rig.state.PrefsPath + ".damaged";
        EXPECT_NE(rig.host.warnings[0].find("is damaged"), std::string::npos)
            << rig.host.warnings[0];
        EXPECT_NE(rig.host.warnings[0].find(copy), std::string::npos) << rig.host.warnings[0];
        EXPECT_TRUE(rig.store.PrefsDamaged);
        c.check(rig.state, rig.store, forms);

        // The start-up writes them anew; the copy keeps the file as it was.
        rig.state.Password = "secret";
        ASSERT_TRUE(SavePreferences(rig.context, forms));
        EXPECT_EQ(test::readBytes(copy), c.bytes);
        EXPECT_NE(test::readBytes(rig.state.PrefsPath), c.bytes);
    }
}

// Where no copy of the damaged file can be kept, the start-up leaves the file as it is and
// says so; the user's own OK in the preferences writes it.
TEST(PreferencesDamage, DamagedPreferencesThatCannotBeKeptAreNotWrittenOverAtStart) {
    DiaryRig rig;
    const std::string damaged = encipheredFile(with(9, " -5"));
    test::writeBytes(rig.state.PrefsPath, damaged);
    rig.files.failWrite.push_back(rig.state.PrefsPath + ".damaged");
    rig.host.showPreferences(GetPreferences(rig.context));
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find("could not be kept"), std::string::npos)
        << rig.host.warnings[0];
    EXPECT_NE(rig.host.warnings[0].find("leaves the file as it is"), std::string::npos)
        << rig.host.warnings[0];
    EXPECT_TRUE(rig.store.PrefsLeftAsTheyAre);

    rig.load();
    EXPECT_EQ(test::readBytes(rig.state.PrefsPath), damaged);
    EXPECT_FALSE(test::fileExists(rig.state.PrefsPath + ".damaged"));

    // Once a copy can be kept, the next start-up keeps one and writes the file anew.
    rig.files.failWrite.clear();
    rig.restart();
    rig.host.showPreferences(GetPreferences(rig.context));
    EXPECT_FALSE(rig.store.PrefsLeftAsTheyAre);
    rig.load();
    EXPECT_EQ(test::readBytes(rig.state.PrefsPath + ".damaged"), damaged);
    EXPECT_NE(test::readBytes(rig.state.PrefsPath), damaged);
}

// The command reads the preferences as the program does, and writes nothing, not even a copy.
TEST(PreferencesDamage, AReadingThatKeepsNoCopyLeavesTheFolderAsItWas) {
    DiaryRig rig;
    test::writeBytes(rig.state.PrefsPath, encipheredFile(with(9, " -5")));
    GetPreferences(rig.context, false);
    EXPECT_TRUE(rig.store.PrefsDamaged);
    EXPECT_FALSE(test::fileExists(rig.state.PrefsPath + ".damaged"));
}

} // namespace
} // namespace wrenfold
