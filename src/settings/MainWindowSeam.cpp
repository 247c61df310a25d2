#include "settings/MainWindowSeam.h"

#include "forms/Form.h"

namespace wrenfold {

namespace {
// The window handed over, from its making to its end (like a form slot's form).
MainWindowSeam* handed = nullptr;
} // namespace

void installMainWindow(MainWindowSeam& window) {
    handed = &window;
}

void withdrawMainWindow(const MainWindowSeam& window) {
    if (handed == &window) {
        handed = nullptr;
    }
}

MainWindowSeam* mainWindowSeam() {
    if (handed == nullptr || handed->form().isUnloaded()) {
        return nullptr;
    }
    return handed;
}

} // namespace wrenfold
