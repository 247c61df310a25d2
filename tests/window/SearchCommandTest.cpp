// The Search command driven as a person drives it: the popup menu, the input box, the message
// or the result list, and the main window afterwards.
#include "MainWindowFixture.h"

#include "forms/ListBox.h"
#include "forms/MessageBox.h"
#include "support/ScriptedUser.h"
#include "window/SearchForm.h"

#include <QInputDialog>
#include <QMessageBox>

#include <optional>

namespace wrenfold::test {
namespace {

using namespace std::chrono_literals;

// The page text comes first and the memo second, so {"", "word first"} puts the word in the memo.
// The fixture's Page has another order (memo, date, page text), and book() turns one into the
// other.
struct Text {
    std::string page;
    std::string memo;
};

// What the result list showed.
struct Results {
    // The values are copies taken while the list was open, as the form and its rows are gone once
    // the close box is clicked. mainEnabled starts as true, so a test that expects the main window
    // disabled also fails when the reading step never ran.
    QStringList dates;
    QStringList memos;
    bool mainEnabled = true;
    forms::Bounds bounds;
};

// The point in the middle of a row of a list, in its window's coordinates.
QPoint rowPoint(forms::ListBox* list, int row) {
    // visualRect() answers in the coordinates of the list's viewport, while the clicks below are
    // sent to the native window, so the point has to be mapped before it is used.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    return list->viewport()->mapTo(list->window(), rect.center());
}

// A point below the rows of a short list, in its window's coordinates.
QPoint belowTheRows(forms::ListBox* list) {
    // Six pixels in from the left and the bottom edge. This misses the rows only while they leave
    // the foot of the first column free; in a list long enough to fill it the point would lie on a
    // row.
    return list->viewport()->mapTo(list->window(), QPoint(6, list->viewport()->height() - 6));
}

// The form's middle is the screen's, give or take its frame: a form centred before it was first
// shown was centred by its client size, its frame not known yet.
void expectCentred(forms::Bounds outer, int clientWidth, int clientHeight) {
    // The middle may be off by half the frame and 15 pixels more. An outer width of 416 around a
    // client width of 400 gives 16 / 2 + 15 = 23 pixels either way.
    const int frameX = (outer.width - clientWidth) / 2 + 15;
    const int frameY = (outer.height - clientHeight) / 2 + 15;
    EXPECT_NEAR(outer.left + outer.width / 2, forms::screenWidth() / 2, frameX);
    EXPECT_NEAR(outer.top + outer.height / 2, forms::screenHeight() / 2, frameY);
}

// A click followed by a double-click at the same point, as a person double-clicks.
void doubleClickAt(QWidget* window, QPoint point) {
    // The events go to the native window, so the widget passed must be a top-level window already
    // shown; windowHandle() is null for a plain child widget. Tests read the page number straight
    // after this call, so they count on the double-click being handled before it returns.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
}

void clickAtIn(QWidget* window, QPoint point) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
}

QStringList rowsOf(const forms::ListBox* list) {
    QStringList rows;
    for (int row = 0; row < list->count(); ++row) {
        rows.append(list->unicodeItemText(row));
    }
    return rows;
}

SearchForm* searchFormOf(QWidget* window) {
    // Null for a window of any other class, and the callers use the result at once. Call it only
    // in steps that wait for the form named SearchForm.
    return qobject_cast<SearchForm*>(window);
}

// A test lays down a diary with book(), then lets resultsFor() or noHitMessage() play one whole
// search and hand back what was on the screen. Tests that need to act inside the list or a box
// build their own ScriptedUser from chooseSearch() or ask(). The steps for each box are laid down
// before runUntilFinished(), because the command does not return while its box waits for an
// answer.
class SearchCommandTest : public MainWindowTest {
protected:
    void TearDown() override {
        // A double-click on a hit leaves the result form loaded, hidden and with its rows. Without
        // this the next test could find isLoaded() true before it had searched at all.
        searchForm().unload();
        MainWindowTest::TearDown();
    }

