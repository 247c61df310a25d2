#include "storage/Export.h"

#include "storage/Backups.h"
#include "storage/KeptCopy.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wrenfold::exporting {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD
constexpr std::string_view NoDate = "(no date)";
constexpr std::size_t SinkPiece = std::size_t{1} << 20;

// ---- Well-formed UTF-8 -------------------------------------------------------------------

struct Sequence {
    bool wellFormed;
    std::size_t length; // of the sequence, or of the ill-formed part to replace (at least 1)
};

// The UTF-8 sequence that begins with the byte at text[i] (0x80 or above). An ill-formed one
// is replaced as a whole up to the first byte that cannot continue it.
Sequence sequenceAt(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t follow = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
    } else if (lead == 0xE0) {
        follow = 2;
        low = 0xA0;
    } else if (lead == 0xED) {
        follow = 2;
        high = 0x9F; // not a surrogate
    } else if (lead >= 0xE1 && lead <= 0xEF) {
        follow = 2;
    } else if (lead == 0xF0) {
        follow = 3;
        low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        follow = 3;
    } else if (lead == 0xF4) {
        follow = 3;
        high = 0x8F; // at most U+10FFFF
    } else {
        return {false, 1};
    }
    for (std::size_t k = 1; k <= follow; ++k) {
        if (i + k >= text.size()) {
            return {false, k};
        }
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) {
            return {false, k};
        }
    }
    return {true, follow + 1};
}

// The ASCII bytes a format writes in its own way; all others are copied as they are.
using Specials = std::array<bool, 128>;

Specials specialsOf(std::string_view bytes, bool controls = false) {
    Specials table{};
    for (const char c : bytes) {
        table[static_cast<unsigned char>(c)] = true;
    }
    if (controls) {
        for (std::size_t c = 0; c < 0x20; ++c) {
            table[c] = true;
        }
    }
    return table;
}

// Appends text to out: runs of plain characters as they are, each special byte through
// special(out, text, i), which gives the number of bytes it took (at least 1), and each
// ill-formed UTF-8 part as U+FFFD.
template <typename Special>
void appendText(std::string& out, std::string_view text, const Specials& specials,
                Special&& special) {
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (!specials[byte]) {
                ++i;
                continue;
            }
            out.append(text, run, i - run);
            i += special(out, text, i);
            run = i;
            continue;
        }
        const Sequence sequence = sequenceAt(text, i);
        if (!sequence.wellFormed) {
            out.append(text, run, i - run);
            out += Replacement;
            run = i + sequence.length;
        }
        i += sequence.length;
    }
    out.append(text, run, text.size() - run);
}

