#include "window/DiaryMainForm.h"

#include "forms/Contrast.h"
#include "forms/Controls.h"
#include "forms/Label.h"
#include "forms/MessageBox.h"
#include "forms/ModalWait.h"
#include "forms/PendingNews.h"
#include "forms/PopupMenu.h"
#include "forms/TextBox.h"
#include "forms/TextCodec.h"
#include "forms/Timer.h"
#include "lifecycle/Closing.h"
#include "lifecycle/StartUp.h"
#include "storage/AppState.h"
#include "storage/EntryBook.h"
#include "storage/PreferencesFile.h"
#include "storage/Run.h"
#include "system/EventPump.h"
#include "window/Resources.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace wrenfold {

namespace {

constexpr int ClientWidth = 6270;
constexpr int ClientHeight = 7470;
constexpr int DesignedLeft = 2925;
constexpr int DesignedTop = 960;
constexpr int CounterWidth = 855;
constexpr forms::Bounds HintBounds{1560, 0, 3255, 255};
constexpr int SaveCurrentInterval = 60000; // one tick a minute

// The band's texts stand on the map, which is light in every theme, so they keep dark ink. The
// hint's red is deep enough to read at 4.5:1 on the map's sea and land (its faint coast lines
// apart).
const QColor HintColour(160, 0, 0);
const QColor BandInk(Qt::black);
const QColor MemoColour(192, 192, 192);
const QColor PageColour(Qt::white);

struct BoxColours {
    QColor back;
    QColor text;
};

// Under a light palette the boxes keep their designed backgrounds, with black text. Under a dark
// one (a dark or an inverted high-contrast desktop theme) they follow the palette instead: the
// page its base and text colours, the memo a shade between the two, so that it stands apart
// from the page as the grey does on a light desktop.
BoxColours designedColours(const QColor& designed, const QPalette& palette, bool memo) {
    if (!forms::isDarkPalette(palette)) {
        return {designed, Qt::black};
    }
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const QColor back = memo ? forms::mixed(base, text, 0.2) : base;
    return {back, forms::readableOn(text, back)};
}

const QString ReadOnlyNote = QStringLiteral("Earlier page: read only");

// How far apart an earlier page's background stands from today's, at the least, in every
// theme (as a contrast ratio): enough to see at a glance that the page is not for writing.
constexpr double ReadOnlyApart = 1.3;

// An earlier page is drawn on a background a little apart from the designed one, towards the
// palette's window colour (or away from it where the two are alike), so that it reads as not
// for writing; where that is not ReadOnlyApart from the designed background (a dark theme's
// window and base are close), it goes on towards the text colour until it is.
QColor readOnlyColour(const QColor& designed, const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    const int distance = std::abs(window.lightness() - designed.lightness());
    QColor shown;
    if (distance < 24) {
        shown = designed.darker(112);
    } else {
        const auto blend = [](int a, int b) { return (a * 2 + b) / 3; };
        shown = QColor(blend(designed.red(), window.red()), blend(designed.green(), window.green()),
                       blend(designed.blue(), window.blue()));
    }
    const QColor towards = forms::isDarkPalette(palette) ? QColor(Qt::white) : QColor(Qt::black);
    for (int step = 1; forms::contrastRatio(shown, designed) < ReadOnlyApart && step <= 20;
         ++step) {
        shown = forms::mixed(designed, towards, step * 0.02);
    }
    return shown;
}

forms::Label* transparentLabel(QWidget* form, const QString& name, forms::Bounds bounds,
                               const QString& caption = {}) {
    auto* label = new forms::Label(form, name, bounds, caption);
    label->setTransparent(true);
    return label;
}

} // namespace

DiaryMainForm::DiaryMainForm() : forms::Form(QStringLiteral("DiaryMainForm")) {
    wrenfoldInitResources();
    setCaption(QStringLiteral("Wrenfold - Version 3.00 (Windows '95)"));
    setBorder(Border::None);
    // No title bar, hence no buttons; the system may still minimise it (the task bar), never
    // maximise it.
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setClientSize(ClientWidth, ClientHeight);
    setFixedSize(size());
    setPosition(DesignedLeft, DesignedTop);
    setWindowIcon(programIcon());

    createControls();
    pickPictures();
    createMenu();
    installMainWindow(*this);
}

