#include "forms/AccessibleTree.h"

#include "forms/AccessibleControls.h"
#include "forms/AccessibleLineEdit.h"
#include "forms/AccessibleMenu.h"
#include "forms/AccessibleNames.h"
#include "forms/CommandButton.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Frame.h"
#include "forms/OptionButton.h"
#include "forms/PictureBox.h"
#include "forms/TextBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QDialog>
#include <QFocusFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace wrenfold::forms {

namespace {

// Whether a child widget of a window or a frame is part of the tree: a control a person can
// see. Windows of their own, Qt's helpers and menus (which join while open) are not.
bool seen(const QWidget& control) {
    if (control.isWindow() || qobject_cast<const QMenu*>(&control) != nullptr ||
        qobject_cast<const QFocusFrame*>(&control) != nullptr ||
        control.objectName() == QLatin1String("qt_rubberband")) {
        return false;
    }
    if (!isSetVisible(control)) {
        return false;
    }
    const QWidget* container = control.parentWidget();
    if (container == nullptr) {
        return true;
    }
    if (!control.geometry().intersects(container->rect())) {
        return false;
    }
    const QWidget* window = control.window();
    const QRect inWindow(control.mapTo(window, QPoint(0, 0)), control.size());
    return inWindow.intersects(window->rect());
}

// A window, a dialog or a frame: its children are the controls a person sees in it, and, for a
// window, the popup menus that belong to it while they are open.
class ContainerAccessible : public QAccessibleWidget {
public:
    explicit ContainerAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    int childCount() const override { return static_cast<int>(members().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> list = members();
        return index >= 0 && index < list.size()
                   ? QAccessible::queryAccessibleInterface(list[index])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        return static_cast<int>(members().indexOf(qobject_cast<QWidget*>(child->object())));
    }

protected:
    QList<QWidget*> members() const {
        QList<QWidget*> list;
        const QObjectList children = widget()->children();
        for (QObject* each : children) {
            auto* control = qobject_cast<QWidget*>(each);
            if (control != nullptr && seen(*control)) {
                list.append(control);
            }
        }
        if (widget()->isWindow()) {
            for (QObject* each : children) {
                auto* menu = qobject_cast<QMenu*>(each);
                if (menu != nullptr && menu->isVisible()) {
                    list.append(menu);
                }
            }
        }
        return list;
    }
};

// A form: the program's window is a window, every other form a dialog (a form can change
// from one to the other while it lives). Its name is its caption.
class FormAccessible : public ContainerAccessible {
public:
    explicit FormAccessible(Form* form) : ContainerAccessible(form, QAccessible::Window) {}

    QAccessible::Role role() const override {
        return static_cast<const Form*>(widget())->isDialog() ? QAccessible::Dialog
                                                              : QAccessible::Window;
    }
};

// A frame: a group named by its caption.
class FrameAccessible : public ContainerAccessible {
public:
    explicit FrameAccessible(Frame* frame) : ContainerAccessible(frame, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return withoutMnemonic(static_cast<const Frame*>(widget())->caption());
        }
        return QAccessibleWidget::text(kind);
    }
};

// The form's menu that holds the item, or nullptr.
QMenu* formMenuOf(const QAction& item) {
    const QObjectList holders = item.associatedObjects();
    for (QObject* holder : holders) {
        auto* menu = qobject_cast<QMenu*>(holder);
        if (menu != nullptr && qobject_cast<Form*>(menu->parentWidget()) != nullptr) {
            return menu;
        }
    }
    return nullptr;
}
QAccessibleInterface* treeFactory(const QString& className, QObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    if (className == QLatin1String("QAction")) {
        auto* item = static_cast<QAction*>(object);
        QMenu* menu = formMenuOf(*item);
        return menu != nullptr ? menuItemAccessible(menu, item) : nullptr;
    }
    if (!object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("wrenfold::forms::Form")) {
        return new FormAccessible(static_cast<Form*>(widget));
    }
    if (className == QLatin1String("QMenu") && qobject_cast<Form*>(widget->parentWidget())) {
        return menuAccessible(static_cast<QMenu*>(widget));
    }
    if (className == QLatin1String("wrenfold::forms::Frame")) {
        return new FrameAccessible(static_cast<Frame*>(widget));
    }
    if (className == QLatin1String("wrenfold::forms::CommandButton")) {
        return commandButtonAccessible(static_cast<CommandButton*>(widget));
    }
    if (className == QLatin1String("wrenfold::forms::PictureBox")) {
        return pictureBoxAccessible(static_cast<PictureBox*>(widget));
    }
    if (className == QLatin1String("wrenfold::forms::OptionButton")) {
        return optionButtonAccessible(static_cast<OptionButton*>(widget));
    }
    if (className == QLatin1String("wrenfold::forms::TextBox")) {
        return textBoxAccessible(static_cast<TextBox*>(widget));
    }
    if (className == QLatin1String("QLineEdit")) {
        return lineEditAccessible(static_cast<QLineEdit*>(widget));
    }
    if (className == QLatin1String("QPushButton") &&
        qobject_cast<const QDialog*>(widget->window()) != nullptr) {
        return dialogButtonAccessible(static_cast<QPushButton*>(widget));
    }
    // Qt makes a message box an alert (which a screen reader does not take for a window) and
    // lists the hidden parts of every dialog.
    if ((className == QLatin1String("QMessageBox") || className == QLatin1String("QDialog")) &&
        widget->isWindow()) {
        return new ContainerAccessible(widget, QAccessible::Dialog);
    }
    return nullptr;
}

} // namespace

void installAccessibleTree() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    QAccessible::installFactory(&treeFactory);
}

} // namespace wrenfold::forms
