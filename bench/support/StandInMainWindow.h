#pragma once

#include "forms/Form.h"
#include "forms/PendingNews.h"
#include "settings/MainWindowSeam.h"

#include <cstdint>
#include <string>
#include <utility>

namespace wrenfold::bench {

// A main window as the close handling and the autosave tick reach it, without the diary's
// controls: a form that shows one fixed page and counts the timer's minutes.
class StandInMainWindow final : public forms::Form, public MainWindowSeam {
public:
    explicit StandInMainWindow(ShownPage shown)
        : forms::Form(QStringLiteral("DiaryMainForm")), shown_(std::move(shown)) {}

    forms::Form& form() override { return *this; }
    ShownPage shownPage() const override { return shown_; }
    std::string pageFontName() const override { return "Times New Roman"; }
    float pageFontSize() const override { return 12.0f; }
    void setPageFontName(const std::string&) override {}
    bool setPageFontSize(float) override { return true; }
    void setBusyPointer(bool) override {}
    std::string captionText() const override { return caption_; }
    void setCaptionText(const std::string& caption) override { caption_ = caption; }
    void startAutosave() override {}
    std::int32_t minutesSinceSave() const override { return minutes_; }
    void setMinutesSinceSave(std::int32_t minutes) override { minutes_ = minutes; }
    forms::PendingNews& news() override { return news_; }

private:
    ShownPage shown_;
    std::string caption_;
    std::int32_t minutes_ = 0;
    forms::PendingNews news_;
};

} // namespace wrenfold::bench
