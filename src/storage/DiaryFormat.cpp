#include "storage/DiaryFormat.h"

#include "lifecycle/system/EventPump.h"
#include "lifecycle/system/FileSystem.h"
#include "storage/LineCipher.h"

#include <algorithm>
#include <array>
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

bool oneBitApart(char a, char b) {
    const auto differing =
        static_cast<unsigned>(static_cast<unsigned char>(a) ^ static_cast<unsigned char>(b));
    return differing != 0 && (differing & (differing - 1)) == 0;
}

} // namespace

bool OneBitAway(std::string_view line, std::string_view model) {
    if (line.size() == model.size() + 1) {
        // The CR of the line end turned into a character: the line runs on to the LF.
        return line.substr(0, model.size()) == model && oneBitApart(line.back(), '\r');
    }
    if (line.size() != model.size()) {
        return false;
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != model[i] && (++differing > 1 || !oneBitApart(line[i], model[i]))) {
            return false;
        }
    }
    return differing == 1;
}

namespace {

// True when the text's line ends are not all of one kind (all CR LF, all lone CR or all lone
// LF): a flipped bit in a line end, or a character flipped into one, leaves such a mix.
bool holdsMixedLineEnds(std::string_view bytes) {
    std::size_t crs = 0;
    std::size_t pairs = 0;
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        const auto* cr =
            static_cast<const char*>(std::memchr(bytes.data() + pos, '\r', bytes.size() - pos));
        if (cr == nullptr) {
            break;
        }
        pos = static_cast<std::size_t>(cr - bytes.data());
        ++crs;
        if (pos + 1 < bytes.size() && bytes[pos + 1] == '\n') {
            ++pairs;
        }
    }
    const auto lfs = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (crs == 0 || lfs == 0) {
        return false;
    }
    return crs != pairs || lfs != pairs;
}

// Reads the entries of one form, line by line.
class EntryReader {
public:
    EntryReader(std::string_view bytes, bool enciphered, DiaryDamage& damage)
        : reader_(bytes), texts_(enciphered, damage), enciphered_(enciphered),
          terminator_(enciphered ? Encipher(true, EntryTerminator) : std::string(EntryTerminator)) {
        if (enciphered) {
            std::string_view marker;
            reader_.readLine(marker);
        }
    }

    bool atEnd() const { return reader_.atEnd(); }
    bool mixedLineEnds() const { return reader_.mixedLineEnds(); }

    // Reads the next entry (the file is not at its end); false when the file ends before its
    // terminator. pageLines gets the page's lines, which live until the next entry is read.
    // What the writer would not have written goes into found.
    bool read(DiaryEntry& entry, std::vector<std::string_view>& pageLines, DiaryDamage& found) {
        std::string_view line;
        readLine(line);
        entry.Memo.assign(texts_.text(line, scratch_));
        if (!readLine(line)) {
            return false;
        }
        entry.DateText.assign(texts_.text(line, scratch_));
        if (!readLine(line)) {
            return false;
        }
        if (!enciphered_) {
            return readPageLines(line, pageLines, found);
        }

        // The enciphered form: one page line, then the terminator.
        const std::string_view pageLine = line;
        pageLines.push_back(pageText(line, 0));
        const LineReader beforeFourth = reader_;
        if (!readLine(line)) {
            return false;
        }
        if (line == terminator_) {
            return true;
        }
        if (endsAsDamagedTerminator(line)) {
            found.damagedTerminator = true;
            return true;
        }
        found.misshapenEntry = true;
        if (pageLine == terminator_) {
            // An entry without a page line: the line just read begins the next entry.
            pageLines.clear();
            reader_ = beforeFourth;
            return true;
        }
        return readPageLines(line, pageLines, found);
    }

private:
    bool readLine(std::string_view& line) {
        if (!reader_.readLine(line)) {
            return false;
        }
        pump::pump();
        return true;
    }

    // The text of the index-th page line of the entry being read.
    std::string_view pageText(std::string_view line, std::size_t index) {
        if (!enciphered_) {
            return line;
        }
        if (index == pageStore_.size()) {
            pageStore_.emplace_back();
        }
        return texts_.text(line, pageStore_[index]);
    }

