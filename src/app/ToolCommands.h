#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// wrenfold-tool: the diary's files from the command line, without the window. It works on the
// storage core alone and, but for restore, never writes anything but the export it is asked for.
namespace wrenfold::tool {

// What the program ends with, for scripts.
enum ExitCode : int {
    Whole = 0,         // done; for check: the diary and the preferences are whole
    Damaged = 1,       // check: the diary or the preferences are damaged
    Unreadable = 2,    // the diary is missing or cannot be read, or the command failed
    WrongPassword = 3, // the sealed diary does not open with the password given
    Locked = 4,        // the diary program has the diary open
    Usage = 64,        // the command line is wrong
};

// Runs the command line (without the program's name); what it tells goes to out and err.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The diary program's data folder: $WRENFOLD_DATA_DIR, else $XDG_DATA_HOME/wrenfold when that
// is absolute, else ~/.local/share/wrenfold (the launcher's rule). Empty when none can be told.
std::string defaultDataFolder();

// The text in lower case, as the program folds user names and as earlier versions folded
// passwords (UTF-8 in and out); passwords are folded by foldPassword now.
std::string foldCase(const std::string& text);

// The ISO form (yyyy-mm-dd) of a date that is ISO already or an English long date such as
// "Sunday, December 20, 2026" or "20 December 2026"; empty when it cannot be read.
std::string isoDateOf(const std::string& dateText);

} // namespace wrenfold::tool
