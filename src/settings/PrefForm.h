#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "forms/FormSlot.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace wrenfold::forms {
class Label;
class TextBox;
class Frame;
class CommandButton;
class OptionButton;
} // namespace wrenfold::forms

namespace wrenfold {

// The preferences dialog: the owner line, autosave, the cipher and the password change. For
// the whole run it is also where the cipher choice (EncryptOption) and the autosave period as
// typed (BackupPeriodText) live. Its close box acts as Cancel and only hides it.
class PrefForm : public forms::Form {
    Q_OBJECT

public:
    PrefForm();

    // Refills the controls from the settings in AppState (the cipher choice is selected by
    // the preferences reader), then hides the dialog and enables the main window.
    void UpdatePrefForm();

    // The classic cipher choice: EncryptOption(1) "Yes" selected; while the sealed form is
    // selected, the classic choice selected before it.
    bool cipherChoice() const;
    // The sealed form chosen: EncryptOption(2) selected.
    bool sealChoice() const;
    // Selects EncryptOption(1) for true, EncryptOption(0) for false, as a click does.
    void selectCipherChoice(bool yes);
    // Selects the sealed form when sealed, else the classic choice, as a click does but
    // without the question that the user's choice of the sealed form asks.
    void selectEncryption(bool sealed, bool classicYes);

    void Unload() override;

    forms::Label* Label3 = nullptr;
    forms::TextBox* OwnerText = nullptr;
    forms::Frame* Frame1 = nullptr;
    forms::OptionButton* BackupYes = nullptr;
    forms::OptionButton* BackupNo = nullptr;
    forms::Label* Label1 = nullptr;
    forms::TextBox* BackupPeriodText = nullptr;
    forms::Label* Label2 = nullptr;
    forms::Frame* Frame5 = nullptr;
    // 2 "Sealed with your password (recommended)", 1 "Yes" (the line cipher), 0 "No".
    forms::ControlArray<forms::OptionButton> EncryptOption{QStringLiteral("EncryptOption")};
    static constexpr int SealedOption = 2;
    forms::CommandButton* ChPasswordButton = nullptr;
    forms::CommandButton* OKButton = nullptr;
    forms::CommandButton* CancelButton = nullptr;
    // Never shown: true when the dialog was last closed with OK.
    forms::OptionButton* PreferenceOption = nullptr;
    // Never shown: carries OfferSave. 0 "Yes", 1 "No".
    forms::Frame* Frame4 = nullptr;
    forms::ControlArray<forms::OptionButton> OfferSaveOption{QStringLiteral("OfferSaveOption")};

private:
    void OKButton_Click();
    void CancelButton_Click();
    void ChPasswordButton_Click();
    void OwnerText_KeyDown(int key);
    void BackupPeriodText_KeyDown(int key);
    void EncryptOption_Click(int index);
    void BackupYes_Click();
    void BackupNo_Click();
    // Asks the user to confirm the sealed form: true for Yes.
    bool confirmSealing();

    // The member of EncryptOption last settled on, and the classic choice last selected.
    int chosenEncryption_ = 0;
    bool classicYes_ = false;
    // Set while the program selects a member of EncryptOption, which asks nothing.
    bool selectingEncryption_ = false;
};

// The preferences dialog of this run.
forms::FormSlot<PrefForm>& prefForm();

// The Preferences command: opens the dialog with Cancel as its default button, disables the
// main window and returns once the dialog is hidden again. Its results are the settings in
// AppState, the preferences file and PreferenceOption.
void runPreferences();

// The autosave period as the minutes box holds it: a decimal number with an optional fraction
// (blanks around it, a sign and an exponent allowed); nothing when the text is no number.
std::optional<double> periodNumber(const QString& text);

// The period that OK accepts from the box: a number above 0, rounded to the nearest whole
// minute with a half going to the even neighbour, within the 16-bit range; nothing otherwise.
std::optional<std::int16_t> acceptedPeriod(const QString& text);

} // namespace wrenfold
