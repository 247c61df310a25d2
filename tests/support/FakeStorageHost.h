#pragma once

#include "storage/StorageHost.h"

#include <functional>
#include <string>
#include <vector>

namespace wrenfold::test {

// The windows as storage sees them, held in plain fields; every call is recorded.
class FakeStorageHost final : public StorageHost {
public:
    // Main window.
    std::string memo;
    std::string page;
    std::string caption;
    std::string fontName = "Times New Roman";
    float fontSize = 12.0f;
    // The page box refuses sizes outside this range, as a text box does.
    float smallestFontSize = 1.0f;
    float largestFontSize = 2048.0f;
    int displayCount = 0;
    std::vector<bool> pointerCalls; // true: busy

    // Preferences dialog.
    bool cipher = false; // EncryptOption(1) selected
    std::vector<bool> cipherSelections;
    int updatePrefFormCount = 0;

    // Progress window.
    std::vector<std::string> progressEvents;

    // Message boxes.
    bool encryptionAnswer = false;
    std::vector<std::string> encryptionPrompts;
    std::vector<std::string> warnings;
    // Runs inside each call that shows a message box, as a handler would while it is open.
    std::function<void()> whileMessageShown;

    // The name of every call, in order ("setPageFontName", "warn", ...), and a hook that runs
    // at the start of each, for looking at the program's state at that moment.
    std::vector<std::string> calls;
    std::function<void(const std::string& call)> onCall;

    std::string memoText() override {
        note("memoText");
        return memo;
    }
    std::string pageText() override {
        note("pageText");
        return page;
    }
    void displaySelectedDate() override {
        note("displaySelectedDate");
        ++displayCount;
    }
    void setBusyPointer(bool busy) override {
        note("setBusyPointer");
        pointerCalls.push_back(busy);
    }
    void setMainCaption(const std::string& text) override {
        note("setMainCaption");
        caption = text;
    }
    std::string pageFontName() override {
        note("pageFontName");
        return fontName;
    }
    float pageFontSize() override {
        note("pageFontSize");
        return fontSize;
    }
    void setPageFontName(const std::string& name) override {
        note("setPageFontName");
        fontName = name;
    }
    bool setPageFontSize(float points) override {
        note("setPageFontSize");
        if (!(points >= smallestFontSize && points <= largestFontSize)) {
            return false;
        }
        fontSize = points;
        return true;
    }

    bool cipherChoice() override {
        note("cipherChoice");
        return cipher;
    }
    void selectCipherChoice(bool yes) override {
        note("selectCipherChoice");
        cipher = yes;
        cipherSelections.push_back(yes);
    }
    void updatePrefForm() override {
        note("updatePrefForm");
        ++updatePrefFormCount;
    }

    void showProgress(const std::string& process) override {
        note("showProgress");
        progressEvents.push_back("show " + process);
    }
    void setProgressText(const std::string& text) override {
        note("setProgressText");
        progressEvents.push_back("text " + text);
    }
    void hideProgress() override {
        note("hideProgress");
        progressEvents.push_back("hide");
    }

    bool askEncryption(const std::string& prompt) override {
        note("askEncryption");
        encryptionPrompts.push_back(prompt);
        if (whileMessageShown) {
            whileMessageShown();
        }
        return encryptionAnswer;
    }
    void warn(const std::string& message) override {
        note("warn");
        warnings.push_back(message);
        if (whileMessageShown) {
            whileMessageShown();
        }
    }

private:
    void note(const std::string& call) {
        calls.push_back(call);
        if (onCall) {
            onCall(call);
        }
    }
};

} // namespace wrenfold::test
