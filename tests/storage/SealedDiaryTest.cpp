#include "storage/SealedDiary.h"

#include "storage/DiaryFile.h"
#include "storage/DiaryFormat.h"
#include "storage/KeptCopy.h"
#include "storage/PreferencesFile.h"
#include "support/DiaryRig.h"
#include "support/ReferenceCipher.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wrenfold {
namespace {

using test::DiaryRig;

const std::string Monday = "Monday, 4 March 2024";
const std::string Today = "Tuesday, 5 March 2024";
const std::string Password = "Sesame Street";
const std::string Folded = "sesame street";

SecretBytes secret(const std::string& text) {
    return SecretBytes::copyOf(text);
}

// A book of more than one chunk, with texts no classic code page holds.
std::vector<DiaryEntry> bigBook(int pages) {
    std::vector<DiaryEntry> book;
    for (int i = 0; i < pages; ++i) {
        std::string text;
        for (int line = 0; line < 6; ++line) {
            text += "Page " + std::to_string(i) + " line " + std::to_string(line) +
                    ": caf\xC3\xA9 \xE2\x80\x94 a day by the sea \xF0\x9F\x8C\x8A\r\n";
        }
        book.push_back({text, Monday, "memo " + std::to_string(i)});
    }
    book.push_back({"today's page\r\n", Today, "today"});
    return book;
}

// A sealed user in a rig: the preferences with a verifier, the keys made with the fastest
// parameters (the derivation's cost is not what these tests are about).
struct SealedRig : DiaryRig {
    SealedRig() {
        keyring.params = {1, 8192};
        host.sealChoice = true;
        host.cipher = true;
    }
    // A new user's first run: the password kept as the first run keeps it, the preferences
    // written with the sealed choice.
    void newUser(const std::string& password = Folded) {
        state.Password = password;
        ASSERT_TRUE(SavePreferences(context, host.formPreferences()));
    }
    // Writes the book in the form chosen (as the forms say).
    void saveBook(const std::vector<DiaryEntry>& entries) {
        setBook(entries);
        state.SealOn = host.sealChoice;
        state.EncipherOn = host.cipher;
        ASSERT_TRUE(SaveWork(context, false, host.shownPage()));
    }
    // The next start up to the loaded book: preferences, sign-in, load.
    SignInOutcome startWith(const std::string& typedFolded) {
        restart();
        host.showPreferences(GetPreferences(context));
        const SignInOutcome outcome =
            SignIn(context, secret(typedFolded), state.Password == typedFolded);
        if (outcome == SignInOutcome::Accepted) {
            load();
            // The main window shows today's page.
            memoAndPageShown();
        }
        return outcome;
    }
    void memoAndPageShown() {
        const DiaryEntry& today = state.Entries[static_cast<std::size_t>(state.EntryCount) - 1];
        host.memo = today.Memo;
        host.page = today.PageText;
    }
    std::vector<std::string> copies(std::string_view suffix) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.find(std::string("anna.dry") + std::string(suffix)) == 0) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }
};

TEST(SealedDiary, ASealedBookComesBackWholeThroughSaveAndLoad) {
    SealedRig rig;
    rig.newUser();
    const std::vector<DiaryEntry> book = bigBook(300);
    rig.saveBook(book);
    const std::string file = rig.diary();
    ASSERT_TRUE(sealed::looksSealed(file));
    EXPECT_GT(file.size(), sealed::ChunkSize + 100) << "more than one chunk";
    EXPECT_TRUE(rig.store.DiarySealed);
    EXPECT_EQ(test::readBytes(rig.state.TempPath), file) << "the temporary file is the same";

    ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
    EXPECT_FALSE(rig.keyring.dataKey.empty()) << "the sign-in kept the diary's key";
    EXPECT_EQ(rig.book(), book);
    EXPECT_TRUE(rig.store.DiarySealed);
    EXPECT_TRUE(rig.state.SealOn);
    EXPECT_TRUE(rig.host.warnings.empty());

    // A save with the kept key: the same header, a fresh stream.
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    const std::string again = rig.diary();
    const std::string& header = rig.keyring.dataKey.header;
    EXPECT_EQ(again.substr(0, header.size()), file.substr(0, header.size()));
    EXPECT_NE(again.substr(header.size(), 24), file.substr(header.size(), 24));
    ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
    EXPECT_EQ(rig.book(), book);
}

