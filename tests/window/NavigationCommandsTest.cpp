// Go to First Entry and Go to Last Entry, chosen from the popup menu as a person chooses them:
// where they lead, which of them take today's page into the book, and the arrows and menu items
// they leave.
#include "MainWindowFixture.h"

#include "support/ScriptedUser.h"

namespace wrenfold::test {
namespace {

// The main window shown normal on a book of five pages, today's page (5 of 5) empty.
class NavigationCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        loadPages(5, 5);
        ASSERT_TRUE(showNormal());
        form->ModifyMenu();
    }

    // The right button on the map, let go, and the item chosen from the menu.
    void choose(const char* item) {
        ScriptedUser user;
        chooseFromMenu(user, QString::fromLatin1(item));
        ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    }

    // Types into the box as a person does: a click gives it the focus, then the keys.
    void typeInto(forms::TextBox* box, const QString& text) {
        box->setFocus(Qt::MouseFocusReason);
        typeKeys(window(), text);
    }

    bool itemEnabled(const char* item) const {
        return form->MnuRightButton->isItemEnabled(QString::fromLatin1(item));
    }

    // The page shown, the arrows and the navigation items fit page number of five.
    void expectShown(int number) const {
        EXPECT_EQ(appState().CurrentEntry, number);
        EXPECT_EQ(form->TotalLabel->caption(), QString::number(number) + " of 5");
        EXPECT_EQ(form->DateLabel->caption(), QString::fromStdString(entry(number).DateText));
        EXPECT_EQ(form->memoText(), entry(number).Memo);
        EXPECT_EQ(form->pageText(), entry(number).PageText);
        EXPECT_EQ(forms::isSetVisible(*arrow(0)), number != 1);
        EXPECT_EQ(forms::isSetVisible(*arrow(1)), number != 5);
        EXPECT_EQ(itemEnabled("MnuFirstEntry"), number != 1);
        EXPECT_EQ(itemEnabled("MnuPageBackward"), number != 1);
        EXPECT_EQ(itemEnabled("MnuPageForward"), number != 5);
        EXPECT_EQ(itemEnabled("MnuLastEntry"), number != 5);
    }
};

TEST_F(NavigationCommandsTest, FirstAndLastEntryLeadToTheEndsOfTheBookFromAnyPage) {
    const struct {
        const char* item;
        int from;
        int to;
    } cases[] = {
        {"MnuFirstEntry", 5, 1}, {"MnuFirstEntry", 4, 1}, {"MnuFirstEntry", 2, 1},
        {"MnuLastEntry", 1, 5},  {"MnuLastEntry", 3, 5},  {"MnuLastEntry", 4, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " from page " + std::to_string(c.from));
        showPage(c.from);
        choose(c.item);
        expectShown(c.to);
    }
}

TEST_F(NavigationCommandsTest, FirstEntryTakesTodaysPageIntoTheBookAndLastEntryBringsItBack) {
    typeInto(form->RightMemoText, QStringLiteral("lunch"));
    typeInto(form->RightPage, QStringLiteral("soup\nbread"));

    choose("MnuFirstEntry");
    expectShown(1);
    EXPECT_EQ(entry(5).Memo, "lunch");
    EXPECT_EQ(entry(5).PageText, "soup\r\nbread");
    EXPECT_EQ(entry(5).DateText, TodayLong);
    EXPECT_EQ(entry(1).Memo, "memo 1") << "only today's page is taken in";
    EXPECT_EQ(entry(1).DateText, "Day 1");

    choose("MnuLastEntry");
    expectShown(5);
    EXPECT_EQ(form->RightMemoText->text(), QStringLiteral("lunch"));
    EXPECT_EQ(form->RightPage->text(), QStringLiteral("soup\nbread"));
    EXPECT_EQ(form->DateLabel->caption(), QString::fromLatin1(TodayLong));
}

