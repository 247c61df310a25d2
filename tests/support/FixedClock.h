#pragma once

#include "system/Clock.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace wrenfold::test {

// A clock whose today the test sets. Dates are given as ISO 8601 texts ("2024-03-05"); the
// long date form is "Tuesday, 5 March 2024". An ISO date or a text given to alias() reads as
// a date; any other text stays unchanged (so a long form stays itself). A text is today's when
// it reads as today's date.
class FixedClock final : public Clock {
public:
    explicit FixedClock(std::string todayIso = "2024-03-05") : today_(std::move(todayIso)) {}

    void setToday(std::string iso) { today_ = std::move(iso); }
    // Makes text read as the date iso (as a short date form would).
    void alias(std::string text, std::string iso) { aliases_[std::move(text)] = std::move(iso); }

    std::string longDateToday() override { return longDateForm(today_); }
    std::string isoDateToday() override { return today_; }

    std::string longDateForm(const std::string& text) override {
        if (const auto found = aliases_.find(text); found != aliases_.end()) {
            return longForm(found->second).value_or(text);
        }
        return longForm(text).value_or(text);
    }

    // The long form of an ISO date, or nothing when the text is not one.
    static std::optional<std::string> longForm(const std::string& iso) {
        int y = 0;
        unsigned m = 0;
        unsigned d = 0;
        if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') {
            return std::nullopt;
        }
        for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            if (iso[i] < '0' || iso[i] > '9') {
                return std::nullopt;
            }
        }
        y = std::stoi(iso.substr(0, 4));
        m = static_cast<unsigned>(std::stoi(iso.substr(5, 2)));
        d = static_cast<unsigned>(std::stoi(iso.substr(8, 2)));
        const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m},
                                               std::chrono::day{d}};
        if (!date.ok()) {
            return std::nullopt;
        }
        static const char* const Weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
        static const char* const Months[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
        const std::chrono::weekday weekday{std::chrono::sys_days{date}};
        return std::string(Weekdays[weekday.c_encoding()]) + ", " + std::to_string(d) + " " +
               Months[m - 1] + " " + std::to_string(y);
    }

private:
    std::string today_;
    std::map<std::string, std::string> aliases_;
};

} // namespace wrenfold::test
