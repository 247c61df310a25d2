// The diary reader on any bytes: it never crashes or reads past the end, and whatever it
// reads, the writer writes in a form that reads back as the same book. A sealed file is opened
// with the password "fuzz" (its parameters held to the least, so that a derivation is quick)
// and its book, as far as it authenticates, read the same way.
#include "storage/DiaryFormat.h"
#include "storage/LineCipher.h"
#include "storage/SealedEnvelope.h"
#include "system/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace wrenfold;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::size_t lineCount(std::string_view bytes) {
    LineReader reader(bytes);
    std::size_t lines = 0;
    for (std::string_view line; reader.readLine(line);) {
        ++lines;
    }
    return lines;
}

// The book as a save writes it: page texts without trailing line breaks.
std::vector<DiaryEntry> trimmed(std::vector<DiaryEntry> entries) {
    for (auto& entry : entries) {
        const std::size_t last = entry.PageText.find_last_not_of("\r\n");
        entry.PageText.resize(last == std::string::npos ? 0 : last + 1);
    }
    return entries;
}

// Whether the cipher carries every text of the book (enciphered, it holds no control code).
bool cipherCarries(const std::vector<DiaryEntry>& entries) {
    for (const auto& entry : entries) {
        for (const std::string* text : {&entry.Memo, &entry.DateText, &entry.PageText}) {
            for (const char c : Encipher(true, *text)) {
                if (static_cast<unsigned char>(c) < 32) {
                    return false;
                }
            }
        }
    }
    return true;
}

void roundTrip(const std::vector<DiaryEntry>& book, bool enciphered) {
    std::string first;
    const DiaryWriteOutcome outcome = WriteDiary(book, enciphered, {}, first);
    check(outcome.ok());
    const DiaryReadResult reread = ReadDiary(first);
    check(!reread.damage.any());
    check(reread.enciphered == enciphered);
    check(reread.entries.size() == book.size());
    // Written again, the book read back gives the very same file.
    std::string second;
    check(WriteDiary(trimmed(reread.entries), enciphered, {}, second).ok());
    check(second == first);
    if (enciphered) {
        // The enciphered form holds every text exactly.
        const auto back = trimmed(reread.entries);
        for (std::size_t i = 0; i < book.size(); ++i) {
            check(back[i].Memo == book[i].Memo && back[i].DateText == book[i].DateText &&
                  back[i].PageText == book[i].PageText);
        }
    }
}

int readAndCheck(std::string_view bytes) {
    std::size_t reported = 0;
    const DiaryReadResult read = ReadDiary(bytes, [&](std::size_t count) {
        check(count == reported + 1);
        reported = count;
    });
    // Every entry holds at least one line of the file.
    check(read.entries.size() <= lineCount(bytes));
    check(read.damage.any() || !read.entries.empty());

    const std::vector<DiaryEntry> book = trimmed(read.entries);
    if (book.empty()) {
        return 0;
    }
    roundTrip(book, false);
    if (cipherCarries(book)) {
        roundTrip(book, true);
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!sealed::looksSealedOrDamaged(bytes)) {
        return readAndCheck(bytes);
    }
    static const SecretBytes password = SecretBytes::copyOf("fuzz");
    sealed::DataKey key;
    std::string detail;
    if (sealed::unlock(bytes, password, key, detail, sealed::ReadLimits{2, 65536}) !=
        sealed::OpenStatus::Opened) {
        return 0;
    }
    const sealed::OpenResult opened = sealed::openWith(bytes, key);
    check(opened.ok() || !opened.detail.empty());
    return readAndCheck(opened.plain);
}