DiaryMainForm::~DiaryMainForm() {
    withdrawMainWindow(*this);
}

void DiaryMainForm::createControls() {
    using forms::Bounds;
    using forms::FontSpec;
    const FontSpec small{QStringLiteral("MS Sans Serif"), 8.25, true, false};

    // Labels first: the pictures and the boxes lie above them where they meet.
    TotalLabel = transparentLabel(this, QStringLiteral("TotalLabel"), {300, 0, CounterWidth, 255});
    forms::applyFont(*TotalLabel, small);
    TotalLabel->setWrap(false);
    TotalLabel->setForeColor(BandInk);
    // The left arrow's box reaches one pixel into the counter: its text starts clear of it.
    TotalLabel->setIndent(3);

    IntroLabel = transparentLabel(this, QStringLiteral("IntroLabel"), HintBounds,
                                  QStringLiteral("Click the right mouse button"));
    forms::applyFont(*IntroLabel, {QStringLiteral("MS Sans Serif"), 9.75, true, false});
    IntroLabel->setAlign(forms::Label::Align::Center);
    IntroLabel->setForeColor(HintColour);

    DateLabel = transparentLabel(this, QStringLiteral("DateLabel"), {5820, 0, 75, 195});
    forms::applyFont(*DateLabel, small);
    DateLabel->setForeColor(BandInk);
    DateLabel->setAlign(forms::Label::Align::Right);
    DateLabel->setWrap(false);
    DateLabel->setAutoSize(true); // keeps its right edge at 5895 and widens to the left

    Label2 = transparentLabel(this, QStringLiteral("Label2"), {0, 480, 615, 255},
                              QStringLiteral("Memo:"));
    Label2->setForeColor(BandInk);

    const int arrowLeft[] = {0, 5940};
    for (int index = 0; index < 2; ++index) {
        auto* arrow = new forms::PictureBox(this);
        forms::place(*arrow, {arrowLeft[index], 0, 315, 315});
        TurnPage.add(index, arrow); // pickPictures gives it its picture, and the box its size
    }
    TurnPage.connect(&forms::PictureBox::mouseDown, this,
                     [this](int index, int button) { TurnPage_MouseDown(index, button); });

    RightMemoText =
        new forms::TextBox(this, QStringLiteral("RightMemoText"), {480, 480, 5655, 285});
    RightMemoText->editor()->setAccessibleName(QStringLiteral("Memo"));
    // The box starts where the caption "Memo:" ends, in whatever font draws it.
    forms::keepClearOf(*RightMemoText, Label2->x() + Label2->captionWidth());

    RightPage = new forms::TextBox(this, QStringLiteral("RightPage"), {0, 840, 6255, 6615},
                                   forms::TextBox::Kind::ManyLines);
    RightPage->setBorder(false);
    RightPage->editor()->setAccessibleName(QStringLiteral("Page"));
    forms::applyFont(*RightPage, {QStringLiteral("Times New Roman"), 12.0, false, true});
    applyBoxColours();

    // Only a change of the text marks the diary changed: a key that changes nothing (a
    // command's shortcut, a movement, a modifier) does not.
    for (forms::TextBox* box : {RightMemoText, RightPage}) {
        connect(box, &forms::TextBox::changed, this, [this] { pageChanged(); });
    }
    connect(RightPage, &forms::TextBox::doubleClicked, this, [this] { RightPage_DblClick(); });

    for (forms::Label* label : {TotalLabel, IntroLabel, DateLabel, Label2}) {
        label->installEventFilter(this);
    }
    // The window's command keys come before the boxes' own uses of a key (isCommandKey).
    for (forms::TextBox* box : {RightMemoText, RightPage}) {
        box->editor()->installEventFilter(this);
        boxEditors_.append(box->editor());
    }

    News = new forms::PendingNews(this);
    News->setObjectName(QStringLiteral("News"));

    SaveCurrentTimer = new forms::Timer(this);
    SaveCurrentTimer->setObjectName(QStringLiteral("SaveCurrentTimer"));
    SaveCurrentTimer->setInterval(SaveCurrentInterval);
    SaveCurrentTimer->setEnabled(false);
    connect(SaveCurrentTimer, &forms::Timer::tick, this, [this] { SaveCurrentTimer_Timer(); });
}

