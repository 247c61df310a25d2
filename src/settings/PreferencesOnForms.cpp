#include "settings/PreferencesOnForms.h"

#include "forms/Form.h"
#include "forms/TextBox.h"
#include "forms/TextCodec.h"
#include "settings/MainWindowSeam.h"
#include "settings/PrefForm.h"
#include "storage/Run.h"

namespace wrenfold {

// The page font is the main window's, as the window handed itself over; while there is no main
// window the preferences keep their designed font.
FormPreferences shownPreferences() {
    FormPreferences shown;
    if (const MainWindowSeam* main = mainWindowSeam()) {
        shown.pageFontName = main->pageFontName();
        shown.pageFontSize = main->pageFontSize();
    }
    shown.cipherChoice = prefForm()->cipherChoice();
    shown.sealChoice = prefForm()->sealChoice();
    return shown;
}

void showPageFont(const FormPreferences& forms) {
    MainWindowSeam* main = mainWindowSeam();
    if (main == nullptr) {
        return;
    }
    main->setPageFontName(forms.pageFontName);
    // The reader gives only sizes the page box takes; another leaves the size as it was.
    main->setPageFontSize(forms.pageFontSize);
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