    // Page lines from line on, up to the terminator; false when the file ends first.
    bool readPageLines(std::string_view line, std::vector<std::string_view>& pageLines,
                       DiaryDamage& found) {
        for (;;) {
            if (line == terminator_) {
                return true;
            }
            if (endsAsDamagedTerminator(line)) {
                found.damagedTerminator = true;
                return true;
            }
            pageLines.push_back(pageText(line, pageLines.size()));
            if (!readLine(line)) {
                return false;
            }
        }
    }

    // True when line is the terminator with one bit flipped. A character flipped into a CR or
    // an LF splits it into two lines: then the second is read as well.
    bool endsAsDamagedTerminator(std::string_view line) {
        if (OneBitAway(line, terminator_)) {
            return true;
        }
        const std::string_view terminator = terminator_;
        if (line.size() >= terminator.size() || terminator.substr(0, line.size()) != line) {
            return false;
        }
        const char lost = terminator[line.size()];
        if (!oneBitApart(lost, '\r') && !oneBitApart(lost, '\n')) {
            return false;
        }
        LineReader ahead = reader_;
        std::string_view rest;
        if (ahead.readLine(rest) && rest == terminator.substr(line.size() + 1)) {
            reader_ = ahead;
            return true;
        }
        return false;
    }

    LineReader reader_;
    LineTexts texts_;
    bool enciphered_;
    std::string terminator_; // as the file holds it
    std::string scratch_;
    // Deciphered page lines live here while their entry is read; a deque keeps them in place.
    // A plain line is not copied: its text is a view of the file's bytes.
    std::deque<std::string> pageStore_;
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
        if (line == EntryTerminator || OneBitAway(line, EntryTerminator)) {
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

bool HasUtf8Mark(std::string_view bytes) {
    return bytes.substr(0, Utf8Mark.size()) == Utf8Mark;
}

std::string_view WithoutUtf8Mark(std::string_view bytes) {
    return HasUtf8Mark(bytes) ? bytes.substr(Utf8Mark.size()) : bytes;
}

bool IsEncipheredForm(std::string_view bytes) {
    LineReader reader(WithoutUtf8Mark(bytes));
    std::string_view first;
    return reader.readLine(first) && first == EncipheredMarker;
}

bool LooksEncipheredForm(std::string_view bytes) {
    LineReader reader(WithoutUtf8Mark(bytes));
    std::string_view first;
    return reader.readLine(first) &&
           (first == EncipheredMarker || OneBitAway(first, EncipheredMarker));
}

DiaryReadResult ReadDiaryForm(std::string_view bytes, bool enciphered,
                              const std::function<void(std::size_t)>& entryRead) {
    DiaryReadResult result;
    result.enciphered = enciphered;
    EntryReader entries(bytes, enciphered, result.damage);
    std::vector<std::string_view> pageLines;

    while (!entries.atEnd()) {
        DiaryEntry entry;
        pageLines.clear();
        DiaryDamage found;
        const bool whole = entries.read(entry, pageLines, found);
        if (!whole && !holdsText(entry, pageLines)) {
            result.damage.emptyLinesAtEnd = true;
            break;
        }
        result.damage.damagedTerminator |= found.damagedTerminator;
        result.damage.misshapenEntry |= found.misshapenEntry;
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
    // The reader has seen every line end when it read to the end; only a read that stopped
    // early looks at the whole text again.
    result.damage.mixedLineEnds =
        entries.atEnd() ? entries.mixedLineEnds() : holdsMixedLineEnds(bytes);
    return result;
}

namespace {

// Reads either form of a file without the UTF-8 mark, the texts as the file holds them.
DiaryReadResult readEitherForm(std::string_view bytes,
                               const std::function<void(std::size_t)>& entryRead) {
    const bool marked = IsEncipheredForm(bytes);
    DiaryReadResult result = ReadDiaryForm(bytes, marked, entryRead);
    if (!result.damage.inEntries()) {
        return result;
    }
    if (marked) {
        DiaryReadResult plain = ReadDiaryForm(bytes, false);
        if (!plain.damage.inEntries()) {
            return plain;
        }
    } else if (LooksEncipheredForm(bytes)) {
        DiaryReadResult enciphered = ReadDiaryForm(bytes, true);
        if (!enciphered.damage.inEntries()) {
            enciphered.damage.damagedMarker = true;
            return enciphered;
        }
    }
    return result;
}

// A text of a file in UTF-8 as it is, and one of the code page in UTF-8.
void takeText(std::string& text, bool utf8, const CodePage& codePage, DiaryDamage& damage) {
    if (IsAscii(text)) {
        return;
    }
    if (!utf8) {
        text = DecodedText(codePage, text);
    } else if (!IsValidUtf8(text)) {
        text = RepairedUtf8(text);
        damage.invalidText = true;
    }
}

} // namespace

DiaryReadResult ReadDiary(std::string_view bytes, const std::function<void(std::size_t)>& entryRead,
                          const CodePage& codePage) {
    const bool utf8 = HasUtf8Mark(bytes);
    DiaryReadResult result = readEitherForm(WithoutUtf8Mark(bytes), entryRead);
    result.utf8 = utf8;
    for (DiaryEntry& entry : result.entries) {
        for (std::string* text : {&entry.Memo, &entry.DateText, &entry.PageText}) {
            takeText(*text, utf8, codePage, result.damage);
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

namespace {

// The three texts of every entry as the file holds them: in the code page when it holds every
// text of the book, else the UTF-8 texts themselves. ASCII texts are the same either way and
// are not copied.
class FileTexts {
public:
    FileTexts(const std::vector<const DiaryEntry*>& entries, bool enciphered,
              const DiaryWriteHooks& hooks)
        : utf8_(hooks.alwaysUtf8) {
        const CodePage& codePage = hooks.codePage != nullptr ? *hooks.codePage : windows1252();
        // Events run between two entries: looking over a large book takes a while. The dates
        // as written go into one text, made and freed at once however many pages there are.
        std::vector<std::size_t> dateEnds;
        dateEnds.reserve(entries.size());
        for (const DiaryEntry* entry : entries) {
            dates_ += hooks.dateForm ? hooks.dateForm(entry->DateText) : entry->DateText;
            dateEnds.push_back(dates_.size());
            pump::pump();
        }
        auto date = [&](std::size_t i) {
            const std::size_t begin = i == 0 ? 0 : dateEnds[i - 1];
            return std::string_view(dates_).substr(begin, dateEnds[i] - begin);
        };
        texts_.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size() && !utf8_; ++i) {
            pump::pump();
            const DiaryEntry& entry = *entries[i];
            texts_.push_back({inCodePage(codePage, entry.Memo), inCodePage(codePage, date(i)),
                              inCodePage(codePage, entry.PageText)});
        }
        if (!utf8_ && !enciphered && !texts_.empty() && HasUtf8Mark(texts_.front()[0])) {
            utf8_ = true; // a plain file beginning with these bytes would read as UTF-8
        }
        if (utf8_) {
            encoded_.clear();
            texts_.clear();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                texts_.push_back({entries[i]->Memo, date(i), entries[i]->PageText});
            }
        }
    }
    FileTexts(const FileTexts&) = delete;
    FileTexts& operator=(const FileTexts&) = delete;

    bool utf8() const { return utf8_; }
    std::string_view memo(std::size_t i) const { return texts_[i][0]; }
    std::string_view date(std::size_t i) const { return texts_[i][1]; }
    std::string_view page(std::size_t i) const { return texts_[i][2]; }

private:
    std::string_view inCodePage(const CodePage& codePage, std::string_view text) {
        if (utf8_ || IsAscii(text)) {
            return text;
        }
        std::string bytes;
        if (!codePage.encode(text, bytes)) {
            utf8_ = true;
            return text;
        }
        encoded_.push_back(std::move(bytes));
        return encoded_.back();
    }

    bool utf8_ = false;
    std::string dates_;
    std::deque<std::string> encoded_; // a deque keeps its texts in place
    std::vector<std::array<std::string_view, 3>> texts_;
};

} // namespace

DiaryWriteOutcome WriteDiary(const std::vector<const DiaryEntry*>& entries, bool enciphered,
                             const DiaryWriteHooks& hooks, std::string& out) {
    DiaryWriteOutcome outcome;
    const FileTexts texts(entries, enciphered, hooks);
    outcome.utf8 = texts.utf8();
    out.reserve(out.size() + estimatedSize(entries));
    if (outcome.utf8) {
        out.append(Utf8Mark);
    }
    auto stop = [&] {
        outcome.stopped = true;
        return outcome;
    };

    if (!enciphered) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            appendOneLine(out, texts.memo(i));
            appendOneLine(out, texts.date(i));
            appendPlainPage(out, texts.page(i));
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
    auto put = [&](std::string_view text, std::size_t index) {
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
        if (!put(texts.memo(i), i) || !put(texts.date(i), i) || !put(texts.page(i), i)) {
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