void DiaryMainForm::createMenu() {
    MnuRightButton = new forms::PopupMenu(QStringLiteral("MnuRightButton"),
                                          QStringLiteral("Right Mouse Button"), this);
    // Each command also has a key, none of which the boxes need for editing.
    const auto command = [this](const char* name, const char* caption, QKeySequence key,
                                auto handler) {
        const QString itemName = QString::fromLatin1(name);
        MnuRightButton->addItem(itemName, QString::fromLatin1(caption), key);
        MnuRightButton->onClick(itemName, this, handler);
    };
    command("MnuFirstEntry", "Go to First Entry", QKeySequence(Qt::ALT | Qt::Key_Home),
            [this] { MnuFirstEntry_Click(); });
    command("MnuPageBackward", "Page Backward", QKeySequence(Qt::CTRL | Qt::Key_PageUp),
            [this] { MnuPageBackward_Click(); });
    command("MnuPageForward", "Page Forward", QKeySequence(Qt::CTRL | Qt::Key_PageDown),
            [this] { MnuPageForward_Click(); });
    command("MnuGotoDate", "Go to Date", QKeySequence(Qt::CTRL | Qt::Key_G),
            [this] { MnuGotoDate_Click(); });
    command("MnuLastEntry", "Go to Last Entry", QKeySequence(Qt::ALT | Qt::Key_End),
            [this] { MnuLastEntry_Click(); });
    command("MnuSearch", "Search", QKeySequence(Qt::CTRL | Qt::Key_F),
            [this] { MnuSearch_Click(); });
    MnuRightButton->addSeparator(QStringLiteral("MnuTmp1"));
    command("MnuPreferences", "Preferences", QKeySequence(Qt::CTRL | Qt::Key_Comma),
            [this] { MnuPreferences_Click(); });
    command("MnuExport", "Export Diary...", QKeySequence(Qt::CTRL | Qt::Key_E),
            [this] { MnuExport_Click(); });
    command("MnuHelp", "Help", QKeySequence(Qt::Key_F1), [this] { MnuHelp_Click(); });
    command("MnuExit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { MnuExit_Click(); });

    // F10 opens the menu from anywhere in the window, also from inside the boxes.
    auto* openMenu = new QAction(this);
    openMenu->setObjectName(QStringLiteral("OpenMenuKey"));
    openMenu->setShortcut(QKeySequence(Qt::Key_F10));
    openMenu->setShortcutContext(Qt::WindowShortcut);
    connect(openMenu, &QAction::triggered, this, [this] { openMenuFromKeys(); });
    addAction(openMenu);

    // To assistive technology the arrows are buttons named after the commands they run, with
    // those commands' keys.
    const char* arrowCommands[] = {"MnuPageBackward", "MnuPageForward"};
    for (int index = 0; index < 2; ++index) {
        const QAction* item = MnuRightButton->item(QString::fromLatin1(arrowCommands[index]));
        TurnPage[index]->setAccessibleName(item->text());
        TurnPage[index]->setButton(true, item->shortcut());
    }
}

void DiaryMainForm::Load() {
    runStartUp([this] { DisplayLoadedBook(); });
    // The day begins minimised, on the page the loader chose.
    DateLabel->setCaption(codec::toUnicode(clock().longDateToday()));
    fitBand();
    setMinimised(true);
    forms::CenterForm(*this);
    show();
    ModifyMenu();
}

void DiaryMainForm::DisplaySelectedDate() {
    AppState& state = appState();
    // The callers keep CurrentEntry within the book; one outside the table shows nothing.
    if (state.CurrentEntry < 1 ||
        static_cast<std::size_t>(state.CurrentEntry) > state.Entries.size()) {
        return;
    }
    // Every turn of the page comes here: today's page goes into the book before its texts
    // leave the boxes, whichever command or dialog turns it.
    if (showsTodaysPage()) {
        SaveLastEntry(storage(), shownPage());
    }
    const DiaryEntry& entry = state.Entries[static_cast<std::size_t>(state.CurrentEntry) - 1];
    // Written from code, not typed: Changed stays as it is.
    displaying_ = true;
    RightMemoText->setBytes(entry.Memo);
    RightPage->setBytes(entry.PageText);
    displaying_ = false;
    shownEntry_ = state.CurrentEntry;
    showEditable(state.CurrentEntry == state.EntryCount);
    DateLabel->setCaption(codec::toUnicode(entry.DateText));
    TotalLabel->setCaption(QString::number(state.CurrentEntry) + QStringLiteral(" of ") +
                           QString::number(state.EntryCount));
    fitBand();
}

void DiaryMainForm::DisplayLoadedBook() {
    shownEntry_ = 0;
    DisplaySelectedDate();
}

bool DiaryMainForm::showsTodaysPage() const {
    return shownEntry_ > 0 && shownEntry_ == appState().EntryCount;
}

// Only today's page is ever taken into the book: earlier pages can be read, selected and
// copied, never changed.
void DiaryMainForm::showEditable(bool editable) {
    for (forms::TextBox* box : {RightMemoText, RightPage}) {
        box->setReadOnly(!editable);
        const QString note = editable ? QString() : ReadOnlyNote;
        box->editor()->setToolTip(note);
        box->editor()->setAccessibleDescription(note);
    }
    applyBoxColours();
}

void DiaryMainForm::applyBoxColours() {
    const QPalette& shown = palette();
    for (forms::TextBox* box : {RightMemoText, RightPage}) {
        const bool memo = box == RightMemoText;
        BoxColours colours = designedColours(memo ? MemoColour : PageColour, shown, memo);
        if (box->isReadOnly()) {
            colours.back = readOnlyColour(colours.back, shown);
            colours.text = forms::readableOn(colours.text, colours.back);
        }
        box->setBackColor(colours.back);
        box->setForeColor(colours.text);
    }
}

void DiaryMainForm::pickPictures() {
    const qreal ratio = devicePixelRatioF();
    if (ratio == picturesRatio_) {
        return;
    }
    picturesRatio_ = ratio;
    map_ = picture(QStringLiteral("map-strip"), ratio);
    TurnPage[0]->setPicture(picture(QStringLiteral("arrow-left"), ratio));
    TurnPage[1]->setPicture(picture(QStringLiteral("arrow-right"), ratio));
    update();
}

void DiaryMainForm::fitBand() {
    // The counter widens when its text does not fit the designed width.
    const int designed = forms::twipsToPixels(CounterWidth);
    TotalLabel->resize(std::max(designed, TotalLabel->captionWidth()), TotalLabel->height());

    // The hint stands centred in its designed place. A long date (or counter) leaves it less
    // room: it then keeps to the room between the two, on two lines where one is too short,
    // above the memo box.
    constexpr int Gap = 4;
    const QRect place = forms::rectOf(HintBounds);
    const int counterEnd = TotalLabel->x() + TotalLabel->captionWidth() + Gap;
    const int dateStart = DateLabel->caption().isEmpty() ? place.right() + 1 : DateLabel->x() - Gap;
    const int left = std::max(place.left(), counterEnd);
    const int right = std::min(place.right() + 1, dateStart);
    const int width = std::max(0, right - left);
    const bool oneLine = IntroLabel->captionWidth() <= width;
    IntroLabel->setWordWrap(!oneLine);
    const int height =
        oneLine ? place.height() : std::min(IntroLabel->heightForWidth(width), RightMemoText->y());
    IntroLabel->setGeometry(left, 0, width, std::max(height, place.height()));
}

void DiaryMainForm::ModifyMenu() {
    const QPointer<DiaryMainForm> self(this);
    pump::pumpNow();
    if (self.isNull()) {
        return;
    }
    const AppState& state = appState();
    const bool backward = state.CurrentEntry != 1;
    TurnPage[0]->setVisible(backward);
    MnuRightButton->setItemEnabled(QStringLiteral("MnuFirstEntry"), backward);
    MnuRightButton->setItemEnabled(QStringLiteral("MnuPageBackward"), backward);

    const bool forward = state.CurrentEntry != state.EntryCount;
    TurnPage[1]->setVisible(forward);
    MnuRightButton->setItemEnabled(QStringLiteral("MnuLastEntry"), forward);
    MnuRightButton->setItemEnabled(QStringLiteral("MnuPageForward"), forward);
    pump::pumpNow();
}

std::string DiaryMainForm::memoText() const {
    return RightMemoText->bytes();
}

std::string DiaryMainForm::pageText() const {
    return RightPage->bytes();
}

// ---- What the floors below reach ----

forms::Form& DiaryMainForm::form() {
    return *this;
}

ShownPage DiaryMainForm::shownPage() const {
    return {memoText(), pageText()};
}

void DiaryMainForm::setBusyPointer(bool busy) {
    setPointer(busy ? Pointer::Hourglass : Pointer::Default);
}

void DiaryMainForm::setCaptionText(const std::string& caption) {
    setCaption(codec::toUnicode(caption));
}

std::string DiaryMainForm::captionText() const {
    return codec::fromUnicode(caption());
}

std::string DiaryMainForm::pageFontName() const {
    return codec::fromUnicode(RightPage->fontName());
}

float DiaryMainForm::pageFontSize() const {
    return static_cast<float>(RightPage->fontSize());
}

void DiaryMainForm::setPageFontName(const std::string& name) {
    RightPage->setFontName(codec::toUnicode(name));
}

bool DiaryMainForm::setPageFontSize(float points) {
    if (!PageBoxTakesFontSize(points)) {
        return false;
    }
    RightPage->setFontSize(static_cast<double>(points));
    return true;
}

void DiaryMainForm::startAutosave() {
    SaveCurrentTimer->setEnabled(true);
}

std::int32_t DiaryMainForm::minutesSinceSave() const {
    return minutesSinceSave_;
}

void DiaryMainForm::setMinutesSinceSave(std::int32_t minutes) {
    minutesSinceSave_ = minutes;
}

forms::PendingNews& DiaryMainForm::news() {
    return *News;
}

// ---- Events ----

void DiaryMainForm::paintEvent(QPaintEvent* event) {
    Form::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0, map_); // unscaled; the window's edge cuts it off
}

