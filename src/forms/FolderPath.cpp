/*
 * Works out folder paths as text; the file system plays no part unless the caller's driveFolder
 * consults it. resolve first turns its input into an absolute path, then has split reduce that to
 * a root and clean names, from which compose rebuilds the text; chain uses the same pair. A root
 * ends in a separator while a Windows drive does not, and driveOf and rootOf convert between the
 * two. The functions share no state.
 */
#include "forms/FolderPath.h"

#include <algorithm>
#include <cctype>

namespace wrenfold::forms::folderpath {
namespace {

bool isLetter(char c) {
    // The cast matters where char is signed: a byte of a non-ASCII name would be negative, which
    // isalpha does not accept.
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

std::string withBackslashes(std::string_view path) {
    std::string result(path);
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

// "X:" at the start of a Windows path.
bool startsWithDrive(std::string_view path) {
    return path.size() >= 2 && isLetter(path[0]) && path[1] == ':';
}

// Knows backslashes only, so callers pass text that has been through withBackslashes.
bool isUnc(std::string_view path) {
    return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

// The root of an absolute Windows path (with backslashes) and where its folders begin.
bool windowsRoot(const std::string& path, std::string& root, std::size_t& rest) {
    if (isUnc(path)) {
        // The search skips the leading pair. In "\\server\share\dir" serverEnd is 8 and shareEnd
        // 14, so the root is "\\server\share\" and rest is 14, on the separator itself; split
        // drops the empty name this yields.
        const std::size_t serverEnd = path.find('\\', 2);
        if (serverEnd == std::string::npos || serverEnd == 2) {
            return false;
        }
        std::size_t shareEnd = path.find('\\', serverEnd + 1);
        if (shareEnd == std::string::npos) {
            shareEnd = path.size();
        }
        if (shareEnd == serverEnd + 1) {
            return false;
        }
        root = path.substr(0, shareEnd) + '\\';
        rest = shareEnd;
        return true;
    }
    // "C:dir" fails here because it depends on the drive's current folder; resolve handles that
    // form.
    if (startsWithDrive(path) && path.size() >= 3 && path[2] == '\\') {
        root = path.substr(0, 3);
        rest = 3;
        return true;
    }
    return false;
}

} // namespace

char separator(PathStyle style) {
    return style == PathStyle::Windows ? '\\' : '/';
}

// On failure names is empty and root keeps its old value.
bool split(std::string_view path, PathStyle style, std::string& root,
           std::vector<std::string>& names) {
    names.clear();
    std::string text;
    std::size_t rest = 0;
    if (style == PathStyle::Windows) {
        text = withBackslashes(path);
        if (!windowsRoot(text, root, rest)) {
            return false;
        }
    } else {
        text = std::string(path);
        if (text.empty() || text[0] != '/') {
            return false;
        }
        root.assign(1, '/'); // (assigning a literal trips a false -Wrestrict in g++ 12)
        rest = 1;
    }
    const char sep = separator(style);
    // When rest equals the size, one last pass finds an empty name and ends the loop. Empty names
    // are dropped, so doubled and trailing separators vanish: "/home//anna/../bob/" gives "home"
    // and "bob".
    while (rest <= text.size()) {
        std::size_t end = text.find(sep, rest);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string name = text.substr(rest, end - rest);
        if (name == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        rest = end + 1;
    }
    return true;
}

std::string compose(const std::string& root, const std::vector<std::string>& names,
                    PathStyle style) {
    std::string path = root;
    // The first name gets no separator because the root already ends in one.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            path += separator(style);
        }
        path += names[i];
    }
    return path;
}

std::string driveOf(std::string_view path, PathStyle style) {
    if (style == PathStyle::Posix) {
        return !path.empty() && path[0] == '/' ? "/" : "";
    }
    const std::string text = withBackslashes(path);
    if (isUnc(text)) {
        std::string root;
        std::size_t rest = 0;
        return windowsRoot(text, root, rest) ? root.substr(0, root.size() - 1) : "";
    }
    // A path need not be absolute here: "C:dir" also gives "C:".
    return startsWithDrive(text) ? text.substr(0, 2) : "";
}

std::string rootOf(const std::string& drive, PathStyle style) {
    if (style == PathStyle::Posix) {
        return "/";
    }
    return drive.empty() || drive.back() == '\\' ? drive : drive + '\\';
}

bool isDriveOnly(std::string_view path, PathStyle style) {
    return style == PathStyle::Windows && path.size() == 2 && startsWithDrive(path);
}

bool sameDrive(const std::string& a, const std::string& b, PathStyle style) {
    if (style == PathStyle::Posix) {
        return a == b;
    }
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string resolve(std::string_view path, const std::string& base, PathStyle style,
                    const DriveFolder& driveFolder) {
    if (path.empty()) {
        return {};
    }
    std::string full;
    if (style == PathStyle::Windows) {
        const std::string text = withBackslashes(path);
        std::string root;
        std::size_t rest = 0;
        if (windowsRoot(text, root, rest)) {
            // A malformed share path must stop in the next branch: it also starts with a backslash
            // and would otherwise be appended to base's drive.
            full = text;
        } else if (isUnc(text)) {
            return {}; // no server or no share
        } else if (startsWithDrive(text)) {
            // "X:" or "X:dir": from the drive's current folder.
            const std::string drive = text.substr(0, 2);
            std::string folder = driveFolder ? driveFolder(drive) : std::string();
            // An answer that names no drive, an empty one included, gives way to the drive's root.
            // "D:docs" becomes "D:\work\docs" if the answer is "D:\work", and "D:\docs" if it is
            // empty.
            if (driveOf(folder, style).empty()) {
                folder = rootOf(drive, style);
            }
            full = text.size() > 2 ? join(folder, text.substr(2), style) : folder;
        } else if (text[0] == '\\') {
            const std::string drive = driveOf(base, style);
            if (drive.empty()) {
                return {};
            }
            // With base "C:\Users", "\Temp" becomes "C:\Temp".
            full = drive + text;
        } else {
            full = join(base, text, style);
        }
    } else {
        full = path[0] == '/' ? std::string(path) : join(base, path, style);
    }
    std::string root;
    std::vector<std::string> names;
    // Dots are resolved only now, after joining, so "..\Temp" from "C:\Users" gives "C:\Temp". A
    // base that is not absolute makes split fail, and the result is empty.
    return split(full, style, root, names) ? compose(root, names, style) : std::string();
}

std::vector<std::string> chain(const std::string& path, PathStyle style) {
    std::string root;
    std::vector<std::string> names;
    if (!split(path, style, root, names)) {
        return {};
    }
    // The root comes first, so a root alone gives one entry.
    std::vector<std::string> folders{root};
    std::vector<std::string> down;
    for (const std::string& name : names) {
        down.push_back(name);
        folders.push_back(compose(root, down, style));
    }
    return folders;
}

std::string join(const std::string& folder, std::string_view name, PathStyle style) {
    std::string path = folder;
    // An empty folder adds no separator, which would turn a relative name into a path from the
    // root.
    if (!path.empty() && path.back() != separator(style)) {
        path += separator(style);
    }
    path += name;
    return path;
}

} // namespace wrenfold::forms::folderpath
