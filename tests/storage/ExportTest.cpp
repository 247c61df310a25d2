/*
 * Checks the export of diary pages to Markdown, HTML, JSON and plain text, from the exact bytes up
 * to the file on disk. Tests of the text run exportPages into a string or a sink; tests of files
 * run exportToFile in a temporary folder and read the result back. Options carry the format, the
 * title, the date reader and the progress callback, whose answer can cancel the run. The file
 * tests also check that a cancelled, failed or refused export leaves what was there as it was.
 */
#include "storage/Export.h"

#include "support/ForwardingFileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace wrenfold::exporting {
namespace {

namespace fs = std::filesystem;

// Five pages: quotes and & in a memo, lines with an empty one between, an empty page,
// Cyrillic and emoji (under a date the clock cannot read), markup of every kind, and an
// undated page whose text ends with a line break.
std::vector<DiaryEntry> fixturePages() {
    return {
        {"First line\r\nSecond line\r\n\r\nAfter an empty line", "Monday, 4 March 2024",
         "He said \"hello\" & 'bye'"},
        {"", "Tuesday, 5 March 2024", ""},
        {"Привет, мир! 👋🏽\r\nПока 😀", "Среда, 6 марта 2024 г.",
         "Погода 🌧️"},
        {"<script>alert(1)</script> & friends &amp;\r\n"
         "# Not a heading\r\n"
         "* not a list\r\n"
         "1. not numbered\r\n"
         "_under_ `code` [link](http://x) \\ back | pipe ~strike~\r\n"
         "> not a quote\r\n"
         "    four spaces\r\n"
         "---",
         "Thursday, 7 March 2024", "<b>bold?</b>"},
        {"Tab\there\r\nlast line\r\n", "", "  spaced memo  "},
    };
}

// The clock's reading of the English long dates of the fixture.
std::optional<std::string> englishIsoDate(const std::string& dateText) {
    static const std::map<std::string, std::string> known = {
        {"Monday, 4 March 2024", "2024-03-04"},
        {"Tuesday, 5 March 2024", "2024-03-05"},
        {"Thursday, 7 March 2024", "2024-03-07"},
    };
    const auto found = known.find(dateText);
    // A date that is not in the table, such as the Cyrillic one or the empty one, has no ISO form.
    // That is how the fixture reaches the exporters' handling of unreadable dates.
    if (found == known.end()) {
        return std::nullopt;
    }
    return found->second;
}

Options optionsFor(Format format) {
    Options options;
    options.format = format;
    options.title = "Ann's diary";
    options.isoDateOf = englishIsoDate;
    return options;
}

// The check is an EXPECT because gtest's ASSERT macros return without a value and so cannot stand
// in a function that returns a string. After a failure the caller still gets whatever bytes were
// written.
std::string exported(const std::vector<DiaryEntry>& pages, const Options& options) {
    std::string bytes;
    const Outcome outcome = exportPages(pages, options, bytes);
    EXPECT_TRUE(outcome.done()) << outcome.status.message();
    return bytes;
}

// Binary mode keeps CR and LF as they are on disk. A file that cannot be opened reads as an empty
// string, so callers that need the file to exist must check for that.
std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A new folder for one test, removed with its contents when the object goes out of scope. Declare
// it before anything that still uses its files, since locals are destroyed in reverse order.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "wrenfold-export-XXXXXX").string();
        // mkdtemp replaces the six X's in the string's own buffer, so pattern holds the real
        // folder name only after this call. The failure is added without a return because a
        // constructor cannot use gtest's fatal checks.
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "no temporary folder";
        }
        path_ = pattern;
    }
    ~TempFolder() { fs::remove_all(path_); }
    // An empty name gives the folder itself with a separator at the end, as joining a path with an
    // empty one does. Several tests below rely on that to name the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// The temporary stream is closed at the end of the statement, so the bytes can be read by the very
