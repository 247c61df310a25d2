/*
 * Checks how QtClock writes dates in the long form of a locale, reads typed dates back and
 * recognises today's date in the writing of other locales. Nearly all tests build a clock with a
 * fixed locale and a fixed today, so the results don't depend on the machine's settings or date.
 * Three questions are asked of it: longDateForm turns a readable date into the long form and
 * returns other text unchanged, readDate gives the date itself, and isToday accepts the forms of
 * any locale. Several tests change today on a living clock or ask twice, so that an earlier answer
 * cannot linger.
 */
#include "forms/QtClock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using wrenfold::QtClock;

namespace {

// Day and month are both below 13, so 2/5 and 5/2 are each valid dates and a mix-up of their order
// shows. The single-digit day also makes padded and unpadded forms differ.
const QDate Thursday(2026, 2, 5);

QtClock clockIn(const char* locale, QDate today = Thursday) {
    // The locale is named explicitly, so the system's own locale has no influence.
    QtClock clock{QLocale(QString::fromLatin1(locale))};
    clock.setToday(today);
    return clock;
}

// The clock's texts are UTF-8, as the source text is.
std::string stored(const char* utf8) {
    return utf8;
}

// One reading case: text is given to a clock of this locale, and longForm is what must come back.
struct Form {
    const char* locale;
    const char* text;     // UTF-8
    const char* longForm; // UTF-8
};

} // namespace

TEST(QtClock, TodayInTheLongFormOfTheLocale) {
    struct Case {
        const char* locale;
        QDate today;
        std::string bytes;
    };
    // The expected texts are written out rather than produced by QLocale, so a change in the
    // locale data or in the format used shows up here. Accented, Cyrillic, Greek and Japanese
    // names check the UTF-8 conversion as well.
    const std::vector<Case> cases = {
        {"en_US", Thursday, "Thursday, February 5, 2026"},
        {"en_GB", Thursday, "Thursday, 5 February 2026"},
        {"de_DE", QDate(2026, 3, 2), "Montag, 2. März 2026"},
        {"fr_FR", QDate(2026, 8, 15), "samedi 15 août 2026"},
        {"fr_FR", Thursday, "jeudi 5 février 2026"},
        {"fr_FR", QDate(2026, 12, 25), "vendredi 25 décembre 2026"},
        {"ja_JP", QDate(2026, 12, 24), "2026年12月24日木曜日"},
        {"ru_RU", QDate(2026, 12, 24), "четверг, 24 декабря 2026 г."},
        {"el_GR", QDate(2026, 12, 24), "Πέμπτη 24 Δεκεμβρίου 2026"},
    };
    for (const Case& c : cases) {
        QtClock clock = clockIn(c.locale, c.today);
        EXPECT_EQ(clock.longDateToday(), c.bytes) << c.locale;
        // Today's long form has to be a fixed point: read and written again, it stays the same.
        EXPECT_EQ(clock.longDateForm(clock.longDateToday()), clock.longDateToday()) << c.locale;
    }
}

TEST(QtClock, TodayFollowsTheSetDateAndOtherwiseTheSystemClock) {
    QtClock clock = clockIn("en_US");
    EXPECT_EQ(clock.longDateToday(), "Thursday, February 5, 2026");
    clock.setToday(QDate(2026, 2, 6));
    EXPECT_EQ(clock.longDateToday(), "Friday, February 6, 2026");
    // A null date removes the fixed today, and the clock follows the system's date again.
    clock.setToday(QDate());
    // The system's date may turn over between two looks at it.
    auto longForm = [](QDate day) {
        return QLocale("en_US").toString(day, "dddd, MMMM d, yyyy").toStdString();
    };
    // The clock is asked between two readings of the system date. If midnight passes in between,
    // say from the 5th to the 6th, today() may give the 5th and the text the 6th, so each is
    // accepted if it matches either reading.
    const QDate before = QDate::currentDate();
    const QDate today = clock.today();
    const std::string text = clock.longDateToday();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(today == before || today == after);
    EXPECT_TRUE(text == longForm(before) || text == longForm(after)) << text;
}

