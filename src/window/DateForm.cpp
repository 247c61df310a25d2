#include "window/DateForm.h"

#include "forms/Contrast.h"
#include "forms/ListBox.h"
#include "forms/Twips.h"
#include "storage/AppState.h"
#include "window/DiaryMainForm.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

namespace wrenfold {

namespace {

void enableMainWindow() {
    if (DiaryMainForm* main = mainWindow()) {
        main->setEnabled(true);
    }
}

} // namespace

// One column each: each list scrolls up and down by itself.
DateForm::DateForm() : PageListsForm(QStringLiteral("DateForm"), 1) {
    setCaption(QStringLiteral("Select the date you wish to go to."));
    setBorder(Border::FixedDialog);
    setShowInTaskbar(false);
    setClientSize(7695, 5880);
    setAutoFillBackground(true);
    applyBackground();
}

// White, where the lists leave the dialog bare, on a light desktop; the lists' own background
// on a dark one, so that the dialog is of one piece with the lists in either.
void DateForm::applyBackground() {
    const QPalette desktop = QApplication::palette(this);
    const QColor wanted =
        forms::isDarkPalette(desktop) ? desktop.color(QPalette::Base) : QColor(Qt::white);
    if (palette().color(QPalette::Window) != wanted) {
        QPalette background = palette();
        background.setColor(QPalette::Window, wanted);
        setPalette(background);
    }
}

void DateForm::changeEvent(QEvent* event) {
    PageListsForm::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange) {
        applyBackground();
    }
}

void DateForm::Load() {
    enableMainWindow();
}

void DateForm::Unload() {
    enableMainWindow();
    unloadSelf(); // hidden at once, destroyed once control is back in the event loop
}

bool DateForm::chooseRow(int row) {
    AppState& state = appState();
    if (row < 0 || row >= state.EntryCount) {
        return false;
    }
    state.CurrentEntry = row + 1;
    // Shown at once, so that the window never holds one page while the book points at
    // another (a save meanwhile would take the wrong texts for today's page).
    if (DiaryMainForm* main = mainWindow()) {
        main->DisplaySelectedDate();
    }
    return true;
}

void DateForm::DateList_DblClick() {
    if (!chooseRow(DateList->selectedRow())) {
        return;
    }
    enableMainWindow();
    hide();
}

void DateForm::MemoList_DblClick() {
    if (!chooseRow(MemoList->selectedRow())) {
        return;
    }
    hide();
    if (DiaryMainForm* main = mainWindow()) {
        main->show(); // brought to the front
        main->setEnabled(true);
    }
}

forms::FormSlot<DateForm>& dateForm() {
    static forms::FormSlot<DateForm> slot;
    return slot;
}

} // namespace wrenfold
