/*
 * Passes the arguments after the program's name to runTool and returns its exit code.
 */
#include "app/ToolCommands.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return wrenfold::tool::runTool(args, std::cout, std::cerr);
}