TEST(SealedDiary, ClassicToSealedToClassicGivesTheClassicFileBackByteForByte) {
    for (const bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        SealedRig rig;
        rig.host.sealChoice = false;
        rig.host.cipher = enciphered;
        rig.newUser();
        // Windows-1252 text and text it cannot hold (written in UTF-8).
        for (const std::string& memo : {std::string("caf\xC3\xA9"), std::string("\xE2\x9C\x93")}) {
            SCOPED_TRACE(memo);
            rig.saveBook({{"first\r\nsecond\r\n", Monday, memo}, {"today\r\n", Today, "t"}});
            const std::string classic = rig.diary();
            ASSERT_FALSE(sealed::looksSealed(classic));

            ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
            rig.host.sealChoice = true;
            ASSERT_TRUE(SavePreferences(rig.context, rig.host.formPreferences()));
            ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
            ASSERT_TRUE(sealed::looksSealed(rig.diary()));

            ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
            EXPECT_TRUE(rig.state.SealOn);
            rig.host.sealChoice = false;
            rig.host.cipher = enciphered; // the classic form chosen to go back to
            ASSERT_TRUE(SavePreferences(rig.context, rig.host.formPreferences()));
            EXPECT_FALSE(rig.state.SealOn);
            ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
            EXPECT_EQ(rig.diary(), classic);

            // The preferences went back to the classic password, which signs in.
            ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
            EXPECT_TRUE(rig.store.PasswordVerifier.empty());
            EXPECT_EQ(rig.state.Password, Folded);
        }
    }
}

TEST(SealedDiary, ThePreferencesOfASealedUserHoldAVerifierAndNameTheForm) {
    SealedRig rig;
    rig.newUser();
    std::vector<std::string> lines;
    const std::string file = test::readBytes(rig.state.PrefsPath);
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t end = file.find("\r\n", at);
        std::string text;
        Decipher(true, file.substr(at, end - at), text);
        lines.push_back(text);
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[1].rfind("$argon2id$v=19$m=8,t=1,p=1$", 0), 0u) << lines[1];
    EXPECT_EQ(lines[9], "Sealed");
    EXPECT_TRUE(rig.state.Password.empty()) << "the password is wiped from the state";

    rig.restart();
    const FormPreferences read = GetPreferences(rig.context);
    EXPECT_TRUE(read.sealChoice);
    EXPECT_TRUE(rig.state.SealOn);
    EXPECT_TRUE(rig.state.Password.empty());
    EXPECT_EQ(rig.store.PasswordVerifier + " " + rig.store.VerifiedKeyTag, lines[1]);
    EXPECT_TRUE(rig.host.warnings.empty());
}

// The run that seals a diary writes preferences that name the wrapping of its key, so that the
// next sign-in has the diary's word alone to take (one derivation, no check of the verifier);
// the first sealed save uses the key made with the preferences.
TEST(SealedDiary, TheRunThatSealsNamesTheKeysWrappingSoTheNextSignInDerivesOnce) {
    SealedRig rig;
    rig.newUser();
    rig.saveBook(bigBook(2));
    const std::string file = rig.diary();
    const std::size_t nonce = file.find("key nonce=") + 10;
    const std::string diaryTag = file.substr(nonce, file.find(' ', nonce) - nonce);

    rig.restart();
    rig.host.showPreferences(GetPreferences(rig.context));
    EXPECT_EQ(rig.store.VerifiedKeyTag, diaryTag);
    ASSERT_EQ(SignIn(rig.context, secret(Folded), false), SignInOutcome::Accepted);
    EXPECT_FALSE(rig.store.VerifierStale);
    rig.load();
    EXPECT_EQ(rig.book(), bigBook(2));
}

