#pragma once

#include "storage/EntryBook.h"
#include "storage/PreferencesFile.h"
#include "storage/StorageHost.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace wrenfold::test {

// Storage's host for the tests, recording everything, together with the forms' values that a
// caller hands storage and puts back on the forms, held in plain fields. Every call is noted
// by name in calls ("setBusyPointer", "warn", ...); those that change what the user sees are
// described in log as well ("busy", "default pointer", "caption:...", "show:...",
// "progress:...", "hide", "display", "warn:...", "ask:...").
class FakeStorageHost final : public StorageHost {
public:
    // Main window.
    std::string memo;
    std::string page;
    std::string caption;
    std::string fontName = "Times New Roman";
    float fontSize = 12.0f;
    int displayCount = 0;
    bool busy = false;
    std::vector<bool> pointerCalls; // true: busy

    // Preferences dialog.
    bool cipher = false;     // EncryptOption(1) selected
    bool sealChoice = false; // the sealed form selected
    std::vector<bool> cipherSelections;
    int updatePrefFormCount = 0;

    // Message boxes.
    bool encryptionAnswer = false;
    std::vector<std::string> encryptionPrompts;
    std::vector<std::string> warnings;
    bool questionAnswer = false; // the answer to every askYesNo
    std::vector<std::string> questions;
    // Runs inside each call that shows a message box, as a handler would while it is open.
    std::function<void()> whileMessageShown;
    // Runs when the progress window is shown (centring it lets events run).
    std::function<void()> onShowProgress;

    std::vector<std::string> calls;
    std::vector<std::string> log;
    // Runs at the start of each call, for looking at the program's state at that moment.
    std::function<void(const std::string& call)> onCall;

    // ---- What storage asks ----

    void setBusyPointer(bool on) override {
        note("setBusyPointer", on ? "busy" : "default pointer");
        busy = on;
        pointerCalls.push_back(on);
    }
    void setMainCaption(const std::string& text) override {
        note("setMainCaption", "caption:" + text);
        caption = text;
    }
    void showProgress(const std::string& process) override {
        note("showProgress", "show:" + process);
        if (onShowProgress) {
            onShowProgress();
        }
    }
    void setProgressText(const std::string& text) override {
        note("setProgressText", "progress:" + text);
    }
    void hideProgress() override { note("hideProgress", "hide"); }
    bool askEncryption(const std::string& prompt) override {
        note("askEncryption");
        encryptionPrompts.push_back(prompt);
        if (whileMessageShown) {
            whileMessageShown();
        }
        return encryptionAnswer;
    }
    void warn(const std::string& message) override {
        note("warn", "warn:" + message);
        warnings.push_back(message);
        if (whileMessageShown) {
            whileMessageShown();
        }
    }
    bool askYesNo(const std::string& question) override {
        note("askYesNo", "ask:" + question);
        questions.push_back(question);
        if (whileMessageShown) {
            whileMessageShown();
        }
        return questionAnswer;
    }

    // ---- What the callers do around storage, on the fields ----

    ShownPage shownPage() const { return {memo, page}; }
    FormPreferences formPreferences() const { return {fontName, fontSize, cipher, sealChoice}; }

    // The main window showing the book just loaded.
    void displayLoadedBook() {
        note("displaySelectedDate", "display");
        ++displayCount;
    }

    // What a caller of GetPreferences puts on the forms, in the order the forms take it.
    void showPreferences(const FormPreferences& forms) {
        note("setPageFontName");
        fontName = forms.pageFontName;
        note("setPageFontSize");
        fontSize = forms.pageFontSize;
        note("selectCipherChoice");
        cipher = forms.cipherChoice;
        sealChoice = forms.sealChoice;
        cipherSelections.push_back(forms.cipherChoice);
        note("updatePrefForm");
        ++updatePrefFormCount;
    }
    // GetPreferences and what its caller does with what it gives.
    void readPreferences(StorageContext& context) { showPreferences(GetPreferences(context)); }

    // The log of a load up to the showing of the page; what follows it is the preferences
    // file's writing.
    std::vector<std::string> loadLog() const {
        auto shown = std::find(log.begin(), log.end(), "display");
        return {log.begin(), shown == log.end() ? shown : shown + 1};
    }

    // The log entries that begin with prefix.
    std::vector<std::string> logged(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& entry : log) {
            if (entry.rfind(prefix, 0) == 0) {
                found.push_back(entry);
            }
        }
        return found;
    }

private:
    // described is left out of the log when empty: the user sees no change.
    void note(const std::string& call, const std::string& described = {}) {
        calls.push_back(call);
        if (!described.empty()) {
            log.push_back(described);
        }
        if (onCall) {
            onCall(call);
        }
    }
};

} // namespace wrenfold::test