bool DiaryMainForm::event(QEvent* event) {
    // A window moved to a screen of another scaling takes the pictures drawn for it.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show) {
        pickPictures();
    }
    return Form::event(event);
}

void DiaryMainForm::mousePressEvent(QMouseEvent* event) {
    // Only a press on the map itself: one that a control let through is the control's.
    if (childAt(event->position().toPoint()) == nullptr) {
        event->accept();
        mapMouseDown(event->button(), event->globalPosition().toPoint());
        return;
    }
    Form::mousePressEvent(event);
}

void DiaryMainForm::mouseMoveEvent(QMouseEvent* event) {
    if (dragOnBand(event->globalPosition().toPoint(), event->buttons())) {
        event->accept();
        return;
    }
    Form::mouseMoveEvent(event);
}

void DiaryMainForm::mouseReleaseEvent(QMouseEvent* event) {
    dragFrom_.reset();
    Form::mouseReleaseEvent(event);
}

// The window has no title bar: a drag with the left button on the map band moves it. The arrows
// keep their press; the system takes over the move once the pointer has gone a little way.
bool DiaryMainForm::dragOnBand(const QPoint& globalPosition, Qt::MouseButtons buttons) {
    if (!dragFrom_.has_value()) {
        return false;
    }
    if (!buttons.testFlag(Qt::LeftButton)) {
        dragFrom_.reset();
        return false;
    }
    if ((globalPosition - *dragFrom_).manhattanLength() < QApplication::startDragDistance()) {
        return true;
    }
    dragFrom_.reset();
    emit moveByMouseStarted();
    if (QWindow* window = windowHandle()) {
        window->startSystemMove(); // false where the system cannot (offscreen): nothing moves
    }
    return true;
}

