// The event pump's handler on Qt: lets every pending event run to its end; and its waiter,
// which sleeps in Qt's event loop until an event comes or another thread wakes it.
#include "forms/Program.h"
#include "system/EventPump.h"
#include "system/EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace wrenfold::forms {

namespace {
void processPendingEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

// Returns once Qt has handled an event: the one the waker posts, the timer's at the latest, or
// any the user's input or the system brings meanwhile.
void waitForEvents(std::chrono::milliseconds longest) {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.start(longest);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A posted event, not a bare wake-up of the dispatcher: Qt's wait on GLib goes on waiting
// after a wake-up that brought no event. Posting is safe from any thread.
void wakeWaiter() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
    }
}
} // namespace

void installEventPump() {
    pump::setHandler(&processPendingEvents);
    pump::setWaiter(&waitForEvents, &wakeWaiter);
}

} // namespace wrenfold::forms
