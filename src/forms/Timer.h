#pragma once

#include <QObject>
#include <QTimer>

namespace wrenfold::forms {

// A timer: while enabled, and with an interval above 0, it raises tick every interval
// milliseconds. Enabling a timer that is already enabled does not restart its count; changing
// the interval of a running timer starts the count afresh. An interval of 0 keeps it from
// ticking, enabled or not. Disabled when created.
class Timer : public QObject {
    Q_OBJECT

public:
    explicit Timer(QObject* parent = nullptr);

    int interval() const { return interval_; }
    void setInterval(int milliseconds);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Milliseconds until the next tick; -1 when the timer does not run.
    int remainingTime() const { return timer_.remainingTime(); }

signals:
    void tick();

private:
    void apply();

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
};

} // namespace wrenfold::forms
