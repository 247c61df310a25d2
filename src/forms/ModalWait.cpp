#include "forms/ModalWait.h"

#include "forms/Form.h"
#include "system/EventPump.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QPointer>

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace wrenfold::forms {

void CenterForm(Form& form) {
    if (!form.isMinimised()) {
        form.setPosition((screenWidth() - form.outerWidth()) / 2,
                         (screenHeight() - form.outerHeight()) / 2);
    }
    pump::pumpNow();
    pump::pumpNow();
}

namespace {
bool stillShown(const QPointer<QWidget>& form) {
    if (form.isNull() || !form->isVisible()) {
        return false;
    }
    const auto* asForm = qobject_cast<const Form*>(form.data());
    return asForm == nullptr || !asForm->isUnloaded();
}
} // namespace

void waitUntilHidden(QWidget* form) {
    const QPointer<QWidget> watched(form);
    while (stillShown(watched)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void runWhileAnswering(const std::function<void()>& job) {
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    QObject waker; // lives on this thread: a call queued on it wakes the event loop
    const auto work = [&] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true);
        QMetaObject::invokeMethod(
            &waker, [] {}, Qt::QueuedConnection);
    };
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    std::thread worker;
    try {
        worker = std::thread(work);
    } catch (const std::system_error&) {
        work(); // no thread to be had: here, with the windows waiting
    }
    do {
        QCoreApplication::processEvents(done.load() ? QEventLoop::AllEvents
                                                    : QEventLoop::WaitForMoreEvents);
    } while (!done.load());
    if (worker.joinable()) {
        worker.join();
    }
    QCoreApplication::processEvents(); // the waking call
    QApplication::restoreOverrideCursor();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace wrenfold::forms