    // A book of these pages dated "Day 1", "Day 2", ..., the last one today's; shows current.
    void book(const std::vector<Text>& texts, int current) {
        std::vector<Page> pages;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The date follows from the position: texts[0] becomes "Day 1". days() builds the same
            // strings, so page numbers can stand for dates in the expectations.
            pages.push_back({texts[i].memo, "Day " + std::to_string(i + 1), texts[i].page});
        }
        // current counts from 1, as CurrentEntry does. Passing the number of texts opens the book
        // on today's page; a smaller number opens an earlier one.
        loadBook(pages, current);
        ASSERT_TRUE(showNormal());
        form->ModifyMenu();
    }

    // Opens the popup menu on the counter and chooses Search.
    void chooseSearch(ScriptedUser& user) { chooseFromMenu(user, "MnuSearch", form->TotalLabel); }

    // Chooses Search and types the answer into the input box, then presses Enter.
    void ask(ScriptedUser& user, const QString& answer) {
        chooseSearch(user);
        // Typing and Enter are steps for a box that is not up yet. The caller adds the steps for
        // whatever follows, the list or the message, before it runs the script.
        user.whenInputBox().type(answer).pressEnter();
    }

    // Searches for the answer and reads the result list, then closes it with its close box.
    Results resultsFor(const QString& answer) {
        Results results;
        ScriptedUser user(10s);
        ask(user, answer);
        // Everything is read inside the step, with the list still up: the close box discards the
        // form with its rows, and the main window is enabled again afterwards. The check of
        // form->isEnabled() after the run covers that second half.
        user.whenFormShown("SearchForm")
            .run(
                [&](QWidget* window) {
                    SearchForm* shown = searchFormOf(window);
                    results.dates = rowsOf(shown->DateList);
                    results.memos = rowsOf(shown->MemoList);
                    results.mainEnabled = form->isEnabled();
                    results.bounds = shown->bounds();
                },
                "read the lists")
            .clickCloseBox();
        // EXPECT and not ASSERT, since a GoogleTest ASSERT can only stand in a function that
        // returns void. After a failed script the caller gets whatever was read, at worst empty
        // lists.
        EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        EXPECT_TRUE(form->isEnabled());
        return results;
    }

    // Searches for the answer, expecting no hit: the message that says so, answered.
    QString noHitMessage(const QString& answer, int reply = forms::msg::Ok) {
        // The reply is the button that closes the message. The text is copied out before that, and
        // it stays empty if the message never came, so a comparison with the expected sentence
        // fails too.
        ScriptedUser user(10s);
        ask(user, answer);
        QString text;
        user.whenMessageBox("Didn't find")
            .run([&](QWidget* box) { text = qobject_cast<QMessageBox*>(box)->text(); },
                 "read the message")
            .answer(reply);
        EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        // This may follow resultsFor() within one test, because the close box used there unloads
        // the list.
        EXPECT_FALSE(searchForm().isLoaded()) << "no result list";
        EXPECT_TRUE(form->isEnabled());
        return text;
    }

    // Types into the control with the focus, key by key.
    void typeKeys(const QString& text) {
        for (QChar c : text) {
            // Qt's key codes for letters are those of the capitals, so 'f' is sent as 0x46,
            // Qt::Key_F, while the text sent along keeps the small letter. The loop goes by UTF-16
            // units, so a character outside the basic plane, such as an emoji, would be sent as
            // two halves.
            QTest::sendKeyEvent(QTest::Click, window(), static_cast<Qt::Key>(c.toUpper().unicode()),
                                QString(c), Qt::NoModifier);
        }
    }

    static QStringList days(std::initializer_list<int> numbers) {
        QStringList list;
        for (int n : numbers) {
            list.append(QStringLiteral("Day %1").arg(n));
        }
        return list;
    }
};

// ---- Asking ----

