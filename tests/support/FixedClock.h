#pragma once

#include "lifecycle/platform/Clock.h"

#include <string>
#include <utility>

namespace wrenfold::test {

// A clock whose today is set by the test. Texts are taken as dates unchanged.
class FixedClock final : public Clock {
public:
    explicit FixedClock(std::string today = "Monday, 3 March 2025") : today_(std::move(today)) {}

    void setToday(std::string today) { today_ = std::move(today); }

    std::string longDateToday() override { return today_; }
    std::string longDateForm(const std::string& text) override { return text; }

private:
    std::string today_;
};

} // namespace wrenfold::test
