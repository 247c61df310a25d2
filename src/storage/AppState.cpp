/*
 * Holds the single program-wide state, built on first use.
 */
#include "storage/AppState.h"

namespace wrenfold {

AppState& appState() {
    static AppState state;
    return state;
}

void resetAppState() {
    appState() = AppState();
}

} // namespace wrenfold
