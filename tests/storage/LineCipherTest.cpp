/*
 * Checks the cipher that turns a text into one line and back, against known bytes, the formula
 * itself, a reference implementation and damaged lines. A character is combined by XOR with the
 * key letter of its position, the key starting again after 31 characters, and 32 is added. Results
 * that would not fit in a byte are written as ESC and a partner from 64 to 95. The tests also
 * count event pumps and cover the switched-off mode, in-place use and the choice between block and
 * plain paths.
 */
#include "storage/LineCipher.h"
#include "support/ReferenceCipher.h"
#include "system/EventPump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

using wrenfold::Decipher;
using wrenfold::Encipher;
using wrenfold::test::referenceEncipher;

namespace {

// Its length is 31, which the tests below use directly as n % 31. The known bytes further down
// hold for this key only.
constexpr std::string_view TestKey = "thequickbrownfoxjumpsoverthedog";

std::string fromHex(std::string_view hex) {
    std::string bytes;
    // Takes two digits at a time, so an odd digit at the end would be dropped. std::stoi throws on
    // characters that are not hex digits.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

// Builds a text from numbers, which allows a NUL in the middle and avoids hex escapes in literals
// running on into letters that follow.
std::string codes(std::initializer_list<int> list) {
    std::string text;
    for (const int c : list) {
        text += static_cast<char>(c);
    }
    return text;
}

// True for codes that encipher to a single byte. Key letters are 97 to 122, so XOR turns 128 to
// 159 into 224 to 255, and adding 32 would pass 255. For the other codes the XOR is at most 223,
// and the sum at most 255.
bool legal(int c) {
    return c < 128 || c > 159;
}

// Every code of the given kind, repeated 31 times: as 224 and 32 are prime to 31, every code
// meets every key position.
std::string everyCodeInEveryPosition(bool legalCodes) {
    // Gives 31 times 224 characters for the legal codes and 31 times 32 for the others.
    std::string text;
    for (int rep = 0; rep < 31; ++rep) {
        for (int c = 0; c < 256; ++c) {
            if (legal(c) == legalCodes) {
                text += static_cast<char>(c);
            }
        }
    }
    return text;
}

std::string deciphered(std::string_view text, std::string_view key = TestKey) {
    std::string result;
    EXPECT_TRUE(Decipher(true, text, result, key));
    return result;
}

// The pump's count runs on for the whole process, so only the difference around the action says
// anything.
std::uint64_t pumpsOf(const std::function<void()>& action) {
    const std::uint64_t before = wrenfold::pump::count();
    action();
    return wrenfold::pump::count() - before;
}

// Draws from all 256 codes, so control codes, NUL and codes that need an escape pair turn up in
// longer texts. The caller owns the generator and its seed.
std::string randomText(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> code(0, 255);
    std::string text(length, '\0');
    for (auto& ch : text) {
        ch = static_cast<char>(code(random));
    }
    return text;
}

} // namespace

TEST(LineCipher, InstallationKeyIs31LowerCaseLetters) {
    const std::string_view key = wrenfold::installationKey();
    ASSERT_EQ(key.size(), 31u);
    for (const char c : key) {
        EXPECT_TRUE(c >= 'a' && c <= 'z') << key;
    }
}

TEST(LineCipher, KnownTextsEncipherToKnownBytes) {
    struct Case {
        std::string text;
        std::string_view hex;
    };
    // The first byte can be worked by hand: H is 72, XOR with t (116) gives 60, and adding 32
    // gives 92, hex 5c. The opening quote 0x93 is 147; XOR with t gives 231, too high for that, so
    // ESC is written and then 231 - 160 = 71, hex 47.
    const std::vector<Case> cases = {
        {"Hello, diary!", "5c2d293d3a65632f2b333d2e6f"},
        {"Line one\r\nLine two", "58212b3475262d2e8f98433e20236f2c3d3a"},
        {"\x93quoted\x94 \x96 dash", "1b4739303e212c271b5f621b446f332f3527"},
        {codes({'c', 'a', 'f', 0xe9, ' ', 0xff, 0x00, 0x7f}), "372923b875b68334"},
        // Position 31, then position 1 again: the 32nd character enciphers as the first.
        {std::string(32, 'x'), "2c303d292d313b333a2a372f363e3720322d35282b372e3d2a2c303d3c373f2c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encipher(true, c.text, TestKey), fromHex(c.hex)) << c.hex;
        EXPECT_EQ(deciphered(fromHex(c.hex)), c.text) << c.hex;
    }
}

TEST(LineCipher, EveryLegalCodeInEveryPositionIsOneCharacterAsDescribed) {
    const std::string text = everyCodeInEveryPosition(true);
    for (const std::string_view key : {TestKey, wrenfold::installationKey()}) {
        const std::string enciphered = Encipher(true, text, key);
        // Equal sizes mean that no escape was used, and they make the indexing below valid.
        ASSERT_EQ(enciphered.size(), text.size());
        for (std::size_t n = 0; n < text.size(); ++n) {
            const int c = static_cast<unsigned char>(text[n]);
            // Both operands are ints by now, so the sum does not wrap. The unsigned cast above
            // matters: as a signed char, a code from 128 up would be negative and the XOR wrong.
            const int expected = (c ^ key[n % 31]) + 32;
            ASSERT_EQ(static_cast<unsigned char>(enciphered[n]), expected) << "n=" << n;
        }
        EXPECT_EQ(deciphered(enciphered, key), text);
    }
}

TEST(LineCipher, CodesFrom128To159BecomeAnEscapePairAndComeBack) {
    const std::string text = everyCodeInEveryPosition(false);
    for (const std::string_view key : {TestKey, wrenfold::installationKey()}) {
        const std::string enciphered = Encipher(true, text, key);
        ASSERT_EQ(enciphered.size(), 2 * text.size());
        for (std::size_t n = 0; n < text.size(); ++n) {
            const int c = static_cast<unsigned char>(text[n]);
            ASSERT_EQ(enciphered[2 * n], '\x1b');
            const int partner = static_cast<unsigned char>(enciphered[2 * n + 1]);
            // XOR with a lower-case letter leaves 224 to 255 for these codes, so taking 160 away
            // gives 64 to 95. A partner is thus printable and can never be taken for ESC or a line
            // break.
            ASSERT_EQ(partner, (c ^ key[n % 31]) - 160) << "n=" << n;
            ASSERT_TRUE(partner >= 64 && partner <= 95);
        }
        EXPECT_EQ(deciphered(enciphered, key), text);
    }
}

TEST(LineCipher, AnEscapedCharacterTakesOneKeyPosition) {
    // The character after a quote meets key position 2, as if the quote were one character.
    const std::string text = "\x93" + std::string(31, 'x') + "\x94x";
    const std::string enciphered = Encipher(true, text, TestKey);
    EXPECT_EQ(enciphered, referenceEncipher(text, TestKey));
    // The pair fills bytes 0 and 1, so the 30 characters from byte 2 stand at key positions 2 to
    // 31. In a text of x's alone those positions begin at byte 1. If the pair took two key
    // positions, the two pieces would differ.
    EXPECT_EQ(enciphered.substr(2, 30),
              Encipher(true, std::string(31, 'x'), TestKey).substr(1, 30));
    EXPECT_EQ(deciphered(enciphered), text);
}

TEST(LineCipher, AnyTextOfAnyLengthMatchesTheTransformAndComesBack) {
    // Lengths around the chunks the cipher works in, and far beyond 32766.
    std::mt19937 random(20240317);
    std::vector<std::size_t> lengths;
    // Every length up to 600 is tried, so each possible remainder after a full block or chunk
    // occurs, the empty text included.
    for (std::size_t n = 0; n <= 600; ++n) {
        lengths.push_back(n);
    }
    lengths.insert(lengths.end(), {32766, 32767, 32768, 100000});
    for (const std::size_t n : lengths) {
        const std::string text = randomText(random, n);
        const std::string enciphered = Encipher(true, text, TestKey);
        ASSERT_EQ(enciphered, referenceEncipher(text, TestKey)) << "length " << n;
        ASSERT_EQ(deciphered(enciphered), text) << "length " << n;
    }
}

TEST(LineCipher, EscapePairsAcrossChunkBoundariesComeBack) {
    // Runs of quotes where the chunks of a few hundred characters meet.
    for (std::size_t at = 230; at < 270; ++at) {
        std::string text(600, 'a');
        for (std::size_t i = at; i < at + 5; ++i) {
            text[i] = '\x97';
        }
        text[at + 250] = '\x85';
        const std::string enciphered = Encipher(true, text, TestKey);
        ASSERT_EQ(enciphered, referenceEncipher(text, TestKey)) << at;
        ASSERT_EQ(deciphered(enciphered), text) << at;
    }
}

TEST(LineCipher, EnciphersLineBreaksIntoASingleLineWithoutControlCodes) {
    const std::string text = "Dear diary,\r\n\r\nrain again.\r\n\tTabbed\x01\r\n";
    const std::string enciphered = Encipher(true, text);
    // No code here lies between 128 and 159, so no escape is needed and the length stays. The
    // lowest XOR result is 0, and adding 32 is what keeps every byte out of the control codes. The
    // key is left out, so the default one is used.
    EXPECT_EQ(enciphered.size(), text.size());
    for (const char c : enciphered) {
        EXPECT_GE(static_cast<unsigned char>(c), 32);
    }
    std::string result;
    ASSERT_TRUE(Decipher(true, enciphered, result));
    EXPECT_EQ(result, text);
}

TEST(LineCipher, EnciphersTheSameTextTheSameWayEveryTime) {
    const std::string text = "same words \x93twice\x94";
    EXPECT_EQ(Encipher(true, text), Encipher(true, text));
}

TEST(LineCipher, EveryTextWithoutControlCodesIsTheEncipheringOfExactlyOneText) {
    // Codes 32 to 255 in every key position decipher, and encipher back to the same bytes.
    std::string text;
    for (int rep = 0; rep < 31; ++rep) {
        // Starting at 32 leaves out ESC, so each byte is read as a character of its own. Taking 32
        // away gives 0 to 223, and XOR with a key letter then never lands in 128 to 159.
        for (int c = 32; c < 256; ++c) {
            text += static_cast<char>(c);
        }
    }
    const std::string plain = deciphered(text);
    for (const char c : plain) {
        EXPECT_TRUE(legal(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(Encipher(true, plain, TestKey), text);
}

TEST(LineCipher, OffGivesEveryTextBackUnchangedWithoutPumping) {
    std::mt19937 random(7);
    // The texts hold what the cipher treats specially when on: codes that need a pair, a bare ESC,
    // NUL and line breaks. Switched off, it must not take any of them for damage.
    const std::vector<std::string> texts = {"", "plain", codes({0x80, 0x93, 0x94, 0x96, 0x9f}),
                                            codes({0, 1, 13, 10, 27, 31}),
                                            randomText(random, 40000)};
    for (const auto& text : texts) {
        // The old content shows that the result is replaced, even by an empty text, and not added
        // to.
        std::string result = "old";
        const std::uint64_t pumps = pumpsOf([&] {
            EXPECT_EQ(Encipher(false, text), text);
            EXPECT_TRUE(Decipher(false, text, result));
        });
        EXPECT_EQ(result, text);
        EXPECT_EQ(pumps, 0u);
    }
}

TEST(LineCipher, PumpsOncePerCharacterOfThePlainText) {
    std::mt19937 random(11);
    // The lengths stand on and beside the ends of the key and of a chunk, where a pump could be
    // lost or counted twice.
    for (const std::size_t n : {0u, 1u, 30u, 31u, 247u, 248u, 249u, 1000u, 70000u}) {
        const std::string text = randomText(random, n); // about an eighth needs escapes
        std::string enciphered;
        EXPECT_EQ(pumpsOf([&] { enciphered = Encipher(true, text); }), n);
        std::string result;
        // Deciphering counts characters and not bytes. Of 1000 random characters about 125 become
        // pairs, so the line has some 1125 bytes, yet 1000 pumps are expected.
        EXPECT_EQ(pumpsOf([&] { EXPECT_TRUE(Decipher(true, enciphered, result)); }), n);
        EXPECT_EQ(result, text);
    }
}

TEST(LineCipher, ReportsDamagedLinesAndKeepsWhatCanBeRead) {
    // The six letters encipher to one byte each, so an index into this line is also the index of
    // the character.
    const std::string good = Encipher(true, "abcdef", TestKey); // six characters of 32 or more
    struct Case {
        const char* what;
        std::string line;
        std::string readable; // what still reads, in its key positions: the whole result
        bool whole = true;    // or only its beginning
    };
    // A control code in place of the third byte costs only the c: it still uses up key position 3,
    // so d is read at position 4 and the result is "abdef". The wrong partners are chosen at the
    // limits, with ? being 63 and the backquote 96. After a broken pair only the beginning is
    // checked.
    const std::vector<Case> cases = {
        {"control code in place of a character", good.substr(0, 2) + '\x05' + good.substr(3),
         "abdef"},
        {"CR in place of a character", good.substr(0, 2) + '\r' + good.substr(3), "abdef"},
        {"LF", good.substr(0, 3) + '\n' + good.substr(4), "abcef"},
        {"lone ESC at the end", good + '\x1b', "abcdef"},
        {"ESC with a partner below 64", good.substr(0, 1) + "\x1b?" + good.substr(2), "a", false},
        {"ESC with a partner above 95", good.substr(0, 1) + "\x1b`" + good.substr(2), "a", false},
        {"ESC with an ESC as partner", good.substr(0, 1) + "\x1b\x1b" + good.substr(2), "a", false},
    };
    for (const auto& c : cases) {
        std::string result;
        EXPECT_FALSE(Decipher(true, c.line, result, TestKey)) << c.what;
        EXPECT_EQ(c.whole ? result : result.substr(0, c.readable.size()), c.readable) << c.what;
        // Even where the rest of the result is left open, it must not contain a code that can only
        // come from an escape pair.
        for (const char ch : result) {
            EXPECT_TRUE(legal(static_cast<unsigned char>(ch))) << c.what;
        }
    }
}

TEST(LineCipher, DecipherMayWriteOverItsOwnInput) {
    std::string line = Encipher(true, "in place \x93quote\x94");
    // The input view and the result are the same string here, so the input must not be overwritten
    // or released before it has been read.
    ASSERT_TRUE(Decipher(true, line, line));
    EXPECT_EQ(line, "in place \x93quote\x94");
    std::string plain = "stays";
    ASSERT_TRUE(Decipher(false, plain, plain));
    EXPECT_EQ(plain, "stays");
}

// A damaged line read on the block paths: every character after the damage keeps its key
// position, however many escape pairs stand before it (each pair is one key position, two
// bytes). Long enough that the 16-byte blocks carry most of it, on both sides of the damage.
TEST(LineCipher, DamageAfterEscapePairsKeepsEveryLaterCharacterInItsKeyPosition) {
    std::string plain;
    for (int i = 0; i < 90; ++i) {
        // A code that needs a pair comes at 5, 18, 31 and so on up to 83, seven in 90 characters,
        // so the line is 97 bytes long. They range over 0x93 to 0x97.
        plain += (i % 13 == 5) ? static_cast<char>(0x93 + i % 5) : static_cast<char>('a' + i % 26);
    }
    const std::string line = Encipher(true, plain, TestKey);
    // The byte of the line where each character of the plain text begins.
    std::vector<std::size_t> start;
    for (std::size_t at = 0; at < line.size(); ++at) {
        start.push_back(at);
        // The partner is skipped, so a pair gives one start and the list has one place for each
        // plain character.
        if (line[at] == '\x1b') {
            ++at;
        }
    }
    ASSERT_EQ(start.size(), plain.size());
    for (std::size_t n = 0; n < plain.size(); ++n) {
        if (line[start[n]] == '\x1b') {
            continue; // a control code in place of an escape leaves its partner as a character
        }
        std::string damaged = line;
        // Code 5 can be neither a character nor the start of a pair, so exactly one character is
        // lost and the line keeps its length.
        damaged[start[n]] = '\x05';
        std::string result;
        EXPECT_FALSE(Decipher(true, damaged, result, TestKey)) << "damage at character " << n;
        std::string expected = plain;
        // Only the damaged character is missing. If the damage moved the key by even one position,
        // the text after it would come out wrong.
        expected.erase(n, 1);
        EXPECT_EQ(result, expected) << "damage at character " << n;
    }
}

// The test command runs the cipher's tests a second time with WRENFOLD_CIPHER_PLAIN set, so the
// plain path that processors without SSSE3 take is checked on this one too.
TEST(LineCipher, TakesThePathTheEnvironmentAsksFor) {
    const char* plain = std::getenv("WRENFOLD_CIPHER_PLAIN");
    // Unset, empty and "0" all mean that nothing was asked for; any other value asks for the plain
    // path.
    if (plain != nullptr && *plain != '\0' && std::string_view(plain) != "0") {
        EXPECT_FALSE(wrenfold::cipher::usesBlockPaths());
    } else {
#if defined(__x86_64__)
        // Without the request the choice must follow the processor exactly, so block paths missing
        // on a processor with SSSE3 fail the test too. On other architectures this branch checks
        // nothing.
        EXPECT_EQ(wrenfold::cipher::usesBlockPaths(), __builtin_cpu_supports("ssse3") != 0);
#endif
    }
}
