#include "forms/QtClock.h"

#include <algorithm>

namespace wrenfold {

namespace {

// No date form of any locale comes near this; longer texts are not looked at.
constexpr qsizetype LongestDateText = 128;
// What tells the short form's two-digit years apart once read (Qt reads "yy" as 19yy).
constexpr int TwoDigitYearBase = 1900;
constexpr int YearsBackward = 80;
constexpr int YearsForward = 20;
// Stored answers (a diary of many years fits); past this many, further texts are read each
// time. The store is made at its full size at once: growing it, or starting it afresh, in the
// middle of a save would hold up the window's events for tens of milliseconds.
constexpr std::size_t MostKnownTexts = 1 << 16;

// A date format split into its fields (a run of one of the letters d, M, y) and the text
// between them, quoted or not, kept as written.
struct Piece {
    QChar letter; // null for text between fields
    qsizetype count = 0;
    QString text;
};

std::vector<Piece> splitFormat(const QString& format) {
    std::vector<Piece> pieces;
    auto appendText = [&](QStringView text) {
        if (pieces.empty() || !pieces.back().letter.isNull()) {
            pieces.push_back({});
        }
        pieces.back().text += text;
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'd' || c == u'M' || c == u'y') {
            qsizetype end = i;
            while (end < format.size() && format[end] == c) {
                ++end;
            }
            pieces.push_back({c, end - i, format.mid(i, end - i)});
            i = end;
        } else if (c == u'\'') {
            // A quoted literal runs to the next lone quote; '' inside it is a quote.
            qsizetype end = i + 1;
            while (end < format.size()) {
                if (format[end] == u'\'') {
                    if (end + 1 < format.size() && format[end + 1] == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            end = std::min(end + 1, format.size());
            appendText(QStringView(format).sliced(i, end - i));
            i = end;
        } else {
            appendText(QStringView(format).sliced(i, 1));
            ++i;
        }
    }
    return pieces;
}

QString joinPieces(const std::vector<Piece>& pieces) {
    QString format;
    for (const Piece& piece : pieces) {
        format += piece.letter.isNull() ? piece.text : QString(piece.count, piece.letter);
    }
    return format;
}

bool isWeekday(const Piece& piece) {
    return piece.letter == u'd' && piece.count >= 3;
}

// Days and numeric months of one digit or two: Qt's "d" and "M" read both.
QString relaxed(const QString& format) {
    std::vector<Piece> pieces = splitFormat(format);
    for (Piece& piece : pieces) {
        if ((piece.letter == u'd' || piece.letter == u'M') && piece.count == 2) {
            piece.count = 1;
        }
    }
    return joinPieces(pieces);
}

// The day of the month always in two digits, or in as few as it needs.
QString withDayPadded(const QString& format, bool padded) {
    std::vector<Piece> pieces = splitFormat(format);
    for (Piece& piece : pieces) {
        if (piece.letter == u'd' && piece.count <= 2) {
            piece.count = padded ? 2 : 1;
        }
    }
    return joinPieces(pieces);
}

bool isJoiner(QChar c) {
    return c.isSpace() || c == u',' || c == QChar(0x060C);
}

// The format without its weekday and the comma or space that ties the weekday to the rest.
QString withoutWeekday(const QString& format) {
    std::vector<Piece> pieces = splitFormat(format);
    const auto weekday = std::find_if(pieces.begin(), pieces.end(), isWeekday);
    if (weekday == pieces.end()) {
        return {};
    }
    // Text before the weekday loses its trailing joiners, else text after it its leading
    // ones; the joiners of a quoted literal are part of it and stay.
    const auto at = static_cast<std::size_t>(weekday - pieces.begin());
    if (at > 0) {
        QString& before = pieces[at - 1].text;
        while (!before.isEmpty() && isJoiner(before.back())) {
            before.chop(1);
        }
    } else if (at + 1 < pieces.size() && pieces[at + 1].letter.isNull()) {
        QString& after = pieces[at + 1].text;
        while (!after.isEmpty() && isJoiner(after.front())) {
            after.remove(0, 1);
        }
    }
    pieces.erase(weekday);
    return joinPieces(pieces).trimmed();
}

bool hasTwoDigitYear(const QString& format) {
    const std::vector<Piece> pieces = splitFormat(format);
    return std::any_of(pieces.begin(), pieces.end(),
                       [](const Piece& piece) { return piece.letter == u'y' && piece.count == 2; });
}

QString withFourDigitYear(const QString& format) {
    std::vector<Piece> pieces = splitFormat(format);
    for (Piece& piece : pieces) {
        if (piece.letter == u'y' && piece.count == 2) {
            piece.count = 4;
        }
    }
    return joinPieces(pieces);
}

// yyyy-MM-dd exactly.
QDate readIso(const QString& text) {
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') {
        return {};
    }
    int parts[3] = {0, 0, 0};
    const qsizetype starts[3] = {0, 5, 8};
    const qsizetype lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (qsizetype i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9') {
                return {};
            }
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

// How many runs of digits a text holds: a date form always has the same number.
int numberRuns(const QString& text) {
    int runs = 0;
    bool inRun = false;
    for (const QChar c : text) {
        const bool digit = c.isDigit();
        runs += digit && !inRun ? 1 : 0;
        inRun = digit;
    }
    return runs;
}

// Whether the text holds both numbers among its runs of decimal digits, read in any script
// (a digit outside the Basic Multilingual Plane too, such as Chakma's). Every locale's long
// form of a date, with or without its weekday, holds the day of the month and the year so.
bool holdsNumbers(const QString& text, int first, int second) {
    bool seenFirst = false;
    bool seenSecond = false;
    int value = 0;
    int digits = 0;
    const auto endRun = [&] {
        if (digits > 0 && digits < 10) {
            seenFirst = seenFirst || value == first;
            seenSecond = seenSecond || value == second;
        }
        value = 0;
        digits = 0;
    };
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isDigit(c)) {
            value = digits < 9 ? value * 10 + QChar::digitValue(c) : value;
            ++digits;
        } else {
            endRun();
        }
    }
    endRun();
    return seenFirst && seenSecond;
}

} // namespace

QtClock::QtClock(QLocale locale)
    : locale_(std::move(locale)), longFormat_(locale_.dateFormat(QLocale::LongFormat)) {
    auto add = [&](const QString& format, bool twoDigitYear) {
        if (format.isEmpty()) {
            return;
        }
        const bool seen = std::any_of(patterns_.begin(), patterns_.end(),
                                      [&](const Pattern& p) { return p.format == format; });
        if (!seen) {
            const QString sample = locale_.toString(QDate(2000, 11, 22), format);
            patterns_.push_back({format, numberRuns(sample), twoDigitYear});
        }
    };
    // What saves write comes first: the long form, then the same without its weekday.
    add(relaxed(longFormat_), false);
    add(relaxed(withoutWeekday(longFormat_)), false);
    const QString shortFormat = relaxed(locale_.dateFormat(QLocale::ShortFormat));
    if (hasTwoDigitYear(shortFormat)) {
        add(shortFormat, true);
        add(withFourDigitYear(shortFormat), false);
    } else {
        add(shortFormat, false);
    }
    QString longWithoutWeekday = withoutWeekday(longFormat_);
    if (longWithoutWeekday.isEmpty()) {
        longWithoutWeekday = longFormat_; // a long form without a weekday
    }
    exactFormats_[1][0] = withDayPadded(longFormat_, false);
    exactFormats_[1][1] = withDayPadded(longFormat_, true);
    exactFormats_[0][0] = withDayPadded(longWithoutWeekday, false);
    exactFormats_[0][1] = withDayPadded(longWithoutWeekday, true);
    for (int month = 1; month <= 12; ++month) {
        // The name as the long form writes it (some languages decline it there).
        monthNames_.push_back(locale_.toString(QDate(2000, month, 1), QStringLiteral("MMMM")));
    }
    for (int weekday = 0; weekday < 7; ++weekday) {
        weekdayNames_.push_back(
            locale_.toString(QDate(2000, 1, 3).addDays(weekday), QStringLiteral("dddd")));
    }
    known_.reserve(MostKnownTexts);
}

void QtClock::setToday(QDate date) {
    fixedToday_ = date;
    known_.clear();
}

QDate QtClock::today() const {
    return fixedToday_.isValid() ? fixedToday_ : QDate::currentDate();
}

std::string QtClock::longDateToday() {
    const QDate date = today();
    if (date != todayOfLongDate_) {
        longDateOfToday_ = longDate(date).toStdString();
        todayOfLongDate_ = date;
    }
    return longDateOfToday_;
}

std::string QtClock::longDateForm(const std::string& text) {
    if (const auto found = known_.find(text); found != known_.end()) {
        return found->second;
    }
    const QString tidied = QString::fromStdString(text).simplified();
    const Reading reading = readTidied(tidied);
    std::string result = text;
    if (reading.date.isValid()) {
        result = (reading.isLongForm ? tidied : longDate(reading.date)).toStdString();
    }
    if (!reading.dependsOnToday) {
        if (known_.size() < MostKnownTexts) {
            known_.emplace(text, result);
        }
    }
    return result;
}

bool QtClock::isToday(const std::string& dateText) {
    const QString tidied = QString::fromStdString(dateText).simplified();
    // A text this locale reads names its date; only one it cannot read is looked up among the
    // other locales' forms.
    if (const Reading reading = readTidied(tidied); reading.date.isValid()) {
        return reading.date == today();
    }
    if (tidied.isEmpty() || tidied.size() > LongestDateText) {
        return false;
    }
    // Only a text with today's day and year can be one of today's forms: any other is told
    // apart without making them (every locale's, a few milliseconds' work).
    const QDate date = today();
    if (!holdsNumbers(tidied, date.day(), date.year())) {
        return false;
    }
    return todaysLongForms().contains(tidied.toCaseFolded());
}

const QSet<QString>& QtClock::todaysLongForms() {
    const QDate date = today();
    if (date == todayOfLongForms_) {
        return todaysLongForms_;
    }
    todaysLongForms_.clear();
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& locale : locales) {
        const QString longFormat = locale.dateFormat(QLocale::LongFormat);
        for (const QString& form : {longFormat, withoutWeekday(longFormat)}) {
            if (form.isEmpty()) {
                continue;
            }
            for (const bool padded : {false, true}) {
                const QString text = locale.toString(date, withDayPadded(form, padded));
                todaysLongForms_.insert(text.simplified().toCaseFolded());
            }
        }
    }
    todayOfLongForms_ = date;
    return todaysLongForms_;
}