// The length of the line break at text[i] (a CR or an LF): 2 for CR LF, else 1.
std::size_t breakLength(std::string_view text, std::size_t i) {
    return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

// Text with its line breaks as LF, or (oneLine) as a blank, and nothing else changed but
// ill-formed UTF-8.
void appendPlain(std::string& out, std::string_view text, bool oneLine) {
    static const Specials specials = specialsOf("\r\n");
    appendText(out, text, specials, [oneLine](std::string& o, std::string_view t, std::size_t i) {
        o += oneLine ? ' ' : '\n';
        return breakLength(t, i);
    });
}

// The page text's lines (n line breaks make n + 1 lines).
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            i += breakLength(text, i) - 1;
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

// ---- The formats ---------------------------------------------------------------------------

// What each format writes: the opening, one page, what stands between two pages, the end.
class FormatWriter {
public:
    virtual ~FormatWriter() = default;
    virtual void begin(std::string& out, const Options& options) = 0;
    virtual void page(std::string& out, const DiaryEntry& entry, std::size_t index,
                      const std::optional<std::string>& isoDate) = 0;
    virtual void between(std::string& out) = 0;
    virtual void end(std::string& out) = 0;
};

// ---- Markdown

// Written so that every common flavour reads it the same way: CommonMark, Markdown.pl and the
// renderers that follow it (python-markdown, pandoc's strict flavour), and PHP Markdown Extra.
// Those differ in which characters a backslash escapes: Markdown.pl escapes only
// \ ` * _ { } [ ] ( ) # + - . ! and leaves the backslash before any other character, so that
// \< stays a backslash and a live tag. So the characters of that set are escaped with a
// backslash, and every other one that could open markup with a character reference: < and >,
// & where it could begin a reference, | (tables), ~ (fenced code, strike-through) and control
// characters. At the start of a line, what would open a block (a heading's underline, a list, a
// definition) is escaped too, and leading blanks, which Markdown would drop or read as code,
// are written as no-break spaces. Lines are kept by hard line breaks within a paragraph: two
// blanks at the end of the line, the one form that every flavour reads (a backslash there is
// CommonMark's alone, and stays a backslash elsewhere). Empty lines part paragraphs, as in
// the text.
class MarkdownWriter final : public FormatWriter {
public:
    void begin(std::string& out, const Options& options) override {
        if (!options.title.empty()) {
            out += "# ";
            appendInline(out, options.title, true);
            out += '\n';
            started_ = true;
        }
    }

    void page(std::string& out, const DiaryEntry& entry, std::size_t,
              const std::optional<std::string>&) override {
        if (started_) {
            out += '\n';
        }
        started_ = true;
        out += "## ";
        if (entry.DateText.empty()) {
            out += NoDate;
        } else {
            appendInline(out, entry.DateText, true);
        }
        out += '\n';
        const std::string_view memo = trimmed(entry.Memo);
        if (!memo.empty()) {
            out += "\n*";
            appendInline(out, memo, true);
            out += "*\n";
        }
        // Empty lines before and after the text mean nothing in Markdown.
        std::vector<std::string_view> lines = linesOf(entry.PageText);
        const auto first = std::find_if(lines.begin(), lines.end(),
                                        [](std::string_view line) { return !line.empty(); });
        lines.erase(lines.begin(), first);
        while (!lines.empty() && lines.back().empty()) {
            lines.pop_back();
        }
        if (!lines.empty()) {
            out += '\n';
            appendLines(out, lines);
        }
    }

    void between(std::string&) override {}
    void end(std::string&) override {}

private:
    static std::string_view trimmed(std::string_view text) {
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos) {
            return {};
        }
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    }

    // Whether an & followed by c could begin a character reference (&amp;, &#38;).
    static bool opensReference(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '#';
    }

    // A character as its numeric reference: &#124; for |.
    static void appendReference(std::string& out, unsigned char c) {
        out += "&#";
        out += std::to_string(c);
        out += ';';
    }

    static void appendInline(std::string& out, std::string_view text, bool oneLine) {
        static const Specials specials = [] {
            Specials table = specialsOf("\\`*_{}[]#<>&|~", true);
            table['\t'] = false;
            return table;
        }();
        appendText(out, text, specials,
                   [oneLine](std::string& o, std::string_view t, std::size_t i) -> std::size_t {
                       const char c = t[i];
                       switch (c) {
                       case '\r':
                       case '\n':
                           o += oneLine ? ' ' : '\n';
                           return breakLength(t, i);
                       case '<':
                           o += "&lt;";
                           return 1;
                       case '>':
                           o += "&gt;";
                           return 1;
                       case '&':
                           o += i + 1 < t.size() && opensReference(t[i + 1]) ? "&amp;" : "&";
                           return 1;
                       case '|':
                       case '~':
                           appendReference(o, static_cast<unsigned char>(c));
                           return 1;
                       case '\0':
                           o += Replacement;
                           return 1;
                       default:
                           if (static_cast<unsigned char>(c) < 0x20) {
                               appendReference(o, static_cast<unsigned char>(c));
                           } else {
                               o += '\\';
                               o += c;
                           }
                           return 1;
                       }
                   });
    }

    // The blanks at the start of a line, and what would open a block after them.
    static std::string_view appendLineStart(std::string& out, std::string_view line) {
        std::size_t i = 0;
        for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i) {
            out += line[i] == ' ' ? "&nbsp;" : "&nbsp;&nbsp;&nbsp;&nbsp;";
        }
        line.remove_prefix(i);
        if (line.empty()) {
            return line;
        }
        if (line[0] == '-' || line[0] == '+') { // a list, a heading's underline, a rule
            out += '\\';
            out += line[0];
            return line.substr(1);
        }
        if (line[0] == '=' || line[0] == ':') { // a heading's underline, a definition
            appendReference(out, static_cast<unsigned char>(line[0]));
            return line.substr(1);
        }
        // An ordered list item: digits and a . or a ) (Markdown.pl takes any number of digits).
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
            ++digits;
        }
        if (digits >= 1 && digits < line.size() && (line[digits] == '.' || line[digits] == ')')) {
            out.append(line, 0, digits);
            out += '\\';
            out += line[digits];
            return line.substr(digits + 1);
        }
        return line;
    }

    static void appendLines(std::string& out, const std::vector<std::string_view>& lines) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            appendInline(out, appendLineStart(out, lines[k]), false);
            // A hard line break only within a paragraph: before an empty line or at the end
            // of the text it means nothing.
            if (!lines[k].empty() && k + 1 < lines.size() && !lines[k + 1].empty()) {
                out += "  ";
            }
            out += '\n';
        }
    }

    bool started_ = false;
};

