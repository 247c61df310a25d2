#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

// A shown top-level window to hold the controls under test, and user input sent to it through
// its QWindow, as a person's clicks and keys arrive.
namespace wrenfold::forms::testing {

class ControlWindow {
public:
    explicit ControlWindow(QSize size = QSize(400, 300)) : window_(std::make_unique<QWidget>()) {
        window_->resize(size);
    }

    QWidget* widget() const { return window_.get(); }

    // Shows the window and waits until it can take input.
    bool show() {
        window_->show();
        return QTest::qWaitForWindowExposed(window_.get());
    }

private:
    std::unique_ptr<QWidget> window_;
};

inline QWindow* windowOf(QWidget* widget) {
    return widget->window()->windowHandle();
}

// A point given in widget's coordinates, in the coordinates of its window.
inline QPoint inWindow(QWidget* widget, QPoint local) {
    return widget->mapTo(widget->window(), local);
}

inline void click(QWidget* widget, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(windowOf(widget), button, {}, inWindow(widget, local));
}

// A double-click as it comes from a person: press, release, then a second press at the same
// point that the system reports as a double-click, and its release.
inline void doubleClick(QWidget* widget, QPoint local) {
    QTest::mouseDClick(windowOf(widget), Qt::LeftButton, {}, inWindow(widget, local));
}

inline void key(QWidget* widget, Qt::Key k) {
    QTest::keyClick(windowOf(widget), k);
}

} // namespace wrenfold::forms::testing
