#include "storage/DiaryFormat.h"

#include "storage/LineCipher.h"
#include "system/EventPump.h"
#include "system/FileSystem.h"
#include "system/MachineMemory.h"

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

    // The text of line into text.
    void take(std::string_view line, std::string& text) {
        if (!enciphered_) {
            text.assign(line);
        } else if (!Decipher(true, line, text)) {
            damage_.undecipherableLines = true;
        }
    }
    // The text of line appended to text.
    void append(std::string_view line, std::string& text) {
        if (!enciphered_) {
            text.append(line);
        } else if (!cipher::appendDeciphered(line, text, installationKey(), true)) {
            damage_.undecipherableLines = true;
        }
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

// Reads the entries of one form, line by line, straight into the entries: a plain page is
// joined from views of its lines, an enciphered one deciphered into its place.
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

    // At the end of the text, or at a line too long to be read (nothing after it is read).
    bool atEnd() const { return overlong_ || reader_.atEnd(); }
    bool overlong() const { return overlong_; }
    bool mixedLineEnds() const { return reader_.mixedLineEnds(); }
    std::size_t position() const { return reader_.position(); }
    // Goes on in other bytes (the text read so far moved, or more of it), from pos.
    void rebase(std::string_view bytes, std::size_t pos) { reader_.rebase(bytes, pos); }

    // Reads the next entry (the text is not at its end); false when the text ends before its
    // terminator. What the writer would not have written goes into found.
    bool read(DiaryEntry& entry, DiaryDamage& found) {
        pageLines_.clear();
        pageWithText_ = false;
        const bool whole = readEntry(entry, found);
        if (!enciphered_) {
            joinPage(entry.PageText);
        }
        return whole;
    }

    // Whether the entry just read holds any text (a page line, even an empty one, that has).
    bool heldText(const DiaryEntry& entry) const {
        return !entry.Memo.empty() || !entry.DateText.empty() || pageWithText_;
    }

private:
    bool readEntry(DiaryEntry& entry, DiaryDamage& found) {
        std::string_view line;
        readLine(line);
        texts_.take(line, entry.Memo);
        if (!readLine(line)) {
            return false;
        }
        texts_.take(line, entry.DateText);
        if (!readLine(line)) {
            return false;
        }
        if (!enciphered_) {
            return readPageLines(line, entry, found);
        }

        // The enciphered form: one page line, then the terminator.
        const std::string_view pageLine = line;
        entry.PageText.reserve(line.size() + LineEnd.size());
        addPageLine(line, entry);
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
            entry.PageText.clear();
            pageWithText_ = false;
            reader_ = beforeFourth;
            return true;
        }
        return readPageLines(line, entry, found);
    }

    bool readLine(std::string_view& line) {
        if (overlong_ || !reader_.readLine(line)) {
            return false;
        }
        if (line.size() > MaxDiaryLineBytes) {
            overlong_ = true;
            line = {};
            return false;
        }
        pump::pump();
        return true;
    }

    // A page line: deciphered onto the page at once, or kept as a view of the plain text
    // until the page is joined.
    void addPageLine(std::string_view line, DiaryEntry& entry) {
        if (!enciphered_) {
            pageWithText_ = pageWithText_ || !line.empty();
            pageLines_.push_back(line);
            return;
        }
        const std::size_t before = entry.PageText.size();
        texts_.append(line, entry.PageText);
        pageWithText_ = pageWithText_ || entry.PageText.size() != before;
        entry.PageText.append(LineEnd);
    }

    // Page lines from line on, up to the terminator; false when the text ends first.
    bool readPageLines(std::string_view line, DiaryEntry& entry, DiaryDamage& found) {
        for (;;) {
            if (line == terminator_) {
                return true;
            }
            // A plain page may hold any line but the terminator itself: a line like it is
            // text the user wrote. Only an enciphered line can be told as a damaged one.
            if (enciphered_ && endsAsDamagedTerminator(line)) {
                found.damagedTerminator = true;
                return true;
            }
            addPageLine(line, entry);
            if (!readLine(line)) {
                return false;
            }
        }
    }

    // The plain page of its lines: each line followed by CR LF, allocated once.
    void joinPage(std::string& page) const {
        std::size_t total = 0;
        for (const auto line : pageLines_) {
            total += line.size() + LineEnd.size();
        }
        page.clear();
        page.reserve(total);
        for (const auto line : pageLines_) {
            page.append(line);
            page.append(LineEnd);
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

    bool overlong_ = false;
    LineReader reader_;
    LineTexts texts_;
    bool enciphered_;
    std::string terminator_; // as the file holds it
    // The lines of the plain page being read: views of the text, joined once the page ends.
    std::vector<std::string_view> pageLines_;
    bool pageWithText_ = false;
};

bool holdsLineBreak(std::string_view text) {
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

namespace {

// How the texts of a file become the texts in memory: a file's in UTF-8 as they are, the code
// page's decoded.
struct TextTaking {
    bool utf8 = false;
    const CodePage* codePage = nullptr;

    void take(std::string& text, DiaryDamage& damage) const {
        if (IsAscii(text)) {
            return;
        }
        if (!utf8) {
            text = DecodedText(*codePage, text);
        } else if (!IsValidUtf8(text)) {
            text = RepairedUtf8(text);
            damage.invalidText = true;
        }
    }
};

// The reading of the entries of one form, from a whole text or from one that comes in pieces:
// then each piece holds the part of the text not read yet, and more of it. Each entry's texts
// are taken into memory as soon as it is read, while they are still in the cache.
class FormReading {
public:
    // bytes: the text, or its first piece, which holds the whole first line.
    FormReading(std::string_view bytes, bool enciphered, const TextTaking* taking,
                const std::function<void(std::size_t)>& entryRead)
        : entries_(bytes, enciphered, result_.damage), text_(bytes), taking_(taking),
          entryRead_(entryRead) {
        result_.enciphered = enciphered;
    }
    FormReading(const FormReading&) = delete;
    FormReading& operator=(const FormReading&) = delete;

    void reserve(std::size_t entries) { result_.entries.reserve(entries); }

    // Reads every entry of the text at hand from where the reading stands. With more true the
    // text goes on beyond it: an entry that runs past it is left for the next piece, and
    // unread() tells where it begins.
    void read(bool more) {
        while (!stopped_ && !entries_.atEnd()) {
            const std::size_t start = entries_.position();
            DiaryEntry entry;
            DiaryDamage found;
            const bool whole = entries_.read(entry, found);
            if (!whole && entries_.overlong()) {
                // Nothing after the line is read: the entry ends there, as at the end.
                result_.damage.overlongLine = true;
                more = false;
            }
            if (!whole && more) {
                entries_.rebase(text_, start);
                return;
            }
            if (!whole && !entries_.heldText(entry)) {
                result_.damage.emptyLinesAtEnd |= !entries_.overlong();
                stopped_ = true;
                break;
            }
            result_.damage.damagedTerminator |= found.damagedTerminator;
            result_.damage.misshapenEntry |= found.misshapenEntry;
            if (taking_ != nullptr) {
                for (std::string* text : {&entry.Memo, &entry.DateText, &entry.PageText}) {
                    taking_->take(*text, result_.damage);
                }
            }
            result_.entries.push_back(std::move(entry));
            if (!whole) {
                result_.damage.lastEntryCutShort = true;
                stopped_ = true;
            }
            if (entryRead_) {
                entryRead_(result_.entries.size());
            }
        }
    }

    // Where the part of the text not read yet begins.
    std::size_t unread() const { return entries_.position(); }
    // Goes on in text from position from: the part not read yet moved there, more after it.
    void rebase(std::string_view text, std::size_t from) {
        text_ = text;
        entries_.rebase(text, from);
    }
    const DiaryDamage& damage() const { return result_.damage; }

    // The result, once the text has ended. whole is the whole text when it is at hand: a
    // reading that stopped early looks at its line ends.
    DiaryReadResult finish(const std::string_view* whole) {
        result_.damage.noEntry = result_.entries.empty();
        // The reader has seen every line end when it read to the end; only a read that
        // stopped early looks at the whole text again.
        if (entries_.atEnd()) {
            result_.damage.mixedLineEnds = entries_.mixedLineEnds();
        } else if (whole != nullptr) {
            result_.damage.mixedLineEnds = holdsMixedLineEnds(*whole);
        }
        return std::move(result_);
    }

private:
    DiaryReadResult result_;
    EntryReader entries_;
    std::string_view text_;
    const TextTaking* taking_;
    const std::function<void(std::size_t)>& entryRead_;
    bool stopped_ = false;
};

DiaryReadResult readForm(std::string_view bytes, bool enciphered, const TextTaking* taking,
                         const std::function<void(std::size_t)>& entryRead) {
    FormReading reading(bytes, enciphered, taking, entryRead);
    reading.read(false);
    return reading.finish(&bytes);
}

const std::function<void(std::size_t)> NoProgress;

// Reads either form of a file without the UTF-8 mark, its texts taken as taking says.
DiaryReadResult readEitherForm(std::string_view bytes,
                               const std::function<void(std::size_t)>& entryRead,
                               const TextTaking& taking) {
    const bool marked = IsEncipheredForm(bytes);
    DiaryReadResult result = readForm(bytes, marked, &taking, entryRead);
    if (!result.damage.inEntries()) {
        return result;
    }
    if (marked) {
        DiaryReadResult plain = readForm(bytes, false, &taking, NoProgress);
        if (!plain.damage.inEntries()) {
            return plain;
        }
    } else if (LooksEncipheredForm(bytes)) {
        DiaryReadResult enciphered = readForm(bytes, true, &taking, NoProgress);
        if (!enciphered.damage.inEntries()) {
            enciphered.damage.damagedMarker = true;
            return enciphered;
        }
    }
    return result;
}

} // namespace

DiaryReadResult ReadDiary(std::string_view bytes, const std::function<void(std::size_t)>& entryRead,
                          const CodePage& codePage) {
    const bool utf8 = HasUtf8Mark(bytes);
    const TextTaking taking{utf8, &codePage};
    DiaryReadResult result = readEitherForm(WithoutUtf8Mark(bytes), entryRead, taking);
    result.utf8 = utf8;
    return result;
}

// ---- Reading piece by piece ----

struct DiaryStreamReader::Reading {
    // A piece of this size stays in the cache while it is read.
    static constexpr std::size_t PieceSize = 256 * 1024;

    std::function<void(std::size_t)> entryRead;
    TextTaking taking;
    std::size_t expectedEntries = 0;
    std::uint64_t fileSize = 0; // 0: not known
    std::string buffer = std::string(PieceSize, '\0');
    std::size_t filled = 0; // bytes of the file in buffer
    std::size_t offset = 0; // where the text begins in buffer (after the UTF-8 mark)
    std::size_t unread = 0; // where the text not read yet begins, from offset
    std::unique_ptr<FormReading> form;
    bool enciphered = false;
    bool gaveUp = false;
    DiaryReadResult result;

    // Reads what the buffer holds: up to its last LF while the file goes on (a piece never
    // ends inside a line, nor between the CR and the LF of a line end), all of it at the end.
    void read(bool end) {
        if (gaveUp) {
            return;
        }
        const std::string_view all(buffer.data(), filled);
        if (!form) {
            if (!end && all.find('\n') == std::string_view::npos) {
                return; // the first line is not whole yet
            }
            if (all.empty()) {
                gaveUp = true; // an empty file: nothing to read
                return;
            }
            taking.utf8 = HasUtf8Mark(all);
            offset = taking.utf8 ? Utf8Mark.size() : 0;
            enciphered = IsEncipheredForm(all);
            form =
                std::make_unique<FormReading>(all.substr(offset), enciphered, &taking, entryRead);
            form->reserve(expectedEntries);
            unread = form->unread();
        }
        std::string_view text = all.substr(offset);
        if (!end) {
            const std::size_t lastLineEnd = text.rfind('\n');
            if (lastLineEnd == std::string_view::npos || lastLineEnd < unread) {
                return; // no line is whole yet
            }
            text = text.substr(0, lastLineEnd + 1);
        }
        form->rebase(text, unread);
        form->read(!end);
        if (form->damage().any()) {
            gaveUp = true;
            return;
        }
        if (end) {
            result = form->finish(nullptr);
            result.utf8 = taking.utf8;
            gaveUp = result.damage.any();
            return;
        }
        // The part not read yet goes to the start, for more of the file to follow it.
        const std::size_t from = offset + form->unread();
        std::memmove(buffer.data(), buffer.data() + from, filled - from);
        filled -= from;
        offset = 0;
        unread = 0;
    }
};

DiaryStreamReader::DiaryStreamReader(std::function<void(std::size_t)> entryRead,
                                     const CodePage& codePage, std::size_t expectedEntries,
                                     std::uint64_t fileSize)
    : reading_(std::make_unique<Reading>()) {
    reading_->entryRead = std::move(entryRead);
    reading_->taking.codePage = &codePage;
    reading_->expectedEntries = expectedEntries;
    reading_->fileSize = fileSize;
}

DiaryStreamReader::~DiaryStreamReader() = default;

char* DiaryStreamReader::room(std::size_t& size) {
    std::string& buffer = reading_->buffer;
    if (reading_->filled == buffer.size()) {
        // An entry longer than what is held: twice the room, but none beyond the bound of a
        // line nor beyond the end of the file (where one byte more finds the end).
        std::size_t grown = std::min(buffer.size() * 2, MaxDiaryLineBytes + Reading::PieceSize);
        if (reading_->fileSize > 0 && reading_->fileSize < grown) {
            grown = std::max(buffer.size() + 1, static_cast<std::size_t>(reading_->fileSize) + 1);
        }
        buffer.resize(std::max(grown, buffer.size() + 1));
    }
    size = buffer.size() - reading_->filled;
    return buffer.data() + reading_->filled;
}

void DiaryStreamReader::took(std::size_t count) {
    reading_->filled += count;
    reading_->read(false);
    // An entry that fills the largest room is read whole, where a line too long is damage.
    if (reading_->filled >= MaxDiaryLineBytes + Reading::PieceSize) {
        reading_->gaveUp = true;
    }
}

void DiaryStreamReader::finish() {
    reading_->read(true);
}

bool DiaryStreamReader::formKnown() const {
    return reading_->form != nullptr;
}

bool DiaryStreamReader::enciphered() const {
    return reading_->enciphered;
}

bool DiaryStreamReader::gaveUp() const {
    return reading_->gaveUp;
}

DiaryReadResult DiaryStreamReader::take() {
    return std::move(reading_->result);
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
    std::size_t size() const { return texts_.size(); }

    // About the size of the file of these texts, reserved at once so that the file's bytes
    // are hardly ever moved while it is built. An enciphered text grows by one for each
    // character from 128 to 159, which only texts that are not ASCII hold; a plain page by a
    // character for a lone CR or LF, or a line like the terminator, which the slack covers.
    std::size_t fileSize(bool enciphered) const {
        std::size_t size = Utf8Mark.size() + EncipheredMarker.size() + LineEnd.size();
        for (const auto& entry : texts_) {
            pump::pump(); // a large book's texts take a while to look over
            size += EntryTerminator.size() + 4 * LineEnd.size() + 16;
            for (const std::string_view text : entry) {
                size += text.size();
                if (enciphered && !IsAscii(text)) {
                    size += static_cast<std::size_t>(
                        std::count_if(text.begin(), text.end(), [](char c) {
                            return (static_cast<unsigned char>(c) & 0xE0) == 0x80;
                        }));
                }
            }
        }
        return size;
    }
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
    out.reserve(out.size() + texts.fileSize(enciphered));
    PreferLargePages(out.data() + out.size(), out.capacity() - out.size());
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
        const std::size_t start = out.size();
        cipher::appendEnciphered(text, out, installationKey(), true);
        if (hooks.keepGoing && !hooks.keepGoing()) {
            outcome.stopped = true;
            return false;
        }
        if (holdsLineBreak(std::string_view(out).substr(start))) {
            outcome.cannotEncipher = true;
            outcome.badEntry = index;
            return false;
        }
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