// next line. An existing file is emptied first.
void writeWhole(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A book of so many short pages, each different.
std::vector<DiaryEntry> bookOf(std::size_t pages) {
    std::vector<DiaryEntry> book;
    for (std::size_t i = 0; i < pages; ++i) {
        // Markup characters and a line break stand in each page so that escaping is at work
        // throughout a long book, and the numbers make a lost, doubled or swapped page show up as
        // a difference.
        book.push_back({"Page " + std::to_string(i) + "\r\n<b> & \"" + std::to_string(i) + "\"",
                        "Day " + std::to_string(i), "memo " + std::to_string(i)});
    }
    return book;
}

TEST(Export, EachFormatIsItsGoldenFile) {
    const std::pair<Format, const char*> cases[] = {
        {Format::Markdown, "export.md"},
        {Format::Html, "export.html"},
        {Format::Json, "export.json"},
        {Format::PlainText, "export.txt"},
    };
    const fs::path golden = fs::path(WRENFOLD_TEST_SOURCE_DIR) / "storage" / "golden";
    for (const auto& [format, name] : cases) {
        SCOPED_TRACE(name);
        const std::string expected = readWhole(golden / name);
        // A golden file that is missing reads as empty. Stopping here reports that plainly instead
        // of as a difference from the whole export.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(exported(fixturePages(), optionsFor(format)), expected);
    }
}

// What would open markup, as every flavour reads it: a backslash only before the characters
// that Markdown.pl escapes too, a character reference before any other; what would open a
// block at the start of a line.
TEST(Export, MarkdownEscapesWhatWouldBeReadAsMarkup) {
    // Position decides much of this. In "===" only the first sign is written as a reference,
    // because that already keeps the line from being read as an underline, while the = inside "a:
    // b = c" stays. Leading blanks become &nbsp;, one for each space and four for a tab, yet the
    // dash after them is still escaped. An & is replaced only where it could begin a reference, so
    // "a & b &" is unchanged. The last case adds its NUL as a character because a literal would
    // end there.
    const struct {
        std::string line;
        std::string written;
    } cases[] = {
        {"+ plus", "\\+ plus"},
        {"- minus", "\\- minus"},
        {"===", "&#61;=="},
        {": not a definition", "&#58; not a definition"},
        {"a: b = c", "a: b = c"},
        {"2) two", "2\\) two"},
        {"1234567890. long, still a list for Markdown.pl",
         "1234567890\\. long, still a list for Markdown.pl"},
        {"&#38; and &copy;", "&amp;\\#38; and &amp;copy;"},
        {"a & b &", "a & b &"},
        {"  - item", "&nbsp;&nbsp;\\- item"},
        {"\tcode", "&nbsp;&nbsp;&nbsp;&nbsp;code"},
        {"<!-- note -->", "&lt;!-- note --&gt;"},
        {"\\<script>", "\\\\&lt;script&gt;"},
        {"> quote >", "&gt; quote &gt;"},
        {"![image](x.png) {#id}", "!\\[image\\](x.png) \\{\\#id\\}"},
        {"a | b ~~c~~", "a &#124; b &#126;&#126;c&#126;&#126;"},
        {"`code` *em* _em_", "\\`code\\` \\*em\\* \\_em\\_"},
        {std::string("stx\x02 nul") + '\0' + " tab\tdel\x7F", "stx&#2; nul\uFFFD tab\tdel\x7F"},
    };
    Options options;
    // Without a title the output starts at the page's own heading, so the expected text is just
    // that heading, an empty line and the written line.
    options.title.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // An empty date text gives the heading "(no date)". The format is left at its default,
        // which is Markdown.
        EXPECT_EQ(exported({{c.line, "", ""}}, options), "## (no date)\n\n" + c.written + "\n");
    }
}

