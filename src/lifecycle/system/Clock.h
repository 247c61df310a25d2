#pragma once

#include <string>

namespace wrenfold {

// Today's date and the system's long date form. Every text is UTF-8.
class Clock {
public:
    virtual ~Clock() = default;
    // Today's date in the long date form.
    virtual std::string longDateToday() = 0;
    // A text that reads as a date, in the long date form; any other text unchanged.
    virtual std::string longDateForm(const std::string& text) = 0;
    // Whether a page's date names today. A clock that knows the locales knows it whichever
    // locale wrote the date; this one asks whether the text reads as today's long form.
    virtual bool isToday(const std::string& dateText) {
        return longDateForm(dateText) == longDateToday();
    }
};

} // namespace wrenfold