TEST_F(SearchCommandTest, AsksForAWordWithTheTwoLinePromptAndTheUsersName) {
    book({{"a word here", ""}, {"", ""}}, 2);
    ScriptedUser user(10s);
    chooseSearch(user);
    QString prompt;
    QString title;
    // Starts as a text the box would not offer, so that an empty default answer can be told from a
    // step that never ran. mainEnabled starts as false for the same reason.
    QString offered = QStringLiteral("unread");
    bool mainEnabled = false;
    user.whenInputBox()
        .run(
            [&](QWidget* window) {
                auto* box = qobject_cast<QInputDialog*>(window);
                prompt = box->labelText();
                title = box->windowTitle();
                offered = box->textValue();
                mainEnabled = form->isEnabled();
            },
            "read the input box")
        .pressCancel();
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    EXPECT_EQ(
        prompt,
        QStringLiteral("Word or name to search for?\n(Search will ignore partial word matches.)"));
    EXPECT_EQ(title, QStringLiteral("Anna"));
    EXPECT_EQ(offered, QString()) << "no default answer";
    EXPECT_TRUE(mainEnabled) << "the input box is modal by itself";
}

TEST_F(SearchCommandTest, CancelOrAnEmptyAnswerEndsTheCommandSilently) {
    book({{"a word here", "memo"}, {"", ""}}, 1);
    for (const char* how : {"cancel", "OK", "Enter"}) {
        SCOPED_TRACE(how);
        ScriptedUser user(5s);
        chooseSearch(user);
        // A reference, because the calls below must add to the step the user holds and not to a
        // copy of it.
        ScriptedUser::Step& step = user.whenInputBox();
        if (QByteArray(how) == "cancel") {
            // The typed word stands on page 1 with blanks around it, so an answer taken in spite
            // of Cancel would open the result list and be noticed.
            step.type(QStringLiteral("word")).pressCancel();
        } else if (QByteArray(how) == "OK") {
            // Nothing is typed here, and a wholly empty answer ends the command. An answer of
            // blanks alone is another case: it is searched for, as a later test shows.
            step.pressOk();
        } else {
            step.pressEnter();
        }
        ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        EXPECT_TRUE(user.messagesSeen().isEmpty());
        EXPECT_FALSE(searchForm().isLoaded());
        EXPECT_TRUE(form->isEnabled());
        EXPECT_EQ(appState().CurrentEntry, 1);
    }
}

// ---- What is found ----

TEST_F(SearchCommandTest, AWordIsFoundOnlyWithABlankOnEachSide) {
    // Only the blank character counts as a border. Page 3 has a line break before the word, page 5
    // a comma after it, page 6 quotes around it, and pages 1, 2, 7 and 8 have the word at an end
    // of the text. That leaves page 9 for the page text and page 10 for the memo.
    book(
        {
            {"word at the start", ""},            // 1
            {"at the end a word", ""},            // 2
            {"a line\r\nword after a break", ""}, // 3
            {"before a break word\r\nnext", ""},  // 4
            {"a word, and more", ""},             // 5
            {"said 'word' once", ""},             // 6
            {"", "word first"},                   // 7
            {"", "last is word"},                 // 8
            {"a plain word here", "nine"},        // 9
            {"", "memo has word inside"},         // 10
            {"swordfish and words", ""},          // 11
            {"", ""},                             // 12, today's
        },
        12);
    const Results results = resultsFor(QStringLiteral("word"));
    EXPECT_EQ(results.dates, days({9, 10}));
    // The memo list shows the memo of the page whether or not the word stands in it: page 9 is
    // found by its text and still listed as "nine".
    EXPECT_EQ(results.memos, (QStringList{"nine", "memo has word inside"}));
}

