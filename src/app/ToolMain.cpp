#include "app/ToolCommands.h"
#include "system/CoreDumps.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A crash must not leave the pages it held in a core file in the diary's folder.
    if (const wrenfold::Status status = wrenfold::switchOffCoreDumps(); !status) {
        std::cerr << "wrenfold-tool: " << status.message() << "\n";
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    return wrenfold::tool::runTool(args, std::cout, std::cerr);
}
