/*
 * Checks what the main window shows for the current page of the book and what it hands back to
 * storage. Pages are loaded into the shared application state; DisplaySelectedDate then copies the
 * page named by CurrentEntry into the boxes and labels, and ModifyMenu sets the arrows and
 * navigation items. Changing CurrentEntry alone does not update the window, so one of these calls
 * follows it. The remaining tests set the page font, the caption and the pointer and read them
 * back.
 */
#include "MainWindowFixture.h"

#include <QSignalSpy>

namespace wrenfold::test {
namespace {

using DiaryMainFormDisplayTest = MainWindowTest;

TEST_F(DiaryMainFormDisplayTest, ShowsTheMemoThePageTheStoredDateAndTheCounter) {
    // Each row runs memo, date, page text, and the final 2 is the page to show, counted from 1.
    // The date is shown as stored, so a text that is no date must come through unaltered.
    loadBook({{"first memo", "Monday, 4 March 2024", "one\r\ntwo\r\n"},
              {"caf\u00e9 memo", "not a date at all", "\u00e0 la\r\n\r\nend"},
              {"", "", ""}},
             2);
    EXPECT_EQ(form->RightMemoText->text(), QString::fromUtf8("café memo"));
    EXPECT_EQ(form->RightPage->text(), QString::fromUtf8("à la\n\nend"));
    EXPECT_EQ(form->DateLabel->caption(), QStringLiteral("not a date at all"));
    EXPECT_EQ(form->TotalLabel->caption(), QStringLiteral("2 of 3"));
    // Storage reads the boxes back in UTF-8, lines joined by CR LF.
    EXPECT_EQ(form->memoText(), "caf\u00e9 memo");
    EXPECT_EQ(form->pageText(), "\u00e0 la\r\n\r\nend");

    appState().CurrentEntry = 1;
    form->DisplaySelectedDate();
    EXPECT_EQ(form->RightMemoText->text(), QStringLiteral("first memo"));
    EXPECT_EQ(form->pageText(), "one\r\ntwo\r\n");
    EXPECT_EQ(form->DateLabel->caption(), QStringLiteral("Monday, 4 March 2024"));
    EXPECT_EQ(form->TotalLabel->caption(), QStringLiteral("1 of 3"));

    // The empty page comes after a full one, so a box or label that was not cleared would still
    // show page 1.
    appState().CurrentEntry = 3;
    form->DisplaySelectedDate();
    EXPECT_EQ(form->RightMemoText->text(), QString());
    EXPECT_EQ(form->RightPage->text(), QString());
    EXPECT_EQ(form->DateLabel->caption(), QString());
    EXPECT_EQ(form->TotalLabel->caption(), QStringLiteral("3 of 3"));
}

TEST_F(DiaryMainFormDisplayTest, PuttingAPageIntoTheBoxesIsNotTyping) {
    // The spy is attached before the book is loaded. Its count shows that the box did signal
    // changes, without which an unset Changed would prove nothing.
    QSignalSpy pageChanges(form->RightPage, &forms::TextBox::changed);
    loadBook({{"memo", "Day 1", "text"}, {"", "", ""}}, 2);
    appState().CurrentEntry = 1;
    form->DisplaySelectedDate();
    appState().CurrentEntry = 2;
    form->DisplaySelectedDate();
    EXPECT_GE(pageChanges.count(), 2) << "the boxes did change";
    EXPECT_FALSE(appState().Changed);

    appState().Changed = true;
    appState().CurrentEntry = 1;
    form->DisplaySelectedDate();
    EXPECT_TRUE(appState().Changed) << "left as it was";
}

TEST_F(DiaryMainFormDisplayTest, TheArrowsAndTheNavigationItemsFollowThePage) {
    const struct {
        int count;
        int current;
        bool backward;
        bool forward;
    } cases[] = {
        {1, 1, false, false}, // one page: nothing to go to
        {5, 1, false, true},  // the first page
        {5, 3, true, true},   // in between
        {5, 5, true, false},  // the last page, today's
    };
    // isVisible() is true for an arrow only if the window is shown too, so the window comes first.
    ASSERT_TRUE(showNormal());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.count));
        loadPages(c.count, c.current);
        form->ModifyMenu();
        EXPECT_EQ(arrow(0)->isVisible(), c.backward);
        EXPECT_EQ(form->MnuRightButton->isItemEnabled("MnuFirstEntry"), c.backward);
        EXPECT_EQ(form->MnuRightButton->isItemEnabled("MnuPageBackward"), c.backward);
        EXPECT_EQ(arrow(1)->isVisible(), c.forward);
        EXPECT_EQ(form->MnuRightButton->isItemEnabled("MnuPageForward"), c.forward);
        EXPECT_EQ(form->MnuRightButton->isItemEnabled("MnuLastEntry"), c.forward);
        for (const char* other :
             {"MnuGotoDate", "MnuSearch", "MnuPreferences", "MnuExport", "MnuHelp", "MnuExit"}) {
            EXPECT_TRUE(form->MnuRightButton->isItemEnabled(other)) << other;
        }
        EXPECT_EQ(form->TotalLabel->caption(), QString("%1 of %2").arg(c.current).arg(c.count));
    }
}

