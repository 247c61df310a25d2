#pragma once

#include "storage/AppState.h"
#include "system/FileSystem.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The diary in open formats: Markdown, one self-contained HTML file, JSON and plain text.
//
// The texts of a page are UTF-8 (the page text's lines joined by CR LF). What is written is
// UTF-8 too, with LF line ends: every line break of a text (CR LF, a lone CR or a lone LF) is
// one LF, and a byte that is not part of well-formed UTF-8 is written as U+FFFD, so that every
// file written is well-formed UTF-8. Everything else survives as it is.
namespace wrenfold::exporting {

enum class Format { Markdown, Html, Json, PlainText };

// The usual file name extension, without the dot: "md", "html", "json", "txt".
std::string_view extensionOf(Format format);
// The format of such a name ("md", "html", "json" or "txt"); nothing for any other.
std::optional<Format> formatNamed(std::string_view name);

// The ISO 8601 form (yyyy-mm-dd) of a page's date as written, or nothing where it cannot be
// read. Storage cannot read the system's long dates: the caller hands in the clock's reading.
using IsoDateOf = std::function<std::optional<std::string>(const std::string& dateText)>;
// Told the fraction of the pages written (0 to 1), every ProgressEvery pages and once at the
// end with 1; false stops the export.
using Progress = std::function<bool(double fraction)>;
// Takes the next piece of the export; a failure stops it.
using Sink = std::function<Status(std::string_view bytes)>;

inline constexpr std::size_t ProgressEvery = 256;

struct Options {
    Format format = Format::Markdown;
    // The heading above the pages in Markdown and HTML, and the HTML page's title.
    std::string title = "Diary";
    IsoDateOf isoDateOf; // none: no page has an ISO date
    Progress progress;   // none: nothing is told
};

// How an export ended: whole, stopped by the progress callback, or failed (status says why).
struct Outcome {
    Status status;
    bool cancelled = false;

    bool done() const { return status.ok() && !cancelled; }
};

// The pages of the book in use: entries 0 to EntryCount - 1 (never beyond Entries).
std::span<const DiaryEntry> pagesOf(const AppState& state);

// Writes the export of the pages to bytes (replacing what it held). A cancelled export leaves
// what was written up to then.
Outcome exportPages(std::span<const DiaryEntry> pages, const Options& options, std::string& bytes);
// The same, given to sink piece by piece as it is written (in pieces of about a megabyte).
Outcome exportPages(std::span<const DiaryEntry> pages, const Options& options, const Sink& sink);

// Writes the export of the pages to the file at path, replaced atomically: a cancelled or
// failed export leaves the file as it was.
Outcome exportToFile(FileSystem& files, const std::string& path, std::span<const DiaryEntry> pages,
                     const Options& options);
// The export of the book in use. A path that leads to one of the files Wrenfold keeps in the
// diary's folder is refused, and nothing is written: the diary, the preferences, the lock and
// the temporary file, any user's, the kept copies, a save's siblings and the versions and
// their folder; by name, through links (where they lead) or as a second name of the file.
Outcome exportToFile(FileSystem& files, const std::string& path, const AppState& state,
                     const Options& options);

} // namespace wrenfold::exporting