// ---- HTML

void appendHtml(std::string& out, std::string_view text, bool oneLine) {
    static const Specials specials = specialsOf("&<>\"'", true);
    appendText(out, text, specials,
               [oneLine](std::string& o, std::string_view t, std::size_t i) -> std::size_t {
                   const char c = t[i];
                   switch (c) {
                   case '&':
                       o += "&amp;";
                       return 1;
                   case '<':
                       o += "&lt;";
                       return 1;
                   case '>':
                       o += "&gt;";
                       return 1;
                   case '"':
                       o += "&quot;";
                       return 1;
                   case '\'':
                       o += "&#39;";
                       return 1;
                   case '\t':
                       o += c;
                       return 1;
                   case '\r':
                   case '\n':
                       o += oneLine ? ' ' : '\n';
                       return breakLength(t, i);
                   case '\0':
                       o += Replacement;
                       return 1;
                   default: {
                       // Another control character: written as a reference, which a raw one
                       // in the text would not be allowed to stand for.
                       char reference[8];
                       std::snprintf(reference, sizeof reference, "&#x%X;",
                                     static_cast<unsigned>(static_cast<unsigned char>(c)));
                       o += reference;
                       return 1;
                   }
                   }
               });
}

constexpr std::string_view HtmlHead = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)";

