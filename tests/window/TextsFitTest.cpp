// Every window shows its texts whole, at the scaling the test program runs at: the suite runs
// it at 100 % and once more at 200 % (QT_SCALE_FACTOR=2), where fonts are measured in
// fractions of a pixel.
#include "ListRowsFit.h"

#include "lifecycle/FindForm.h"
#include "settings/PassChangeForm.h"
#include "support/StartUpFixture.h"
#include "window/DateForm.h"
#include "window/HelpForm.h"
#include "window/PageLists.h"
#include "window/SearchForm.h"

#include <QApplication>
#include <QScreen>
#include <QtTest/QTest>

#include <functional>

namespace wrenfold::test {
namespace {

// Runs one check over a table of windows: each entry of Windows names a window and knows how to
// make it ready, and TextsFitTest is run once for each entry. The test makes the window, shows it,
// waits until it is exposed and then measures its captions. The two windows with page lists are
// filled with long dates beforehand and have their rows measured too.
struct Window {
    const char* name;
    // Made ready as the user meets it, not shown yet.
    std::function<forms::Form*()> make;
};

// Long dates of several languages, the longest English one among them.
const char* const LongDates[] = {"Wednesday, 25 September 2024", "Mittwoch, 30. September 2026",
                                 "mercredi 30 septembre 2026", "2026年9月30日水曜日"};

forms::Form* withLongDates(PageListsForm& form) {
    std::vector<DiaryEntry> entries;
    for (const char* date : LongDates) {
        entries.push_back({"", date, "a memo"});
    }
    // The 4 is the number of dates in LongDates, so the two change together.
    fillPageLists(*form.DateList, *form.MemoList, entries, firstPages(4));
    return &form;
}

// This table is built before main runs, when there is no QApplication and no widget may be
// created. The makers are therefore functions, called only from the running test.
const Window Windows[] = {
    {"identification", [] { return passWordForm().get(); }},
    {"missing file", [] { return missingForm().get(); }},
    {"preferences", [] { return prefForm().get(); }},
    {"password change", [] { return passChangeForm().get(); }},
    {"help",
     [] {
         SetupHelpForm();
         return helpForm().get();
     }},
    {"finder, a folder without the files",
     [] {
         // The text is set by hand, so its fit is measured without a search having to fail first.
         findForm()->FoundLabel->setCaption(QStringLiteral("File not found"));
         return findForm().get();
     }},
    {"date list", [] { return withLongDates(*dateForm()); }},
    {"search results", [] { return withLongDates(*searchForm()); }},
};

class TextsFitTest : public StartUpTest, public ::testing::WithParamInterface<Window> {
protected:
    void SetUp() override {
        StartUpTest::SetUp();
        appState().UserName = "anna";
    }
    void TearDown() override {
        // The forms go before the base fixture is taken down, the reverse of the order in SetUp.
        helpForm().unload();
        findForm().unload();
        passChangeForm().unload();
        dateForm().unload();
        searchForm().unload();
        StartUpTest::TearDown();
    }
};

TEST_P(TextsFitTest, EveryCaptionAndEveryRowShowsWhole) {
    const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    // A scale of 2 gives "200 %", so a failure tells which of the runs it comes from.
    SCOPED_TRACE(std::string(GetParam().name) + " at " + std::to_string(int(scale * 100)) + " %");
    forms::Form& form = *GetParam().make();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    expectCaptionsWhole(form);
    // The cast gives null for a window that is not a PageListsForm, and the row check is then left
    // out.
    if (auto* lists = qobject_cast<PageListsForm*>(&form)) {
        expectRowsWhole(*lists->DateList);
        expectRowsWhole(*lists->MemoList);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TextsFitTest, ::testing::ValuesIn(Windows),
                         [](const ::testing::TestParamInfo<Window>& window) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name: "missing file" becomes "missing_file". Two entries must not
                             // end up with the same name.
                             std::string name = window.param.name;
                             for (char& c : name) {
                                 // std::isalnum is undefined for negative values, which a plain
                                 // char can hold.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

} // namespace
} // namespace wrenfold::test
