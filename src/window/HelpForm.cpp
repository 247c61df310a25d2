/*
 * Builds the help window, fills in its texts and closes it again on a click or a key. The
 * constructor lays out the labels but leaves the long texts empty, so SetupHelpForm has to run
 * before the form is shown, as MnuHelp_Click does. Label clicks, background clicks and the closing
 * keys all meet in Form_Click, which calls Unload. Unload gives the main window back to the user
 * before the form unloads itself.
 */
#include "window/HelpForm.h"

#include "forms/Controls.h"
#include "forms/Label.h"
#include "system/EventPump.h"
#include "window/DiaryMainForm.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace wrenfold {

const QString HelpForm::HelpText1 = QStringLiteral(
    "In order to get around in Wrenfold you simply click the right mouse button anywhere on "
    "the map, and select from the menu that appears.");
const QString HelpForm::HelpText2 = QStringLiteral(
    "The first section in the menu is what you use to move between the entries you've made.  "
    "The 'Go to Date' option enables you to see all of the entries you've made so far by date "
    "and, if you've put something in the space provided for a memo, that day's memo will be "
    "shown to help you identify the particular entry you are looking for.  ");
const QString HelpForm::HelpText3 =
    QStringLiteral("Section 2 has some preference settings, the help, and exit options.  "
                   "Selecting 'Exit' also saves your work.");

const QString HelpForm::NewerText = QStringLiteral(
    "Keyboard: F10 opens the menu, and each command has the key shown beside it in the menu, "
    "such as Ctrl+PgUp and Ctrl+PgDown to turn the pages.\n"
    "Sealing: in the preferences you can seal your diary with your password. A sealed diary "
    "opens only with that password, and a forgotten password cannot be recovered.\n"
    "Export: 'Export Diary...' writes your diary as Markdown, HTML, JSON or plain text.\n"
    "Backups: each day you write, Wrenfold keeps a version of your diary in the backups folder "
    "beside it, and thins out the old ones.\n"
    "The companion command wrenfold-tool exports, checks and restores diaries from a terminal; "
    "'wrenfold-tool --help' tells how.");

HelpForm::HelpForm() : forms::Form(QStringLiteral("HelpForm")) {
    setCaption(QStringLiteral("How to use Wrenfold"));
    setBorder(Border::FixedDialog);
    setShowInTaskbar(false);
    setClientSize(7485, 7185);

    const forms::FontSpec text{QStringLiteral("MS Sans Serif"), 9.75, false, false};
    const forms::FontSpec heading{QStringLiteral("MS Sans Serif"), 12.0, true, false};
    // The labels of the texts and headings: name, place, caption (the texts come from
    // SetupHelpForm) and font, top to bottom.
    const auto textLabel = [this](const char* name, forms::Bounds place, const QString& caption,
                                  const forms::FontSpec& font) {
        auto* made = new forms::Label(this, QString::fromLatin1(name), place, caption);
        forms::applyFont(*made, font);
        return made;
    };
    Label2 = textLabel("Label2", {120, 120, 7215, 615}, {}, text);
    Label1 = textLabel("Label1", {120, 840, 3135, 375}, QStringLiteral("Menu Choices"), heading);
    Label3 = textLabel("Label3", {120, 1320, 7215, 1215}, {}, text);
    Label4 = textLabel("Label4", {120, 2640, 7215, 615}, {}, text);
    Label7 = textLabel("Label7", {120, 3360, 3135, 375}, QStringLiteral("Newer Features"), heading);
    // The box ends at 3840 + 2895 = 6735, which leaves 120 twips before Label6 at 6855. A longer
    // NewerText needs a taller box, with Label6 and the client height moved down to match.
    Label8 = textLabel("Label8", {120, 3840, 7215, 2895}, {}, text);
    Label6 = new forms::Label(this, QStringLiteral("Label6"), {120, 6855, 7335, 255},
                              QStringLiteral("Click to Continue"));
    Label6->setAlign(forms::Label::Align::Center);

    // mousePressEvent does not count a press on a label, so each label needs its own connection;
    // one left out of this list would not close the form when clicked.
    for (forms::Label* label : {Label1, Label2, Label3, Label4, Label7, Label8, Label6}) {
        connect(label, &forms::Label::clicked, this, [this] { Form_Click(); });
    }
}

void HelpForm::mousePressEvent(QMouseEvent* event) {
    Form::mousePressEvent(event);
    // childAt gives null only where no child widget lies under the pointer, that is, on the bare
    // form.
    backgroundPressed_ =
        event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr;
}

void HelpForm::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press on the background and a release inside the form, so dragging out
    // of the window before letting go cancels it.
    const bool click = backgroundPressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    backgroundPressed_ = false;
    Form::mouseReleaseEvent(event);
    // Closing comes last, after the flag is cleared and the base class has had the event, because
    // Form_Click unloads this form.
    if (click) {
        Form_Click();
    }
}

void HelpForm::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool closes = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter ||
                        key == Qt::Key_Space;
    // Enter on the numeric keypad carries KeypadModifier, so that bit is masked out. With any
    // other modifier, such as Shift+Return, the key goes to the base class.
    if (closes && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        Form_Click();
        return;
    }
    Form::keyPressEvent(event);
}

void HelpForm::Form_Click() {
    Unload();
}

void HelpForm::Unload() {
    // A second call, once the form is unloaded, does nothing.
    if (isUnloaded()) {
        return;
    }
    // MnuHelp_Click disabled the main window while help is open. With no main window, the form
    // just unloads.
    if (DiaryMainForm* main = mainWindow()) {
        main->show();
        main->setEnabled(true);
    }
    unloadSelf();
}

forms::FormSlot<HelpForm>& helpForm() {
    static forms::FormSlot<HelpForm> slot;
    return slot;
}

void SetupHelpForm() {
    HelpForm& form = *helpForm();
    // The numbers of texts and labels differ: HelpText1 goes to Label2, HelpText2 to Label3 and
    // HelpText3 to Label4, as Label1 is a heading.
    form.Label2->setCaption(HelpForm::HelpText1);
    form.Label3->setCaption(HelpForm::HelpText2);
    form.Label4->setCaption(HelpForm::HelpText3);
    form.Label8->setCaption(HelpForm::NewerText);
    pump::pumpNow();
}

} // namespace wrenfold
