/*
 * Answers --help and --version before the window program starts. The arguments are looked at from
 * left to right and the first of the two found decides; 0 is the exit code to end with, and an
 * empty result lets the start go on.
 */
#include "app/ProgramOptions.h"

#include "BuildSettings.h"

#include <ostream>
#include <string_view>

namespace wrenfold {

namespace {

constexpr std::string_view Help =
    R"(Usage: wrenfold [--help] [--version] [Qt options]

Wrenfold, a personal desktop diary: each user signs in with a name and a password, and the
diary gains a page for every day it is opened. It needs a graphical session.

The launcher (wrenfold in the menu or on the PATH) starts the program in the data folder,
where it keeps the diary files: $WRENFOLD_DATA_DIR, else $XDG_DATA_HOME/wrenfold, else
~/.local/share/wrenfold. The program started by itself works in the folder it is started in.
wrenfold-tool works on the same files from the command line.

Options:
  --help     this text
  --version  the version of Wrenfold
Every other option is Qt's, for instance -platform or -style.
)";

} // namespace

std::optional<int> answerProgramOptions(int argc, const char* const* argv, std::ostream& out) {
    // argv[0] is the program's own name, so the scan starts at 1.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Words after it are left unread: "-- --help" opens the window.
        if (arg == "--") {
            break;
        }
        if (arg == "--help" || arg == "-h") {
            out << Help;
            return 0;
        }
        if (arg == "--version") {
            out << "wrenfold (Wrenfold) " << build::Version << "\n";
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace wrenfold
