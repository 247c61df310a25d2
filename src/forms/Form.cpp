#include "forms/Form.h"

#include "forms/AccessibleNames.h"
#include "forms/CommandButton.h"
#include "forms/Program.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <chrono>
#include <vector>

namespace wrenfold::forms {

namespace {

// The offscreen platform cannot raise a window and says so each time it is asked.
bool canRaise() {
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

// A control that keeps Return and Enter while it has the focus.
bool keepsEnter(const QWidget& control) {
    if (const auto* taker = dynamic_cast<const TakesEnter*>(&control)) {
        return taker->takesEnter();
    }
    const auto* manyLines = qobject_cast<const QPlainTextEdit*>(&control);
    return manyLines != nullptr && !manyLines->isReadOnly();
}

} // namespace

Form::Form(const QString& name) : QWidget(nullptr) {
    startProgram();
    setObjectName(name);
    QFont designed(QStringLiteral("MS Sans Serif"));
    designed.setPointSizeF(8.25);
    setFont(designed);
    applyWindowFlags();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        focusWatch_ =
            connect(app, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
                if (formOf(before) == this || formOf(now) == this) {
                    refreshDefaultLook();
                }
            });
    }
}

Form::~Form() {
    // The focus leaves this form's controls while QWidget's destructor runs, after this one.
    disconnect(focusWatch_);
}

Bounds Form::bounds() const {
    // pos() is where move() put the frame's top-left corner, shown or not yet.
    const QPoint corner = pos();
    const QSize outer = frameGeometry().size();
    return {pixelsToTwips(corner.x()), pixelsToTwips(corner.y()), pixelsToTwips(outer.width()),
            pixelsToTwips(outer.height())};
}

void Form::setLeft(int left) {
    setPosition(left, top());
}

void Form::setPosition(int left, int top) {
    // For a window, QWidget::move places the frame's top-left corner.
    move(twipsToPixels(left), twipsToPixels(top));
}

int Form::clientWidth() const {
    return pixelsToTwips(QWidget::width());
}

int Form::clientHeight() const {
    return pixelsToTwips(QWidget::height());
}

void Form::setClientSize(int width, int height) {
    const QSize size(twipsToPixels(width), twipsToPixels(height));
    if (border_ == Border::FixedSingle || border_ == Border::FixedDialog) {
        setFixedSize(size);
    } else {
        resize(size);
    }
}

void Form::setBorder(Border border) {
    border_ = border;
    if (border == Border::FixedSingle || border == Border::FixedDialog) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    applyWindowFlags();
}

void Form::setShowInTaskbar(bool show) {
    showInTaskbar_ = show;
    applyWindowFlags();
}

void Form::applyWindowFlags() {
    const bool taskbar = showInTaskbar_ && border_ != Border::FixedDialog;
    Qt::WindowFlags flags = taskbar ? Qt::Window : Qt::Tool;
    switch (border_) {
    case Border::Sizable:
        break;
    case Border::None:
        flags |= Qt::FramelessWindowHint;
        break;
    case Border::FixedSingle:
    case Border::FixedDialog:
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
        break;
    }
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible) {
        show(); // changing the flags of a window hides it
    }
}

