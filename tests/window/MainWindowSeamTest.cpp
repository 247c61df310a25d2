// The main window as the floors below reach it: handed over when it is made, taken back when it
// goes, and reached that way alone (no control found by its name, no scan of the windows).
#include "MainWindowFixture.h"

#include "settings/MainWindowSeam.h"
#include "settings/PreferencesOnForms.h"

using namespace wrenfold;
using wrenfold::test::MainWindowTest;

namespace {

using MainWindowSeamTest = MainWindowTest;

TEST_F(MainWindowSeamTest, TheWindowMadeLastIsHandedOverUntilItIsUnloadedOrGone) {
    EXPECT_EQ(mainWindowSeam(), form);
    EXPECT_EQ(mainWindow(), form);

    auto* later = new DiaryMainForm();
    EXPECT_EQ(mainWindowSeam(), later);
    EXPECT_EQ(mainWindow(), later);
    delete form;
    EXPECT_EQ(mainWindowSeam(), later) << "an earlier window's end leaves the later one";

    later->unloadSelf();
    EXPECT_EQ(mainWindowSeam(), nullptr) << "an unloaded window is no main window";
    EXPECT_EQ(mainWindow(), nullptr);
    delete later;
    EXPECT_EQ(mainWindowSeam(), nullptr);
}

// The page font the preferences keep is the page box's, whatever the box is called.
TEST_F(MainWindowSeamTest, ThePreferencesKeepThePageFontOfTheWindowHandedOver) {
    form->RightPage->setObjectName(QStringLiteral("SomeOtherName"));
    ASSERT_TRUE(form->setPageFontSize(10.0f));
    form->setPageFontName("Arial");
    const FormPreferences shown = shownPreferences();
    EXPECT_EQ(shown.pageFontName, "Arial");
    EXPECT_FLOAT_EQ(shown.pageFontSize, 10.0f);

    showPageFont(FormPreferences{"Courier New", 14.0f, false, false});
    EXPECT_EQ(form->RightPage->fontName(), QStringLiteral("Courier New"));
    EXPECT_DOUBLE_EQ(form->RightPage->fontSize(), 14.0);
}

} // namespace
