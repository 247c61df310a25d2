/*
 * Finds, among the names in a folder, the copies of a diary file that file-syncing tools leave
 * beside it when two devices changed it. copyToolOf cuts the diary's stem off a candidate's name
 * and tests the remainder against the naming form of four tools; conflictCopiesOf does so for a
 * whole folder and drops names that belong to another user's diary. The matchers work on names
 * alone and eat their text from the front, so the order of the steps in each chain is the order of
 * the parts in the name.
 */
#include "storage/ConflictCopies.h"

#include "storage/UserName.h"

#include <algorithm>
#include <cctype>

namespace wrenfold::conflicts {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Takes count digits from the front of text into value.
bool takeNumber(std::string_view& text, std::size_t count, int& value) {
    // Testing the length first keeps the loop within the text. On a failure text is left as it
    // was, though value may hold part of a number.
    if (text.size() < count) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!isDigit(text[i])) {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(count);
    return true;
}

// Removes expected from the front when it stands there; otherwise text is unchanged and another
// form can be tried.
bool take(std::string_view& text, std::string_view expected) {
    if (!text.starts_with(expected)) {
        return false;
    }
    text.remove_prefix(expected.size());
    return true;
}

// A date, "YYYYMMDD" or with separator "YYYY-MM-DD", taken from the front of text.
bool takeDate(std::string_view& text, std::string_view separator) {
    int year = 0;
    int month = 0;
    int day = 0;
    // The day is held to 31 whatever the month, which is enough to tell the form of a name.
    return takeNumber(text, 4, year) && take(text, separator) && takeNumber(text, 2, month) &&
           take(text, separator) && takeNumber(text, 2, day) && year >= 1970 && month >= 1 &&
           month <= 12 && day >= 1 && day <= 31;
}

// A time "HHMMSS" taken from the front of text.
bool takeTime(std::string_view& text) {
    int hour = 0;
    int minute = 0;
    int second = 0;
    // A second of 60 is let through for a leap second.
    return takeNumber(text, 2, hour) && takeNumber(text, 2, minute) &&
           takeNumber(text, 2, second) && hour < 24 && minute < 60 && second < 61;
}

// ".sync-conflict-20270101-120000-ABCDEFG": the device's short id is seven characters of
// base 32 (A to Z, 2 to 7).
bool isSyncthing(std::string_view rest) {
    // After the date and time exactly seven characters must remain, so a longer or shorter ending
    // is refused before its letters are looked at.
    if (!take(rest, ".sync-conflict-") || !takeDate(rest, "") || !take(rest, "-") ||
        !takeTime(rest) || !take(rest, "-") || rest.size() != 7) {
        return false;
    }
    return std::all_of(rest.begin(), rest.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7'); });
}

// " (conflicted copy 2027-01-01 120000)".
bool isNextcloud(std::string_view rest) {
    return take(rest, " (conflicted copy ") && takeDate(rest, "-") && take(rest, " ") &&
           takeTime(rest) && rest == ")";
}

// " (Laptop's conflicted copy 2027-01-01)" or "... 2027-01-01 (2))".
bool isDropbox(std::string_view rest) {
    if (!take(rest, " (")) {
        return false;
    }
    // The machine's name ends at the earliest mark of either spelling. The straight and the curly
    // apostrophe differ in length, so the size is kept along with the place.
    std::size_t mark = std::string_view::npos;
    std::size_t markSize = 0;
    for (const std::string_view apostrophe :
         {std::string_view("'s conflicted copy "), std::string_view("\u2019s conflicted copy ")}) {
        const std::size_t at = rest.find(apostrophe);
        if (at != std::string_view::npos && at < mark) {
            mark = at;
            markSize = apostrophe.size();
        }
    }
    // A mark at position 0 would leave the machine without a name.
    if (mark == 0 || mark == std::string_view::npos) {
        return false;
    }
    const std::string_view machine = rest.substr(0, mark);
    if (machine.find_first_of("()/") != std::string_view::npos) {
        return false;
    }
    rest.remove_prefix(mark + markSize);
    if (!takeDate(rest, "-")) {
        return false;
    }
    // A further copy of the same day carries a number: from "2))" one digit is taken, and "))"
    // must remain, closing the number and the whole.
    if (take(rest, " (")) {
        const std::size_t digits = static_cast<std::size_t>(
            std::find_if(rest.begin(), rest.end(), [](char c) { return !isDigit(c); }) -
            rest.begin());
        if (digits == 0 || digits > 4) {
            return false;
        }
        rest.remove_prefix(digits);
        return rest == "))";
    }
    return rest == ")";
}

// "-laptop": the machine's name, which starts with a letter or a digit.
bool isOneDrive(std::string_view rest) {
    // The cast is needed because std::isalnum is undefined for a negative char, as bytes beyond
    // ASCII can be.
    if (!take(rest, "-") || rest.empty() || rest.size() > 63 ||
        !std::isalnum(static_cast<unsigned char>(rest.front()))) {
        return false;
    }
    return std::all_of(rest.begin(), rest.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

} // namespace

std::optional<Tool> copyToolOf(std::string_view diaryName, std::string_view candidate) {
    // Both names must carry the diary ending, with a stem before it in the diary's name, and the
    // diary is not a copy of itself.
    if (diaryName == "temp.tmp" || candidate.starts_with("temp.tmp") ||
        !diaryName.ends_with(DiaryFileEnding) || diaryName.size() == DiaryFileEnding.size() ||
        !candidate.ends_with(DiaryFileEnding) || candidate == diaryName) {
        return std::nullopt;
    }
    std::string_view stem = diaryName.substr(0, diaryName.size() - DiaryFileEnding.size());
    std::string_view rest = candidate.substr(0, candidate.size() - DiaryFileEnding.size());
    // With the stem "ann", a candidate stem of "ann-laptop" leaves "-laptop" for the matchers.
    if (!take(rest, stem)) {
        return std::nullopt;
    }
    // At most one form fits, so the order of the tests does not matter: they begin with a dot, a
    // bracket or a hyphen, and the two with a bracket differ in what precedes "conflicted copy".
    if (isSyncthing(rest)) {
        return Tool::Syncthing;
    }
    if (isNextcloud(rest)) {
        return Tool::Nextcloud;
    }
    if (isDropbox(rest)) {
        return Tool::Dropbox;
    }
    if (isOneDrive(rest)) {
        return Tool::OneDrive;
    }
    return std::nullopt;
}

std::vector<Copy> conflictCopiesOf(std::string_view diaryName,
                                   const std::vector<std::string>& folderNames) {
    std::vector<Copy> copies;
    for (const std::string& name : folderNames) {
        const auto tool = copyToolOf(diaryName, name);
        if (!tool) {
            continue;
        }
        // This form also fits a user whose name extends another's: beside the diary of "ann", that
        // of "ann-lee" looks like a copy from a machine "lee". A preferences file with the same
        // stem shows that it is a user's own diary, so it is passed over.
        if (*tool == Tool::OneDrive) {
            const std::string preferences = name.substr(0, name.size() - DiaryFileEnding.size()) +
                                            std::string(PreferencesFileEnding);
            if (std::find(folderNames.begin(), folderNames.end(), preferences) !=
                folderNames.end()) {
                continue;
            }
        }
        // The copies come out in the order of folderNames.
        copies.push_back({name, *tool});
    }
    return copies;
}

} // namespace wrenfold::conflicts
