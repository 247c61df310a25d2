#include "settings/PrefForm.h"

#include "forms/CommandButton.h"
#include "forms/Controls.h"
#include "forms/Frame.h"
#include "forms/Label.h"
#include "forms/MessageBox.h"
#include "forms/ModalWait.h"
#include "forms/OptionButton.h"
#include "forms/TextBox.h"
#include "forms/TextCodec.h"
#include "settings/MainWindowSeam.h"
#include "settings/PassChangeForm.h"
#include "settings/PreferencesOnForms.h"
#include "storage/AppState.h"
#include "storage/PreferenceText.h"
#include "storage/PreferencesFile.h"
#include "storage/Run.h"

#include <algorithm>
#include <cmath>

namespace wrenfold {

namespace {

// The key that presses the default button, and the keys that move the focus, never reach a
// box as typing.
bool reachesTheBox(int key) {
    return key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab &&
           key != Qt::Key_Backtab;
}

void showAndEnableMainWindow() {
    if (MainWindowSeam* main = mainWindowSeam()) {
        main->form().show();
        main->form().setEnabled(true);
    }
}

void enableMainWindow(bool enabled) {
    if (MainWindowSeam* main = mainWindowSeam()) {
        main->form().setEnabled(enabled);
    }
}

} // namespace

PrefForm::PrefForm() : forms::Form(QStringLiteral("PrefForm")) {
    setCaption(QStringLiteral("Enter Your Preferences Here"));
    setBorder(Border::FixedSingle);
    setShowInTaskbar(false);
    // Wider and taller than the classic dialog: the cipher group holds the sealed form on a
    // line of its own above the classic pair, and the buttons sit in a row below it. The
    // owner box, both groups and the button row share one right edge.
    setClientSize(4380, 3420);

    Label3 = new forms::Label(this, "Label3", {0, 120, 1455, 255}, "This diary belongs to");
    // The stand-in for the designed font is a little wider: the caption keeps to one line and
    // the label grows to fit it, into the gap before the owner box.
    Label3->setWrap(false);
    Label3->setAutoSize(true);
    OwnerText = new forms::TextBox(this, "OwnerText", {1560, 120, 2700, 285});
    // Where even the gap is too small, the box starts a little later.
    forms::keepClearOf(*OwnerText, Label3->x() + Label3->captionWidth());

    Frame1 = new forms::Frame(this, "Frame1", {120, 600, 4140, 735}, "Save at regular intervals?");
    BackupYes = new forms::OptionButton(Frame1, "BackupYes", {240, 360, 615, 255}, "Yes");
    BackupNo = new forms::OptionButton(Frame1, "BackupNo", {1080, 360, 615, 255}, "No");
    Label1 = new forms::Label(Frame1, "Label1", {1920, 360, 495, 255}, "Every");
    BackupPeriodText = new forms::TextBox(Frame1, "BackupPeriodText", {2400, 360, 495, 285});
    BackupPeriodText->setText(QStringLiteral("10"));
    Label2 = new forms::Label(Frame1, "Label2", {3000, 360, 615, 255}, "minutes");
    // The stand-in font is a little wider than the designed one: "Every" keeps the box clear
    // of it, and an option that needs a few more pixels for its caption takes them.
    forms::keepClearOf(*BackupPeriodText, Label1->x() + Label1->captionWidth(), 2);
    for (QWidget* option : {static_cast<QWidget*>(BackupYes), static_cast<QWidget*>(BackupNo)}) {
        option->resize(std::max(option->width(), option->sizeHint().width()), option->height());
    }

    Frame5 = new forms::Frame(this, "Frame5", {120, 1560, 4140, 1140}, "Encrypt");
    EncryptOption.add(SealedOption,
                      new forms::OptionButton(Frame5, "EncryptOption(2)", {240, 360, 3780, 300},
                                              "Sealed with your password (recommended)"));
    EncryptOption.add(
        1, new forms::OptionButton(Frame5, "EncryptOption(1)", {240, 720, 735, 300}, "Yes"));
    EncryptOption.add(
        0, new forms::OptionButton(Frame5, "EncryptOption(0)", {1080, 720, 735, 300}, "No"));

    ChPasswordButton = new forms::CommandButton(this, "ChPasswordButton", {120, 2880, 1815, 375},
                                                "Change Password");
    OKButton = new forms::CommandButton(this, "OKButton", {2445, 2880, 855, 375}, "OK");
    CancelButton = new forms::CommandButton(this, "CancelButton", {3405, 2880, 855, 375}, "Cancel");

    // The flag and the OfferSave pair are never shown; they lie outside the client area too.
    PreferenceOption = new forms::OptionButton(this, "PreferenceOption", {5000, 120, 375, 375});
    PreferenceOption->setVisible(false);
    Frame4 = new forms::Frame(this, "Frame4", {5000, 600, 1935, 735}, "Save file on Floppy");
    Frame4->setVisible(false);
    OfferSaveOption.add(
        0, new forms::OptionButton(Frame4, "OfferSaveOption(0)", {240, 360, 615, 255}, "Yes"));
    OfferSaveOption.add(
        1, new forms::OptionButton(Frame4, "OfferSaveOption(1)", {1080, 360, 615, 255}, "No"));
    // No key reaches them either: Tab moves through what the user sees alone.
    PreferenceOption->setFocusPolicy(Qt::NoFocus);
    OfferSaveOption[0]->setFocusPolicy(Qt::NoFocus);
    OfferSaveOption[1]->setFocusPolicy(Qt::NoFocus);

    // The designed values, before any handler is connected: they are no user's choice.
    EncryptOption[0]->setValue(true);
    OfferSaveOption[1]->setValue(true);
    CancelButton->setDefault(true);
    setCancelButton(CancelButton);

    connect(OKButton, &forms::CommandButton::clicked, this, &PrefForm::OKButton_Click);
    connect(CancelButton, &forms::CommandButton::clicked, this, &PrefForm::CancelButton_Click);
    connect(ChPasswordButton, &forms::CommandButton::clicked, this,
            &PrefForm::ChPasswordButton_Click);
    connect(OwnerText, &forms::TextBox::keyDown, this,
            [this](int key, Qt::KeyboardModifiers) { OwnerText_KeyDown(key); });
    connect(BackupPeriodText, &forms::TextBox::keyDown, this,
            [this](int key, Qt::KeyboardModifiers) { BackupPeriodText_KeyDown(key); });
    EncryptOption.connect(&forms::OptionButton::clicked, this,
                          [this](int index) { EncryptOption_Click(index); });
    connect(BackupYes, &forms::OptionButton::clicked, this, &PrefForm::BackupYes_Click);
    connect(BackupNo, &forms::OptionButton::clicked, this, &PrefForm::BackupNo_Click);
}

bool PrefForm::cipherChoice() const {
    return sealChoice() ? classicYes_ : EncryptOption[1]->value();
}

bool PrefForm::sealChoice() const {
    return EncryptOption[SealedOption]->value();
}

void PrefForm::selectCipherChoice(bool yes) {
    selectEncryption(false, yes);
}

void PrefForm::selectEncryption(bool sealed, bool classicYes) {
    selectingEncryption_ = true;
    if (sealed) {
        // The classic choice is kept behind the sealed one.
        EncryptOption[classicYes ? 1 : 0]->setValue(true);
    }
    EncryptOption[sealed ? SealedOption : (classicYes ? 1 : 0)]->setValue(true);
    selectingEncryption_ = false;
}

void PrefForm::UpdatePrefForm() {
    const AppState& state = appState();
    // Always a whole number, within the 16-bit range.
    BackupPeriodText->setText(QString::number(static_cast<long>(state.AutoSaveMinutes)));
    if (state.AutoSaveOn) {
        BackupYes->setValue(true);
    } else {
        BackupNo->setValue(true);
    }
    OwnerText->setBytes(state.Owner);
    OfferSaveOption[0]->setValue(state.OfferSave);
    forms::CenterForm(*this);
    hide();
    enableMainWindow(true);
}

void PrefForm::OKButton_Click() {
    hide();
    showAndEnableMainWindow();

    AppState& state = appState();
    state.EncipherOn = cipherChoice();
    state.SealOn = sealChoice();

    const auto period = BackupYes->value() ? acceptedPeriod(BackupPeriodText->text())
                                           : std::optional<std::int16_t>();
    if (period) {
        state.AutoSaveMinutes = static_cast<float>(*period);
        if (MainWindowSeam* main = mainWindowSeam()) {
            main->startAutosave();
        }
        state.AutoSaveOn = true;
    } else {
        // The timer keeps its state, and the box keeps what the user typed.
        state.AutoSaveOn = false;
    }

    state.Owner = OwnerText->bytes();
    state.OfferSave = OfferSaveOption[0]->value();
    WritePreferences(); // a failure has been told to the user; the file is as it was
    PreferenceOption->setValue(true);
}

void PrefForm::CancelButton_Click() {
    // Undoes every edit from the file; a new user has none yet, and the controls keep what
    // was typed.
    if (fileSystem().probeReadable(appState().PrefsPath)) {
        ReadPreferences();
    }
    hide();
    PreferenceOption->setValue(false);
    showAndEnableMainWindow();
}

void PrefForm::Unload() {
    // The dialog lives for the whole run: its close box cancels and hides it.
    CancelButton_Click();
}

void PrefForm::ChPasswordButton_Click() {
    runPassChange();
}

void PrefForm::OwnerText_KeyDown(int key) {
    if (reachesTheBox(key)) {
        OKButton->setDefault(true);
    }
}

void PrefForm::BackupPeriodText_KeyDown(int key) {
    if (reachesTheBox(key)) {
        OKButton->setDefault(true);
    }
}

void PrefForm::EncryptOption_Click(int index) {
    OKButton->setDefault(true);
    if (index == SealedOption && chosenEncryption_ != SealedOption && !selectingEncryption_ &&
        !confirmSealing()) {
        // No: back to the choice before, which asks nothing.
        selectingEncryption_ = true;
        EncryptOption[chosenEncryption_]->setValue(true);
        selectingEncryption_ = false;
        return;
    }
    chosenEncryption_ = index;
    if (index != SealedOption) {
        classicYes_ = index == 1;
    }
}

bool PrefForm::confirmSealing() {
    const std::string& user = appState().UserName;
    const QString title =
        user.empty() ? QStringLiteral("Wrenfold") : forms::MessageTitle(std::string_view(user));
    return forms::msgBox(QStringLiteral("A sealed diary opens only with your password, and a "
                                        "forgotten password cannot be recovered by anyone, "
                                        "not even by Wrenfold.\nSeal your diary with your "
                                        "password?"),
                         forms::msg::YesNo | forms::msg::Exclamation, title) == forms::msg::Yes;
}

void PrefForm::BackupYes_Click() {
    OKButton->setDefault(true);
    BackupPeriodText->setEnabled(true);
}

void PrefForm::BackupNo_Click() {
    BackupPeriodText->setEnabled(false);
}

forms::FormSlot<PrefForm>& prefForm() {
    static forms::FormSlot<PrefForm> slot;
    return slot;
}

void runPreferences() {
    PrefForm& dialog = *prefForm();
    dialog.CancelButton->setDefault(true);
    forms::CenterForm(dialog);
    dialog.show();
    enableMainWindow(false);
    forms::waitUntilHidden(&dialog);
}

std::optional<double> periodNumber(const QString& text) {
    return preftext::lineNumber(codec::fromUnicode(text));
}

std::optional<std::int16_t> acceptedPeriod(const QString& text) {
    const auto number = periodNumber(text);
    if (!number || !(*number > 0.0)) {
        return std::nullopt;
    }
    return preftext::roundTo16(*number);
}

} // namespace wrenfold
