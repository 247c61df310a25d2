#pragma once

#include "storage/AppState.h"
#include "system/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The diary file's two forms, read from and written to bytes in memory.
//
// Enciphered form: the marker line, then four lines for each entry: the memo, the date, the
// page text (a single line) and the terminator, each enciphered on its own. Plain form: no
// marker; the memo, the date, the page text's lines as they are and the terminator. Every line
// ends in CR LF.
//
// Texts in memory are UTF-8. A file is in the installation's code page, or, when it begins with
// the UTF-8 mark, in UTF-8: the same lines after the mark (the cipher works on the bytes of the
// UTF-8 text). The writer writes the code page whenever it holds every text, and UTF-8 only
// when it does not, so a diary of earlier installations stays as it was, byte for byte.
namespace wrenfold {

// The first line of an enciphered file; never enciphered.
inline constexpr std::string_view EncipheredMarker = "msvcrt.dll";
// The line that closes every entry (enciphered like the rest in the enciphered form).
inline constexpr std::string_view EntryTerminator =
    "'twas brillig and the slithy toves...all mimsy were...";

// What a file held that the writer never writes.
// The longest line of a diary file that is read: a page line of millions of words. A longer
// line is damage (a file that lost its line ends, or that is no diary), and the reading goes
// no further, so that a damaged file takes no more memory than its own size and this.
inline constexpr std::size_t MaxDiaryLineBytes = 32u * 1024 * 1024;

struct DiaryDamage {
    bool lastEntryCutShort = false;   // the file ends inside an entry, before its terminator
    bool emptyLinesAtEnd = false;     // lines after the last entry that hold no text
    bool undecipherableLines = false; // enciphered lines with codes no enciphered text holds
    bool noEntry = false;             // not a single entry
    bool damagedTerminator = false;   // a terminator line one bit away from the terminator
    bool misshapenEntry = false;      // an enciphered entry of other than four lines
    bool damagedMarker = false;       // a first line one bit away from the marker
    bool mixedLineEnds = false;       // lines that end otherwise than the first line does
    bool invalidText = false;         // a file in UTF-8 with bytes that are no UTF-8
    bool overlongLine = false;        // a line longer than MaxDiaryLineBytes: read no further

    // Damage within the entries: what tells one reading of the lines from another.
    bool inEntries() const {
        return lastEntryCutShort || emptyLinesAtEnd || undecipherableLines || noEntry ||
               damagedTerminator || misshapenEntry || overlongLine;
    }
    bool any() const { return inEntries() || damagedMarker || mixedLineEnds || invalidText; }
};

struct DiaryReadResult {
    // Every whole entry in file order, then the texts of a last entry cut short, if any. Each
    // page line is followed by CR LF in PageText.
    std::vector<DiaryEntry> entries;
    bool enciphered = false;
    bool utf8 = false; // the file begins with the UTF-8 mark
    DiaryDamage damage;
};

// True when the file begins with the UTF-8 mark.
bool HasUtf8Mark(std::string_view bytes);
// The file after the UTF-8 mark, or all of it when it has none.
std::string_view WithoutUtf8Mark(std::string_view bytes);

// True when the file's first line (after the UTF-8 mark, if any) is the marker of the
// enciphered form.
bool IsEncipheredForm(std::string_view bytes);

// True when line is model with one bit flipped: the same length and one character one bit
// away, or model followed by a character one bit away from CR (a line end's CR flipped).
bool OneBitAway(std::string_view line, std::string_view model);

// True when the file's first line is the marker, or the marker with one bit flipped: the
// form the file was written in, as far as its first line tells.
bool LooksEncipheredForm(std::string_view bytes);

// How either form is read (ReadDiaryFile below): in the enciphered form the first line is the
// marker and is skipped; the texts are taken as the file holds them. Reading never goes past
// the end: an entry the file cuts short is kept with what it holds, unless it holds no text at
// all.
//
// An enciphered entry is exactly four lines. A fourth line one bit away from the terminator
// ends its entry all the same (a damaged terminator), so one flipped bit never runs two
// entries together; other lines where the terminator should be are read as more page lines,
// up to the next terminator. Each of these is damage, and so are line ends of more than one
// kind (CR LF, a lone CR, a lone LF). In the plain form only a line equal to the terminator
// ends an entry: a line like it (a letter's case, a tab after it) is a page line, as the user
// wrote it.

// Reads either form, as the first line tells. A file that begins with the marker but reads
// cleanly only in the plain form is a plain diary whose first memo is the marker's text; one
// whose first line is one bit away from the marker and that reads cleanly only in the
// enciphered form is an enciphered diary with a damaged marker. entryRead is passed to the
// reading in the form the first line tells.
//
// A file that begins with the UTF-8 mark is read after it, its texts taken as UTF-8 (bytes that
// are no UTF-8 become U+FFFD, and are damage); any other file's texts are decoded from the code
// page.
DiaryReadResult ReadDiary(std::string_view bytes,
                          const std::function<void(std::size_t)>& entryRead = {},
                          const CodePage& codePage = windows1252());

// Reads a diary file piece by piece as it comes from the disk, into the entries ReadDiary would
// give, so that only a piece of the file is held beside them. It reads a file without damage
// in the form its first line tells; at the first sign of anything else (damage of any kind,
// which ReadDiary may read in the other form and which is kept as a copy) it gives up, and
// the file is to be read whole with ReadDiary.
class DiaryStreamReader {
public:
    // entryRead: as for ReadDiary. expectedEntries: room made for so many at once. fileSize:
    // the size of the file when it is known (0 when not): no room is made beyond it.
    DiaryStreamReader(std::function<void(std::size_t)> entryRead, const CodePage& codePage,
                      std::size_t expectedEntries, std::uint64_t fileSize = 0);
    ~DiaryStreamReader();
    DiaryStreamReader(const DiaryStreamReader&) = delete;
    DiaryStreamReader& operator=(const DiaryStreamReader&) = delete;