TEST(QtClock, EveryAcceptedFormGivesTheLongForm) {
    // The cases vary letter case, zero padding, spacing and the presence of the weekday, and add
    // numeric dates and ISO 8601. Numeric dates follow the order of the locale: 2/5/2026 under
    // en_US and 5/2/2026 under en_GB are both 5 February. 29 February 2028 is accepted because
    // 2028 is a leap year.
    const std::vector<Form> forms = {
        {"en_US", "Thursday, February 5, 2026", "Thursday, February 5, 2026"},
        {"en_US", "Thursday, February 05, 2026", "Thursday, February 5, 2026"},
        {"en_US", "thursday, FEBRUARY 5, 2026", "Thursday, February 5, 2026"},
        {"en_US", "February 5, 2026", "Thursday, February 5, 2026"},
        {"en_US", "February 05, 2026", "Thursday, February 5, 2026"},
        {"en_US", "2/5/26", "Thursday, February 5, 2026"},
        {"en_US", "02/05/26", "Thursday, February 5, 2026"},
        {"en_US", "2/5/2026", "Thursday, February 5, 2026"},
        {"en_US", "2026-02-05", "Thursday, February 5, 2026"},
        {"en_US", "  Thursday,  February 5,\t2026 ", "Thursday, February 5, 2026"},
        {"en_US", "tuesday, february 29, 2028", "Tuesday, February 29, 2028"},
        {"en_US", "2028-02-29", "Tuesday, February 29, 2028"},
        {"en_GB", "Thursday, 5 February 2026", "Thursday, 5 February 2026"},
        {"en_GB", "Thursday, 05 February 2026", "Thursday, 5 February 2026"},
        {"en_GB", "5 February 2026", "Thursday, 5 February 2026"},
        {"en_GB", "05/02/2026", "Thursday, 5 February 2026"},
        {"en_GB", "5/2/2026", "Thursday, 5 February 2026"},
        {"en_GB", "2026-02-05", "Thursday, 5 February 2026"},
        {"de_DE", "Donnerstag, 5. Februar 2026", "Donnerstag, 5. Februar 2026"},
        {"de_DE", "Donnerstag, 05. Februar 2026", "Donnerstag, 5. Februar 2026"},
        {"de_DE", "5. Februar 2026", "Donnerstag, 5. Februar 2026"},
        {"de_DE", "2. März 2026", "Montag, 2. März 2026"},
        {"de_DE", "05.02.26", "Donnerstag, 5. Februar 2026"},
        {"de_DE", "5.2.2026", "Donnerstag, 5. Februar 2026"},
        {"de_DE", "2026-02-05", "Donnerstag, 5. Februar 2026"},
        {"fr_FR", "jeudi 5 février 2026", "jeudi 5 février 2026"},
        {"fr_FR", "jeudi 05 février 2026", "jeudi 5 février 2026"},
        {"fr_FR", "Jeudi 5 Février 2026", "jeudi 5 février 2026"},
        {"fr_FR", "15 août 2026", "samedi 15 août 2026"},
        {"fr_FR", "05/02/2026", "jeudi 5 février 2026"},
        {"fr_FR", "2026-12-25", "vendredi 25 décembre 2026"},
    };
    for (const Form& form : forms) {
        QtClock clock = clockIn(form.locale);
        EXPECT_EQ(clock.longDateForm(stored(form.text)), stored(form.longForm))
            << form.locale << ": " << form.text;
    }
}

// Not a date: given back byte for byte.
TEST(QtClock, TextsThatAreNoDatesComeBackUnchanged) {
    // These fail for different reasons: days or months that don't exist, a weekday that
    // contradicts the date, abbreviated names, trailing words, ISO dates without padding or
    // hyphens, and names from another language. Others are malformed input: bytes that are not
    // valid UTF-8, a zero byte in the middle, and a very long run of digits. The zero-byte text is
    // given its length, 16, because otherwise it would end after "5 February".
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"en_US", ""},
        {"en_US", "hello"},
        {"en_US", "   "},
        {"en_US", "2/30/26"},
        {"en_US", "13/1/26"},
        {"en_US", "February 30, 2026"},
        {"en_US", "Friday, February 5, 2026"}, // the 5th is a Thursday
        {"en_US", "Thu, February 5, 2026"},
        {"en_US", "February 5, 2026, evening"},
        {"en_US", "2026-02-30"},
        {"en_US", "2026-2-5"},
        {"en_US", "20260205"},
        {"en_US", "Donnerstag, 5. Februar 2026"},
        {"en_US", "5 \x81\x8D\x8F\x90\x9D 2026"},
        {"en_US", std::string("5 February\0 2026", 16)},
        {"en_US", std::string(5000, '7')},
        {"en_GB", "31/02/2026"},
        {"en_GB", "29/02/2026"},
        {"en_GB", "5 Feb 2026"},
        {"de_DE", "31.02.2026"},
        {"de_DE", "Donnerstag, 5. Februar"},
        {"fr_FR", "31/02/2026"},
        {"fr_FR", "jeudi 5 f?vrier 2026"},
    };
    for (const auto& [locale, text] : texts) {
        QtClock clock = clockIn(locale);
        EXPECT_EQ(clock.longDateForm(text), text) << locale << ": " << text;
        // The second call must agree with the first, so a remembered result may not differ from a
        // fresh one.
        EXPECT_EQ(clock.longDateForm(text), text) << locale << " (asked again): " << text;
    }
}