// Pending events run before the arrows change and again after: an event waiting at the call
// sees the old arrows, one it posts sees the new ones.
TEST_F(DiaryMainFormDisplayTest, ModifyMenuLetsPendingEventsRunBeforeAndAfter) {
    loadPages(3, 1);
    form->ModifyMenu();
    ASSERT_FALSE(forms::isSetVisible(*arrow(0)));
    appState().CurrentEntry = 2;

    std::vector<bool> leftArrowSeen;
    // Page 2 of 3 calls for the left arrow. The timer already waiting runs in the first round of
    // events and sees it hidden (false); the timer it starts runs in the second round, after the
    // change, and sees it set (true).
    QTimer::singleShot(0, form, [&] {
        leftArrowSeen.push_back(forms::isSetVisible(*arrow(0)));
        QTimer::singleShot(0, form,
                           [&] { leftArrowSeen.push_back(forms::isSetVisible(*arrow(0))); });
    });
    form->ModifyMenu();
    EXPECT_EQ(leftArrowSeen, (std::vector<bool>{false, true}));
}

TEST_F(DiaryMainFormDisplayTest, ThePageFontCanBeSetAndReadBackAndRefusesImpossibleSizes) {
    EXPECT_EQ(form->pageFontName(), "Times New Roman");
    EXPECT_FLOAT_EQ(form->pageFontSize(), 12.0f);

    form->setPageFontName("Arial");
    EXPECT_TRUE(form->setPageFontSize(9.75f));
    EXPECT_EQ(form->pageFontName(), "Arial");
    // 9.75 is exact in binary, so a plain comparison shows that the size came back unrounded.
    EXPECT_EQ(form->pageFontSize(), 9.75f);
    EXPECT_EQ(form->RightPage->editor()->font().family(), QStringLiteral("Arial"));
    EXPECT_TRUE(form->RightPage->isItalic()) << "the style stays";

    // Each refused value must leave 9.75 in force: zero, negative, not a number, infinite and far
    // too large.
    for (float refused : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), 5000.0f}) {
        EXPECT_FALSE(form->setPageFontSize(refused)) << refused;
        EXPECT_EQ(form->pageFontSize(), 9.75f);
    }
    EXPECT_TRUE(form->setPageFontSize(0.5f));
    EXPECT_EQ(form->pageFontSize(), 0.5f);
}

TEST_F(DiaryMainFormDisplayTest, TheCaptionAndThePointerForStorage) {
    form->setCaptionText("Enciphering diary 25%");
    EXPECT_EQ(form->caption(), QStringLiteral("Enciphering diary 25%"));
    EXPECT_EQ(form->captionText(), "Enciphering diary 25%");

    form->setBusyPointer(true);
    EXPECT_EQ(form->pointer(), forms::Form::Pointer::Hourglass);
    EXPECT_EQ(form->cursor().shape(), Qt::WaitCursor);
    form->setBusyPointer(false);
    EXPECT_EQ(form->pointer(), forms::Form::Pointer::Default);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
} // namespace wrenfold::test
