#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Folder paths as the drive and folder lists use them, in the style of POSIX ("/home/anna")
// or of Windows ("C:\Users\anna", "\\server\share\dir"). A path ends in a separator only at a
// root. Both styles work on every system, so either can be tried anywhere.
namespace wrenfold::forms {

enum class PathStyle { Posix, Windows };

constexpr PathStyle nativePathStyle() {
#ifdef _WIN32
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

namespace folderpath {

char separator(PathStyle style);

// The current folder of a drive ("C:" on Windows); empty for the drive's root.
using DriveFolder = std::function<std::string(const std::string& drive)>;

// Splits an absolute path into its root ("/", "C:\", "\\server\share\") and its folder names,
// with "." and ".." resolved ("..", at a root, stays there). Windows paths may use either
// slash. False when the path is not absolute.
bool split(std::string_view path, PathStyle style, std::string& root,
           std::vector<std::string>& names);

// The root followed by the names, with a separator between them.
std::string compose(const std::string& root, const std::vector<std::string>& names,
                    PathStyle style);

// The drive of an absolute path: "/" on POSIX; "C:" or "\\server\share" on Windows. Empty for
// a path that names no drive.
std::string driveOf(std::string_view path, PathStyle style);

// The root of a drive: "/", "C:\", "\\server\share\".
std::string rootOf(const std::string& drive, PathStyle style);

// Whether path is a drive alone ("C:"), which stands for that drive's current folder. Never on
// POSIX, where "/" is the root folder.
bool isDriveOnly(std::string_view path, PathStyle style);

// Whether two drives are the same (letters in either case on Windows).
bool sameDrive(const std::string& a, const std::string& b, PathStyle style);

// The full, clean path that path names: an absolute path, a path relative to the folder base, a
// drive alone or a path relative to a drive's current folder (Windows), or a path from the
// root of base's drive (Windows "\dir"). Empty when it names nothing.
std::string resolve(std::string_view path, const std::string& base, PathStyle style,
                    const DriveFolder& driveFolder);

// The folders from the root down to path, each as a full path: "/", "/home", "/home/anna".
// Empty when path is not absolute.
std::vector<std::string> chain(const std::string& path, PathStyle style);

// folder, a separator unless folder ends in one, then name.
std::string join(const std::string& folder, std::string_view name, PathStyle style);

} // namespace folderpath
} // namespace wrenfold::forms
