#include "settings/PreferencesOnForms.h"

#include "forms/Form.h"
#include "forms/TextBox.h"
#include "forms/TextCodec.h"
#include "settings/PrefForm.h"
#include "storage/Run.h"

namespace wrenfold {

namespace {

// The main window's page box, which holds the page font. It is reached as every dialog reaches
// the main window, through the program's window, and by the box's designed name; nullptr while
// there is no main window.
forms::TextBox* pageBox() {
    forms::Form* main = forms::programWindow();
    return main != nullptr ? main->control<forms::TextBox>(QStringLiteral("RightPage")) : nullptr;
}

} // namespace

FormPreferences shownPreferences() {
    FormPreferences shown;
    if (const forms::TextBox* box = pageBox()) {
        shown.pageFontName = codec::fromUnicode(box->fontName());
        shown.pageFontSize = static_cast<float>(box->fontSize());
    }
    shown.cipherChoice = prefForm()->cipherChoice();
    shown.sealChoice = prefForm()->sealChoice();
    return shown;
}

void showPageFont(const FormPreferences& forms) {
    forms::TextBox* box = pageBox();
    if (box == nullptr) {
        return;
    }
    box->setFontName(codec::toUnicode(forms.pageFontName));
    // The reader gives only sizes the page box takes.
    if (PageBoxTakesFontSize(forms.pageFontSize)) {
        box->setFontSize(static_cast<double>(forms.pageFontSize));
    }
}

void showPreferences(const FormPreferences& forms) {
    showPageFont(forms);
    PrefForm& dialog = *prefForm();
    dialog.selectEncryption(forms.sealChoice, forms.cipherChoice);
    dialog.UpdatePrefForm();
}

void ReadPreferences() {
    showPreferences(GetPreferences(storage()));
}

bool WritePreferences() {
    return SavePreferences(storage(), shownPreferences());
}

} // namespace wrenfold