TEST(SealedDiary, AWrongPasswordIsRefusedAndChangesNothing) {
    SealedRig rig;
    rig.newUser();
    rig.saveBook(bigBook(3));
    const std::string diary = rig.diary();
    const std::string prefs = test::readBytes(rig.state.PrefsPath);
    for (const std::string& typed : {std::string("sesame"), std::string("sesame street ")}) {
        EXPECT_EQ(rig.startWith(typed), SignInOutcome::WrongPassword);
        EXPECT_TRUE(rig.keyring.password.empty());
        EXPECT_TRUE(rig.keyring.dataKey.empty());
    }
    // Without a preferences file's verifier the diary alone decides (a classic preferences
    // file of a diary that is still sealed).
    rig.restart();
    rig.state.Password = Folded;
    EXPECT_EQ(SignIn(rig.context, secret("wrong"), false), SignInOutcome::WrongPassword);
    EXPECT_EQ(rig.diary(), diary);
    EXPECT_EQ(test::readBytes(rig.state.PrefsPath), prefs);
}

// The parts of a sealed file, by offset: every one-byte change and cut is told, never loses a
// page, and never passes for a wrong password while the password is right.
TEST(SealedDiary, EveryChangedByteAndEveryCutIsToldAndLosesNothing) {
    SealedRig rig;
    rig.newUser();
    const std::vector<DiaryEntry> book = bigBook(300);
    rig.saveBook(book);
    const std::string whole = rig.diary();
    const std::size_t line1 = whole.find('\n') + 1;
    const std::size_t line2 = whole.find('\n', line1) + 1;
    const std::size_t header = whole.find('\n', line2) + 1;
    const std::size_t firstChunk = header + 24;
    const std::size_t secondChunk = firstChunk + 4 + sealed::ChunkSize + 17;

    enum class Told { Damaged, Unopened };
    struct Case {
        std::string what;
        std::string bytes;
        Told told;
        bool somePagesRead;
    };
    auto flipped = [&](std::size_t at) {
        std::string bytes = whole;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        return bytes;
    };
    // Another base64 letter in the place of one: the line still reads, its bytes differ.
    auto otherLetter = [&](std::size_t at) {
        std::string bytes = whole;
        bytes[at] = bytes[at] == 'A' ? 'B' : 'A';
        return bytes;
    };
    const std::vector<Case> cases = {
        {"line 1, its first letter", flipped(0), Told::Damaged, false},
        {"line 1, its version", flipped(line1 - 2), Told::Unopened, false},
        {"line 1, its line end", flipped(line1 - 1), Told::Damaged, false},
        {"line 2, a pass count",
         whole.substr(0, line1) + "argon2id opslimit=2" + whole.substr(line1 + 19), Told::Unopened,
         false},
        {"line 2, the salt", otherLetter(line2 - 5), Told::Unopened, false},
        {"line 2, its name", flipped(line1 + 1), Told::Damaged, false},
        {"line 3, the nonce", otherLetter(line2 + 12), Told::Unopened, false},
        {"line 3, the wrapped key", otherLetter(header - 10), Told::Unopened, false},
        {"line 3, not base64", whole.substr(0, header - 3) + "*" + whole.substr(header - 2),
         Told::Damaged, false},
        {"the stream header", flipped(header + 3), Told::Damaged, false},
        {"the first chunk's length", flipped(firstChunk + 1), Told::Damaged, false},
        {"the first chunk's ciphertext", flipped(firstChunk + 100), Told::Damaged, false},
        {"the second chunk's length", flipped(secondChunk), Told::Damaged, true},
        {"the second chunk's ciphertext", flipped(secondChunk + 50), Told::Damaged, true},
        {"the last byte (the last chunk's tag)", flipped(whole.size() - 1), Told::Damaged, true},
        {"a byte added", whole + "x", Told::Damaged, true},
        {"cut in line 3", whole.substr(0, line2 + 10), Told::Damaged, false},
        {"cut after the header", whole.substr(0, header), Told::Damaged, false},
        {"cut in the stream header", whole.substr(0, header + 10), Told::Damaged, false},
        {"cut after the first chunk", whole.substr(0, secondChunk), Told::Damaged, true},
        {"cut in the second chunk", whole.substr(0, secondChunk + 1000), Told::Damaged, true},
        {"cut by one byte", whole.substr(0, whole.size() - 1), Told::Damaged, true},
        {"memory beyond the limit",
         whole.substr(0, line1) + "argon2id opslimit=1 memlimit=" + std::to_string(8ull << 30) +
             whole.substr(whole.find(" salt=", line1)),
         Told::Damaged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& copy : rig.copies(".")) {
            std::filesystem::remove(copy);
        }
        rig.setDiary(c.bytes);
        ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted)
            << "the verifier knows the password";
        ASSERT_EQ(rig.host.warnings.size(), 1u);
        const std::string& told = rig.host.warnings[0];
        EXPECT_EQ(told.find(Folded), std::string::npos);
        const std::size_t read = static_cast<std::size_t>(rig.state.EntryCount) - 1;
        if (c.told == Told::Damaged) {
            EXPECT_NE(told.find("is damaged"), std::string::npos) << told;
            EXPECT_FALSE(rig.store.DiaryUnreadable);
            // A copy of the file as it was is kept, and the pages read are whole ones.
            const auto damaged = rig.copies(DamagedCopySuffix);
            ASSERT_EQ(damaged.size(), 1u) << told;
            EXPECT_EQ(test::readBytes(damaged[0]), c.bytes);
            EXPECT_EQ(read > 0, c.somePagesRead) << read << " pages read";
            for (std::size_t i = 0; i + 1 < read; ++i) {
                EXPECT_EQ(rig.state.Entries[i], book[i]);
            }
        } else {
            EXPECT_NE(told.find("will not save over that file"), std::string::npos) << told;
            EXPECT_TRUE(rig.store.DiaryUnreadable);
            // Never saved over: this run's pages go beside it.
            EXPECT_FALSE(SaveWork(rig.context, false, rig.host.shownPage()));
            EXPECT_EQ(rig.diary(), c.bytes);
            EXPECT_EQ(rig.copies(UnsavedCopySuffix).size(), 1u);
            EXPECT_TRUE(sealed::looksSealed(test::readBytes(rig.copies(UnsavedCopySuffix)[0])));
        }
        // A wrong password is still a wrong password.
        EXPECT_EQ(rig.startWith("not it"), SignInOutcome::WrongPassword);
    }
}

