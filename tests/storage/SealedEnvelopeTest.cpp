/*
 * Tests the sealed diary format from the outside: a generated book is sealed, the resulting bytes
 * are changed, cut short or recombined, and the status and plain text that come back are checked.
 * sealLow and openWith are the usual way in and out, and share the password "pass" unless a test
 * gives another. Between them, layoutOf finds the offsets to damage by parsing the bytes itself,
 * without asking the code under test. The exact status matters as much as the refusal:
 * WrongPassword stands for a key that did not unwrap, Damaged for a malformed or altered file.
 * Password verifiers, a stored file from another writer and the SecretBytes buffer are tested
 * after that.
 */
#include "storage/SealedEnvelope.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace wrenfold;
using namespace wrenfold::sealed;

namespace {

// The lowest parameters libsodium allows: fast, and a reader must accept them.
constexpr KdfParams Low{1, 8192};

SecretBytes secret(std::string_view text) {
    return SecretBytes::copyOf(text);
}

// The content depends only on the size, so a failure can be repeated. Bytes 0, 1 and 2 are 0, 131
// and 6 (262 & 0xFF). The i / 7 term keeps the pattern from repeating every 256 bytes: byte 256 is
// 36, not 0. Zero bytes and line ends occur in it, so a book cut at either would not compare
// equal.
std::string bookOf(std::size_t size) {
    std::string book(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        book[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    }
    return book;
}

// A failed seal is reported by EXPECT and not ASSERT, because ASSERT returns without a value and
// cannot be used in a function that returns a string. The caller then goes on with whatever bytes
// the result holds.
std::string sealLow(std::string_view book, std::string_view password = "pass") {
    const SealResult result = seal(book, secret(password), Low);
    EXPECT_TRUE(result.ok) << result.error;
    return result.bytes;
}

OpenResult openWith(std::string_view bytes, std::string_view password = "pass") {
    return open(bytes, secret(password));
}

// Where the parts of a sealed file lie, found from the documented layout alone.
struct Layout {
    // Offsets of the first byte of each part. The version line starts at 0 and needs no field.
    std::size_t paramsLine = 0, keyLine = 0, streamHeader = 0;
    std::vector<std::size_t> chunks; // offsets of the length prefixes
    // lengths[i] belongs to chunks[i] and counts the encrypted bytes after the prefix, without the
    // prefix's own 4 bytes.
    std::vector<std::size_t> lengths;
};

// Expects an intact file: a line end that is not found would give npos + 1, which is 0, and
// offsets that mean nothing. For "text" sealed with Low, the lines take 24, 64 and 116 bytes, so
// paramsLine is 24, keyLine 88 and streamHeader 204.
Layout layoutOf(std::string_view bytes) {
    Layout layout;
    layout.paramsLine = bytes.find('\n') + 1;
    layout.keyLine = bytes.find('\n', layout.paramsLine) + 1;
    layout.streamHeader = bytes.find('\n', layout.keyLine) + 1;
    // The stream header takes 24 bytes, so with streamHeader at 204 the first prefix is at 228.
    // For the 4 bytes of "text" it reads 21, and the next offset is 228 + 4 + 21 = 253, the file's
    // size, which ends the loop.
    for (std::size_t at = layout.streamHeader + 24; at + 4 <= bytes.size();) {
        std::size_t length = 0;
        // The prefix is little-endian, so it is folded from its last byte down: 75 00 00 00 in hex
        // gives 0x75, which is 117, the length of a chunk with 100 bytes of book. The cast keeps
        // bytes above 0x7F from being sign-extended into the upper bits.
        for (int i = 3; i >= 0; --i) {
            length = (length << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        layout.chunks.push_back(at);
        layout.lengths.push_back(length);
        at += 4 + length;
    }
    return layout;
}

// Takes the bytes by value, so the caller's file stays intact for the next position. The mask must
// not be 0, or nothing changes.
std::string flipped(std::string bytes, std::size_t at, unsigned char mask) {
    bytes[at] = static_cast<char>(bytes[at] ^ mask);
    return bytes;
}

// Changes the first occurrence only. The searched text has to be present: with npos,
// std::string::replace throws after the expectation has reported the missing text.
std::string replaced(std::string bytes, std::string_view from, std::string_view to) {
    const std::size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return bytes.replace(at, from.size(), to);
}

// ---------------------------------------------------------------------------------------------

class SealedRoundTrip : public testing::TestWithParam<std::size_t> {};

// The sizes lie on both sides of the chunk boundaries, where a wrong split or a wrongly placed
// last chunk would show.
TEST_P(SealedRoundTrip, OpensToTheSameBookInTheDocumentedChunks) {
    const std::string book = bookOf(GetParam());
    const std::string file = sealLow(book);
    const OpenResult opened = openWith(file);
    ASSERT_EQ(opened.status, OpenStatus::Opened) << opened.detail;
    EXPECT_EQ(opened.plain, book);

    // Full chunks of ChunkSize and a last one of the rest (an empty book: one empty chunk).
    const Layout layout = layoutOf(file);
    // For 3 * ChunkSize + 5 this gives full 3 and rest 5: four chunks, the last with length 5 + 17
    // = 22. For exactly ChunkSize the rest is 0 and one full chunk is expected, with no empty
    // chunk after it.
    const std::size_t full = book.size() / ChunkSize;
    const std::size_t rest = book.size() % ChunkSize;
    const std::size_t expected = book.empty() ? 1 : full + (rest ? 1 : 0);
    ASSERT_EQ(layout.chunks.size(), expected);
    for (std::size_t i = 0; i + 1 < expected; ++i) {
        // Sealing adds 17 bytes to the plain bytes of a chunk.
        EXPECT_EQ(layout.lengths[i], ChunkSize + 17);
    }
    // A rest of 0 has two meanings: an empty book has a last chunk of 0 plain bytes, an exact
    // multiple has a full one.
    EXPECT_EQ(layout.lengths.back(), (rest || book.empty() ? rest : ChunkSize) + 17);
    // The last chunk must end exactly at the end of the file, with nothing after it.
    EXPECT_EQ(layout.chunks.back() + 4 + layout.lengths.back(), file.size());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SealedRoundTrip,
                         testing::Values(0, 1, 100, ChunkSize - 1, ChunkSize, ChunkSize + 1,
                                         2 * ChunkSize, 3 * ChunkSize + 5));

TEST(SealedEnvelope, HeaderLinesAreTheDocumentedText) {
    const std::string file = sealLow("text");
    const Layout layout = layoutOf(file);
    EXPECT_EQ(file.substr(0, layout.paramsLine), "Wrenfold sealed diary 1\n");
    const std::string params = file.substr(layout.paramsLine, layout.keyLine - layout.paramsLine);
    // rfind with position 0 can only match at the start, so this is a test for a prefix that does
    // not search the whole line.
    EXPECT_EQ(params.rfind("argon2id opslimit=1 memlimit=8192 salt=", 0), 0u) << params;
    EXPECT_EQ(params.size(), std::string("argon2id opslimit=1 memlimit=8192 salt=\n").size() + 24);
    const std::string key = file.substr(layout.keyLine, layout.streamHeader - layout.keyLine);
    EXPECT_EQ(key.rfind("key nonce=", 0), 0u) << key;
    // With fixed Low parameters both lines have a fixed length: the nonce is 32 characters of text
    // and the wrapped key 64, whatever their values.
    EXPECT_EQ(key.size(), std::string("key nonce= wrapped=\n").size() + 32 + 64);
    EXPECT_TRUE(looksSealed(file));
}

TEST(SealedEnvelope, TwoSealsOfOneBookShareNoBytesOfSaltKeyOrStream) {
    const std::string a = sealLow("the same book");
    const std::string b = sealLow("the same book");
    EXPECT_NE(a, b);
    // These 64 bytes are exactly the parameter line: 39 of fixed text, 24 of salt and the line
    // end. With equal parameters only the salt can make them differ.
    EXPECT_NE(a.substr(layoutOf(a).paramsLine, 64), b.substr(layoutOf(b).paramsLine, 64));
    EXPECT_EQ(a.find("the same book"), std::string::npos);
}

TEST(SealedEnvelope, TheDefaultParametersSealAndOpen) {
    // Stops the build, before any test runs, if the defaults are lowered below 2 passes or 64 MiB.
    static_assert(DefaultParams.opsLimit >= 2 && DefaultParams.memLimit >= (64u << 20));
    const std::string book = bookOf(1000);
    const SealResult sealedFile = seal(book, secret("pass"));
    ASSERT_TRUE(sealedFile.ok) << sealedFile.error;
    EXPECT_NE(sealedFile.bytes.find("argon2id opslimit=3 memlimit=134217728 salt="),
              std::string::npos);
    const OpenResult opened = openWith(sealedFile.bytes);
    ASSERT_EQ(opened.status, OpenStatus::Opened) << opened.detail;
    EXPECT_EQ(opened.plain, book);
    EXPECT_EQ(openWith(sealedFile.bytes, "Pass").status, OpenStatus::WrongPassword);
}

TEST(SealedEnvelope, AWrongPasswordIsToldAsSuchAndGivesNothing) {
    const std::string file = sealLow(bookOf(3 * ChunkSize), "right");
    // Near misses on purpose: another case, one character less, a trailing space and nothing at
    // all. A password that was trimmed, cut or case-folded before use would open the file here.
    for (const std::string_view wrong : {"wrong", "Right", "righ", "right ", ""}) {
        const OpenResult opened = openWith(file, wrong);
        EXPECT_EQ(opened.status, OpenStatus::WrongPassword) << wrong;
        EXPECT_TRUE(opened.plain.empty());
    }
}

// The version is judged before the rest: "17" is unsupported even with nothing after its line. A
// beginning that breaks off, or a version line that ends in CRLF or holds a word, counts as
// Damaged and not as NotSealed, so that a broken diary is not mistaken for another kind of file.
TEST(SealedEnvelope, FilesOfOtherFormsAndVersionsAreToldApart) {
    const std::string file = sealLow("text");
    const std::string rest = file.substr(layoutOf(file).paramsLine);
    struct Case {
        std::string bytes;
        OpenStatus status;
    };
    const std::vector<Case> cases = {
        {"", OpenStatus::NotSealed},
        {"msvcrt.dll\r\nabc\r\n", OpenStatus::NotSealed},
        {"memo\r\nSunday, 20 December 2026\r\npage\r\n", OpenStatus::NotSealed},
        {"Wrenfold sealed diary 2\n" + rest, OpenStatus::UnsupportedVersion},
        {"Wrenfold sealed diary 17\n", OpenStatus::UnsupportedVersion},
        {"Wrenfold sealed diary 1\r\n" + rest, OpenStatus::Damaged},
        {"Wrenfold sealed diary one\n" + rest, OpenStatus::Damaged},
        {"Wrenfold sealed", OpenStatus::Damaged},
        {"Wrenfold sealed diary 1", OpenStatus::Damaged},
        {"Wrenfold sealed diary 1\n", OpenStatus::Damaged},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(openWith(c.bytes).status, c.status) << testing::PrintToString(c.bytes);
    }
    EXPECT_FALSE(looksSealed("msvcrt.dll\r\n"));
}

// One byte changed anywhere in the header, the stream header, the length prefixes, at the
// start, middle and end of each chunk: never opened, never a crash.
TEST(SealedEnvelope, EveryChangedByteIsRefused) {
    const std::string file = sealLow(bookOf(2 * ChunkSize + 100));
    const Layout layout = layoutOf(file);
    ASSERT_EQ(layout.chunks.size(), 3u);
    std::vector<std::size_t> positions;
    for (std::size_t at = 0; at < layout.streamHeader + 24; ++at) {
        positions.push_back(at); // the three lines, their line ends, the stream header
    }
    for (std::size_t i = 0; i < layout.chunks.size(); ++i) {
        const std::size_t start = layout.chunks[i];
        // One past the chunk's last byte, so end - 1 is the last byte, and end - 17 and end - 16
        // lie where the 17 added bytes begin to count from the end.
        const std::size_t end = start + 4 + layout.lengths[i];
        for (std::size_t at : {start, start + 1, start + 2, start + 3, start + 4, start + 5,
                               (start + end) / 2, end - 17, end - 16, end - 1}) {
            positions.push_back(at);
        }
    }
    // The offset of the digit in the first line, 22. Only there may a change read as another
    // version: '1' ^ 0x01 is '0'.
    const std::size_t versionDigit = std::string_view("Wrenfold sealed diary ").size();
    for (const std::size_t at : positions) {
        // The lowest bit, the highest bit and all bits. On the last byte of a length prefix, 0x80
        // makes the length larger than 2 GiB, which must be refused and not read or allocated.
        for (const int mask : {0x01, 0x80, 0xFF}) {
            const OpenResult opened = openWith(flipped(file, at, static_cast<unsigned char>(mask)));
            // WrongPassword is allowed because a changed salt or wrapped key cannot be told from a
            // wrong password. NotSealed is not allowed, even when the very first byte was changed.
            const bool told =
                opened.status == OpenStatus::Damaged ||
                opened.status == OpenStatus::WrongPassword ||
                (at == versionDigit && opened.status == OpenStatus::UnsupportedVersion);
            EXPECT_TRUE(told) << "byte " << at << " ^ " << mask << ": " << describe(opened.status)
                              << " " << opened.detail;
            EXPECT_TRUE(opened.plain.empty()) << "byte " << at;
        }
    }
}

// These positions all lie behind the three header lines, so the key still unwraps with the right
// password. Blaming the password would then mislead the user.
TEST(SealedEnvelope, AChangedStreamAfterTheKeyOpenedIsDamagedNotAWrongPassword) {
    const std::string file = sealLow(bookOf(2 * ChunkSize + 100));
    const Layout layout = layoutOf(file);
    for (const std::size_t at : {layout.streamHeader, layout.streamHeader + 23, layout.chunks[0],
                                 layout.chunks[1] + 100, file.size() - 1}) {
        EXPECT_EQ(openWith(flipped(file, at, 0x01)).status, OpenStatus::Damaged) << at;
    }
}

TEST(SealedEnvelope, AFileCutShortAnywhereIsDamaged) {
    const std::string file = sealLow(bookOf(2 * ChunkSize + 100));
    const Layout layout = layoutOf(file);
    std::vector<std::size_t> cuts;
    // Starts at 1 because an empty file is NotSealed, not Damaged. The end at streamHeader + 30
    // covers the 24 bytes of the stream header, the first length prefix and two bytes of the first
    // chunk.
    for (std::size_t at = 1; at <= layout.streamHeader + 30; ++at) {
        cuts.push_back(at);
    }
    for (std::size_t i = 0; i < layout.chunks.size(); ++i) {
        const std::size_t start = layout.chunks[i];
        // A cut at the start of the second or third chunk leaves only whole, valid chunks, so the
        // missing end itself has to be noticed. The last cut, start + 3 + length, is one byte
        // short of the whole chunk.
        for (std::size_t at : {start, start + 2, start + 4, start + 4 + layout.lengths[i] / 2,
                               start + 3 + layout.lengths[i]}) {
            cuts.push_back(at);
        }
    }
    for (const std::size_t at : cuts) {
        const OpenResult opened = openWith(std::string_view(file).substr(0, at));
        EXPECT_EQ(opened.status, OpenStatus::Damaged) << "cut at " << at << " of " << file.size();
        EXPECT_TRUE(opened.plain.empty());
    }
}

TEST(SealedEnvelope, ChunksMovedDroppedOrAddedAreDamaged) {
    const std::string file = sealLow(bookOf(3 * ChunkSize + 10));
    const Layout layout = layoutOf(file);
    ASSERT_EQ(layout.chunks.size(), 4u);
    // Copies a chunk together with its length prefix, so the rearranged files still parse as a row
    // of chunks, and only the stream's own checks can find the wrong order.
    const auto chunk = [&](std::size_t i) {
        return file.substr(layout.chunks[i], 4 + layout.lengths[i]);
    };
    // The three header lines and the stream header, everything before the first chunk.
    const std::string head = file.substr(0, layout.chunks[0]);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"two chunks swapped", head + chunk(1) + chunk(0) + chunk(2) + chunk(3)},
        {"a middle chunk dropped", head + chunk(0) + chunk(2) + chunk(3)},
        {"a chunk twice", head + chunk(0) + chunk(1) + chunk(1) + chunk(2) + chunk(3)},
        {"the final chunk dropped", head + chunk(0) + chunk(1) + chunk(2)},
        {"one byte after the end", file + "x"},
        {"a zero length after the end", file + std::string(4, '\0')},
        {"the final chunk again", file + chunk(3)},
        {"another file's stream",
         head + sealLow(bookOf(3 * ChunkSize + 10)).substr(layoutOf(file).streamHeader + 24)},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_EQ(openWith(bytes).status, OpenStatus::Damaged) << what;
    }
}

// Both files are sealed with the same password, which is also the one used to open the mixtures,
// so neither refusal comes from a mistyped password.
TEST(SealedEnvelope, TheHeaderOfAnotherFileDoesNotOpenThisStream) {
    const std::string a = sealLow("book a");
    const std::string b = sealLow("book b");
    const Layout la = layoutOf(a), lb = layoutOf(b);
    // b's key with a's stream: the key unwraps, the stream fails.
    EXPECT_EQ(openWith(b.substr(0, lb.streamHeader) + a.substr(la.streamHeader)).status,
              OpenStatus::Damaged);
    // a's parameters with b's wrapped key: the wrap is bound to its parameter line.
    const std::string mixed = a.substr(0, la.keyLine) +
                              b.substr(lb.keyLine, lb.streamHeader - lb.keyLine) +
                              b.substr(lb.streamHeader);
    EXPECT_EQ(openWith(mixed).status, OpenStatus::WrongPassword);
}

// The password is the right one throughout. Damaged rather than WrongPassword shows that the line
// was refused as it stands and not used to derive a key that then failed. Numbers must be written
// in one way only, so a leading zero, a plus sign or a second space is refused too. 2^64 and
// 4294967296 would become 0 if they wrapped at 64 or 32 bits.
TEST(SealedEnvelope, ParametersBeyondTheCapsAreDamagedBeforeAnyDerivation) {
    const std::string file = sealLow("text");
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"memlimit=8192", "memlimit=8589934592"},           // 8 GiB
        {"memlimit=8192", "memlimit=4294968320"},           // just over 4 GiB
        {"memlimit=8192", "memlimit=18446744073709551615"}, // the largest 64-bit number
        {"memlimit=8192", "memlimit=18446744073709551616"}, // beyond it
        {"memlimit=8192", "memlimit=8191"},                 // below libsodium's least
        {"memlimit=8192", "memlimit=08192"},
        {"memlimit=8192", "memlimit=+8192"},
        {"memlimit=8192", "memlimit="},
        {"memlimit=8192", "memlimit=268436480"}, // 256 MiB and 1 KiB
        {"opslimit=1", "opslimit=7"},
        {"opslimit=1", "opslimit=33"},
        {"opslimit=1", "opslimit=4294967296"},
        {"opslimit=1", "opslimit=0"},
        {"opslimit=1", "opslimit=-1"},
        {"opslimit=1 ", "opslimit=1  "},
        {"argon2id ", "argon2i "},
    };
    for (const auto& [from, to] : cases) {
        EXPECT_EQ(openWith(replaced(file, from, to)).status, OpenStatus::Damaged) << to;
    }
    // Twice the program's own parameters is the most a file may ask for.
    EXPECT_TRUE(acceptable({6, 256ull << 20}));
    // One pass or 1 KiB beyond the accepted pair is enough for a refusal, so the two limits are
    // checked separately.
    EXPECT_FALSE(acceptable({7, 256ull << 20}));
    EXPECT_FALSE(acceptable({6, (256ull << 20) + 1024}));
    // A caller may lower the caps (the fuzz target does).
    const std::string twoPasses = seal("text", secret("pass"), KdfParams{2, 8192}).bytes;
    // The file asks for 2 passes and 8192 bytes. A cap of 1 pass refuses it although the memory
    // fits; caps equal to its values let it through, so the limits are inclusive.
    EXPECT_EQ(open(twoPasses, secret("pass"), ReadLimits{1, 1 << 20}).status, OpenStatus::Damaged);
    EXPECT_EQ(open(twoPasses, secret("pass"), ReadLimits{2, 8192}).status, OpenStatus::Opened);
}

