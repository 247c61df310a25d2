// Today's page across runs under different locales: the diary is written by one run's save and
// loaded by the next run, each with the clock of its own locale.
#include "forms/QtClock.h"
#include "storage/DiaryFile.h"
#include "storage/EntryBook.h"

#include "support/DiaryRig.h"

#include <gtest/gtest.h>

namespace wrenfold::test {
namespace {

const QDate Today(2026, 12, 24);

// One run of the program on the rig's folder under locale, with the cipher chosen or not: the
// start-up load, and on request a save of today's page with a text typed into it.
class ProgramRun {
public:
    ProgramRun(DiaryRig& rig, const char* locale, QDate today, bool enciphered = false)
        : rig_(rig), clock_(QLocale(QString::fromLatin1(locale))), context_{rig.state, rig.files,
                                                                            clock_, rig.host} {
        clock_.setToday(today);
        rig_.restart();
        rig_.host.cipher = enciphered;
        const LoadedDiary loaded = LoadDiaryFile(
            context_, rig_.files.probeReadable(rig_.state.DiaryPath), rig_.state.CurrentEntry);
        rig_.host.displayLoadedBook();
        FinishDiaryLoad(context_, loaded, rig_.host.formPreferences());
    }

    void typeAndSave(const std::string& text) {
        EXPECT_TRUE(SaveWork(context_, false, ShownPage{text, text}));
    }

private:
    DiaryRig& rig_;
    QtClock clock_;
    StorageContext context_;
};

const char* const Locales[] = {"en_US", "de_DE", "ja_JP"};

// A last page dated today in any of the locales, or in ISO 8601, is today's page under each
// locale; dated yesterday, a new page follows it.
TEST(TodaysPageAcrossLocales, TheLastPageDatedTodayInAnyLocaleIsTodaysPage) {
    // No locale: the date is written in ISO 8601.
    for (const char* writer : {"en_US", "de_DE", "ja_JP", static_cast<const char*>(nullptr)}) {
        for (const char* reader : Locales) {
            for (const int daysBefore : {0, 1}) {
                SCOPED_TRACE(std::string(writer ? writer : "ISO") + " read under " + reader +
                             (daysBefore == 0 ? ", dated today" : ", dated yesterday"));
                DiaryRig rig;
                const QDate written = Today.addDays(-daysBefore);
                if (writer != nullptr) {
                    ProgramRun(rig, writer, written).typeAndSave("first");
                } else {
                    rig.setDiary(plainFile(
                        {{"first", written.toString(Qt::ISODate).toStdString(), {"first"}}}));
                }
                ProgramRun(rig, reader, Today);
                const std::int32_t pages = daysBefore == 0 ? 1 : 2;
                EXPECT_EQ(rig.state.EntryCount, pages);
                EXPECT_EQ(rig.state.CurrentEntry, pages);
                EXPECT_EQ(rig.state.Entries[0].Memo, "first");
            }
        }
    }
}

// Three starts on one day, each under another locale and each saving: one page for the day,
// dated whole in the last run's long form.
TEST(TodaysPageAcrossLocales, StartsUnderThreeLocalesOnOneDayLeaveOnePage) {
    for (const bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        DiaryRig rig;
        for (const char* locale : Locales) {
            ProgramRun(rig, locale, Today, enciphered).typeAndSave(locale);
            EXPECT_EQ(rig.state.EntryCount, 1) << locale;
        }
        ProgramRun(rig, "ja_JP", Today, enciphered);
        EXPECT_EQ(rig.state.EncipherOn, enciphered);
        EXPECT_EQ(rig.state.EntryCount, 1);
        EXPECT_EQ(rig.state.Entries[0].DateText, "2026年12月24日木曜日");
        EXPECT_EQ(rig.state.Entries[0].Memo, "ja_JP");
        ProgramRun(rig, "de_DE", Today.addDays(1), enciphered);
        EXPECT_EQ(rig.state.EntryCount, 2) << "the next day has a page of its own";
    }
}

} // namespace
} // namespace wrenfold::test
