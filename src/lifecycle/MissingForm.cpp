#include "lifecycle/MissingForm.h"

#include "forms/CommandButton.h"
#include "forms/Controls.h"
#include "forms/Label.h"
#include "forms/ModalWait.h"
#include "forms/OptionButton.h"
#include "forms/Program.h"
#include "forms/TextBox.h"
#include "forms/TextCodec.h"
#include "lifecycle/FindForm.h"
#include "lifecycle/PassWordForm.h"
#include "settings/Password.h"
#include "settings/PrefForm.h"
#include "settings/PreferencesOnForms.h"
#include "storage/AppState.h"
#include "storage/Run.h"

namespace wrenfold {

namespace {

forms::Label* textLabel(QWidget* form, const char* name, forms::Bounds bounds,
                        const char* caption) {
    // The caption is read as Latin-1, so a literal with characters beyond that would show wrongly.
    auto* label = new forms::Label(form, name, bounds, QString::fromLatin1(caption));
    forms::applyFont(*label, {QStringLiteral("MS Sans Serif"), 9.75});
    return label;
}

// A new user starts from nothing: the preferences an earlier attempt of this run read for
// another name must not become the new user's (nor be shown in the preferences dialog).
void startFreshPreferences() {
    AppState& state = appState();
    // A newly made AppState supplies the starting values. They are copied field by field because
    // UserName and the paths, set for this attempt by setUserFileSet, must survive; assigning the
    // whole state would wipe them. A field not listed here keeps what an earlier attempt read.
    const AppState start;
    state.Owner = start.Owner;
    state.OfferSave = start.OfferSave;
    state.SpareFlag = start.SpareFlag;
    state.AutoSaveOn = start.AutoSaveOn;
    state.AutoSaveMinutes = start.AutoSaveMinutes;
    state.StoredEntryCount = start.StoredEntryCount;
    state.EncipherOn = start.EncipherOn;
    showPageFont(FormPreferences{});
    // The dialog comes back with its designed values at its next use.
    prefForm().unload();
}

} // namespace

MissingForm::MissingForm() : forms::Form(QStringLiteral("MissingForm")) {
    setCaption(QStringLiteral("File missing"));
    setBorder(Border::FixedDialog);
    setShowInTaskbar(false);
    setClientSize(3735, 4935);

    Label1 = textLabel(this, "Label1", {240, 240, 3255, 615},
                       "I didn't find your file.  This can mean that:");
    Label2 = textLabel(this, "Label2", {240, 1080, 3255, 615},
                       "A.  You are a new user.  Welcome!  Click on the 'New' button below.");
    Label3 = textLabel(this, "Label3", {240, 1920, 3255, 1095},
                       "B.  You are upgrading from a previous version.  You will like the new "
                       "encryption feature.  Click on the 'Upgrade' button below.");
    Label4 = textLabel(this, "Label4", {240, 3240, 3255, 855},
                       "C.  You have typed in the wrong User Name.  To try again click on the "
                       "'Oops' button below.");
    // Starts without a caption. GoodUser accepts only "New" and "Found", so an empty answer counts
    // as a failed attempt.
    SelectionLabel = new forms::Label(this, "SelectionLabel", {0, 3960, 255, 255});
    SelectionLabel->setVisible(false);
    SelectionLabel->setFocusPolicy(Qt::NoFocus);

    // The numbers 0 to 2 are the cases of Button_Click, and GoodUser makes number 0 the default
    // button.
    Button.add(0, new forms::CommandButton(this, "Button(0)", {240, 4320, 975, 495}, "New"));
    Button.add(1, new forms::CommandButton(this, "Button(1)", {1440, 4320, 975, 495}, "Upgrade"));
    Button.add(2, new forms::CommandButton(this, "Button(2)", {2640, 4320, 975, 495}, "Oops"));
    Button.connect(&forms::CommandButton::clicked, this,
                   [this](int index) { Button_Click(index); });
}

void MissingForm::Button_Click(int index) {
    switch (index) {
    case 0:
        newUser();
        break;
    case 1: {
        // The finder's OK answers "Found" and hides this dialog too; its Cancel and its close
        // box leave this dialog shown, for another answer.
        FindForm& finder = *findForm();
        forms::CenterForm(finder);
        finder.show();
        // This handler stays here until the finder is hidden and sets no answer itself.
        forms::waitUntilHidden(&finder);
        break;
    }
    case 2:
        // Matches neither word GoodUser looks for, so the attempt fails and runStartUp asks again
        // while attempts remain.
        SelectionLabel->setCaption(QStringLiteral("Oops"));
        hide();
        break;
    default:
        break;
    }
}

void MissingForm::newUser() {
    startFreshPreferences();
    appState().Password = codec::fromUnicode(passWordForm()->PasswordText->text().toLower());
    // What a sealed choice derives its keys from: the password folded as at every sign-in.
    run().keyring.password = foldedPassword(passWordForm()->PasswordText->text());

    prefForm()->ChPasswordButton->setEnabled(false);
    runPreferences();
    prefForm()->ChPasswordButton->setEnabled(true);

    if (prefForm()->PreferenceOption->value()) {
        SelectionLabel->setCaption(QStringLiteral("New"));
    } else {
        forms::endProgram();
    }
    hide();
}

// The slot is created at the first call and shared by all callers for the rest of the run.
forms::FormSlot<MissingForm>& missingForm() {
    static forms::FormSlot<MissingForm> slot;
    return slot;
}

} // namespace wrenfold