TEST(SealedEnvelope, BadBase64InTheHeaderIsDamaged) {
    const std::string file = sealLow("text");
    const Layout layout = layoutOf(file);
    // The line end is at keyLine - 1, so the 24 characters before it start at keyLine - 25.
    const std::string salt = file.substr(layout.keyLine - 25, 24); // the salt ends the line
    // The last salt character with one of its four unused bits set: the same bytes, but not
    // their canonical encoding.
    constexpr std::string_view Alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The salt is 22 characters and two padding signs. 22 characters carry 132 bits, of which 128
    // are used, so in the canonical form character 21 is one of A, Q, g and w, the multiples of
    // 16. The ^ 1 turns A into B or Q into R, which a lenient decoder would read as the same salt.
    const std::string strayBit =
        salt.substr(0, 21) + Alphabet[Alphabet.find(salt[21]) ^ 1] + salt.substr(22);
    const std::string cases[] = {
        replaced(file, salt, strayBit),
        replaced(file, salt, salt.substr(0, 20) + "=" + salt.substr(21)), // padding inside
        replaced(file, salt, salt.substr(0, 23)),                         // one character short
        replaced(file, salt, salt + "A"),                                 // one character over
        replaced(file, salt, salt.substr(0, 10) + "*" + salt.substr(11)),
        replaced(file, " wrapped=", "  wrapped="),
        replaced(file, "key nonce=", "key nonce ="),
    };
    for (const std::string& bytes : cases) {
        // The header takes about 204 bytes here, so printing 190 keeps the binary stream out of
        // the message.
        EXPECT_EQ(openWith(bytes).status, OpenStatus::Damaged) << bytes.substr(0, 190);
    }
}

