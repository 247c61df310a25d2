/*
 * Opens PopupMenu for real and checks what clicks, keys and triggers from code do to it. Tests
 * queue their steps, open the menu and, once popup() has returned, look at the names that
 * itemClicked left in clicked. The fixture also notes whether the menu was still visible when the
 * signal came, because an item's handler has to run after the menu has closed. The last test
 * builds its own window, since its handler deletes it.
 */
#include "forms/PopupMenu.h"

#include "ControlsTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <functional>
#include <vector>

namespace wrenfold::forms {
namespace {

using testing::ControlWindow;

// A menu of three items and a separator on a shown window. popupAndThen opens it as the user's
// press does and runs the steps once the menu is open, since popup() returns only when the
// menu has closed.
class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.show());
        menu =
            new PopupMenu(QStringLiteral("MnuTest"), QStringLiteral("Test Menu"), window.widget());
        menu->addItem(QStringLiteral("MnuFirst"), QStringLiteral("First"));
        menu->addItem(QStringLiteral("MnuSecond"), QStringLiteral("Second"));
        menu->addSeparator(QStringLiteral("MnuTmp1"));
        menu->addItem(QStringLiteral("MnuThird"), QStringLiteral("Third"));
        QObject::connect(menu, &PopupMenu::itemClicked, [this](const QString& name) {
            clicked.push_back(name);
            // Read inside the handler, because after popup() returns the menu is hidden in either
            // case and the order could no longer be told.
            menuShownInHandler = menu->menu()->isVisible();
        });
    }

    void popupAndThen(std::function<void(QMenu*)> steps) {
        // The timer has to be queued before popup() blocks. It fires in the event loop that runs
        // while the menu is open, so the steps find the menu as the active popup.
        QTimer::singleShot(0, [this, steps] {
            QMenu* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (open == nullptr || !QTest::qWaitForWindowExposed(open)) {
                ADD_FAILURE() << "the menu did not open";
                if (open != nullptr) {
                    // A menu that opened but was never exposed is closed here too, or popup()
                    // would go on waiting and the test would hang instead of failing.
                    open->close();
                }
                return;
            }
            steps(open);
            // Whatever the steps left open is closed, so that popup() returns.
            if (QApplication::activePopupWidget() != nullptr) {
                QApplication::activePopupWidget()->close();
            }
        });
        menu->popup(QPoint(100, 100));
    }

    static void clickItem(QMenu* open, const QString& name) {
        QAction* action = open->findChild<QAction*>(name);
        // A failed assertion leaves only this function; the caller's steps carry on, and
        // popupAndThen still closes the menu.
        ASSERT_NE(action, nullptr);
        // The click goes to the menu's window, so Qt handles it like real input. The menu is a
        // window of its own, so the item's rectangle in menu coordinates also fits the window.
        QTest::mouseClick(open->windowHandle(), Qt::LeftButton, {},
                          open->actionGeometry(action).center());
    }

    ControlWindow window;
    PopupMenu* menu = nullptr;
    std::vector<QString> clicked;
    // Starts as true so that a test expecting false also fails when the handler never ran.
    bool menuShownInHandler = true;
};

TEST_F(PopupMenuTest, IsHiddenUntilOpenedAndFoundByName) {
    EXPECT_FALSE(menu->menu()->isVisible());
    EXPECT_EQ(window.widget()->findChild<QMenu*>(QStringLiteral("MnuTest")), menu->menu());
    EXPECT_EQ(menu->menu()->title(), QStringLiteral("Test Menu"));
    ASSERT_NE(menu->item(QStringLiteral("MnuSecond")), nullptr);
    EXPECT_EQ(menu->item(QStringLiteral("MnuSecond"))->text(), QStringLiteral("Second"));
    EXPECT_TRUE(menu->item(QStringLiteral("MnuTmp1"))->isSeparator());
    // An unknown name gives a null item, and enabling or disabling it reports false.
    EXPECT_EQ(menu->item(QStringLiteral("MnuNone")), nullptr);
    EXPECT_FALSE(menu->setItemEnabled(QStringLiteral("MnuNone"), false));
}