constexpr std::string_view HtmlStyle = R"(</title>
<style>
body { font-family: Georgia, "Times New Roman", serif; line-height: 1.5; color: #222;
       background: #fff; max-width: 42em; margin: 2em auto; padding: 0 1em; }
h1 { font-size: 1.6em; }
article { border-top: 1px solid #ccc; margin-top: 1.5em; padding-top: 0.5em; }
h2 { font-size: 1.15em; margin: 0.25em 0; }
.memo { font-style: italic; margin: 0.25em 0; }
.text { font-family: inherit; font-size: 1em; white-space: pre-wrap;
        overflow-wrap: anywhere; margin: 0.5em 0; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 11pt; }
  article { border-top-color: #999; }
  h2 { break-after: avoid; }
}
</style>
</head>
<body>
)";

class HtmlWriter final : public FormatWriter {
public:
    void begin(std::string& out, const Options& options) override {
        out += HtmlHead;
        appendHtml(out, options.title, true);
        out += HtmlStyle;
        if (!options.title.empty()) {
            out += "<h1>";
            appendHtml(out, options.title, true);
            out += "</h1>\n";
        }
    }

    void page(std::string& out, const DiaryEntry& entry, std::size_t index,
              const std::optional<std::string>& isoDate) override {
        out += "<article id=\"page-";
        out += std::to_string(index + 1);
        out += "\">\n<h2>";
        if (isoDate) {
            out += "<time datetime=\"";
            appendHtml(out, *isoDate, true);
            out += "\">";
        }
        if (entry.DateText.empty()) {
            out += NoDate;
        } else {
            appendHtml(out, entry.DateText, true);
        }
        if (isoDate) {
            out += "</time>";
        }
        out += "</h2>\n";
        if (!entry.Memo.empty()) {
            out += "<p class=\"memo\">";
            appendHtml(out, entry.Memo, true);
            out += "</p>\n";
        }
        if (!entry.PageText.empty()) {
            // The line break after <pre> is not part of its content: a text that begins with
            // an empty line keeps it.
            out += "<pre class=\"text\">\n";
            appendHtml(out, entry.PageText, false);
            out += "</pre>\n";
        }
        out += "</article>\n";
    }

    void between(std::string&) override {}
    void end(std::string& out) override { out += "</body>\n</html>\n"; }
};

// ---- JSON

void appendJsonString(std::string& out, std::string_view text) {
    static const Specials specials = specialsOf("\"\\", true);
    out += '"';
    appendText(out, text, specials,
               [](std::string& o, std::string_view t, std::size_t i) -> std::size_t {
                   const char c = t[i];
                   switch (c) {
                   case '"':
                       o += "\\\"";
                       return 1;
                   case '\\':
                       o += "\\\\";
                       return 1;
                   case '\r':
                   case '\n':
                       o += "\\n";
                       return breakLength(t, i);
                   case '\t':
                       o += "\\t";
                       return 1;
                   case '\b':
                       o += "\\b";
                       return 1;
                   case '\f':
                       o += "\\f";
                       return 1;
                   default: {
                       char escape[8];
                       std::snprintf(escape, sizeof escape, "\\u%04x",
                                     static_cast<unsigned>(static_cast<unsigned char>(c)));
                       o += escape;
                       return 1;
                   }
                   }
               });
    out += '"';
}

class JsonWriter final : public FormatWriter {
public:
    void begin(std::string& out, const Options&) override { out += '['; }

    void page(std::string& out, const DiaryEntry& entry, std::size_t,
              const std::optional<std::string>& isoDate) override {
        any_ = true;
        out += "\n  {\"date\": ";
        if (isoDate) {
            appendJsonString(out, *isoDate);
        } else {
            out += "null";
        }
        out += ", \"dateText\": ";
        appendJsonString(out, entry.DateText);
        out += ", \"memo\": ";
        appendJsonString(out, entry.Memo);
        out += ", \"text\": ";
        appendJsonString(out, entry.PageText);
        out += '}';
    }

    void between(std::string& out) override { out += ','; }
    void end(std::string& out) override { out += any_ ? "\n]\n" : "]\n"; }

private:
    bool any_ = false;
};

// ---- Plain text

class PlainTextWriter final : public FormatWriter {
public:
    void begin(std::string&, const Options&) override {}

    void page(std::string& out, const DiaryEntry& entry, std::size_t,
              const std::optional<std::string>&) override {
        if (entry.DateText.empty()) {
            out += NoDate;
        } else {
            appendPlain(out, entry.DateText, true);
        }
        out += '\n';
        if (!entry.Memo.empty()) {
            appendPlain(out, entry.Memo, true);
            out += '\n';
        }
        if (!entry.PageText.empty()) {
            out += '\n';
            appendPlain(out, entry.PageText, false);
            out += '\n';
        }
    }

    void between(std::string& out) override {
        out += "\n----------------------------------------\n\n";
    }
    void end(std::string&) override {}
};

std::unique_ptr<FormatWriter> writerFor(Format format) {
    switch (format) {
    case Format::Markdown:
        return std::make_unique<MarkdownWriter>();
    case Format::Html:
        return std::make_unique<HtmlWriter>();
    case Format::Json:
        return std::make_unique<JsonWriter>();
    case Format::PlainText:
        return std::make_unique<PlainTextWriter>();
    }
    return std::make_unique<PlainTextWriter>();
}

// ---- The run -------------------------------------------------------------------------------

// About what the export of the pages takes, so the text is seldom moved as it grows.
std::size_t expectedSize(std::span<const DiaryEntry> pages) {
    std::size_t size = 4096;
    for (const DiaryEntry& entry : pages) {
        size += entry.PageText.size() + entry.DateText.size() + entry.Memo.size() + 160;
    }
    return size + size / 16;
}

Outcome cancelled() {
    Outcome outcome;
    outcome.cancelled = true;
    return outcome;
}

Outcome failed(Status status) {
    Outcome outcome;
    outcome.status = std::move(status);
    return outcome;
}

// Writes the export into out; with a sink, hands out to it whenever it holds a piece and at
// the end, and empties it.
Outcome run(std::span<const DiaryEntry> pages, const Options& options, std::string& out,
            const Sink* sink) {
    const auto give = [&](std::size_t atLeast) -> Status {
        if (sink == nullptr || out.size() < atLeast || out.empty()) {
            return {};
        }
        Status status = (*sink)(out);
        out.clear();
        return status;
    };
    out.reserve(sink != nullptr ? SinkPiece + SinkPiece / 4 : expectedSize(pages));
    const auto writer = writerFor(options.format);
    writer->begin(out, options);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer->between(out);
        }
        const DiaryEntry& entry = pages[i];
        std::optional<std::string> isoDate;
        if (options.isoDateOf && !entry.DateText.empty()) {
            isoDate = options.isoDateOf(entry.DateText);
        }
        writer->page(out, entry, i, isoDate);
        const std::size_t done = i + 1;
        if (done % ProgressEvery == 0 && done < pages.size() && options.progress &&
            !options.progress(static_cast<double>(done) / static_cast<double>(pages.size()))) {
            return cancelled();
        }
        if (Status status = give(SinkPiece); !status) {
            return failed(std::move(status));
        }
    }
    writer->end(out);
    if (options.progress && !options.progress(1.0)) {
        return cancelled();
    }
    if (Status status = give(1); !status) {
        return failed(std::move(status));
    }
    return {};
}