// One parameter is too low in each case. A failed seal must leave no bytes that could be written
// out as a file, and must say why.
TEST(SealedEnvelope, SealingWithParametersOutsideLibsodiumsRangeFails) {
    for (const KdfParams params : {KdfParams{0, 8192}, KdfParams{1, 100}}) {
        const SealResult result = seal("text", secret("pass"), params);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.bytes.empty());
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(SealedEnvelope, RewrapChangesOnlyTheKeyAndOpensWithTheNewPasswordOnly) {
    const std::string book = bookOf(2 * ChunkSize + 3);
    const std::string file = sealLow(book, "old");
    const RewrapResult rewrapped = rewrap(file, secret("old"), secret("new"), KdfParams{2, 16384});
    ASSERT_EQ(rewrapped.status, OpenStatus::Opened) << rewrapped.detail;
    // Each file needs its own layout: "16384" is one character longer than "8192", so the new
    // stream header starts at 205 and not at 204.
    const Layout before = layoutOf(file), after = layoutOf(rewrapped.bytes);
    // The stream is carried over byte for byte, which is possible because the password protects
    // only the wrapped key, not the chunks directly.
    EXPECT_EQ(rewrapped.bytes.substr(after.streamHeader), file.substr(before.streamHeader));
    EXPECT_NE(rewrapped.bytes.substr(0, after.streamHeader), file.substr(0, before.streamHeader));
    EXPECT_NE(rewrapped.bytes.find("argon2id opslimit=2 memlimit=16384 salt="), std::string::npos);
    EXPECT_EQ(openWith(rewrapped.bytes, "old").status, OpenStatus::WrongPassword);
    const OpenResult opened = openWith(rewrapped.bytes, "new");
    ASSERT_EQ(opened.status, OpenStatus::Opened) << opened.detail;
    EXPECT_EQ(opened.plain, book);
}

// With both refusals the result holds no bytes, so a caller has nothing to put in place of the old
// file.
TEST(SealedEnvelope, RewrapRefusesAWrongPasswordAndADamagedFile) {
    const std::string file = sealLow(bookOf(ChunkSize + 3), "old");
    const RewrapResult wrong = rewrap(file, secret("other"), secret("new"), Low);
    EXPECT_EQ(wrong.status, OpenStatus::WrongPassword);
    EXPECT_TRUE(wrong.bytes.empty());
    // A damaged chunk is found before a new key is given to the file.
    const RewrapResult damaged =
        rewrap(flipped(file, file.size() - 5, 0x01), secret("old"), secret("new"), Low);
    EXPECT_EQ(damaged.status, OpenStatus::Damaged);
    EXPECT_TRUE(damaged.bytes.empty());
    EXPECT_EQ(rewrap("msvcrt.dll\r\n", secret("old"), secret("new"), Low).status,
              OpenStatus::NotSealed);
}

TEST(SealedEnvelope, TheVerifierAcceptsThePasswordAndRefusesAnother) {
    const std::optional<std::string> verifier = makeVerifier(secret("secret"), Low);
    ASSERT_TRUE(verifier.has_value());
    // The verifier counts memory in KiB, so the 8192 bytes of Low appear as m=8, and its one pass
    // as t=1.
    EXPECT_EQ(verifier->rfind("$argon2id$v=19$m=8,t=1,p=1$", 0), 0u) << *verifier;
    EXPECT_EQ(verifier->find("secret"), std::string::npos);
    EXPECT_EQ(checkVerifier(*verifier, secret("secret")), VerifierCheck::Matches);
    for (const std::string_view other : {"Secret", "secre", "secret2", ""}) {
        EXPECT_EQ(checkVerifier(*verifier, secret(other)), VerifierCheck::DoesNotMatch) << other;
    }
    // The same password and parameters give another text, so verifiers cannot be compared as
    // strings; checkVerifier has to do it.
    EXPECT_NE(*makeVerifier(secret("secret"), Low), *verifier); // salted
}

TEST(SealedEnvelope, TheVerifierWithTheDefaultParameters) {
    const std::optional<std::string> verifier = makeVerifier(secret("secret"));
    ASSERT_TRUE(verifier.has_value());
    // 134217728 bytes divided by 1024 gives m=131072.
    EXPECT_EQ(verifier->rfind("$argon2id$v=19$m=131072,t=3,p=1$", 0), 0u) << *verifier;
    EXPECT_EQ(checkVerifier(*verifier, secret("secret")), VerifierCheck::Matches);
    EXPECT_EQ(checkVerifier(*verifier, secret("SECRET")), VerifierCheck::DoesNotMatch);
}

// Malformed is kept apart from DoesNotMatch, so that a broken stored verifier is not reported as a
// wrong password. The parameters come from the text itself, so they need a cap just as those in a
// file do.
TEST(SealedEnvelope, MalformedOrCraftedVerifiersAreRefusedWithoutDerivingAnything) {
    const std::string verifier = *makeVerifier(secret("secret"), Low);
    // The 20-digit memory value does not fit in 64 bits. In the last case a reader that stops at
    // the zero byte would see the intact verifier and accept it, so the full length has to be
    // checked.
    const std::string cases[] = {
        "",
        "secret",
        replaced(verifier, "$argon2id$", "$argon2i$"),
        replaced(verifier, "m=8,", "m=8388608,"), // 8 GiB
        replaced(verifier, "m=8,", "m=99999999999999999999,"),
        replaced(verifier, "t=1,", "t=1000,"),
        replaced(verifier, "p=1$", "p=4$"),
        verifier.substr(0, verifier.size() - 5), // the hash cut short
        verifier + std::string(1, '\0') + "x",
    };
    for (const std::string& bad : cases) {
        EXPECT_EQ(checkVerifier(bad, secret("secret")), VerifierCheck::Malformed)
            << testing::PrintToString(bad);
    }
}

// A file written by an independent implementation of the format (python3-nacl, by
// tests/storage/sealed_interop.py --write-vector): the book is the script's vector_book().
TEST(SealedEnvelope, OpensTheKnownAnswerFileOfTheIndependentWriter) {
    // Binary mode is needed: where text mode translates line ends, the encrypted bytes would be
    // altered and the file would no longer open.
    std::ifstream in(std::string(WRENFOLD_TEST_DATA_DIR) + "/sealed-known-answer.dry",
                     std::ios::binary);
    ASSERT_TRUE(in) << "the known-answer file is missing";
    std::ostringstream all;
    all << in.rdbuf();
    std::string book;
    // A page takes 45 bytes plus the digits of its number. The size ends the loop, not the 2000:
    // after page 1450 the book has 69989 bytes, and page 1451 brings it to 70038.
    for (int i = 0; i < 2000 && book.size() < 70000; ++i) {
        book += "Page " + std::to_string(i) + ": caf\xc3\xa9 \xe2\x80\x94 the known-answer diary " +
                "\xe2\x9c\x93\r\n";
    }
    // Cuts the last page down to its first 11 bytes, "Page 1451: ", so no multi-byte character is
    // split.
    book.resize(70000);
    const OpenResult opened = openWith(all.str(), "correct horse battery staple");
    ASSERT_EQ(opened.status, OpenStatus::Opened) << opened.detail;
    EXPECT_EQ(opened.plain, book);
    EXPECT_EQ(openWith(all.str(), "correct horse battery stapler").status,
              OpenStatus::WrongPassword);
}

// The bytes are made read-only before the move, so the move has to work without writing to them.
// The source must end up empty with an empty view, not with one that still points at the key.
TEST(SecretBytes, MovesItsBytesAndComparesThem) {
    SecretBytes a = SecretBytes::copyOf("key bytes");
    EXPECT_EQ(a.view(), "key bytes");
    a.makeReadOnly();
    SecretBytes b = std::move(a);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.view(), "");
    EXPECT_EQ(b.view(), "key bytes");
    EXPECT_TRUE(b.sameAs(SecretBytes::copyOf("key bytes")));
    // Only the last byte differs, so a comparison that stopped early would miss it.
    EXPECT_FALSE(b.sameAs(SecretBytes::copyOf("key bytez")));
    // Assigns over a buffer that was made read-only, which must give way to the new one. A buffer
    // made from a size starts out as zeros.
    b = SecretBytes(4);
    EXPECT_EQ(b.view(), std::string(4, '\0'));
    EXPECT_TRUE(SecretBytes::copyOf("").empty());
}

} // namespace