TEST(SealedDiary, ALaterVersionIsNotOpenedAndNotSavedOver) {
    SealedRig rig;
    rig.newUser();
    rig.saveBook(bigBook(2));
    std::string later = rig.diary();
    later.replace(0, std::string("Wrenfold sealed diary 1").size(), "Wrenfold sealed diary 7");
    rig.setDiary(later);
    ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find("later version"), std::string::npos);
    EXPECT_TRUE(rig.store.DiaryUnreadable);
    EXPECT_FALSE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_EQ(rig.diary(), later);
}

// Every file a sealed user's day leaves in the folder: none holds the page's word or the
// password, as bytes or through any key position of the classic line cipher.
TEST(SealedDiary, NothingInTheFolderGivesBackTheTextOrThePassword) {
    SealedRig rig;
    const std::string marker = "Quokkamarmalade";
    rig.newUser();
    rig.saveBook({{"an older page\r\n", Monday, "old"}, {marker + " today\r\n", Today, marker}});
    // A second save of the day, and a damaged copy and a changed copy of the sealed file.
    ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    std::string damaged = rig.diary();
    damaged[damaged.size() - 3] ^= 1;
    rig.setDiary(damaged);
    ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
    rig.host.page = marker + " again\r\n";
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    ASSERT_FALSE(rig.copies(DamagedCopySuffix).empty());

    std::vector<std::string> secrets = {marker, Password, Folded, "Sesame", "sesame"};
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(rig.folder.path())) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++files;
        const std::string bytes = test::readBytes(entry.path().string());
        for (const std::string& word : secrets) {
            SCOPED_TRACE(entry.path().string() + ": " + word);
            EXPECT_EQ(bytes.find(word), std::string::npos);
            // The classic cipher of the word at every key position.
            const std::string key(installationKey());
            for (std::size_t shift = 0; shift < key.size(); ++shift) {
                const std::string rotated = key.substr(shift) + key.substr(0, shift);
                const std::string enciphered = test::referenceEncipher(word, rotated);
                EXPECT_EQ(bytes.find(enciphered.substr(0, enciphered.size() - 1)),
                          std::string::npos);
            }
        }
    }
    EXPECT_GE(files, 4) << "the diary, temp.tmp, the preferences, a copy";
}