// Every day of a leap year and of the years around it, in each locale, read back from the long
// form and from the form without the weekday, padded or not.
TEST(QtClock, EveryDayReadsBackFromItsLongForms) {
    // A locale with two further date formats, in QLocale's notation: dddd and MMMM are the full
    // names, d is the plain day and dd the day padded to two digits.
    struct Locale {
        const char* name;
        QString withoutWeekday;
        QString padded;
    };
    const std::vector<Locale> locales = {
        {"en_US", "MMMM d, yyyy", "dddd, MMMM dd, yyyy"},
        {"en_GB", "d MMMM yyyy", "dddd, dd MMMM yyyy"},
        {"de_DE", "d. MMMM yyyy", "dddd, dd. MMMM yyyy"},
        {"fr_FR", "d MMMM yyyy", "dddd dd MMMM yyyy"},
    };
    for (const Locale& l : locales) {
        QtClock clock = clockIn(l.name);
        // These 378 days include 29 February 2024 and two turns of the year.
        for (QDate day(2023, 12, 25); day <= QDate(2025, 1, 5); day = day.addDays(1)) {
            const std::string longForm = clock.longDate(day).toStdString();
            // Assertions stop the test at the first bad day, where expectations could report
            // hundreds of failures with one cause.
            ASSERT_EQ(clock.longDateForm(longForm), longForm) << l.name;
            ASSERT_EQ(clock.readDate(clock.longDate(day)), day) << l.name;
            for (const QString& format : {l.withoutWeekday, l.padded}) {
                // For 5 February 2024 under de_DE this gives "5. Februar 2024" and then "Montag,
                // 05. Februar 2024"; both must read as the same day and yield the same long form.
                const QString other = clock.locale().toString(day, format);
                ASSERT_EQ(clock.readDate(other), day) << l.name << ": " << other.toStdString();
                ASSERT_EQ(clock.longDateForm(other.toStdString()), longForm) << l.name;
            }
        }
    }
}

// A long form in any script is kept whole and reads back as the date it names.
TEST(QtClock, ALongFormInAnyScriptStaysWhole) {
    for (const char* locale : {"pl_PL", "ru_RU", "el_GR", "ja_JP", "zh_CN", "ko_KR", "ar_EG"}) {
        QtClock clock = clockIn(locale, QDate(2026, 2, 4));
        const std::string today = clock.longDateToday();
        EXPECT_EQ(today, clock.longDate(QDate(2026, 2, 4)).toStdString()) << locale;
        // A question mark would betray a character lost in a conversion to a narrower character
        // set.
        EXPECT_EQ(today.find('?'), std::string::npos) << locale;
        EXPECT_EQ(clock.longDateForm(today), today) << locale;
        // The ISO form has to lead to the same text, so reading and writing are checked apart from
        // each other in every script.
        EXPECT_EQ(clock.longDateForm("2026-02-04"), today) << locale;
        EXPECT_EQ(clock.readDate(QString::fromStdString(today)), QDate(2026, 2, 4)) << locale;
    }
}

// Today's page knows itself whichever locale dated it: the long form of any locale, with or
// without the weekday, and ISO 8601. Another day, a wrong weekday or no date is not today.
TEST(QtClock, TodayIsKnownWhicheverLocaleWroteTheDate) {
    const QDate today(2026, 12, 24);
    const QDate yesterday = today.addDays(-1);
    const char* const writers[] = {"en_US", "en_GB", "en_IN", "de_DE", "ja_JP",
                                   "fr_FR", "zh_CN", "ru_RU", "ar_EG"};
    // Built with QLocale directly, so the texts don't come from the clock under test.
    auto longForm = [](const char* locale, QDate day) {
        return QLocale(QString::fromLatin1(locale))
            .toString(day, QLocale::LongFormat)
            .toStdString();
    };
    for (const char* reader : {"en_US", "de_DE", "ja_JP"}) {
        QtClock clock = clockIn(reader, today);
        for (const char* writer : writers) {
            SCOPED_TRACE(std::string(writer) + " read under " + reader);
            EXPECT_TRUE(clock.isToday(longForm(writer, today)));
            EXPECT_FALSE(clock.isToday(longForm(writer, yesterday)));
            // The same day and month a year earlier must be refused, so matching those alone is
            // not enough.
            EXPECT_FALSE(clock.isToday(longForm(writer, today.addYears(-1))));
        }
        SCOPED_TRACE(reader);
        // 24 December 2026 is a Thursday, so the texts naming Friday or, in Japanese, Wednesday
        // contradict themselves and are not today. Without a weekday, the day, month and year
        // decide. None of the answers depends on the reader's locale, which is why one table
        // serves all three.
        const std::vector<std::pair<std::string, bool>> texts = {
            {"2026-12-24", true},
            {"2026-12-23", false},
            {"December 24, 2026", true},
            {"24. Dezember 2026", true},
            {"2026年12月24日", true},
            {"  thursday,   DECEMBER 24, 2026 ", true},
            {"Thursday, December 24, 2025", false},
            {"Friday, December 24, 2026", false},
            {"Donnerstag, 23. Dezember 2026", false},
            {"2026年12月24日水曜日", false},
            {"", false},
            {"today", false},
            {std::string(5000, '7'), false},
        };
        for (const auto& [text, isToday] : texts) {
            EXPECT_EQ(clock.isToday(text), isToday) << text;
        }
    }
}

