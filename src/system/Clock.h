#pragma once

#include <cstdio>
#include <ctime>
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
    // Today's date as "YYYY-MM-DD", in the local time of the machine: the name of a kept
    // version of a file, the same in every locale.
    virtual std::string isoDateToday() {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
#ifdef _WIN32
        localtime_s(&local, &now);
#else
        localtime_r(&now, &local);
#endif
        char text[48];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday);
        return text;
    }
};

} // namespace wrenfold