TEST(Export, AScriptInAPageIsShownAsTextInHtml) {
    // Each place that takes outside text gets its own attempt to open a tag: page text, date,
    // memo, title and the ISO date. The numbers in the alerts tell which of them came through.
    const std::vector<DiaryEntry> pages = {
        {"<script>alert(1)</script>\r\n<img src=x onerror=alert(2)>", "<script>alert(3)</script>",
         "\"><script>alert(4)</script>"},
    };
    Options options = optionsFor(Format::Html);
    options.title = "</title><script>alert(5)</script>";
    // The ISO date goes into an attribute, so the quote matters as much as the angle brackets:
    // left as it is, it would end datetime early. The expected output below has it as &quot;.
    options.isoDateOf = [](const std::string&) { return std::string("\"><script>x</script>"); };
    const std::string html = exported(pages, options);
    // Nothing that a page or the caller gave opens a tag; the only < are the file's own.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;\n&lt;img src=x "
                        "onerror=alert(2)&gt;</pre>"),
              std::string::npos);
    EXPECT_NE(html.find("<p class=\"memo\">&quot;&gt;&lt;script&gt;alert(4)&lt;/script&gt;</p>"),
              std::string::npos);
    EXPECT_NE(html.find("<time datetime=\"&quot;&gt;&lt;script&gt;x&lt;/script&gt;\">"),
              std::string::npos);
    // Self-contained: no script, no address of anything outside the file.
    for (const char* outside : {"<link", "href", "url(", "@import", "://"}) {
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    }
}

