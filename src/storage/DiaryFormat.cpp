#include "storage/DiaryFormat.h"

#include "lifecycle/system/EventPump.h"
#include "lifecycle/system/FileSystem.h"
#include "storage/LineCipher.h"

#include <cstring>
#include <deque>

namespace wrenfold {

namespace {

constexpr std::string_view LineEnd = "\r\n";

// Turns the lines of one form into texts: the line itself in the plain form, its deciphered
// text in the enciphered form. Notes lines that cannot be enciphered text.
class LineTexts {
public:
    LineTexts(bool enciphered, DiaryDamage& damage) : enciphered_(enciphered), damage_(damage) {}

    // The text of line; for an enciphered line it lives in scratch until scratch is reused.
    std::string_view text(std::string_view line, std::string& scratch) {
        if (!enciphered_) {
            return line;
        }
        if (!Decipher(true, line, scratch)) {
            damage_.undecipherableLines = true;
        }
        return scratch;
    }

private:
    bool enciphered_;
    DiaryDamage& damage_;
};

// The page text of its lines: each line followed by CR LF, allocated once.
std::string joinPage(const std::vector<std::string_view>& lines) {
    std::size_t total = 0;
    for (const auto line : lines) {
        total += line.size() + LineEnd.size();
    }
    std::string page;
    page.reserve(total);
    for (const auto line : lines) {
        page.append(line);
        page.append(LineEnd);
    }
    return page;
}

bool holdsText(const DiaryEntry& entry, const std::vector<std::string_view>& pageLines) {
    if (!entry.Memo.empty() || !entry.DateText.empty()) {
        return true;
    }
    for (const auto line : pageLines) {
        if (!line.empty()) {
            return true;
        }
    }
    return false;
}

bool holdsLineBreak(const std::string& text) {
    return std::memchr(text.data(), '\r', text.size()) != nullptr ||
           std::memchr(text.data(), '\n', text.size()) != nullptr;
}

// A memo or a date as one line of the plain form.
void appendOneLine(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out.append(text);
    for (std::size_t i = start; i < out.size(); ++i) {
        if (out[i] == '\r' || out[i] == '\n') {
            out[i] = ' ';
        }
    }
    out.append(LineEnd);
}

// The end of the line that starts at from: the first CR or LF, or the end of the text.
std::size_t lineEnd(std::string_view text, std::size_t from) {
    const char* start = text.data() + from;
    const std::size_t rest = text.size() - from;
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', rest));
    const std::size_t limit = cr != nullptr ? static_cast<std::size_t>(cr - start) : rest;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', limit));
    return from + (lf != nullptr ? static_cast<std::size_t>(lf - start) : limit);
}

// The page's lines as the reader takes them (a line ends at CR, CR LF or a lone LF), each
// written with CR LF.
void appendPlainPage(std::string& out, std::string_view page) {
    if (page.empty()) {
        out.append(LineEnd);
        return;
    }
    for (std::size_t pos = 0; pos < page.size();) {
        const std::size_t end = lineEnd(page, pos);
        const std::string_view line = page.substr(pos, end - pos);
        out.append(line);
        if (line == EntryTerminator) {
            out.push_back(' ');
        }
        out.append(LineEnd);
        pos = end + 1;
        if (end < page.size() && page[end] == '\r' && pos < page.size() && page[pos] == '\n') {
            ++pos;
        }
    }
}

std::size_t estimatedSize(const std::vector<const DiaryEntry*>& entries) {
    std::size_t size = EncipheredMarker.size() + LineEnd.size();
    for (const DiaryEntry* entry : entries) {
        // The date is written in the long date form, which may be longer than the text held.
        size += entry->Memo.size() + entry->DateText.size() + 32 + entry->PageText.size() +
                EntryTerminator.size() + 4 * LineEnd.size();
    }
    return size;
}

} // namespace

bool IsEncipheredForm(std::string_view bytes) {
    LineReader reader(bytes);
    std::string_view first;
    return reader.readLine(first) && first == EncipheredMarker;
}

DiaryReadResult ReadDiaryForm(std::string_view bytes, bool enciphered,
                              const std::function<void(std::size_t)>& entryRead) {
    DiaryReadResult result;
    result.enciphered = enciphered;
    LineTexts texts(enciphered, result.damage);
    LineReader reader(bytes);
    std::string_view line;
    if (enciphered) {
        reader.readLine(line);
    }

    std::string scratch;
    std::string ahead;
    // Deciphered page lines live here while their entry is read; a deque keeps them in place.
    // A plain line is not copied: its text is a view of the file's bytes.
    std::deque<std::string> pageStore;
    std::vector<std::string_view> pageLines;

    auto nextText = [&](std::string_view& text, std::string& store) {
        if (!reader.readLine(line)) {
            return false;
        }
        pump::pump();
        text = texts.text(line, store);
        return true;
    };

    while (!reader.atEnd()) {
        DiaryEntry entry;
        pageLines.clear();
        bool whole = false;
        std::string_view text;

        nextText(text, scratch);
        entry.Memo.assign(text);
        if (nextText(text, scratch)) {
            entry.DateText.assign(text);
            for (std::size_t stored = 0;;) {
                if (enciphered && stored == pageStore.size()) {
                    pageStore.emplace_back();
                }
                if (!nextText(text, enciphered ? pageStore[stored] : scratch)) {
                    break;
                }
                if (text == EntryTerminator) {
                    // The writer puts exactly one page line into an enciphered entry, so a
                    // terminator right after the date that another terminator follows is the
                    // page text itself.
                    if (enciphered && pageLines.empty()) {
                        LineReader peek = reader;
                        std::string_view next;
                        if (peek.readLine(next) && texts.text(next, ahead) == EntryTerminator) {
                            pageLines.push_back(text);
                            reader = peek;
                        }
                    }
                    whole = true;
                    break;
                }
                pageLines.push_back(text);
                ++stored;
            }
        }
        if (!whole && !holdsText(entry, pageLines)) {
            result.damage.emptyLinesAtEnd = true;
            break;
        }
        entry.PageText = joinPage(pageLines);
        result.entries.push_back(std::move(entry));
        if (!whole) {
            result.damage.lastEntryCutShort = true;
        }
        if (entryRead) {
            entryRead(result.entries.size());
        }
        if (!whole) {
            break;
        }
    }
    result.damage.noEntry = result.entries.empty();
    return result;
}

DiaryReadResult ReadDiary(std::string_view bytes,
                          const std::function<void(std::size_t)>& entryRead) {
    const bool enciphered = IsEncipheredForm(bytes);
    DiaryReadResult result = ReadDiaryForm(bytes, enciphered, entryRead);
    if (enciphered && result.damage.any()) {
        DiaryReadResult plain = ReadDiaryForm(bytes, false);
        if (!plain.damage.any()) {
            return plain;
        }
    }
    return result;
}

DiaryWriteOutcome WriteDiary(const std::vector<DiaryEntry>& entries, bool enciphered,
                             const DiaryWriteHooks& hooks, std::string& out) {
    std::vector<const DiaryEntry*> pointers;
    pointers.reserve(entries.size());
    for (const auto& entry : entries) {
        pointers.push_back(&entry);
    }
    return WriteDiary(pointers, enciphered, hooks, out);
}

DiaryWriteOutcome WriteDiary(const std::vector<const DiaryEntry*>& entries, bool enciphered,
                             const DiaryWriteHooks& hooks, std::string& out) {
    DiaryWriteOutcome outcome;
    out.reserve(out.size() + estimatedSize(entries));
    auto dateOf = [&](const DiaryEntry& entry) {
        return hooks.dateForm ? hooks.dateForm(entry.DateText) : entry.DateText;
    };
    auto stop = [&] {
        outcome.stopped = true;
        return outcome;
    };

    if (!enciphered) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const DiaryEntry& entry = *entries[i];
            appendOneLine(out, entry.Memo);
            appendOneLine(out, dateOf(entry));
            appendPlainPage(out, entry.PageText);
            out.append(EntryTerminator);
            out.append(LineEnd);
            if (hooks.entryWritten && !hooks.entryWritten(i)) {
                return stop();
            }
        }
        return outcome;
    }

    out.append(EncipheredMarker);
    out.append(LineEnd);
    const std::string terminator = Encipher(true, EntryTerminator);
    if (hooks.keepGoing && !hooks.keepGoing()) {
        return stop();
    }
    // Writes one enciphered line; false when the writing must stop here.
    auto put = [&](const std::string& text, std::size_t index) {
        const std::string line = Encipher(true, text);
        if (hooks.keepGoing && !hooks.keepGoing()) {
            outcome.stopped = true;
            return false;
        }
        if (holdsLineBreak(line)) {
            outcome.cannotEncipher = true;
            outcome.badEntry = index;
            return false;
        }
        out.append(line);
        out.append(LineEnd);
        return true;
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DiaryEntry& entry = *entries[i];
        if (!put(entry.Memo, i) || !put(dateOf(entry), i) || !put(entry.PageText, i)) {
            return outcome;
        }
        out.append(terminator);
        out.append(LineEnd);
        if (hooks.entryWritten && !hooks.entryWritten(i)) {
            return stop();
        }
    }
    return outcome;
}

} // namespace wrenfold
