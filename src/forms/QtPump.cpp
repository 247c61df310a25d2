// The event pump's handler on Qt: lets every pending event run to its end.
#include "forms/Program.h"
#include "system/EventPump.h"

#include <QCoreApplication>

namespace wrenfold::forms {

namespace {
void processPendingEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}
} // namespace

void installEventPump() {
    pump::setHandler(&processPendingEvents);
}

} // namespace wrenfold::forms