// Every format: each line break is one LF, an ill-formed byte is U+FFFD, the rest survives.
TEST(Export, LineBreaksBecomeLfAndIllFormedUtf8BecomesReplacement) {
    // The bad bytes show how replacements are counted. FF can begin nothing and gives one. C3
    // lacks its second byte and gives one, while the bracket after it survives. E2 82 is the start
    // of a three-byte character and gives one for both bytes together.
    const std::vector<DiaryEntry> pages = {
        {"a\rb\nc\r\nd \xC3\xA9 \xF0\x9F\x98\x80 bad:\xFF\xC3(\xE2\x82 end", "", ""},
    };
    // JSON writes a line break as the two characters \n inside its string. Markdown puts two
    // spaces before the LF, which makes a hard break; a bare LF would join the lines when
    // rendered.
    const struct {
        Format format;
        std::string expected;
    } cases[] = {
        {Format::PlainText, "a\nb\nc\nd é 😀 bad:\uFFFD\uFFFD(\uFFFD end"},
        {Format::Json, "a\\nb\\nc\\nd é 😀 bad:\uFFFD\uFFFD(\uFFFD end"},
        {Format::Html, "a\nb\nc\nd é 😀 bad:\uFFFD\uFFFD(\uFFFD end"},
        {Format::Markdown, "a  \nb  \nc  \nd é 😀 bad:\uFFFD\uFFFD(\uFFFD end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(extensionOf(c.format));
        const std::string bytes = exported(pages, optionsFor(c.format));
        EXPECT_NE(bytes.find(c.expected), std::string::npos) << bytes;
        EXPECT_EQ(bytes.find('\r'), std::string::npos);
    }
}

TEST(Export, JsonEscapesControlCharactersQuotesAndBackslashes) {
    const std::vector<DiaryEntry> pages = {
        {std::string("q\" b\\ t\t nul") + '\0' + " bell\a esc\x1B del\x7F", "d", "m"},
    };
    Options options;
    options.format = Format::Json;
    EXPECT_EQ(exported(pages, options),
              "[\n  {\"date\": null, \"dateText\": \"d\", \"memo\": \"m\", \"text\": "
              "\"q\\\" b\\\\ t\\t nul\\u0000 bell\\u0007 esc\\u001b del\x7F\"}\n]\n");
    // A book without pages is still a valid JSON array.
    EXPECT_EQ(exported({}, options), "[]\n");
}

// The export of a book, read back by Python's json: every page and every character.
TEST(Export, JsonParsesWithPythonAndHoldsEveryPage) {
    // The shell's own lookup sets the exit status, so a machine without Python skips the test
    // instead of failing it.
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is not installed";
    }
    std::vector<DiaryEntry> pages = fixturePages();
    // This page holds what JSON and UTF-8 make hardest: raw control codes, an overlong sequence, a
    // NUL, the line separator U+2028, an encoded surrogate as the date, and a memo made of quotes
    // and backslashes.
    pages.push_back({std::string("controls \x01\x1F\b\f and bad \xC0\xAF") + '\0' + " \u2028",
                     "\xED\xA0\x80", "\\\"\\"});
    const TempFolder folder;
    const std::string exportPath = folder.file("diary.json");
    auto files = makeNativeFileSystem();
    const Outcome outcome = exportToFile(*files, exportPath, pages, optionsFor(Format::Json));
    ASSERT_TRUE(outcome.done()) << outcome.status.message();
    // Python writes each page's four values back as UTF-8, each ended by a NUL.
    const std::string script = folder.file("read.py");
    // The values go through a file in binary mode, so neither the console's encoding nor its line
    // breaks can alter them. A failed assert in the script ends Python with a non-zero status,
    // which the check of the command catches.
    writeWhole(script, "import json, sys\n"
                       "pages = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                       "assert isinstance(pages, list)\n"
                       "with open(sys.argv[2], 'wb') as out:\n"
                       "    for p in pages:\n"
                       "        assert set(p) == {'date', 'dateText', 'memo', 'text'}\n"
                       "        for v in (p['date'] or '(null)', p['dateText'], p['memo'],\n"
                       "                  p['text']):\n"
                       "            out.write(v.encode('utf-8') + b'\\0')\n");
    const std::string values = folder.file("values");
    const std::string command =
        "python3 '" + script + "' '" + exportPath + "' '" + values + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::vector<std::string> expected;
    for (const DiaryEntry& page : pages) {
        // The script writes "(null)" for a missing date, so the same word is expected here for a
        // date that has no ISO form.
        expected.push_back(englishIsoDate(page.DateText).value_or("(null)"));
        expected.push_back(page.DateText);
        expected.push_back(page.Memo);
        std::string text = page.PageText;
        // Each round looks for a CR LF again from the start and makes it one LF, so the loop ends
        // once none is left.
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) {
            text.replace(at, 2, "\n");
        }
        expected.push_back(text);
    }
    // The ill-formed bytes of the last page, as Python reads them.
    expected[expected.size() - 1] =
        std::string("controls \x01\x1F\b\f and bad \uFFFD\uFFFD") + '\0' + " \u2028";
    expected[expected.size() - 3] = "\uFFFD\uFFFD\uFFFD";
    std::string joined;
    for (const std::string& value : expected) {
        // A NUL is added after each value, the last one too, just as the script does. The page
        // texts that contain a NUL themselves still compare correctly, because the whole files are
        // compared and not split.
        joined += value + '\0';
    }
    EXPECT_EQ(readWhole(values), joined);
}

TEST(Export, ProgressIsToldEveryFewHundredPagesAndOnceAtTheEnd) {
    const std::vector<DiaryEntry> book = bookOf(1000);
    std::vector<double> told;
    Options options;
    options.format = Format::Html;
    options.progress = [&](double fraction) {
        told.push_back(fraction);
        return true;
    };
    std::string bytes;
    ASSERT_TRUE(exportPages(book, options, bytes).done());
    // Progress is told after every 256 pages: 256, 512 and 768 of 1000 give the first three
    // fractions, and the end gives 1.0. No page count is divided by zero for an empty book, which
    // gets the single call with 1.0.
    EXPECT_EQ(told, (std::vector<double>{0.256, 0.512, 0.768, 1.0}));

    told.clear();
    ASSERT_TRUE(exportPages({}, options, bytes).done());
    EXPECT_EQ(told, std::vector<double>{1.0});
}