QDate QtClock::readDate(const QString& text) const {
    return readTidied(text.simplified()).date;
}

std::optional<std::string> QtClock::isoDate(const std::string& text) const {
    const QDate date = readDate(QString::fromStdString(text));
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date.toString(Qt::ISODate).toStdString();
}

QtClock::Reading QtClock::readTidied(const QString& text) const {
    if (text.isEmpty() || text.size() > LongestDateText) {
        return {};
    }
    const int runs = numberRuns(text);
    if (runs == 0) {
        return {};
    }
    if (const Reading exact = readExactLongForm(text); exact.date.isValid()) {
        return exact;
    }
    if (const QDate iso = readIso(text); iso.isValid()) {
        return {iso, false, false};
    }
    for (const Pattern& pattern : patterns_) {
        if (pattern.numberRuns != runs) {
            continue;
        }
        const QDate read = locale_.toDate(text, pattern.format);
        if (read.isValid()) {
            if (pattern.twoDigitYear) {
                return {placeTwoDigitYear(read), true, false};
            }
            return {read, false, false};
        }
    }
    return {};
}

// The likeliest text by far is one a save wrote: the long form exactly as this locale writes
// it. Its day, month and year are picked out and the date formatted back in the long form,
// with or without the weekday and the day padded or not as the text has them; only a text
// equal to that is taken here. Qt's parser, several times slower, reads the rest.
QtClock::Reading QtClock::readExactLongForm(const QString& text) const {
    int numbers[2] = {0, 0};
    qsizetype digits[2] = {0, 0};
    int count = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isDigit()) {
            ++i;
            continue;
        }
        if (count == 2) {
            return {};
        }
        while (i < text.size() && text[i].isDigit()) {
            if (++digits[count] > 4) {
                return {};
            }
            numbers[count] = numbers[count] * 10 + text[i].digitValue();
            ++i;
        }
        ++count;
    }
    if (count != 2) {
        return {};
    }
    const int year = digits[0] == 4 ? 0 : 1; // the year has four digits, the day one or two
    const int day = 1 - year;
    if (digits[year] != 4 || digits[day] > 2) {
        return {};
    }
    const bool padded = digits[day] == 2;
    for (int month = 1; month <= 12; ++month) {
        if (!text.contains(monthNames_[static_cast<std::size_t>(month - 1)])) {
            continue;
        }
        const QDate date(numbers[year], month, numbers[day]);
        if (!date.isValid()) {
            continue;
        }
        const bool weekday =
            text.contains(weekdayNames_[static_cast<std::size_t>(date.dayOfWeek() - 1)]);
        const QString& format = exactFormats_[weekday ? 1 : 0][padded ? 1 : 0];
        if (!format.isEmpty() && locale_.toString(date, format) == text) {
            return {date, false, format == longFormat_};
        }
    }
    return {};
}

QDate QtClock::placeTwoDigitYear(QDate read) const {
    const int yearToday = today().year();
    int year = read.year() - TwoDigitYearBase + (yearToday / 100) * 100;
    if (year > yearToday + YearsForward) {
        year -= 100;
    } else if (year <= yearToday - YearsBackward) {
        year += 100;
    }
    return QDate(year, read.month(), read.day());
}

} // namespace wrenfold
