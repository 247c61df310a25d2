#include "window/Resources.h"

#include <QtGlobal>

void wrenfoldInitResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}