// A cancel at any call, the last one too, leaves a file to be replaced as it was.
TEST(Export, ACancelledExportWritesNothing) {
    const std::vector<DiaryEntry> book = bookOf(1000);
    const TempFolder folder;
    const std::string path = folder.file("out.md");
    auto files = makeNativeFileSystem();
    // For 1000 pages there are four calls. With stopAt 1 the first answer is already false; with 4
    // the first three are true and the call at the end cancels. The last call therefore has to
    // come before the file is replaced.
    for (const int stopAt : {1, 4}) {
        SCOPED_TRACE(stopAt);
        writeWhole(path, "what was there");
        int calls = 0;
        Options options;
        options.progress = [&](double) { return ++calls < stopAt; };
        const Outcome outcome = exportToFile(*files, path, book, options);
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_FALSE(outcome.done());
        // No further call may follow the one that cancelled.
        EXPECT_EQ(calls, stopAt);
        EXPECT_EQ(readWhole(path), "what was there");
    }
}

// Overrides only the final replacement, so the export runs through and fails at the moment of
// writing. It touches no file, which lets the test check the old content afterwards.
class FailingReplace final : public test::ForwardingFileSystem {
public:
    Status replaceFileAtomically(const std::string& path, std::string_view) override {
        return Status::failure("Could not write \"" + path + "\": No space left on device.");
    }
};

TEST(Export, AFailedWriteIsReportedAndLeavesTheFile) {
    const TempFolder folder;
    const std::string path = folder.file("out.txt");
    writeWhole(path, "what was there");
    FailingReplace failing;
    const Outcome full = exportToFile(failing, path, fixturePages(), {});
    EXPECT_FALSE(full.done());
    EXPECT_FALSE(full.cancelled);
    // The caller's message is a fixed sentence followed by the file system's own, so the path and
    // the cause both reach the user.
    EXPECT_EQ(full.status.message(), "The export was not written. Could not write \"" + path +
                                         "\": No space left on device.");
    EXPECT_EQ(readWhole(path), "what was there");

    auto files = makeNativeFileSystem();
    const Outcome noFolder =
        exportToFile(*files, folder.file("missing/out.txt"), fixturePages(), {});
    EXPECT_FALSE(noFolder.done());
    EXPECT_NE(noFolder.status.message().find("missing"), std::string::npos)
        << noFolder.status.message();
    // The empty name makes the target the folder itself, which cannot be replaced by a file.
    const Outcome aFolder = exportToFile(*files, folder.file(""), fixturePages(), {});
    EXPECT_FALSE(aFolder.done());
}

TEST(Export, TheRunsOwnFilesAreNeverReplaced) {
    const TempFolder folder;
    AppState state;
    state.DiaryPath = folder.file("ann.dry");
    state.PrefsPath = folder.file("ann.prf");
    state.TempPath = folder.file("temp.tmp");
    state.Entries = fixturePages();
    // Five pages are in the table but two are in use, so the export to another file further down
    // shows whether the count is respected.
    state.EntryCount = 2;
    writeWhole(state.DiaryPath, "the diary");
    writeWhole(state.PrefsPath, "the preferences");
    // The hard link is the same file under a harmless name. Comparing paths would let it through,
    // so the refusal has to compare the files themselves.
    fs::create_hard_link(state.DiaryPath, folder.file("linked.md"));
    auto files = makeNativeFileSystem();
    for (const std::string& path :
         {state.DiaryPath, state.PrefsPath, state.TempPath, folder.file("linked.md")}) {
        SCOPED_TRACE(path);
        const Outcome outcome = exportToFile(*files, path, state, {});
        EXPECT_FALSE(outcome.done());
        EXPECT_NE(outcome.status.message().find("one of the diary's own files"), std::string::npos);
    }
    EXPECT_EQ(readWhole(state.DiaryPath), "the diary");
    EXPECT_EQ(readWhole(state.PrefsPath), "the preferences");
    // The temporary file was never created, so its path is refused on the name alone, and the
    // refused export must not create it.
    EXPECT_FALSE(fs::exists(state.TempPath));

    // Another file: the pages in use, and only those.
    const std::string other = folder.file("ann.txt");
    ASSERT_TRUE(exportToFile(*files, other, state, optionsFor(Format::PlainText)).done());
    // In plain text the memo follows the date directly and an empty line parts them from the page
    // text. The second page has neither memo nor text, so only its date line is left after the
    // rule.
    EXPECT_EQ(readWhole(other), "Monday, 4 March 2024\nHe said \"hello\" & 'bye'\n\nFirst line\n"
                                "Second line\n\nAfter an empty line\n\n"
                                "----------------------------------------\n\n"
                                "Tuesday, 5 March 2024\n");
}

