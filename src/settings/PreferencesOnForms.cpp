#include "settings/PreferencesOnForms.h"

#include "settings/PrefForm.h"
#include "storage/Run.h"
#include "window/DiaryMainForm.h"

namespace wrenfold {

FormPreferences shownPreferences() {
    DiaryMainForm& main = *diaryMainForm();
    return {main.pageFontName(), main.pageFontSize(), prefForm()->cipherChoice()};
}

void showPageFont(const FormPreferences& forms) {
    DiaryMainForm& main = *diaryMainForm();
    main.setPageFontName(forms.pageFontName);
    // The reader gives only sizes the page box takes (PageBoxTakesFontSize).
    main.setPageFontSize(forms.pageFontSize);
}

void showPreferences(const FormPreferences& forms) {
    showPageFont(forms);
    PrefForm& dialog = *prefForm();
    dialog.selectCipherChoice(forms.cipherChoice);
    dialog.UpdatePrefForm();
}

void ReadPreferences() {
    showPreferences(GetPreferences(storage()));
}

bool WritePreferences() {
    return SavePreferences(storage(), shownPreferences());
}

} // namespace wrenfold
