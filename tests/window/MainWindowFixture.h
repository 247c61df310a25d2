#pragma once

// The main window under test: created as the program creates it (but without the start-up
// sequence of its Load), with a small book in the entry table, shown normal on the offscreen
// screen and driven through its QWindow as a person drives it.

#include "forms/Controls.h"
#include "forms/Label.h"
#include "forms/PopupMenu.h"
#include "forms/TextBox.h"
#include "storage/AppState.h"
#include "storage/Run.h"
#include "storage/SilentStorageHost.h"
#include "storage/StorageHost.h"
#include "support/FixedClock.h"
#include "support/ScriptedUser.h"
#include "window/DiaryMainForm.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wrenfold::test {

// Keys typed into whatever has the focus; "\n" presses Return.
inline void typeKeys(QWindow* window, const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(window, Qt::Key_Return);
        } else {
            QTest::keyClick(window, c.toLatin1());
        }
    }
}

// What storage reaches of the windows, on the main window under test.
class MainWindowHost final : public SilentStorageHost {
public:
    explicit MainWindowHost(DiaryMainForm*& form) : form_(form) {}

    void setBusyPointer(bool busy) override { form_->setBusyPointer(busy); }
    void setMainCaption(const std::string& caption) override { form_->setCaptionText(caption); }

private:
    DiaryMainForm*& form_;
};

// Counts the openings of the main window's popup menu and closes it again at once, noting
// where it opened.
class MenuWatcher {
public:
    explicit MenuWatcher(forms::PopupMenu& menu) : menu_(menu.menu()) {
        QMenu* qmenu = menu.menu();
        connection_ = QObject::connect(qmenu, &QMenu::aboutToShow, &context_, [this, qmenu] {
            QTimer::singleShot(0, &context_, [this, qmenu] {
                positions.push_back(qmenu->pos());
                qmenu->close();
            });
        });
    }
    MenuWatcher(const MenuWatcher&) = delete;
    MenuWatcher& operator=(const MenuWatcher&) = delete;

    int opened() const { return static_cast<int>(positions.size()); }
    std::vector<QPoint> positions;

private:
    QPointer<QMenu> menu_;
    QObject context_; // ends the connections with the watcher
    QMetaObject::Connection connection_;
};

struct Page {
    std::string memo;
    std::string date;
    std::string text;
};

class MainWindowTest : public ::testing::Test {
protected:
    static constexpr const char* Today = "2024-03-05";
    // Today in the fixed clock's long date form.
    static constexpr const char* TodayLong = "Tuesday, 5 March 2024";

    // A point of the map band that no control covers.
    static QPoint bareMap() { return {250, 24}; }

    // Shows page number as the navigation commands do.
    void showPage(int number) {
        appState().CurrentEntry = number;
        form->DisplaySelectedDate();
        form->ModifyMenu();
    }

    void SetUp() override {
        resetRun();
        appState().UserName = "anna";
        installClock(std::make_unique<FixedClock>(Today));
        installStorageHost(&host);
        form = new DiaryMainForm();
        guard = form;
    }

    void TearDown() override {
        installStorageHost(nullptr);
        delete guard.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetRun();
    }

    // Puts the pages into the book, today's page last, and shows page current.
    void loadBook(const std::vector<Page>& pages, int current) {
        AppState& state = appState();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            state.Entries[i] = {pages[i].text, pages[i].date, pages[i].memo};
        }
        state.EntryCount = static_cast<std::int32_t>(pages.size());
        state.CurrentEntry = current;
        form->DisplayLoadedBook();
    }

    // A book of count pages, the last one today's, empty.
    void loadPages(int count, int current) {
        std::vector<Page> pages;
        for (int i = 1; i < count; ++i) {
            pages.push_back({"memo " + std::to_string(i), "Day " + std::to_string(i),
                             "page " + std::to_string(i) + "\r\nsecond line\r\n"});
        }
        pages.push_back({"", "", ""});
        loadBook(pages, current);
    }

    bool showNormal() {
        form->show();
        return QTest::qWaitForWindowExposed(form) && QTest::qWaitForWindowActive(form);
    }

    QWindow* window() const { return form->windowHandle(); }

    // A point of a control in the window's coordinates.
    QPoint at(QWidget* control, QPoint local = QPoint(-1, -1)) const {
        return control->mapTo(form, local.x() < 0 ? control->rect().center() : local);
    }

    // A mouse button pressed and released, as a person clicks.
    void clickAt(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(window(), button, Qt::NoModifier, point);
    }

    // The menu opens while the right button that opened it is still down; a person lets it go
    // where it was pressed (the open menu takes the release and ignores it) before choosing.
    // A scripted press returns only once the menu has closed, so its own release would come
    // too late for a message box that the chosen command opens.
    std::function<void(QWidget*)> releaseRightButtonOn(QWidget* control) {
        return [this, control](QWidget*) {
            QTest::mouseRelease(window(), Qt::RightButton, Qt::NoModifier, at(control));
        };
    }

    // The steps of a person who chooses item from the popup menu: the right button pressed
    // on control (a bare point of the map when none), let go, the item chosen. The steps that
    // follow are about what the command opens.
    void chooseFromMenu(ScriptedUser& user, const QString& item, QWidget* control = nullptr) {
        if (control == nullptr) {
            user.whenFormShown("DiaryMainForm").click("DiaryMainForm", Qt::RightButton, bareMap());
            user.whenPopupMenu()
                .run(
                    [this](QWidget*) {
                        QTest::mouseRelease(window(), Qt::RightButton, Qt::NoModifier, bareMap());
                    },
                    "release the button")
                .choose(item);
        } else {
            user.whenFormShown("DiaryMainForm").click(control->objectName(), Qt::RightButton);
            user.whenPopupMenu()
                .run(releaseRightButtonOn(control), "release the button")
                .choose(item);
        }
    }

    forms::PictureBox* arrow(int index) const { return form->TurnPage[index]; }

    const DiaryEntry& entry(int number) const {
        return appState().Entries[static_cast<std::size_t>(number) - 1];
    }

    DiaryMainForm* form = nullptr;
    QPointer<DiaryMainForm> guard;
    MainWindowHost host{form};
};

} // namespace wrenfold::test