bool DiaryMainForm::onBand(const QPoint& globalPosition) const {
    return mapFromGlobal(globalPosition).y() < RightMemoText->y();
}

void DiaryMainForm::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the window itself: its boxes let them pass.
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    if (!shiftF10 && !menuKey) {
        Form::keyPressEvent(event);
        return;
    }
    event->accept();
    QWidget* focused = focusWidget();
    const bool inBox = focused != nullptr &&
                       (RightMemoText->isAncestorOf(focused) || RightPage->isAncestorOf(focused));
    if (!inBox) {
        openMenuFromKeys();
    } else if (shiftF10) {
        // Inside a box these keys open the box's own edit menu (the system sends the Menu key's).
        const QRect caret = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, caret.center(),
                               focused->mapToGlobal(caret.center()));
        QCoreApplication::sendEvent(focused, &menu);
    }
}

void DiaryMainForm::openMenuFromKeys() {
    // Below the band, under the counter.
    const QPoint below(TotalLabel->x(), RightMemoText->y());
    MnuRightButton->popupFromKeys(mapToGlobal(below));
}

bool DiaryMainForm::isCommandKey(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    const auto commands = actions();
    return std::any_of(commands.begin(), commands.end(), [&pressed](const QAction* command) {
        return command->shortcuts().contains(pressed);
    });
}