    // Where the next bytes of the file go, and how many fit there (at least one).
    char* room(std::size_t& size);
    // So many bytes of the file were put into room(): reads the entries they complete.
    void took(std::size_t count);
    // The file has ended: reads the rest.
    void finish();

    // The first line has been read: the form is known.
    bool formKnown() const;
    bool enciphered() const;
    // The file must be read whole with ReadDiary; nothing more need be given. An entry that
    // does not fit in MaxDiaryLineBytes gives up as well, before more room is made for it.
    bool gaveUp() const;
    // The entries, once finished without giving up.
    DiaryReadResult take();

private:
    struct Reading;
    std::unique_ptr<Reading> reading_;
};

// What the writer calls while it writes.
struct DiaryWriteHooks {
    // The date text as written (the long date form); unchanged when not given.
    std::function<std::string(const std::string&)> dateForm;
    // Checked after every enciphered text (enciphering lets other events run); false stops.
    std::function<bool()> keepGoing;
    // After each entry, with its index from 0; false stops.
    std::function<bool(std::size_t)> entryWritten;
    // The code page of the classic form; Windows-1252 when not given.
    const CodePage* codePage = nullptr;
    // Writes UTF-8 after the mark whatever the code page holds (the book of a sealed file).
    bool alwaysUtf8 = false;
};

struct DiaryWriteOutcome {
    bool stopped = false;        // a hook stopped the writing; out is incomplete
    bool cannotEncipher = false; // an entry's texts encipher to text holding a line break
    std::size_t badEntry = 0;    // its index
    bool utf8 = false;           // written in UTF-8, after the mark: the code page falls short
    bool ok() const { return !stopped && !cannotEncipher; }
};

// Appends the diary file of these entries to out, in the enciphered or the plain form: in the
// code page when it holds every text (the memos, the dates as written, the page texts), else
// in UTF-8 after the UTF-8 mark. A plain file whose bytes would begin with the mark is written
// in UTF-8 as well, so that it reads back as it was.
//
// In the plain form a line break in a memo or a date is written as a blank, and a page line
// that equals the terminator is written with a blank after it, so the file reads back as these
// entries; every other page line is written as it is. In the enciphered form a page text that
// equals the terminator reads back as itself.
DiaryWriteOutcome WriteDiary(const std::vector<const DiaryEntry*>& entries, bool enciphered,
                             const DiaryWriteHooks& hooks, std::string& out);
DiaryWriteOutcome WriteDiary(const std::vector<DiaryEntry>& entries, bool enciphered,
                             const DiaryWriteHooks& hooks, std::string& out);

} // namespace wrenfold