TEST_F(NavigationCommandsTest, OnlyLeavingTodaysPageStamps) {
    // First Entry from an earlier page leaves the last entry alone.
    showPage(3);
    appState().Entries[4] = {"stored page", "kept", "stored memo"};
    typeInto(form->RightMemoText, QStringLiteral("x"));
    choose("MnuFirstEntry");
    EXPECT_EQ(entry(5).DateText, "kept");
    EXPECT_EQ(entry(5).Memo, "stored memo");
    EXPECT_EQ(entry(3).Memo, "memo 3") << "an earlier page takes no typing";

    // Last Entry from an earlier page does not stamp: today's page shows as the book holds it.
    typeInto(form->RightMemoText, QStringLiteral("typed on page one"));
    typeInto(form->RightPage, QStringLiteral("more"));
    choose("MnuLastEntry");
    expectShown(5);
    EXPECT_EQ(entry(5).DateText, "kept");
    EXPECT_EQ(form->RightMemoText->text(), QStringLiteral("stored memo"));
    EXPECT_EQ(entry(1).Memo, "memo 1");
    EXPECT_FALSE(appState().Changed);
}

TEST_F(NavigationCommandsTest, StampingTakesTheTextsAsTheyAreNowEachTimeTodaysPageIsLeft) {
    typeInto(form->RightMemoText, QStringLiteral("a"));
    choose("MnuFirstEntry");
    EXPECT_EQ(entry(5).Memo, "a");

    choose("MnuLastEntry");
    form->RightMemoText->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(window(), Qt::Key_End);
    typeInto(form->RightMemoText, QStringLiteral("b"));
    appState().Entries[4].DateText = "older";
    choose("MnuFirstEntry");
    EXPECT_EQ(entry(5).Memo, "ab");
    EXPECT_EQ(entry(5).DateText, TodayLong) << "dated today again";
}

TEST_F(NavigationCommandsTest, TheArrowsAfterTheCommandsStillTurnThePages) {
    choose("MnuFirstEntry");
    clickAt(at(arrow(1)));
    expectShown(2);
    choose("MnuLastEntry");
    clickAt(at(arrow(0)));
    expectShown(4);
}

// A book of one page: its only page is today's; the four commands that move are disabled.
class OnePageNavigationTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        loadPages(1, 1);
        ASSERT_TRUE(showNormal());
        form->ModifyMenu();
    }
};

TEST_F(OnePageNavigationTest, OffersNoWayToAnotherPage) {
    EXPECT_EQ(form->TotalLabel->caption(), QStringLiteral("1 of 1"));
    EXPECT_FALSE(forms::isSetVisible(*arrow(0)));
    EXPECT_FALSE(forms::isSetVisible(*arrow(1)));
    for (const char* item :
         {"MnuFirstEntry", "MnuPageBackward", "MnuPageForward", "MnuLastEntry"}) {
        EXPECT_FALSE(form->MnuRightButton->isItemEnabled(QString::fromLatin1(item))) << item;
    }
    for (const char* item :
         {"MnuGotoDate", "MnuSearch", "MnuPreferences", "MnuExport", "MnuHelp", "MnuExit"}) {
        EXPECT_TRUE(form->MnuRightButton->isItemEnabled(QString::fromLatin1(item))) << item;
    }
}

TEST_F(OnePageNavigationTest, FirstAndLastEntryCalledAnywayStayOnTheOnePage) {
    // Both are disabled in the menu; from code they keep CurrentEntry on the one page.
    form->RightMemoText->setFocus(Qt::MouseFocusReason);
    typeKeys(window(), QStringLiteral("only"));
    form->MnuFirstEntry_Click();
    EXPECT_EQ(appState().CurrentEntry, 1);
    EXPECT_EQ(entry(1).Memo, "only");
    EXPECT_EQ(entry(1).DateText, TodayLong);
    form->MnuLastEntry_Click();
    EXPECT_EQ(appState().CurrentEntry, 1);
    EXPECT_EQ(form->RightMemoText->text(), QStringLiteral("only"));
    EXPECT_EQ(form->TotalLabel->caption(), QStringLiteral("1 of 1"));
}

} // namespace
} // namespace wrenfold::test