// Every file Wrenfold keeps in the diary's folder, this user's or another's, named directly,
// through a link or through a linked folder: refused, and nothing there changes.
TEST(Export, EveryFileOfTheFolderIsRefusedByNameAndThroughLinks) {
    const TempFolder folder;
    const TempFolder elsewhere;
    AppState state;
    state.UserName = "ann";
    state.DiaryPath = folder.file("ann.dry");
    state.PrefsPath = folder.file("ann.prf");
    state.TempPath = folder.file("temp.tmp");
    state.Entries = fixturePages();
    state.EntryCount = 2;
    writeWhole(state.DiaryPath, "the diary");
    writeWhole(folder.file("ann.lock"), "");
    fs::create_directories(folder.file("backups/ann"));
    writeWhole(folder.file("backups/ann/ann-2024-03-01.dry"), "a version");
    // The links are kept in a second folder, so their own paths say nothing about the diary's
    // folder and the refusal must come from what they lead to.
    fs::create_hard_link(folder.file("backups/ann/ann-2024-03-01.dry"), elsewhere.file("v.md"));
    fs::create_symlink(folder.file("ann.lock"), elsewhere.file("to-lock.md"));
    // The target does not exist, so there is no file to compare with. Writing through the link
    // would create bob.lock in the diary's folder, and it must be refused by the place it points
    // to.
    fs::create_symlink(folder.file("bob.lock"), elsewhere.file("to-no-lock.md"));
    // A relative target counts from the folder that holds the link. Both folders lie side by side,
    // so "../", the other folder's name and the rest lead there. The parent_path call strips the
    // separator that file("") leaves at the end; without it the filename would be empty.
    fs::create_symlink("../" + fs::path(folder.file("")).parent_path().filename().string() +
                           "/backups/ann/ann-2024-03-01.dry",
                       elsewhere.file("relative.md"));
    fs::create_directory_symlink(folder.file(""), elsewhere.file("folder"));
    // Records each path in the folder with its content, and an empty string for a folder. The
    // comparison at the end thus notices a new or missing file as well as a changed one.
    const std::map<std::string, std::string> before = [&] {
        std::map<std::string, std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(folder.file(""))) {
            all[entry.path().string()] = entry.is_regular_file() ? readWhole(entry.path()) : "";
        }
        return all;
    }();
    auto files = makeNativeFileSystem();
    for (const std::string& path : {
             // Many of these names do not exist yet, so they can only be refused by their form or
             // place: another user's files, numbered copies, names used while saving, and anything
             // under backups. The path with "sub/.." checks that such steps are resolved before
             // the name is judged.
             folder.file("ann.lock"),
             folder.file("backups/ann/ann-2024-03-01.dry"),
             folder.file("backups/ann/ann-2024-03-05.dry"),
             folder.file("backups/ann"),
             folder.file("backups"),
             folder.file("backups/other.md"),
             folder.file("bob.dry"),
             folder.file("bob.prf"),
             folder.file("bob.lock"),
             folder.file("ann.dry.damaged"),
             folder.file("ann.dry.damaged-2"),
             folder.file("ann.dry.changed"),
             folder.file("ann.dry.unsaved-3"),
             folder.file("bob.dry.damaged"),
             folder.file(".ann.dry.saving-abcdef"),
             folder.file(".temp.tmp.saving"),
             folder.file("sub/../ann.lock"),
             elsewhere.file("v.md"),
             elsewhere.file("to-lock.md"),
             elsewhere.file("to-no-lock.md"),
             elsewhere.file("relative.md"),
             elsewhere.file("folder/ann.prf"),
             elsewhere.file("folder/backups/ann/new.md"),
         }) {
        SCOPED_TRACE(path);
        const Outcome outcome = exportToFile(*files, path, state, {});
        EXPECT_FALSE(outcome.done());
        EXPECT_NE(outcome.status.message().find("one of the diary's own files"), std::string::npos)
            << outcome.status.message();
    }
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator(folder.file(""))) {
        after[entry.path().string()] = entry.is_regular_file() ? readWhole(entry.path()) : "";
    }
    EXPECT_EQ(after, before);

    // Other names in the folder and elsewhere are the user's to choose.
    for (const std::string& path :
         {folder.file("ann.md"), folder.file("ann diary.txt"), elsewhere.file("ann.md")}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(exportToFile(*files, path, state, {}).done());
    }
}