// Every locale's long form of today is today, in every script its digits are written in (some
// beyond the Basic Multilingual Plane), with a day of one digit and of two; the day before and
// the same day a year earlier are not.
TEST(QtClock, TodayIsKnownInTheLongFormOfEveryLocale) {
    const QList<QLocale> writers =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Guards against a short or empty list, with which the loop below would pass while checking
    // next to nothing.
    ASSERT_GT(writers.size(), 100);
    // 4 March has a day of one digit and 28 November one of two, and the days before them, the 3rd
    // and the 27th, keep that length.
    for (const QDate today : {QDate(2026, 3, 4), QDate(2031, 11, 28)}) {
        QtClock clock = clockIn("en_US", today);
        for (const QLocale& writer : writers) {
            const auto longForm = [&](QDate day) {
                return writer.toString(day, QLocale::LongFormat).toStdString();
            };
            // The trace names the locale and shows its text, since a failure could come from any
            // of several hundred.
            SCOPED_TRACE(writer.name().toStdString() + ": " + longForm(today));
            EXPECT_TRUE(clock.isToday(longForm(today)));
            EXPECT_FALSE(clock.isToday(longForm(today.addDays(-1))));
            EXPECT_FALSE(clock.isToday(longForm(today.addYears(-1))));
        }
    }
}

// The forms of today are taken afresh when the day turns over.
TEST(QtClock, TodayFollowsTheDayInEveryLocalesForms) {
    QtClock clock = clockIn("en_US", QDate(2026, 12, 24));
    const std::string german = "Donnerstag, 24. Dezember 2026";
    EXPECT_TRUE(clock.isToday(german));
    clock.setToday(QDate(2026, 12, 25));
    // The same text is asked about on both days, so an answer or a list of forms kept from the
    // 24th would fail here.
    EXPECT_FALSE(clock.isToday(german));
    EXPECT_TRUE(clock.isToday("Freitag, 25. Dezember 2026"));
}

TEST(QtClock, TwoDigitYearsFallWithinEightyYearsBeforeAndTwentyAfterToday) {
    struct Case {
        QDate today;
        const char* text;
        QDate date;
    };
    // The window is counted in whole years and holds a hundred of them. For 2026 it runs from 1947
    // to 2046, so 46 means 2046, even on 31 December, while 47 means 1947. For 2095 it runs from
    // 2016 to 2115, so 15 means 2115 and 16 means 2016.
    const std::vector<Case> cases = {
        {Thursday, "2/5/26", Thursday},
        {Thursday, "1/1/00", QDate(2000, 1, 1)},
        {Thursday, "12/31/46", QDate(2046, 12, 31)},
        {Thursday, "1/1/47", QDate(1947, 1, 1)},
        {Thursday, "12/31/99", QDate(1999, 12, 31)},
        {QDate(2095, 6, 1), "1/1/15", QDate(2115, 1, 1)},
        {QDate(2095, 6, 1), "1/1/16", QDate(2016, 1, 1)},
        {QDate(2095, 6, 1), "1/1/99", QDate(2099, 1, 1)},
    };
    for (const Case& c : cases) {
        QtClock clock = clockIn("en_US", c.today);
        EXPECT_EQ(clock.readDate(QString::fromLatin1(c.text)), c.date) << c.text;
        // longDateForm must settle on the same century as readDate.
        EXPECT_EQ(clock.longDateForm(c.text), clock.longDate(c.date).toStdString()) << c.text;
    }
}

// A text with a two-digit year reads according to today, also when it was asked before.
TEST(QtClock, TwoDigitYearsFollowTodayWhenAskedAgain) {
    QtClock clock = clockIn("en_US");
    // In 2026 the latest year is 2046, so 50 is read as 1950. With today in 2071 the window
    // reaches 2091, and the same text becomes 2050; a result remembered from the first call would
    // be wrong.
    EXPECT_EQ(clock.longDateForm("1/1/50"), "Sunday, January 1, 1950");
    clock.setToday(QDate(2071, 1, 1));
    EXPECT_EQ(clock.longDateForm("1/1/50"), "Saturday, January 1, 2050");
}

TEST(QtClock, TheDefaultLocaleIsTheSystems) {
    // The one clock here built without a locale, to check what the default constructor picks.
    const QtClock clock;
    EXPECT_EQ(clock.locale(), QLocale::system());
}
