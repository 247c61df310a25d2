#include "lifecycle/forms/Form.h"

#include "lifecycle/forms/AccessibleNames.h"
#include "lifecycle/forms/CommandButton.h"
#include "lifecycle/forms/Program.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

namespace wrenfold::forms {

Form::Form(const QString& name) : QWidget(nullptr) {
    startProgram();
    setObjectName(name);
    QFont designed(QStringLiteral("MS Sans Serif"));
    designed.setPointSizeF(8.25);
    setFont(designed);
    applyWindowFlags();
}

Form::~Form() = default;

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

void Form::setTop(int top) {
    setPosition(left(), top);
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
    const auto buttons = findChildren<CommandButton*>();
    for (CommandButton* each : buttons) {
        each->QPushButton::setDefault(each == button);
    }
}

CommandButton* Form::defaultButton() const {
    return defaultButton_.data();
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
    }
    QWidget::setVisible(visible);
    if (visible) {
        // A shown form is in front. The offscreen platform cannot raise and says so.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            raise();
        }
        // Activating a minimised form would have the window manager restore it.
        if (!isMinimised()) {
            activateWindow();
        }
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
    if (enter && others == Qt::NoModifier && defaultButton_ != nullptr) {
        event->accept();
        defaultButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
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