// Whether path is the run's file at other: the same name, or the same file under another.
bool isSameFile(FileSystem& files, const std::string& path, const std::string& other) {
    if (other.empty()) {
        return false;
    }
    if (path == other) {
        return true;
    }
    const FileIdentity id = files.identify(path);
    return id.exists && id == files.identify(other);
}

namespace stdfs = std::filesystem;

// Where path leads: its links followed to the end (one that leads nowhere to the name it
// names), and its folder's links too, as an absolute path.
stdfs::path resolvedPath(const std::string& path) {
    std::error_code error;
    stdfs::path at = stdfs::absolute(path, error);
    if (error) {
        at = path;
    }
    for (int depth = 0; depth < 40 && stdfs::is_symlink(at, error); ++depth) {
        const stdfs::path to = stdfs::read_symlink(at, error);
        if (error) {
            break;
        }
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    const stdfs::path folder = stdfs::weakly_canonical(at.parent_path(), error);
    return (error ? at.parent_path().lexically_normal() : folder) / at.filename();
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whether a name in the diary's folder is one of the files Wrenfold keeps there, for this
// user or another: a diary, preferences or lock file, the temporary file, a kept copy of a
// diary, the sibling a save writes, or the folder of the versions.
bool isOwnName(const std::string& name, const std::string& diaryName) {
    static constexpr std::string_view Endings[] = {".dry", ".prf", ".lock"};
    static constexpr std::string_view CopyEndings[] = {DamagedCopySuffix, ChangedCopySuffix,
                                                       UnsavedCopySuffix};
    if (name == "temp.tmp" || name == BackupsFolderName ||
        (name.starts_with('.') && name.find(".saving") != std::string::npos)) {
        return true;
    }
    for (const std::string_view ending : Endings) {
        if (endsWith(name, ending)) {
            return true;
        }
    }
    for (const std::string_view copy : CopyEndings) {
        if ((!diaryName.empty() && name.starts_with(diaryName + std::string(copy))) ||
            name.find(".dry" + std::string(copy)) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Whether path leads to a file of the diary's folder that Wrenfold keeps: by its name, where
// its links lead, or as a second name of one of them (a hard link).
bool isOwnFile(FileSystem& files, const std::string& path, const AppState& state) {
    std::vector<std::string> own{state.DiaryPath, state.PrefsPath, state.TempPath};
    if (!state.DiaryPath.empty() && !state.UserName.empty()) {
        const std::string folder = FolderOfFile(files, state.DiaryPath);
        own.push_back(files.join(folder, state.UserName + ".lock"));
        for (const KeptVersion& version : ListBackups(files, folder, state.UserName)) {
            own.push_back(version.path);
        }
    }
    for (const std::string& file : own) {
        if (isSameFile(files, path, file)) {
            return true;
        }
    }
    if (state.DiaryPath.empty()) {
        return false;
    }
    std::error_code error;
    const stdfs::path target = resolvedPath(path);
    const stdfs::path diary = resolvedPath(state.DiaryPath);
    const stdfs::path folder = diary.parent_path();
    if (target.parent_path() == folder &&
        isOwnName(target.filename().string(), diary.filename().string())) {
        return true;
    }
    // Anything in the folder of the versions, at any depth.
    const stdfs::path backups = folder / std::string(BackupsFolderName);
    const stdfs::path relative = target.lexically_relative(backups);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

std::string_view extensionOf(Format format) {
    switch (format) {
    case Format::Markdown:
        return "md";
    case Format::Html:
        return "html";
    case Format::Json:
        return "json";
    case Format::PlainText:
        return "txt";
    }
    return "txt";
}

std::optional<Format> formatNamed(std::string_view name) {
    for (const Format format : {Format::Markdown, Format::Html, Format::Json, Format::PlainText}) {
        if (name == extensionOf(format)) {
            return format;
        }
    }
    return std::nullopt;
}

std::span<const DiaryEntry> pagesOf(const AppState& state) {
    const auto count = std::clamp<std::size_t>(
        state.EntryCount > 0 ? static_cast<std::size_t>(state.EntryCount) : 0, 0,
        state.Entries.size());
    return std::span<const DiaryEntry>(state.Entries.data(), count);
}

Outcome exportPages(std::span<const DiaryEntry> pages, const Options& options, std::string& bytes) {
    bytes.clear();
    return run(pages, options, bytes, nullptr);
}

Outcome exportPages(std::span<const DiaryEntry> pages, const Options& options, const Sink& sink) {
    std::string piece;
    return run(pages, options, piece, &sink);
}

Outcome exportToFile(FileSystem& files, const std::string& path, std::span<const DiaryEntry> pages,
                     const Options& options) {
    std::string bytes;
    Outcome outcome = exportPages(pages, options, bytes);
    if (!outcome.done()) {
        return outcome;
    }
    if (Status status = files.replaceFileAtomically(path, bytes); !status) {
        return failed(Status::failure("The export was not written. " + status.message()));
    }
    return outcome;
}

Outcome exportToFile(FileSystem& files, const std::string& path, const AppState& state,
                     const Options& options) {
    if (isOwnFile(files, path, state)) {
        return failed(Status::failure("\"" + path +
                                      "\" is one of the diary's own files: the export "
                                      "was not written. Choose another name."));
    }
    return exportToFile(files, path, pagesOf(state), options);
}

} // namespace wrenfold::exporting
