/*
 * Keeps a QTimer in step with an interval and an enabled flag: the setters store a change, then
 * apply() starts or stops it.
 */
#include "forms/Timer.h"

namespace wrenfold::forms {

Timer::Timer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &Timer::tick);
}

void Timer::setInterval(int milliseconds) {
    milliseconds = milliseconds < 0 ? 0 : milliseconds;
    if (milliseconds == interval_) {
        return;
    }
    interval_ = milliseconds;
    // apply() leaves a running timer alone, so without this stop a change from 500 to 200 would
    // keep ticking every 500.
    timer_.stop();
    apply();
}

void Timer::setEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    apply();
}

void Timer::apply() {
    if (enabled_ && interval_ > 0) {
        if (!timer_.isActive()) {
            timer_.start(interval_);
        }
    } else {
        timer_.stop();
    }
}

} // namespace wrenfold::forms
