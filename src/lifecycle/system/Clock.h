#pragma once

#include <string>

namespace wrenfold {

// Today's date and the system's long date form, as 8-bit text in the files' code page.
class Clock {
public:
    virtual ~Clock() = default;
    // Today's date in the long date form.
    virtual std::string longDateToday() = 0;
    // A text that reads as a date, in the long date form; any other text unchanged.
    virtual std::string longDateForm(const std::string& text) = 0;
};

} // namespace wrenfold
