// The main window as the floors below reach it: handed over when it is made, taken back when it
// goes, and reached that way alone (no control found by its name, no scan of the windows).
#include "MainWindowFixture.h"

#include "app/ProgramHost.h"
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

// Storage's pointer and caption go to the window handed over; they make no window of their own.
TEST_F(MainWindowSeamTest, StoragesPointerAndCaptionGoToTheWindowHandedOver) {
    ProgramHost programHost;
    programHost.setBusyPointer(true);
    EXPECT_EQ(form->pointer(), forms::Form::Pointer::Hourglass);
    programHost.setMainCaption("Saving diary.");
    EXPECT_EQ(form->caption(), QStringLiteral("Saving diary."));
    programHost.setBusyPointer(false);
    EXPECT_EQ(form->pointer(), forms::Form::Pointer::Default);
    EXPECT_FALSE(diaryMainForm().isLoaded());

    delete form;
    programHost.setBusyPointer(true);
    programHost.setMainCaption("Saving diary.");
    EXPECT_FALSE(diaryMainForm().isLoaded()) << "no window is made to show them";
}

} // namespace