TEST_F(SearchCommandTest, CaseIsIgnoredBothWaysAlsoForAccentedLetters) {
    // On page 7 the first ÉCOLE follows an apostrophe and does not count. The second, small one
    // has a blank before it and one at the very end of the text, and that trailing blank is what
    // makes the page a hit.
    book(
        {
            {"the WORD here", ""},        // 1
            {"the Word here", ""},        // 2
            {"the word here", ""},        // 3
            {"un café noir", ""},         // 4
            {"UN CAFÉ NOIR", ""},         // 5
            {"", "une œuvre d'art"},      // 6
            {"L'ÉCOLE et l' école ", ""}, // 7
            {"die straße hier", ""},      // 8
            {"a × b", ""},                // 9
            {"", ""},                     // 10
        },
        10);
    const struct {
        QString answer;
        QStringList found;
    } cases[] = {
        {QStringLiteral("word"), days({1, 2, 3})},   {QStringLiteral("WORD"), days({1, 2, 3})},
        {QStringLiteral("wOrD"), days({1, 2, 3})},   {QStringLiteral("caf\u00e9"), days({4, 5})},
        {QStringLiteral("CAF\u00c9"), days({4, 5})}, {QStringLiteral("\u0152UVRE"), days({6})},
        {QStringLiteral("\u00c9cole"), days({7})},   {QStringLiteral("STRA\u00dfE"), days({8})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        EXPECT_EQ(resultsFor(c.answer).dates, c.found);
    }
    // ÷ is not the small letter of ×, and ß is not SS.
    EXPECT_EQ(noHitMessage(QStringLiteral("\u00f7")),
              QStringLiteral("Didn't find any entries with '\u00f7' in them."));
    // Folding turns one code point into one, so the seven letters of STRASSE cannot match the six
    // of straße on page 8.
    EXPECT_EQ(noHitMessage(QStringLiteral("STRASSE")),
              QStringLiteral("Didn't find any entries with 'STRASSE' in them."));
}

// Pages in Russian, Greek and Japanese and with emoji, found by answers typed key by key in
// either case, and an answer that finds nothing told whole.
TEST_F(SearchCommandTest, WordsOfEveryScriptAreFoundWithCaseIgnoredAndToldWhole) {
    // Page 2 ends its word with the final sigma ς, while ΛΟΓΟΣ ends with Σ. Both fold to σ, so the
    // two meet. On page 4 the last word has no blank after it, which the closing check with ПОКА
    // relies on.
    book(
        {
            {"я сказал привет всем", ""},        // 1
            {"", "ο λογος εδω"},                 // 2, with its final sigma
            {"私は 日本語 を話す", "a 🎉 party"}, // 3
            {"и ПРИВЕТ и пока", ""},             // 4
            {"", ""},                            // 5
        },
        5);
    const QString typed = QStringLiteral("ПРИВЕТ λογοσ 日本語 🎉");
    {
        // First the typing alone is proved, with every script in one answer, and the box is
        // cancelled. If this fails, the input is at fault and not the search, so the ASSERT ends
        // the test before any search is made.
        ScriptedUser user(10s);
        chooseSearch(user);
        QString taken;
        user.whenInputBox()
            .type(typed)
            .run([&](QWidget* box) { taken = qobject_cast<QInputDialog*>(box)->textValue(); },
                 "read the answer")
            .pressCancel();
        ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        ASSERT_EQ(taken, typed) << "the input box takes every character typed";
    }
    const struct {
        QString answer;
        QStringList found;
    } cases[] = {
        {QStringLiteral("привет"), days({1, 4})}, {QStringLiteral("ПрИвЕт"), days({1, 4})},
        {QStringLiteral("ΛΟΓΟΣ"), days({2})},     {QStringLiteral("日本語"), days({3})},
        {QStringLiteral("🎉"), days({3})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        EXPECT_EQ(resultsFor(c.answer).dates, c.found);
    }
    // The word is on page 4, but at the end of the text, so it is not found. The message shows the
    // answer without its outer blanks and in the case it was typed.
    EXPECT_EQ(noHitMessage(QStringLiteral(" ПОКА ")),
              QStringLiteral("Didn't find any entries with 'ПОКА' in them."));
}

TEST_F(SearchCommandTest, BlanksAroundTheAnswerAreIgnoredAlsoInTheMessage) {
    book({{"a word here", "memo"}, {"", ""}}, 2);
    EXPECT_EQ(resultsFor(QStringLiteral("   word  ")).dates, days({1}));
    EXPECT_EQ(noHitMessage(QStringLiteral("  nowhere   ")),
              QStringLiteral("Didn't find any entries with 'nowhere' in them."));
    // Only the outer blanks go; the two between the words stay, in the needle as well as in the
    // message.
    EXPECT_EQ(noHitMessage(QStringLiteral(" two  words ")),
              QStringLiteral("Didn't find any entries with 'two  words' in them."));
}

TEST_F(SearchCommandTest, BlanksOnlySearchForTwoBlanksAndWordsNeedTheSameBlanks) {
    book(
        {
            {"in new york today", ""},  // 1
            {"in new  york today", ""}, // 2
            {"one blank only", ""},     // 3
            {"", "memo  with two"},     // 4
            {"", ""},                   // 5
        },
        5);
    // With its outer blanks taken off the answer is empty, and the blank put on each side of it
    // leaves a needle of two blanks. Page 2 has them in its text and page 4 in its memo. In the
    // same way "new york" becomes " new york ", which does not match the double blank of page 2.
    EXPECT_EQ(resultsFor(QStringLiteral("   ")).dates, days({2, 4}));
    EXPECT_EQ(resultsFor(QStringLiteral("new york")).dates, days({1}));
    EXPECT_EQ(resultsFor(QStringLiteral("new  york")).dates, days({2}));
    EXPECT_EQ(noHitMessage(QStringLiteral("new   york")),
              QStringLiteral("Didn't find any entries with 'new   york' in them."));
}

TEST_F(SearchCommandTest, HitsAreListedInPageOrderEachPageOnce) {
    book(
        {
            {"", "a hit in the memo"},                     // 1
            {"nothing", "nothing"},                        // 2
            {"a hit here and a hit there", "one hit too"}, // 3: both, and twice in the text
            {"no", "no"},                                  // 4
            {"and a hit", "a hit again"},                  // 5: only the memo, the text ends in it
            {"", ""},                                      // 6
        },
        6);
    const Results results = resultsFor(QStringLiteral("hit"));
    EXPECT_EQ(results.dates, days({1, 3, 5}));
    EXPECT_EQ(results.memos, (QStringList{"a hit in the memo", "one hit too", "a hit again"}));
}

// Today's page is searched as the window shows it, memo and text, also what was typed since it
// was last taken into the book; the search writes nothing and leaves Changed as it was.
TEST_F(SearchCommandTest, TodaysPageIsSearchedAsTypedWithoutASaveOrAChangeOfChanged) {
    book({{"an older page", "older"}, {"stamped text of today", "stamped memo"}}, 2);
    form->RightPage->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(window(), Qt::Key_End, Qt::ControlModifier);
    // The blanks belong to the test: the word is typed at the very end of the text, where without
    // a blank after it the search would pass it over. The same holds for the memo.
    typeKeys(QStringLiteral(" fresh "));
    form->RightMemoText->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(window(), Qt::Key_End);
    typeKeys(QStringLiteral(" newer "));
    ASSERT_TRUE(form->RightPage->text().contains(QStringLiteral("fresh")));
    const std::uint64_t saves = run().saves.begun();

    // Today's page, taken in, is stamped with today's date as every turn of the page stamps it.
    const QStringList today{QString::fromLatin1(TodayLong)};
    // Both values are needed. A search that set Changed would go unnoticed in the round with true,
    // and one that cleared it in the round with false.
    for (const bool changed : {true, false}) {
        SCOPED_TRACE(changed ? "Changed" : "not Changed");
        appState().Changed = changed;
        EXPECT_EQ(resultsFor(QStringLiteral("fresh")).dates, today);
        const Results memo = resultsFor(QStringLiteral("newer"));
        EXPECT_EQ(memo.dates, today);
        EXPECT_EQ(memo.memos, QStringList{QStringLiteral("stamped memo newer ")});
        EXPECT_EQ(noHitMessage(QStringLiteral("stale")),
                  QStringLiteral("Didn't find any entries with 'stale' in them."));
        EXPECT_EQ(appState().Changed, changed);
    }
    EXPECT_EQ(run().saves.begun(), saves) << "nothing was saved";
    EXPECT_EQ(form->RightPage->text(), QStringLiteral("stamped text of today fresh "))
        << "the window keeps what was typed";
    EXPECT_EQ(appState().CurrentEntry, 2);
}

// A diary of more pages than the classic table: the hit list grows with it.
TEST_F(SearchCommandTest, FindsPagesBeyondTheClassicTable) {
    AppState& state = appState();
    const int pages = AppState::ClassicTableSize + 40;
    state.Entries.resize(static_cast<std::size_t>(pages));
    for (int i = 0; i < pages; ++i) {
        // An entry takes page text, date and memo in this order, unlike the Page that book()
        // fills.
        state.Entries[static_cast<std::size_t>(i)] = {"page", "Day " + std::to_string(i + 1), ""};
    }
    state.Entries[5].PageText = "a needle here";
    // Index pages - 2 is page pages - 1, the last one before today's and well past the classic
    // size. The other needle, at index 5, is page 6.
    state.Entries[static_cast<std::size_t>(pages) - 2].PageText = "a needle there";
    state.EntryCount = pages;
    state.CurrentEntry = pages;
    // The state was written directly and not through loadBook(), so the window still has to be
    // told to show the current page.
    form->DisplaySelectedDate();
    ASSERT_TRUE(showNormal());

    int opened = 0;
    ScriptedUser user(10s);
    ask(user, QStringLiteral("needle"));
    // No closing step follows. Opening a hit hides the list, and that ends the command.
    user.whenFormShown("SearchForm")
        .run(
            [&](QWidget* window) {
                SearchForm* shown = searchFormOf(window);
                EXPECT_EQ(rowsOf(shown->DateList),
                          (QStringList{"Day 6", QStringLiteral("Day %1").arg(pages - 1)}));
                doubleClickAt(window, rowPoint(shown->DateList, 1));
                opened = appState().CurrentEntry;
            },
            "open the second hit");
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    EXPECT_EQ(opened, pages - 1);
    EXPECT_GE(state.SearchHits.size(), static_cast<std::size_t>(pages));
}

// ---- The message and the list ----

TEST_F(SearchCommandTest, NoHitIsToldWithOkAndCancelAndNoIconAndEitherAnswerOnlyClosesIt) {
    book({{"a word here", "memo"}, {"", ""}}, 1);
    for (int reply : {forms::msg::Ok, forms::msg::Cancel}) {
        SCOPED_TRACE(reply);
        ScriptedUser user(10s);
        ask(user, QStringLiteral("absent"));
        QString title;
        // Starts as an icon the message must not have, so NoIcon can only come from the box
        // itself.
        QMessageBox::Icon icon = QMessageBox::Warning;
        QMessageBox::StandardButtons buttons;
        user.whenMessageBox("Didn't find")
            .run(
                [&](QWidget* window) {
                    auto* box = qobject_cast<QMessageBox*>(window);
                    title = box->windowTitle();
                    icon = box->icon();
                    buttons = box->standardButtons();
                },
                "look at the message")
            .answer(reply);
        ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        EXPECT_EQ(user.messagesSeen(),
                  QStringList{QStringLiteral("Didn't find any entries with 'absent' in them.")});
        EXPECT_EQ(title, QStringLiteral("Anna"));
        EXPECT_EQ(icon, QMessageBox::NoIcon);
        EXPECT_EQ(buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(appState().CurrentEntry, 1);
        EXPECT_EQ(form->TotalLabel->caption(), QStringLiteral("1 of 2"));
        EXPECT_FALSE(searchForm().isLoaded());
    }
}

TEST_F(SearchCommandTest, TheListIsCentredWhileTheMainWindowWaitsDisabled) {
    book({{"a word here", "memo one"}, {"", ""}}, 2);
    // Moved to the corner so that the middle of the screen and the middle of the main window are
    // apart. A list centred over its owner would then fail the check.
    form->setPosition(0, 0);
    const Results results = resultsFor(QStringLiteral("word"));
    EXPECT_FALSE(results.mainEnabled);
    expectCentred(results.bounds, searchForm()->clientWidth(), searchForm()->clientHeight());
    EXPECT_GT(results.bounds.left, 0);
}

TEST_F(SearchCommandTest, TheCloseBoxDiscardsTheListAndKeepsThePage) {
    // Page 1 ends in the word and is no hit, so only page 2 is listed. The window stands on page
    // 3, so a close box that opened the listed page would show.
    book({{"a word", ""}, {"one word here", "memo two"}, {"three", "3"}, {"", ""}}, 3);
    const QString shownText = form->RightPage->text();
    const Results results = resultsFor(QStringLiteral("word"));
    EXPECT_EQ(results.dates, days({2}));
    EXPECT_EQ(appState().CurrentEntry, 3);
    EXPECT_EQ(form->TotalLabel->caption(), QStringLiteral("3 of 4"));
    EXPECT_EQ(form->RightPage->text(), shownText);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(searchForm().isLoaded()) << "discarded with its rows";
}

TEST_F(SearchCommandTest, ADoubleClickInEitherListOpensThatHit) {
    book(
        {
            {"first hit here", "m1"},      // 1
            {"no", "m2"},                  // 2
            {"the second hit here", "m3"}, // 3
            {"no", "m4"},                  // 4
            {"", "a hit in memo"},         // 5
            {"today", "today"},            // 6
        },
        6);
    // The hits are pages 1, 3 and 5, so rows 0, 1 and 2 lead there. Only the first round starts on
    // today's page and takes it into the book; the later ones start where the round before ended.
    const struct {
        const char* list;
        int row;
        int page;
    } cases[] = {{"DateList", 1, 3}, {"MemoList", 2, 5}, {"MemoList", 0, 1}, {"DateList", 2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " row " + std::to_string(c.row));
        ScriptedUser user(10s);
        ask(user, QStringLiteral("hit"));
        user.whenFormShown("SearchForm")
            .run(
                [&](QWidget* window) {
                    forms::ListBox* list = window->findChild<forms::ListBox*>(c.list);
                    doubleClickAt(window, rowPoint(list, c.row));
                },
                "double-click the row");
        ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        EXPECT_EQ(appState().CurrentEntry, c.page);
        EXPECT_EQ(form->TotalLabel->caption(), QStringLiteral("%1 of 6").arg(c.page));
        EXPECT_EQ(form->DateLabel->caption(), QStringLiteral("Day %1").arg(c.page));
        // No case ends on page 6, the last, so the forward arrow must show in each round. The
        // backward arrow is missing only on page 1.
        EXPECT_TRUE(arrow(1)->isVisible()) << "the menu and arrows follow the page";
        EXPECT_EQ(arrow(0)->isVisible(), c.page != 1);
        EXPECT_TRUE(form->isEnabled());
        ASSERT_TRUE(searchForm().isLoaded()) << "hidden, not discarded";
        EXPECT_FALSE(searchForm()->isVisible());
        EXPECT_EQ(searchForm()->DateList->count(), 3) << "its rows stay until the next search";
        EXPECT_EQ(entry(6).PageText, "today") << "today's page, taken in when it was left";
        EXPECT_EQ(entry(6).DateText, TodayLong);
    }
    EXPECT_EQ(resultsFor(QStringLiteral("second")).dates, days({3}))
        << "the next search empties the lists first";
}

// The results open with the first hit selected in both lists. With no row selected, a
// double-click below the rows of a short list finds none and opens nothing.
TEST_F(SearchCommandTest, TheFirstHitIsSelectedAtTheOpeningAndADoubleClickOnNoRowOpensNothing) {
    // Page 1 ends in the word and does not count, so the lists hold two rows, pages 2 and 3, and
    // leave room below them for the double-clicks.
    book({{"a hit", ""}, {"one hit here", "m2"}, {"", "a hit too"}, {"today", ""}}, 4);
    ScriptedUser user(10s);
    ask(user, QStringLiteral("hit"));
    // Starts as a real row, so the -1 expected at the end, which stands for no row, proves that
    // the step ran.
    int selected = 0;
    user.whenFormShown("SearchForm")
        .run(
            [&](QWidget* window) {
                SearchForm* shown = searchFormOf(window);
                EXPECT_EQ(shown->DateList->selectedRow(), 0);
                EXPECT_EQ(shown->MemoList->selectedRow(), 0);
                shown->DateList->setSelectedRow(-1);
                shown->MemoList->setSelectedRow(-1);
                doubleClickAt(window, belowTheRows(shown->MemoList));
                doubleClickAt(window, belowTheRows(shown->DateList));
                selected = shown->DateList->selectedRow();
            },
            "double-click below the rows")
        .run([&](QWidget*) { EXPECT_EQ(appState().CurrentEntry, 4); }, "look at the page")
        .clickCloseBox();
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(appState().CurrentEntry, 4);
    EXPECT_EQ(form->TotalLabel->caption(), QStringLiteral("4 of 4"));
}

TEST_F(SearchCommandTest, AClickInOneListSelectsTheSameRowInTheOtherWithoutBouncing) {
    book({{"x hit y", ""}, {"a hit b", "m2"}, {"", "a hit m3"}, {"b hit c", "m4"}, {"", ""}}, 5);
    ScriptedUser user(10s);
    ask(user, QStringLiteral("hit"));
    std::vector<std::pair<int, int>> rows; // DateList, MemoList after each click
    int dateClicks = 0;
    int memoClicks = 0;
    user.whenFormShown("SearchForm")
        .run(
            [&](QWidget* window) {
                SearchForm* shown = searchFormOf(window);
                // Connected after the list has opened, so selecting the first hit at the opening
                // is not counted. If setting the row in the other list raised its Click as well,
                // the two clicks below would bring each counter to 2 instead of 1.
                QObject::connect(shown->DateList, &forms::ListBox::Click, [&] { ++dateClicks; });
                QObject::connect(shown->MemoList, &forms::ListBox::Click, [&] { ++memoClicks; });
                // Both lists start on row 0. The first click moves them to row 2 and the second
                // back to row 0, so each click has a change to carry over.
                clickAtIn(window, rowPoint(shown->DateList, 2));
                rows.emplace_back(shown->DateList->selectedRow(), shown->MemoList->selectedRow());
                clickAtIn(window, rowPoint(shown->MemoList, 0));
                rows.emplace_back(shown->DateList->selectedRow(), shown->MemoList->selectedRow());
            },
            "click in each list")
        .clickCloseBox();
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{2, 2}, {0, 0}}));
    EXPECT_EQ(dateClicks, 1);
    EXPECT_EQ(memoClicks, 1);
    EXPECT_EQ(appState().CurrentEntry, 5) << "a click opens nothing";
}

