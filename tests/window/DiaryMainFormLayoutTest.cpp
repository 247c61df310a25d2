/*
 * Pins down how the main window is laid out and drawn: its size and frame, the place, font and
 * colour of its controls, the map behind the top band, the texts that grow with their content, the
 * popup menu and the timer. The tests work on the form from the fixture, feed it through loadBook,
 * loadPages or appState, and read back bounds, palettes or grabbed pixels. Designed bounds are in
 * twips and drawn things in pixels, at 15 twips to the pixel, so 6270 by 7470 twips is 418 by 498
 * pixels. Tests that look at pixels call showNormal first; several others read the form while it
 * is still hidden.
 */
#include "ListRowsFit.h"
#include "MainWindowFixture.h"

#include "forms/Timer.h"
#include "forms/Twips.h"
#include "window/Resources.h"

#include <QFontInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace wrenfold::test {
namespace {

using forms::Bounds;
using forms::boundsOf;

using DiaryMainFormLayoutTest = MainWindowTest;

TEST_F(DiaryMainFormLayoutTest, IsABorderlessWindowThatCanBeMinimisedButNotMaximised) {
    EXPECT_EQ(form->caption(), QStringLiteral("Wrenfold - Version 3.00 (Windows '95)"));
    EXPECT_FALSE(form->isVisible()) << "created hidden";
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form->showsInTaskbar());
    EXPECT_FALSE(form->windowIcon().isNull());

    ASSERT_TRUE(showNormal());
    EXPECT_EQ(form->clientWidth(), 6270);
    EXPECT_EQ(form->clientHeight(), 7470);
    EXPECT_EQ(form->size(), QSize(418, 498));
    EXPECT_EQ(form->outerWidth(), 6270) << "no border: the outer size is the client size";
    EXPECT_EQ(form->left(), 2925);
    EXPECT_EQ(form->top(), 960);

    // Asks for the state in code, which a missing button does not prevent, so the window itself
    // has to stay unmaximised and at its size.
    form->setWindowState(Qt::WindowMaximized);
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->size(), QSize(418, 498));
    form->setMinimised(true);
    EXPECT_TRUE(form->isMinimised());
}