TEST(SealedDiary, ASignInOfTheDiarysPasswordPutsAStaleVerifierRight) {
    SealedRig rig;
    rig.newUser();
    rig.saveBook(bigBook(2));
    const std::string oldPrefs = test::readBytes(rig.state.PrefsPath);
    // The diary given another password while the preferences kept the old one.
    ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
    ASSERT_TRUE(ChangeSealedPassword(rig.context, rig.host.formPreferences(), secret("new one"),
                                     "New One"));
    test::writeBytes(rig.state.PrefsPath, oldPrefs);

    ASSERT_EQ(rig.startWith("new one"), SignInOutcome::Accepted);
    EXPECT_TRUE(rig.host.warnings.empty());
    EXPECT_EQ(rig.book(), bigBook(2));
    EXPECT_NE(test::readBytes(rig.state.PrefsPath), oldPrefs) << "the verifier is made anew";
    // Now the preferences alone (without the diary) know the new password.
    std::filesystem::remove(rig.state.DiaryPath);
    rig.restart();
    GetPreferences(rig.context);
    EXPECT_EQ(SignIn(rig.context, secret("new one"), false), SignInOutcome::Accepted);
}

// A password change killed before each of its writes (and after the last): the diary opens
// with the old or with the new password, never neither, and its book is whole.
TEST(SealedDiary, APasswordChangeKilledAtEveryStepLeavesADiaryThatOpens) {
    const std::vector<DiaryEntry> book = bigBook(200);
    for (int killAt = 1; killAt <= 4; ++killAt) {
        SCOPED_TRACE("killed before write " + std::to_string(killAt));
        SealedRig rig;
        rig.newUser();
        rig.saveBook(book);
        ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int writes = 0;
            rig.files.duringWrite = [&](const std::string&, std::string_view) {
                if (++writes == killAt) {
                    ::_exit(9);
                }
            };
            const bool changed = ChangeSealedPassword(rig.context, rig.host.formPreferences(),
                                                      secret("new one"), "New One");
            ::_exit(changed ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        const bool finished = WEXITSTATUS(status) == 0;
        EXPECT_EQ(finished, killAt == 4) << "three writes: the diary, temp.tmp, the preferences";

        int opened = 0;
        for (const std::string& typed : {Folded, std::string("new one")}) {
            SCOPED_TRACE(typed);
            if (rig.startWith(typed) != SignInOutcome::Accepted || rig.store.DiaryUnreadable) {
                continue;
            }
            ++opened;
            EXPECT_EQ(rig.book(), book);
            EXPECT_TRUE(rig.host.warnings.empty());
        }
        EXPECT_GE(opened, 1);
        if (finished) {
            EXPECT_EQ(rig.startWith(Folded), SignInOutcome::WrongPassword);
        }
    }
}

TEST(SealedDiary, APasswordChangeTheDiskRefusesChangesNothing) {
    SealedRig rig;
    rig.newUser();
    rig.saveBook(bigBook(2));
    ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
    const std::string diary = rig.diary();
    rig.files.failWrite = {rig.state.DiaryPath};
    EXPECT_FALSE(ChangeSealedPassword(rig.context, rig.host.formPreferences(), secret("new one"),
                                      "New One"));
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find("was not changed"), std::string::npos);
    EXPECT_EQ(rig.diary(), diary);
    rig.files.failWrite.clear();
    EXPECT_TRUE(rig.keyring.password.sameAs(secret(Folded)));
    ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
    EXPECT_EQ(rig.book(), bigBook(2));

    // The preferences refused after the diary took the new password: the new one is in force.
    rig.files.failWrite = {rig.state.PrefsPath};
    EXPECT_TRUE(ChangeSealedPassword(rig.context, rig.host.formPreferences(), secret("new one"),
                                     "New One"));
    rig.files.failWrite.clear();
    ASSERT_EQ(rig.startWith("new one"), SignInOutcome::Accepted);
    EXPECT_EQ(rig.book(), bigBook(2));
}

} // namespace
} // namespace wrenfold