bool DiaryMainForm::eventFilter(QObject* watched, QEvent* event) {
    // An edit box asks for some keys before shortcuts see them (the memo line takes Ctrl+E as
    // the end of the line on many desktops): a key of the window's commands stays the
    // command's, from every box.
    if (event->type() == QEvent::ShortcutOverride && boxEditors_.contains(watched) &&
        isCommandKey(*static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    // The labels of the map band open the menu like the map behind them.
    const bool bandLabel =
        watched == TotalLabel || watched == IntroLabel || watched == DateLabel || watched == Label2;
    if (bandLabel && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            mapMouseDown(press->button(), press->globalPosition().toPoint());
            return true;
        }
        if (press->button() == Qt::LeftButton) {
            mapMouseDown(press->button(), press->globalPosition().toPoint()); // a drag may follow
        }
    } else if (bandLabel && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (dragOnBand(move->globalPosition().toPoint(), move->buttons())) {
            return true;
        }
    } else if (bandLabel && event->type() == QEvent::MouseButtonRelease) {
        dragFrom_.reset();
    }
    return Form::eventFilter(watched, event);
}

void DiaryMainForm::mapMouseDown(Qt::MouseButton button, const QPoint& globalPosition) {
    if (button == Qt::LeftButton && onBand(globalPosition)) {
        dragFrom_ = globalPosition;
    }
    if (button != Qt::RightButton) {
        return;
    }
    IntroLabel->setVisible(false); // for the rest of the run
    MnuRightButton->popup(globalPosition);
}

void DiaryMainForm::TurnPage_MouseDown(int index, int /*button*/) {
    if (index == 0) {
        MnuPageBackward_Click();
    } else {
        MnuPageForward_Click();
    }
}

// Every change the user makes to today's page counts, however it is made: keys, the boxes'
// own menus (paste, cut, delete, undo), a drop, an input method.
void DiaryMainForm::pageChanged() {
    if (!displaying_ && showsTodaysPage()) {
        appState().Changed = true;
    }
}

void DiaryMainForm::RightPage_DblClick() {
    setMinimised(true);
}

void DiaryMainForm::changeEvent(QEvent* event) {
    Form::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyBoxColours(); // the desktop's theme changed
    }
    if (event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates state = windowState();
        if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        }
    }
}

forms::FormSlot<DiaryMainForm>& diaryMainForm() {
    static forms::FormSlot<DiaryMainForm> slot;
    return slot;
}

void DiaryMainForm::MnuExit_Click() {
    askToExit(*this);
}

void DiaryMainForm::Unload() {
    runCloseHandling(*this);
}

void DiaryMainForm::SaveCurrentTimer_Timer() {
    autosaveTick(*this);
}

DiaryMainForm* mainWindow() {
    return dynamic_cast<DiaryMainForm*>(mainWindowSeam());
}

} // namespace wrenfold
