#include "window/DiaryMainForm.h"

namespace wrenfold {

DiaryMainForm::DiaryMainForm() : forms::Form(QStringLiteral("DiaryMainForm")) {}
DiaryMainForm::~DiaryMainForm() = default;
void DiaryMainForm::Load() {}
void DiaryMainForm::DisplaySelectedDate() {}
void DiaryMainForm::ModifyMenu() {}

forms::FormSlot<DiaryMainForm>& diaryMainForm() {
    static forms::FormSlot<DiaryMainForm> slot;
    return slot;
}

} // namespace wrenfold