namespace wrenfold {
namespace {

// A diary sealed by an independent implementation of the format (python3-nacl, by
// tests/storage/sealed_interop.py --write-diary-vector): the program signs in with it alone
// and loads the script's diary_book().
TEST(SealedDiary, LoadsTheKnownAnswerDiaryOfTheIndependentWriter) {
    SealedRig rig;
    rig.setDiary(test::readBytes(std::string(WRENFOLD_TEST_DATA_DIR) + "/sealed-known-diary.dry"));
    EXPECT_EQ(SignIn(rig.context, secret("sesame street "), false), SignInOutcome::WrongPassword);
    ASSERT_EQ(SignIn(rig.context, secret("sesame street"), false), SignInOutcome::Accepted);
    rig.load();
    EXPECT_TRUE(rig.host.warnings.empty()) << ::testing::PrintToString(rig.host.warnings);
    std::vector<DiaryEntry> expected;
    for (int i = 1; i <= 3; ++i) {
        expected.push_back({"Page " + std::to_string(i) +
                                ": caf\xC3\xA9 \xE2\x9C\x93 Zebrafinch\r\nits second line\r\n",
                            "Monday, 4 March 2024", "memo " + std::to_string(i)});
    }
    expected.push_back({"today's page\r\n", Today, "today"});
    EXPECT_EQ(rig.book(), expected);
    EXPECT_TRUE(rig.store.DiarySealed);
}

} // namespace
} // namespace wrenfold

namespace wrenfold {
namespace {

// The parameters of the diary file's key line.
sealed::KdfParams wrappingOf(const std::string& file) {
    const std::optional<sealed::KdfParams> params = sealed::wrappingParams(file);
    EXPECT_TRUE(params.has_value());
    return params.value_or(sealed::KdfParams{});
}

// A key wrapped with less than the run's own parameters is wrapped again with them: derived at
// the sign-in, written by the next save, and the diary opens with the same password after it.
// A wrapping stronger than the run's in one parameter keeps that parameter.
TEST(SealedDiary, ASignInWrapsAKeyOfWeakerParametersAgainWithTheRunsOwn) {
    struct Case {
        sealed::KdfParams sealedWith;
        sealed::KdfParams run;
        sealed::KdfParams after;
    };
    const Case cases[] = {
        {{1, 8192}, {2, 16384}, {2, 16384}},
        {{3, 8192}, {2, 16384}, {3, 16384}},
        {{2, 16384}, {2, 16384}, {2, 16384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sealedWith.opsLimit) + " passes over " +
                     std::to_string(c.sealedWith.memLimit));
        SealedRig rig;
        rig.keyring.params = c.sealedWith;
        rig.newUser();
        rig.saveBook(bigBook(3));
        const std::string before = rig.diary();

        rig.keyring.params = c.run;
        ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
        EXPECT_EQ(rig.book(), bigBook(3));
        EXPECT_EQ(rig.diary(), before) << "the sign-in and load write nothing";
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        const sealed::KdfParams written = wrappingOf(rig.diary());
        EXPECT_EQ(written.opsLimit, c.after.opsLimit);
        EXPECT_EQ(written.memLimit, c.after.memLimit);
        EXPECT_EQ(test::readBytes(rig.state.TempPath), rig.diary());

        ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
        EXPECT_EQ(rig.book(), bigBook(3));
        EXPECT_TRUE(rig.keyring.rewrapped.empty()) << "nothing more to wrap";
        EXPECT_TRUE(rig.host.warnings.empty());
    }
}

// A diary and a verifier made from the password as earlier versions folded it still let the
// user in; the key is then wrapped under the password as folded now, and the verifier made
// anew, so that after the next save only the present folding is needed.
TEST(SealedDiary, ADiarySealedUnderTheEarlierFoldingOpensAndIsWrappedAnew) {
    const std::string earlier = "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"; // with a final sigma
    const std::string now = "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83";     // with a sigma
    SealedRig rig;
    rig.newUser(earlier);
    rig.saveBook(bigBook(2));
    rig.restart();
    rig.host.showPreferences(GetPreferences(rig.context));
    ASSERT_EQ(SignIn(rig.context, secret(now), false, secret(earlier)), SignInOutcome::Accepted);
    EXPECT_TRUE(rig.keyring.password.sameAs(secret(now)));
    EXPECT_FALSE(rig.keyring.rewrapped.empty());
    rig.load();
    rig.memoAndPageShown();
    EXPECT_EQ(rig.book(), bigBook(2));
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));

