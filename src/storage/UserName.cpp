#include "storage/UserName.h"

#include "storage/KeptCopy.h"
#include "system/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unicase.h>
#include <unictype.h>
#include <uninorm.h>
#include <unistr.h>

namespace wrenfold {

namespace {

const std::uint8_t* bytesOf(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

bool isUtf8(std::string_view text) {
    return u8_check(bytesOf(text), text.size()) == nullptr;
}

// The code points of well-formed UTF-8.
std::vector<ucs4_t> codePoints(std::string_view utf8) {
    std::vector<ucs4_t> codes;
    for (std::size_t i = 0; i < utf8.size();) {
        ucs4_t code = 0;
        const int length = u8_mbtouc(&code, bytesOf(utf8) + i, utf8.size() - i);
        codes.push_back(code);
        i += static_cast<std::size_t>(std::max(length, 1));
    }
    return codes;
}

void append(ucs4_t code, std::string& out) {
    std::uint8_t bytes[6];
    const int length = u8_uctomb(bytes, code, static_cast<int>(sizeof bytes));
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(std::max(length, 0)));
}

// Well-formed UTF-8 in the composed form.
std::string composed(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    std::size_t length = 0;
    std::uint8_t* normal = u8_normalize(UNINORM_NFC, bytesOf(utf8), utf8.size(), nullptr, &length);
    if (normal == nullptr) {
        // Only memory running out stops it; the text is kept as it is, as an earlier version
        // took every name.
        return std::string(utf8);
    }
    const std::unique_ptr<std::uint8_t, decltype(&std::free)> held(normal, &std::free);
    return std::string(reinterpret_cast<const char*>(normal), length);
}

// A character that is not seen: Unicode's default ignorable code points (the joiners, the
// marks of the writing direction, the soft hyphen, the variation selectors, the fillers) and
// every other format character.
bool isUnseen(ucs4_t code) {
    return uc_is_property_default_ignorable_code_point(code) ||
           uc_is_general_category(code, UC_CATEGORY_Cf);
}

// A control character, or a character that breaks a line or a paragraph.
bool isControl(ucs4_t code) {
    return uc_is_general_category(code, UC_CATEGORY_Cc) ||
           uc_is_general_category(code, UC_CATEGORY_Zl) ||
           uc_is_general_category(code, UC_CATEGORY_Zp);
}

bool isBlankOrDot(ucs4_t code) {
    return code == '.' || uc_is_property_white_space(code);
}

// Windows keeps these names for devices, with any extension, in any case.
bool isReservedDeviceName(std::string_view name) {
    std::string stem(name.substr(0, name.find('.')));
    std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    });
    for (const std::string_view device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
        if (stem == device) {
            return true;
        }
    }
    // COM and LPT with a digit, or a superscript one, two or three.
    if (stem.starts_with("com") || stem.starts_with("lpt")) {
        const std::string_view number = std::string_view(stem).substr(3);
        return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') ||
               number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
    }
    return false;
}

// The length of the longest file name derived from a user's file name of nameLength bytes.
std::size_t longestDerivedName(const FileSystem& files, std::size_t nameLength) {
    std::size_t longest = nameLength + LockFileEnding.size(); // the lock is written in place
    for (const auto ending : {DiaryFileEnding, PreferencesFileEnding}) {
        const std::size_t file = nameLength + ending.size();
        const std::size_t copy = file + LongestCopyEnding();
        longest =
            std::max({longest, copy, files.siblingNameLength(file), files.siblingNameLength(copy)});
    }
    return longest;
}

// Lengths are in bytes of the file name's UTF-8, as the file system counts them.
std::string tooLong(std::size_t length, FileSystem& files, const std::string& folder) {
    const std::size_t limit = files.nameLimit(folder);
    const std::size_t longest = longestDerivedName(files, length);
    if (longest <= limit) {
        return {};
    }
    const std::size_t room = limit + length >= longest ? limit + length - longest : 0;
    return "This user name is too long for the names of its files in this folder: it can take "
           "up at most " +
           std::to_string(room) +
           " bytes (a letter of the English alphabet takes one, other characters two to four).";
}

} // namespace

std::optional<std::string> ComposedUserName(std::string_view typed) {
    if (!isUtf8(typed)) {
        return std::nullopt;
    }
    std::string seen;
    seen.reserve(typed.size());
    for (const ucs4_t code : codePoints(typed)) {
        if (!isUnseen(code)) {
            append(code, seen);
        }
    }
    return composed(seen);
}

std::string UserFileName(std::string_view typed) {
    const std::optional<std::string> name = ComposedUserName(typed);
    return name ? composed(LowerCase(*name)) : std::string();
}

std::string UserNameProblem(std::string_view typed, FileSystem& files, const std::string& folder) {
    const std::optional<std::string> name = ComposedUserName(typed);
    if (!name) {
        return "A user name must be UTF-8 text.";
    }
    if (name->empty()) {
        return typed.empty() ? "Please type a user name."
                             : "A user name needs at least one character that can be seen.";
    }
    const std::vector<ucs4_t> codes = codePoints(*name);
    if (std::any_of(codes.begin(), codes.end(), isControl)) {
        return "A user name cannot hold control characters or line breaks.";
    }
    for (const char c : *name) {
        if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
            return std::string("A user name cannot hold the character \"") + c + "\".";
        }
    }
    if (isBlankOrDot(codes.front()) || isBlankOrDot(codes.back())) {
        return "A user name cannot begin or end with a blank or a dot.";
    }
    if (isReservedDeviceName(*name)) {
        return "\"" + *name + "\" is a name the system keeps for a device.";
    }
    return tooLong(UserFileName(*name).size(), files, folder);
}

std::string ExistingUserFileName(std::string_view typed, FileSystem& files,
                                 const std::string& folder) {
    const std::string name = UserFileName(typed);
    const auto hasFiles = [&](const std::string& base) {
        for (const std::string_view ending : {DiaryFileEnding, PreferencesFileEnding}) {
            if (files.nameExists(files.join(folder, base + std::string(ending)), true)) {
                return true;
            }
        }
        return false;
    };
    if (name.empty() || hasFiles(name)) {
        return name;
    }
    if (const std::string earlier = LowerCase(typed); earlier != name && hasFiles(earlier)) {
        return earlier;
    }
    // Another spelling of the same name, the first in the order of the bytes.
    std::vector<std::string> names;
    if (!files.listFiles(folder, names)) {
        return name;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& file : names) {
        for (const std::string_view ending : {DiaryFileEnding, PreferencesFileEnding}) {
            if (file.size() > ending.size() && file.ends_with(ending)) {
                const std::string base = file.substr(0, file.size() - ending.size());
                if (UserFileName(base) == name) {
                    return base;
                }
            }
        }
    }
    return name;
}

std::string LowerCase(std::string_view utf8) {
    std::string lower;
    lower.reserve(utf8.size());
    ForEachUtf8Character(
        utf8,
        [&](char32_t code, std::string_view) {
            if (code == 0x130) {
                lower += "i\xCC\x87"; // capital I with dot above: i and the combining dot
            } else {
                append(uc_tolower(code), lower);
            }
        },
        [&](char byte) { lower += byte; }); // not UTF-8: kept as it is
    return lower;
}

} // namespace wrenfold
