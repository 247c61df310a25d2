#pragma once

#include <iosfwd>
#include <optional>

namespace wrenfold {

// The diary program's own command-line options, looked at before Qt sees the command line:
// --help and --version are answered on out as command-line programs answer them, and the
// program then ends with the exit code given back. Nothing is given back when the window is to
// open; every other argument is Qt's (-platform, -style and the like). "--" ends the options.
std::optional<int> answerProgramOptions(int argc, const char* const* argv, std::ostream& out);

} // namespace wrenfold