TEST_F(PopupMenuTest, OpensAtThePointer) {
    QCursor::setPos(QPoint(120, 90));
    QPoint openedAt;
    QTimer::singleShot(0, [&openedAt] {
        if (QWidget* open = QApplication::activePopupWidget()) {
            // The position is taken while the menu is open, and closing it here lets popup()
            // return.
            openedAt = open->pos();
            open->close();
        }
    });
    menu->popup();
    // Compared with the pointer's actual position, not with (120, 90), so the test does not depend
    // on the platform placing the pointer exactly there.
    EXPECT_EQ(openedAt, QCursor::pos());
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(PopupMenuTest, AClickOnAnItemRaisesItsEventAfterTheMenuClosed) {
    int secondClicks = 0;
    // The item has two listeners, this one by name and the fixture's itemClicked; a single click
    // must reach each of them once.
    menu->onClick(QStringLiteral("MnuSecond"), window.widget(),
                  [&secondClicks] { ++secondClicks; });
    popupAndThen([](QMenu* open) { clickItem(open, QStringLiteral("MnuSecond")); });
    EXPECT_EQ(clicked, std::vector<QString>({QStringLiteral("MnuSecond")}));
    EXPECT_EQ(secondClicks, 1);
    EXPECT_FALSE(menuShownInHandler);
    EXPECT_FALSE(menu->menu()->isVisible());
}

TEST_F(PopupMenuTest, KeysChooseAnItem) {
    popupAndThen([](QMenu* open) {
        // No item is selected when the menu opens, so the first Down lands on First, the second on
        // Second and the third on Third.
        QTest::keyClick(open->windowHandle(), Qt::Key_Down);
        QTest::keyClick(open->windowHandle(), Qt::Key_Down);
        QTest::keyClick(open->windowHandle(), Qt::Key_Down); // over the separator
        QTest::keyClick(open->windowHandle(), Qt::Key_Return);
    });
    EXPECT_EQ(clicked, std::vector<QString>({QStringLiteral("MnuThird")}));
}

TEST_F(PopupMenuTest, AnItemTriggeredFromCodeWhileOpenClosesTheMenu) {
    popupAndThen(
        [](QMenu* open) { open->findChild<QAction*>(QStringLiteral("MnuFirst"))->trigger(); });
    EXPECT_EQ(clicked, std::vector<QString>({QStringLiteral("MnuFirst")}));
    EXPECT_FALSE(menuShownInHandler);

    menu->item(QStringLiteral("MnuThird"))->trigger(); // closed: raised at once
    EXPECT_EQ(clicked.back(), QStringLiteral("MnuThird"));
}

TEST_F(PopupMenuTest, EscapeClosesTheMenuChoosingNothing) {
    popupAndThen([](QMenu* open) { QTest::keyClick(open->windowHandle(), Qt::Key_Escape); });
    EXPECT_TRUE(clicked.empty());
    EXPECT_FALSE(menu->menu()->isVisible());
}

TEST_F(PopupMenuTest, DisabledItemsCannotBeChosen) {
    ASSERT_TRUE(menu->setItemEnabled(QStringLiteral("MnuSecond"), false));
    EXPECT_FALSE(menu->isItemEnabled(QStringLiteral("MnuSecond")));
    bool stayedOpen = false;
    popupAndThen([&stayedOpen](QMenu* open) {
        clickItem(open, QStringLiteral("MnuSecond"));
        // Noted within the steps, because popupAndThen closes whatever is still open right after
        // them.
        stayedOpen = open->isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(clicked.empty());

    // Down from the first item skips the disabled one.
    popupAndThen([](QMenu* open) {
        QTest::keyClick(open->windowHandle(), Qt::Key_Down);
        QTest::keyClick(open->windowHandle(), Qt::Key_Down);
        QTest::keyClick(open->windowHandle(), Qt::Key_Return);
    });
    EXPECT_EQ(clicked, std::vector<QString>({QStringLiteral("MnuThird")}));

    // Triggering a disabled action does nothing in Qt, so the list keeps its single entry from the
    // keys above.
    menu->item(QStringLiteral("MnuSecond"))->trigger();
    EXPECT_EQ(clicked.size(), 1u);

    ASSERT_TRUE(menu->setItemEnabled(QStringLiteral("MnuSecond"), true));
    popupAndThen([](QMenu* open) { clickItem(open, QStringLiteral("MnuSecond")); });
    EXPECT_EQ(clicked.back(), QStringLiteral("MnuSecond"));
}

// The handler of an item may destroy the window that holds the menu, as ending a form does.
TEST_F(PopupMenuTest, AHandlerMayDestroyTheMenusWindow) {
    // A window apart from the fixture's, which must outlive the test. It is created with new
    // because the handler deletes it.
    auto* owner = new QWidget();
    owner->resize(200, 200);
    owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner));
    auto* own = new PopupMenu(QStringLiteral("MnuOwn"), QString(), owner);
    own->addItem(QStringLiteral("MnuExit"), QStringLiteral("Exit"));
    // Turns null when the window is destroyed, so it can be tested afterwards without touching the
    // deleted object.
    QPointer<QWidget> watch(owner);
    own->onClick(QStringLiteral("MnuExit"), owner, [owner] { delete owner; });
    QTimer::singleShot(0, [] {
        if (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(open));
            clickItem(open, QStringLiteral("MnuExit"));
        }
    });
    // The handler deletes owner before this call returns, so popup() itself has to survive that.
    // Nothing below uses owner or own again.
    own->popup(QPoint(50, 50));
    EXPECT_TRUE(watch.isNull());
}

} // namespace
} // namespace wrenfold::forms