TEST(Export, PagesInUseAreThoseBelowTheCount) {
    AppState state;
    state.EntryCount = 3;
    EXPECT_EQ(pagesOf(state).size(), 3u);
    // The same address shows that the result is a view of the state's table and not a copy, so it
    // must not be used after the table is resized.
    EXPECT_EQ(pagesOf(state).data(), state.Entries.data());
    state.EntryCount = -1;
    EXPECT_TRUE(pagesOf(state).empty());
    state.Entries.resize(2);
    state.EntryCount = 5;
    // The count claims five pages but the table holds two. The view is cut to what exists, so a
    // wrong count cannot lead past the end.
    EXPECT_EQ(pagesOf(state).size(), 2u);
}

// Piece by piece, the sink gets what the whole export holds; its failure stops the export.
TEST(Export, ASinkGetsTheWholeExportInPiecesAndItsFailureStopsIt) {
    // The book is long enough for the output to be handed over in more than one piece in all four
    // formats; a short one would arrive at once and prove nothing about joining pieces.
    const std::vector<DiaryEntry> book = bookOf(40000);
    for (const Format format : {Format::Markdown, Format::Html, Format::Json, Format::PlainText}) {
        SCOPED_TRACE(extensionOf(format));
        Options options;
        options.format = format;
        std::string whole;
        ASSERT_TRUE(exportPages(book, options, whole).done());
        std::string pieces;
        int count = 0;
        // The views are appended at once, so the test does not depend on how long a piece stays
        // valid after the call.
        const Outcome outcome = exportPages(book, options, [&](std::string_view piece) {
            pieces += piece;
            ++count;
            return Status();
        });
        ASSERT_TRUE(outcome.done());
        EXPECT_GT(count, 1);
        EXPECT_EQ(pieces, whole);

        int calls = 0;
        const Outcome failed = exportPages(book, options, [&](std::string_view) {
            ++calls;
            return Status::failure("The disk is full.");
        });
        // The sink's status comes back word for word here, while exportToFile puts its own
        // sentence in front of a failed write. One call in total shows that nothing more is
        // offered after a failure.
        EXPECT_EQ(failed.status.message(), "The disk is full.");
        EXPECT_EQ(calls, 1);
    }
}

TEST(Export, FormatsByName) {
    for (const Format format : {Format::Markdown, Format::Html, Format::Json, Format::PlainText}) {
        EXPECT_EQ(formatNamed(extensionOf(format)), format);
    }
    // Names are matched in lower case only, and an unknown or empty name gives no format instead
    // of a default.
    EXPECT_EQ(formatNamed("MD"), std::nullopt);
    EXPECT_EQ(formatNamed(""), std::nullopt);
}

} // namespace
} // namespace wrenfold::exporting