// The dates lie in two columns, the first filled from top to bottom, then the second.
TEST_F(SearchCommandTest, TheDatesFillTwoColumnsAndARowOfTheSecondOpensItsHit) {
    std::vector<Text> texts;
    for (int i = 0; i < 60; ++i) {
        texts.push_back({"a page with a hit in it", "memo " + std::to_string(i + 1)});
    }
    texts.push_back({"", ""});
    book(texts, 61);
    ScriptedUser user(10s);
    ask(user, QStringLiteral("hit"));
    int secondColumnRow = -1;
    user.whenFormShown("SearchForm")
        .run(
            [&](QWidget* window) {
                forms::ListBox* dates = searchFormOf(window)->DateList;
                EXPECT_EQ(dates->count(), 60);
                const QRect first = dates->visualRect(dates->model()->index(0, 0));
                const QRect second = dates->visualRect(dates->model()->index(1, 0));
                EXPECT_EQ(second.left(), first.left());
                EXPECT_GT(second.top(), first.top());
                // Looks for the first row that lies further right than row 0. How many rows fit in
                // a column depends on the font and the height of the list, so the number is
                // measured here and not written down.
                for (int row = 1; row < 60 && secondColumnRow < 0; ++row) {
                    if (dates->visualRect(dates->model()->index(row, 0)).left() > first.left()) {
                        secondColumnRow = row;
                    }
                }
                // Inside the lambda a failed ASSERT leaves only the lambda: the double-click is
                // skipped and the test function itself goes on.
                ASSERT_GT(secondColumnRow, 1);
                const QRect top = dates->visualRect(dates->model()->index(secondColumnRow, 0));
                EXPECT_EQ(top.top(), first.top()) << "the second column starts at the top";
                EXPECT_GE(top.left(), first.right());
                EXPECT_LT(top.right(), dates->viewport()->width()) << "both columns in view";
                doubleClickAt(window, rowPoint(dates, secondColumnRow));
            },
            "double-click the top of the second column");
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    // Pages 1 to 60 are all hits, so a row and its page differ by one: if the second column began
    // at row 30, page 31 with "memo 31" would open.
    EXPECT_EQ(appState().CurrentEntry, secondColumnRow + 1);
    EXPECT_EQ(form->RightMemoText->text(), QStringLiteral("memo %1").arg(secondColumnRow + 1));
}

} // namespace
} // namespace wrenfold::test