void Form::setMinimised(bool minimised) {
    minimisedByProgram_ = minimised;
    // A form shown a moment ago may not be on the screen yet: the window manager maps it when
    // it gets to it, and Qt activates it then, which would restore a form minimised in the
    // meantime. So a shown form is minimised once it is on the screen (or after two seconds).
    if (minimised && isVisible() && windowHandle() != nullptr) {
        const QDeadlineTimer deadline(2000);
        while (!windowHandle()->isExposed() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    Qt::WindowStates state = windowState();
    state.setFlag(Qt::WindowMinimized, minimised);
    if (minimised) {
        state.setFlag(Qt::WindowMaximized, false);
    }
    // On a hidden form this only records the state, which show() then honours.
    setWindowState(state);
}

bool Form::isMinimised() const {
    return windowState().testFlag(Qt::WindowMinimized);
}

void Form::setPointer(Pointer pointer) {
    pointer_ = pointer;
    if (pointer == Pointer::Hourglass) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

void Form::setDefaultButton(CommandButton* button) {
    defaultButton_ = button;
    refreshDefaultLook();
}

CommandButton* Form::defaultButton() const {
    return defaultButton_.data();
}

void Form::setCancelButton(CommandButton* button) {
    cancelButton_ = button;
}

CommandButton* Form::cancelButton() const {
    return cancelButton_.data();
}

CommandButton* Form::enterButton() const {
    for (const QWidget* control = focusWidget(); control != nullptr && control != this;
         control = control->parentWidget()) {
        if (auto* button = qobject_cast<CommandButton*>(const_cast<QWidget*>(control))) {
            return button->isEnabled() ? button : nullptr;
        }
        if (keepsEnter(*control)) {
            return nullptr;
        }
    }
    CommandButton* button = defaultButton_.data();
    return button != nullptr && button->isEnabled() ? button : nullptr;
}

void Form::refreshDefaultLook() {
    const CommandButton* drawn = enterButton();
    const auto buttons = findChildren<CommandButton*>();
    for (CommandButton* each : buttons) {
        each->QPushButton::setDefault(each == drawn);
    }
}

bool Form::pressEnterButton() {
    CommandButton* button = enterButton();
    if (button == nullptr || !isEnabled()) {
        return false;
    }
    button->click();
    return true;
}

bool Form::isDialog() const {
    return !showInTaskbar_ || border_ == Border::FixedDialog;
}

Form* Form::owner() const {
    const QWindow* window = windowHandle();
    const QWindow* parent = window != nullptr ? window->transientParent() : nullptr;
    if (parent == nullptr) {
        return nullptr;
    }
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* each : windows) {
        if (each->windowHandle() == parent) {
            return qobject_cast<Form*>(each);
        }
    }
    return nullptr;
}

void Form::belongToOwner() {
    Form* owner = nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* each : windows) {
        auto* form = qobject_cast<Form*>(each);
        if (form != nullptr && form != this && !form->isDialog() && !form->isUnloaded() &&
            form->isVisible() && !form->isMinimised() && form->windowHandle() != nullptr) {
            owner = form;
            break;
        }
    }
    if (owner == nullptr) {
        // Before the program's window is on the screen (identification), or while it is
        // minimised (the progress of the save at exit), a dialog stands on its own.
        if (windowHandle() != nullptr) {
            windowHandle()->setTransientParent(nullptr);
        }
        return;
    }
    create(); // the native window, so that it knows its owner before it is mapped
    windowHandle()->setTransientParent(owner->windowHandle());
}

void Form::bringDialogsToFront() {
    std::vector<Form*> dialogs;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* each : windows) {
        auto* form = qobject_cast<Form*>(each);
        if (form != nullptr && form != this && form->isVisible() && !form->isUnloaded() &&
            form->owner() == this) {
            dialogs.push_back(form);
        }
    }
    if (dialogs.empty()) {
        return;
    }
    std::sort(dialogs.begin(), dialogs.end(),
              [](const Form* a, const Form* b) { return a->shownAt_ < b->shownAt_; });
    for (Form* dialog : dialogs) {
        if (dialog->isMinimised()) {
            dialog->setMinimised(false);
        }
        if (canRaise()) {
            dialog->raise();
        }
    }
    dialogs.back()->activateWindow();
}

void Form::undoMinimiseByOthers() {
    if (!isVisible() || !isMinimised() || minimisedByProgram_ || unloaded_) {
        return;
    }
    if (Form* main = owner(); main != nullptr && main->isMinimised()) {
        main->setMinimised(false);
    }
    setMinimised(false);
    if (canRaise()) {
        raise();
    }
    activateWindow();
}

void Form::Unload() {
    unloadSelf();
}

void Form::unloadSelf() {
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    hide();
    deleteLater();
}

void Form::setVisible(bool visible) {
    if (visible && unloaded_) {
        return;
    }
    if (visible) {
        nameControls(*this); // before it is shown, so the first control focused has its name
        if (isDialog() && !isVisible()) {
            belongToOwner();
        }
        shownAt_ = std::chrono::steady_clock::now();
    }
    QWidget::setVisible(visible);
    if (visible) {
        refreshDefaultLook();
        // A shown form is in front.
        if (canRaise()) {
            raise();
        }
        // Activating a minimised form would have the window manager restore it.
        if (!isMinimised()) {
            activateWindow();
        }
    }
}

void Form::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const bool wasMinimised =
            static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
        if (!isMinimised()) {
            minimisedByProgram_ = false;
        }
        if (isDialog() && isMinimised() && !minimisedByProgram_) {
            // Restored once the window system has done minimising it.
            QTimer::singleShot(0, this, &Form::undoMinimiseByOthers);
        } else if (!isDialog() && wasMinimised && !isMinimised()) {
            QTimer::singleShot(0, this, &Form::bringDialogsToFront);
        }
    } else if (event->type() == QEvent::ActivationChange && !isDialog() && isActiveWindow() &&
               !isEnabled()) {
        // A click on the window that waits on a dialog brings up the dialog.
        QTimer::singleShot(0, this, &Form::bringDialogsToFront);
    }
}

void Form::closeEvent(QCloseEvent* event) {
    // The form decides in Unload what the close box does; Qt never closes it by itself.
    event->ignore();
    if (!unloaded_) {
        Unload();
    }
}

void Form::keyPressEvent(QKeyEvent* event) {
    // Return and Enter reach the form when the control with the focus leaves them alone: a
    // multi-line text box takes them, a focused command button presses itself.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers others =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (enter && others == Qt::NoModifier && enterButton() != nullptr) {
        event->accept();
        pressEnterButton();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isDialog()) {
        event->accept();
        escape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form::escape() {
    if (CommandButton* cancel = cancelButton_.data(); cancel != nullptr) {
        if (cancel->isEnabled()) {
            cancel->click();
        }
        return;
    }
    // What the close box does.
    close();
}

void Form::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // A press that a control let pass (a right press on a button, say) is not the form's.
    if (childAt(event->position().toPoint()) == nullptr) {
        emit mouseDown(event->button());
    }
}

Form* formOf(const QWidget* control) {
    return control != nullptr ? qobject_cast<Form*>(control->window()) : nullptr;
}

} // namespace wrenfold::forms