    sealed::DataKey key;
    std::string detail;
    EXPECT_EQ(sealed::unlock(rig.diary(), secret(now), key, detail), sealed::OpenStatus::Opened);
    ASSERT_EQ(rig.startWith(now), SignInOutcome::Accepted);
    EXPECT_EQ(rig.book(), bigBook(2));
    // The preferences alone now know the present folding.
    std::filesystem::remove(rig.state.DiaryPath);
    rig.restart();
    GetPreferences(rig.context);
    EXPECT_EQ(SignIn(rig.context, secret(now), false), SignInOutcome::Accepted);
    // And a password that neither folding matches is still wrong.
    rig.restart();
    GetPreferences(rig.context);
    EXPECT_EQ(SignIn(rig.context, secret("other"), false, secret("other2")),
              SignInOutcome::WrongPassword);
}

// A password change makes a new data key: the key of the old password (which still opens
// the version kept at the change and every older copy) reads nothing written after it. The
// book comes through whole, and a copy made before the change opens with the old password only.
TEST(SealedDiary, APasswordChangeSealsTheBookUnderANewKey) {
    SealedRig rig;
    rig.newUser();
    rig.saveBook(bigBook(300)); // more than one chunk
    ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
    const std::string before = rig.diary();
    sealed::DataKey oldKey;
    std::string detail;
    ASSERT_EQ(sealed::unlock(before, secret(Folded), oldKey, detail), sealed::OpenStatus::Opened);

    ASSERT_TRUE(ChangeSealedPassword(rig.context, rig.host.formPreferences(), secret("new one"),
                                     "New One"));
    const std::string after = rig.diary();
    EXPECT_EQ(test::readBytes(rig.state.TempPath), after);
    sealed::DataKey newKey;
    ASSERT_EQ(sealed::unlock(after, secret("new one"), newKey, detail), sealed::OpenStatus::Opened);
    EXPECT_FALSE(newKey.key.sameAs(oldKey.key)) << "a new data key";
    // The old key under the new file's stream: nothing opens.
    const std::string oldHeaderNewStream = oldKey.header + after.substr(newKey.header.size());
    EXPECT_FALSE(sealed::openWith(oldHeaderNewStream, oldKey).ok());
    EXPECT_EQ(sealed::open(after, secret(Folded)).status, sealed::OpenStatus::WrongPassword);
    EXPECT_TRUE(sealed::open(before, secret(Folded)).ok()) << "the copy before the change";

    ASSERT_EQ(rig.startWith("new one"), SignInOutcome::Accepted);
    EXPECT_EQ(rig.book(), bigBook(300));
    EXPECT_TRUE(rig.host.warnings.empty());
    // The next save seals with the new key.
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_FALSE(
        sealed::openWith(oldKey.header + rig.diary().substr(newKey.header.size()), oldKey).ok());
}

// A book that fails its check is not given the new password: the file stays as it was.
TEST(SealedDiary, APasswordChangeLeavesADamagedSealedBookAsItWas) {
    SealedRig rig;
    rig.newUser();
    rig.saveBook(bigBook(2));
    ASSERT_EQ(rig.startWith(Folded), SignInOutcome::Accepted);
    std::string damaged = rig.diary();
    damaged[damaged.size() - 3] = static_cast<char>(damaged[damaged.size() - 3] ^ 1);
    rig.setDiary(damaged);
    rig.store.DiaryIdentity = rig.files.identify(rig.state.DiaryPath);

    EXPECT_FALSE(ChangeSealedPassword(rig.context, rig.host.formPreferences(), secret("new one"),
                                      "New One"));
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find("fails its check"), std::string::npos);
    EXPECT_EQ(rig.diary(), damaged);
    EXPECT_TRUE(rig.keyring.password.sameAs(secret(Folded)));
}

} // namespace
} // namespace wrenfold
