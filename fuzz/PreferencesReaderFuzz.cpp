// Reads any bytes as a preferences file. Whatever the file holds, the reader must not crash,
// must leave EncipherOn equal to the cipher choice, and what it read must survive a write
// and a second read unchanged and undamaged. The cipher itself must give back what it took.
#include "storage/AppState.h"
#include "storage/LineCipher.h"
#include "storage/PreferencesFile.h"
#include "storage/StorageState.h"
#include "system/Clock.h"
#include "system/PosixFileSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace wrenfold;

// Fixed answers in place of the real calendar, so that an input gives the same result on whatever
// day it is run again.
class FuzzClock final : public Clock {
public:
    std::string longDateToday() override { return "Monday, 3 March 2025"; }
    std::string longDateForm(const std::string& text) override { return text; }
};

// Counts what the reader tells and asks instead of showing it. The counters start at zero in each
// new host, so each read gets a host of its own and the checks below can hold the warnings against
// PrefsDamaged and the questions to at most one.
class FuzzHost final : public StorageHost {
public:
    bool answer = false;
    int warnings = 0;
    int questions = 0;

    void setBusyPointer(bool) override {}
    void setMainCaption(const std::string&) override {}
    void showProgress(const std::string&) override {}
    void setProgressText(const std::string&) override {}
    void hideProgress() override {}
    bool askEncryption(const std::string&) override {
        ++questions;
        return answer;
    }
    void warn(const std::string&) override { ++warnings; }
    bool askYesNo(const std::string&) override {
        ++questions;
        return answer;
    }
};

// The abort is what makes libFuzzer stop and keep the input. The message goes to stderr first,
// since an abort alone would not tell which rule was broken.
void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// The static initialiser runs once per process, so every run overwrites the same file in the same
// folder.
const std::string& prefsPath() {
    static const std::string path = [] {
        // A memory file system: the write flushes to disk on every run otherwise.
        char pattern[] = "/dev/shm/wrenfold-fuzz-XXXXXX";
        // mkdtemp replaces the six X's in place, hence a writable array and not a pointer to a
        // literal.
        char* dir = ::mkdtemp(pattern);
        check(dir != nullptr, "temporary folder");
        return std::string(dir) + "/fuzz.prf";
    }();
    return path;
}

// Tries the cipher both ways on the same bytes. Here they are plain text, which must come back
// exactly and hold no line break while enciphered, since a break would split one value over two
// lines of a file.
void checkCipher(const std::string& bytes) {
    const std::string enciphered = Encipher(true, bytes);
    std::string back;
    check(Decipher(true, enciphered, back), "enciphered text deciphers");
    check(back == bytes, "cipher round trip");
    for (const char c : enciphered) {
        check(c != '\r' && c != '\n', "no line break in enciphered text");
    }
    std::string plain;
    // Now the same bytes are taken as if already enciphered. A refusal is no error; but when they
    // decipher, enciphering the result must give these very bytes, so no second spelling of an
    // enciphered text passes as intact.
    if (Decipher(true, bytes, plain)) {
        check(Encipher(true, plain) == bytes, "intact text is the enciphering of its plain text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkCipher(bytes);

    const std::string& path = prefsPath();
    // Mode "wb" empties the file first, so a short input keeps no tail of a longer one before it.
    // An empty input passes too: fwrite returns 0, which equals bytes.size().
    std::FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "write the input");
    check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "write the input");
    std::fclose(file);

    // The state is made once: its entry book of 10001 pages is slow to build for every run.
    static PosixFileSystem files;
    static FuzzClock clock;
    static AppState state;
    static AppState second;
    // Static states keep what the last run left, so both are set back here. second gets the same
    // starting values and nothing of what state reads, so a setting lost by the write can show as
    // a difference after the second read.
    for (AppState* each : {&state, &second}) {
        each->Password = "before";
        each->Owner = "before";
        each->OfferSave = each->SpareFlag = each->AutoSaveOn = true;
        each->AutoSaveMinutes = 99.0f;
        each->EncipherOn = false;
        each->StoredEntryCount = 77;
        each->EntryCount = 0;
        each->PrefsPath = path;
    }
    FuzzHost host;
    // An input of odd length is answered yes, one of even length no (7 bytes yes, 8 bytes no), so
    // both answers are reached and a given input repeats exactly.
    host.answer = size % 2 == 1;
    StorageContext context{state, files, clock, host};

    const FormPreferences forms = GetPreferences(context);
    check(state.EncipherOn == forms.cipherChoice, "EncipherOn is the cipher choice after a read");
    check(PageBoxTakesFontSize(forms.pageFontSize), "the font size is one the page box takes");
    const StorageState& store = context.store;
    check(host.warnings == (store.PrefsDamaged ? 1 : 0), "a damaged file is told once");
    // An unreadable password must be reported as damage and leave no half-read text behind; with a
    // readable one there is nothing to hold here.
    check(!store.PasswordUnreadable || (store.PrefsDamaged && state.Password.empty()),
          "an unreadable password is empty and reported");
    check(host.questions <= 1, "the question is asked at most once");

    // The save is given the count the read found, a negative one raised to 0: -5 becomes 0, 40000
    // stays. The last check then expects 32767 for 40000, the most a written file gives back.
    state.EntryCount = std::max<std::int32_t>(0, state.StoredEntryCount);
    struct Values {
        std::string Password, Owner;
        bool OfferSave, SpareFlag, AutoSaveOn;
        float AutoSaveMinutes;
        std::int32_t EntryCount;
    };
    // Copied before the write, so that the second read is compared with what the first one gave
    // even if SavePreferences changes the state.
    const Values first{state.Password,   state.Owner,           state.OfferSave, state.SpareFlag,
                       state.AutoSaveOn, state.AutoSaveMinutes, state.EntryCount};
    const bool choice = forms.cipherChoice;
    check(SavePreferences(context, forms), "the write succeeds");
    check(state.EncipherOn == choice, "EncipherOn is the cipher choice after a write");

    FuzzHost secondHost;
    StorageContext secondContext{second, files, clock, secondHost};
    const FormPreferences secondForms = GetPreferences(secondContext);
    check(!secondContext.store.PrefsDamaged && secondHost.warnings == 0,
          "a written file is not damaged");
    check(secondHost.questions == 0, "a written file is enciphered");
    check(second.Password == first.Password, "password survives");
    check(second.Owner == first.Owner, "owner survives");
    check(second.OfferSave == first.OfferSave, "OfferSave survives");
    check(second.SpareFlag == first.SpareFlag, "SpareFlag survives");
    check(second.AutoSaveOn == first.AutoSaveOn, "AutoSaveOn survives");
    check(second.AutoSaveMinutes == first.AutoSaveMinutes, "period survives");
    check(secondForms.pageFontName == forms.pageFontName, "font name survives");
    check(secondForms.pageFontSize == forms.pageFontSize, "font size survives");
    check(secondForms.cipherChoice == choice, "cipher choice survives");
    check(second.StoredEntryCount == std::min<std::int32_t>(first.EntryCount, 32767),
          "entry count survives");
    return 0;
}
