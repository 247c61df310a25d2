#include "forms/Program.h"

#include "forms/AccessibleTree.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace wrenfold::forms {

void startProgram() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    installEventPump();
    installFontSubstitutions();
    installAccessibleTree();
    // The program ends only through endProgram, never because its last window closed.
    if (QGuiApplication::instance() != nullptr) {
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
}

void endProgram(int exitCode) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace wrenfold::forms