// Bounds are left, top, width and height in twips, measured inside the form. The right arrow ends
// at 5940 + 315 = 6255 and the page at 840 + 6615 = 7455, each 15 twips, one pixel, short of the
// client area of 6270 by 7470.
TEST_F(DiaryMainFormLayoutTest, ControlsSitWhereTheWindowIsDesigned) {
    const struct {
        const char* name;
        Bounds bounds;
    } controls[] = {
        {"TurnPage(0)", {0, 0, 315, 315}},    {"TotalLabel", {300, 0, 855, 255}},
        {"IntroLabel", {1560, 0, 3255, 255}}, {"TurnPage(1)", {5940, 0, 315, 315}},
        {"Label2", {0, 480, 615, 255}},       {"RightPage", {0, 840, 6255, 6615}},
    };
    for (const auto& c : controls) {
        auto* control = form->control(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(boundsOf(*control), c.bounds) << c.name;
        EXPECT_EQ(control->parentWidget(), form) << c.name;
    }
    // The memo box keeps its designed right edge and height, and starts where the caption
    // "Memo:" ends (a little past the designed 480 twips, in the stand-in font).
    const Bounds memo = boundsOf(*form->RightMemoText);
    EXPECT_EQ(memo.top, 480);
    EXPECT_EQ(memo.height, 285);
    // The right edge stays at 6135 twips while the left one moves, so the width has to give way: a
    // box starting at 540 is 5595 wide.
    EXPECT_EQ(memo.left + memo.width, 480 + 5655);
    EXPECT_GE(memo.left, 480);
    EXPECT_LE(memo.left, 615) << "not past the caption's designed width";
    EXPECT_GT(form->RightMemoText->x(), form->Label2->captionWidth());
    EXPECT_EQ(form->TurnPage.count(), 2);
    for (int i : {0, 1}) {
        // The size is taken without the picture's pixel ratio, so a picture of 34 pixels at ratio
        // 2 counts as 17 as well. It sits in a box of 315 / 15 = 21 pixels.
        EXPECT_EQ(arrow(i)->picture().deviceIndependentSize().toSize(), QSize(17, 17))
            << "TurnPage(" << i << ")";
        // The form is still hidden here, and isVisible is false for a child of a hidden window, so
        // the control's own setting is asked for.
        EXPECT_TRUE(forms::isSetVisible(*arrow(i)));
    }
    EXPECT_EQ(form->IntroLabel->caption(), QStringLiteral("Click the right mouse button"));
    EXPECT_EQ(form->Label2->caption(), QStringLiteral("Memo:"));
    EXPECT_TRUE(forms::isSetVisible(*form->IntroLabel));
}

TEST_F(DiaryMainFormLayoutTest, FontsAndColoursOfTheControls) {
    const struct {
        QWidget* control;
        QString family;
        double points;
        bool bold;
        bool italic;
        QString standIn;
    } fonts[] = {
        {form->TotalLabel, "MS Sans Serif", 8.25, true, false, "Liberation Sans"},
        {form->IntroLabel, "MS Sans Serif", 9.75, true, false, "Liberation Sans"},
        {form->DateLabel, "MS Sans Serif", 8.25, true, false, "Liberation Sans"},
        {form->Label2, "MS Sans Serif", 8.25, false, false, "Liberation Sans"},
        {form->RightMemoText->editor(), "MS Sans Serif", 8.25, false, false, "Liberation Sans"},
        {form->RightPage->editor(), "Times New Roman", 12.0, false, true, "Liberation Serif"},
    };
    for (const auto& f : fonts) {
        // A QFont gives back the family that was asked for, while QFontInfo names the one found to
        // draw with; the two differ here, as with MS Sans Serif drawn in Liberation Sans.
        const QFont font = f.control->font();
        SCOPED_TRACE(f.control->objectName().toStdString());
        EXPECT_EQ(font.family(), f.family);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), f.points);
        EXPECT_EQ(font.bold(), f.bold);
        EXPECT_EQ(font.italic(), f.italic);
        EXPECT_EQ(QFontInfo(font).family(), f.standIn) << "drawn with the metric stand-in";
    }

    EXPECT_EQ(form->IntroLabel->foreColor(), QColor(160, 0, 0));
    EXPECT_EQ(form->IntroLabel->align(), forms::Label::Align::Center);
    EXPECT_EQ(form->DateLabel->foreColor(), QColor(Qt::black));
    EXPECT_EQ(form->DateLabel->align(), forms::Label::Align::Right);
    for (forms::Label* label :
         {form->TotalLabel, form->IntroLabel, form->DateLabel, form->Label2}) {
        EXPECT_TRUE(label->isTransparent()) << label->objectName().toStdString();
    }
    EXPECT_EQ(form->RightMemoText->editor()->palette().color(QPalette::Base),
              QColor(192, 192, 192));
    EXPECT_EQ(form->RightMemoText->kind(), forms::TextBox::Kind::OneLine);

    QPlainTextEdit* page = form->RightPage->pageEdit();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(page->frameShape(), QFrame::NoFrame);
    // The vertical bar is always there, so the width at which lines wrap does not change when the
    // text outgrows the page; with lines wrapped at that width there is nothing to scroll
    // sideways.
    EXPECT_EQ(page->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(page->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(page->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(DiaryMainFormLayoutTest, TheMapIsDrawnUnscaledFromTheTopLeftCorner) {
    ASSERT_TRUE(showNormal());
    const QImage map(QStringLiteral(":/pictures/map-strip.png"));
    ASSERT_EQ(map.size(), QSize(510, 62));
    const QImage shown = form->grab().toImage();
    // Points of the band that no control covers, the right edge among them (the window is
    // narrower than the map, which is cut off there).
    const QPoint bare[] = {{30, 25},  {200, 25}, {330, 20}, {390, 28},
                           {417, 25}, {5, 53},   {415, 53}, {0, 24}};
    for (const QPoint p : bare) {
        EXPECT_EQ(shown.pixelColor(p), map.pixelColor(p)) << p.x() << "," << p.y();
    }
    // The page box covers the map from 840 twips (56 pixels) down.
    EXPECT_EQ(shown.pixelColor(200, 58), QColor(Qt::white));
}

// On a screen scaled above 100 % the arrows and the map are the pictures drawn at twice the
// size, so they are drawn sharp; the suite runs this at 100 % and at 200 %.
TEST_F(DiaryMainFormLayoutTest, ThePicturesAreTheOnesDrawnForTheScreensScaling) {
    ASSERT_TRUE(showNormal());
    const qreal ratio = form->devicePixelRatioF();
    // There are two sizes of picture, so a ratio between them takes the larger: 1.25 gives 2.0.
    const qreal drawnFor = ratio > 1.0 ? 2.0 : 1.0;
    for (int i : {0, 1}) {
        EXPECT_DOUBLE_EQ(arrow(i)->picture().devicePixelRatio(), drawnFor) << i;
        EXPECT_EQ(arrow(i)->size(), QSize(21, 21)) << "the box the same size at any scaling";
    }
    // Every pixel of the grabbed band is the map's own where nothing covers it: at 200 % the
    // picture of twice the size, not the small one enlarged.
    const QImage map = picture(QStringLiteral("map-strip"), ratio).toImage();
    const QImage shown = form->grab().toImage();
    // This holds for a ratio of exactly 1 or 2, where drawnFor equals the screen's own ratio; at 2
    // the grab is 836 by 996.
    ASSERT_EQ(shown.size(), (QSize(418, 498) * drawnFor));
    for (const QPoint p : {QPoint(200, 25), QPoint(390, 28), QPoint(5, 53)}) {
        // Turns a point of the window into a pixel of the grab: at 200 % (200, 25) is read at
        // (400, 50).
        const QPoint device = p * drawnFor;
        EXPECT_EQ(shown.pixelColor(device), map.pixelColor(device)) << p.x() << "," << p.y();
    }
}

TEST_F(DiaryMainFormLayoutTest, TheDateKeepsItsRightEdgeAndWidensToTheLeft) {
    const int rightEdge = 5895;
    // Starting at the right edge, the first comparison only asks for a label with some width; the
    // dates then go from short to long, so each has to begin further left than the one before.
    int previousLeft = rightEdge;
    for (const char* date :
         {"5 May 2024", "Tuesday, 5 March 2024", "Wednesday, 25 September 2024"}) {
        loadBook({{"", date, ""}}, 1);
        const Bounds b = boundsOf(*form->DateLabel);
        SCOPED_TRACE(date);
        EXPECT_EQ(b.left + b.width, rightEdge);
        EXPECT_LT(b.left, previousLeft);
        EXPECT_GE(forms::twipsToPixels(b.width),
                  form->DateLabel->fontMetrics().horizontalAdvance(QString::fromLatin1(date)));
        previousLeft = b.left;
    }
    // With no date the width is left open; the edge still has to be at 5895, 45 twips before the
    // right arrow at 5940.
    loadBook({{"", "", ""}}, 1);
    const Bounds empty = boundsOf(*form->DateLabel);
    EXPECT_EQ(empty.left + empty.width, rightEdge);
}

// The band's texts all show whole, clear of each other and of the arrows and the memo box, with
// the hint still up: short and long dates, a long counter. The suite runs this at 100 % and at
// 200 %.
TEST_F(DiaryMainFormLayoutTest, EveryTextOfTheBandShowsWholeWhateverTheDateAndTheCounter) {
    const struct {
        const char* date;
        int pages;
    } cases[] = {
        {"5 May 2024", 3},
        {"Tuesday, 5 March 2024", 3},
        {"Wednesday, 25 September 2024", 3},
        {"Wednesday, 25 September 2024", 10001},
        {"Mittwoch, 30. September 2026", 10001},
        {"2026年9月30日水曜日", 2},
    };
    ASSERT_TRUE(showNormal());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + ", " + std::to_string(c.pages) + " pages");
        loadBook({{"", c.date, ""}}, 1);
        // Only the two numbers behind the counter are set, while the book loaded above holds a
        // single page; DisplaySelectedDate then writes a counter as long as "10000 of 10001"
        // without that many pages being built.
        appState().EntryCount = c.pages;
        appState().CurrentEntry = c.pages - 1;
        form->DisplaySelectedDate();
        form->ModifyMenu();
        // A hint hidden by then would take no room, and the checks after this would say nothing
        // about it.
        ASSERT_TRUE(forms::isSetVisible(*form->IntroLabel));
        expectCaptionsWhole(*form);
        EXPECT_LE(form->IntroLabel->geometry().bottom(), form->RightMemoText->y())
            << "the hint stays above the memo box";
    }
    // A short date gives the hint its designed place back.
    loadBook({{"", "5 May 2024", ""}}, 1);
    EXPECT_EQ(boundsOf(*form->IntroLabel), (Bounds{1560, 0, 3255, 255}));
}

TEST_F(DiaryMainFormLayoutTest, TheCounterKeepsItsWidthAndWidensOnlyForALongText) {
    loadPages(3, 3);
    EXPECT_EQ(boundsOf(*form->TotalLabel), (Bounds{300, 0, 855, 255}));

    appState().EntryCount = 10001;
    appState().CurrentEntry = 10000;
    form->DisplaySelectedDate();
    const QString counter = QStringLiteral("10000 of 10001");
    EXPECT_EQ(form->TotalLabel->caption(), counter);
    // The left edge stays at 300 / 15 = 20 pixels, so a longer counter grows to the right, the
    // opposite of the date.
    EXPECT_EQ(form->TotalLabel->x(), 20);
    EXPECT_GE(form->TotalLabel->width(), form->TotalLabel->fontMetrics().horizontalAdvance(counter))
        << "the whole counter shows";
}

TEST_F(DiaryMainFormLayoutTest, ThePopupMenuHoldsTheCommandsInOrderAllEnabled) {
    QMenu* menu = form->MnuRightButton->menu();
    EXPECT_EQ(form->MnuRightButton->objectName(), QStringLiteral("MnuRightButton"));
    EXPECT_EQ(menu->title(), QStringLiteral("Right Mouse Button"));
    EXPECT_FALSE(menu->isVisible());
    const std::vector<std::pair<QString, QString>> expected = {
        {"MnuFirstEntry", "Go to First Entry"},
        {"MnuPageBackward", "Page Backward"},
        {"MnuPageForward", "Page Forward"},
        {"MnuGotoDate", "Go to Date"},
        {"MnuLastEntry", "Go to Last Entry"},
        {"MnuSearch", "Search"},
        {"MnuTmp1", ""},
        {"MnuPreferences", "Preferences"},
        {"MnuExport", "Export Diary..."},
        {"MnuHelp", "Help"},
        {"MnuExit", "Exit"},
    };
    const QList<QAction*> actions = menu->actions();
    // The counts have to agree before the loop, which uses the position in the menu as an index
    // into the expected list and would read past its end for an extra action.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const auto& [name, caption] = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(actions[i]->objectName(), name);
        EXPECT_EQ(actions[i]->isSeparator(), name == QStringLiteral("MnuTmp1"))
            << name.toStdString();
        EXPECT_EQ(actions[i]->text(), caption);
        EXPECT_TRUE(actions[i]->isEnabled()) << name.toStdString();
    }
}

TEST_F(DiaryMainFormLayoutTest, TheTimerWaitsDisabledWithAOneMinuteInterval) {
    EXPECT_FALSE(form->SaveCurrentTimer->isEnabled());
    EXPECT_EQ(form->SaveCurrentTimer->interval(), 60000);
    // Minus one is what a Qt timer reports while it is not running, so the minute (60000
    // milliseconds) has not begun to count.
    EXPECT_EQ(form->SaveCurrentTimer->remainingTime(), -1);
}

} // namespace
} // namespace wrenfold::test
