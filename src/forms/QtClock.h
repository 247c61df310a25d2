#pragma once

#include "system/Clock.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <QString>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wrenfold {

// The clock of this machine over Qt: today's date and the long date form of a locale.
//
// A text reads as a date when it is, after its white space is tidied, the locale's long form
// (with or without the weekday, the day padded or not), its short form (two-digit years fall
// within the 80 years before and the 20 years after today), or ISO 8601 (yyyy-MM-dd). A
// weekday that does not fit the date, or a day the month does not have, is no date. Texts come
// and go as UTF-8, so a date in any script stays whole.
//
// Today's page knows itself also after a change of locale: a text that reads as no date here
// is today's when it is today's long form in some locale (with or without the weekday, the day
// padded or not, case and white space aside). Every locale's long form names or marks the
// month, so such a text names one date only.
class QtClock final : public Clock {
public:
    explicit QtClock(QLocale locale = QLocale::system());

    // Fixes today's date; an invalid date goes back to the system clock.
    void setToday(QDate date);
    QDate today() const;
    const QLocale& locale() const { return locale_; }

    std::string longDateToday() override;
    std::string longDateForm(const std::string& text) override;
    bool isToday(const std::string& dateText) override;
    std::string isoDateToday() override { return today().toString(Qt::ISODate).toStdString(); }

    // The date a text reads as, or an invalid date.
    QDate readDate(const QString& text) const;
    // The ISO 8601 form (yyyy-MM-dd) of the date a UTF-8 text reads as, or nothing.
    std::optional<std::string> isoDate(const std::string& text) const;
    // The date in the locale's long form.
    QString longDate(QDate date) const { return locale_.toString(date, longFormat_); }

private:
    struct Pattern {
        QString format;
        int numberRuns = 0; // runs of digits in a text of this form
        bool twoDigitYear = false;
    };

    struct Reading {
        QDate date;
        bool dependsOnToday = false; // read with a two-digit year
        bool isLongForm = false;     // the text is the long form itself
    };

    Reading readTidied(const QString& text) const;
    Reading readExactLongForm(const QString& text) const;
    QDate placeTwoDigitYear(QDate read) const;
    // Today's long forms in every locale, case-folded; made afresh when the day changes.
    const QSet<QString>& todaysLongForms();

    QLocale locale_;
    QString longFormat_;
    std::vector<Pattern> patterns_; // in the order they are tried, the likeliest first
    // The long form [with the weekday][with the day padded].
    QString exactFormats_[2][2];
    std::vector<QString> monthNames_;
    std::vector<QString> weekdayNames_;
    QDate fixedToday_;
    // Every save asks for the same texts again: what each one gave, unless it depended on
    // today (a two-digit year).
    std::unordered_map<std::string, std::string> known_;
    QDate todayOfLongDate_;
    std::string longDateOfToday_;
    QDate todayOfLongForms_;
    QSet<QString> todaysLongForms_;
};

} // namespace wrenfold
