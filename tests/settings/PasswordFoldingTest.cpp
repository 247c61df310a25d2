// The folding that makes passwords case-blind: Unicode simple case folding, code point by code
// point, the same in the window's sign-in (Qt strings) as in the storage core's table, and the
// earlier lower-casing kept for the keys it made.
#include "storage/PasswordFolding.h"
#include "settings/Password.h"

#include <QString>
#include <gtest/gtest.h>

namespace wrenfold {
namespace {

std::string bytesOf(const SecretBytes& secret) {
    return std::string(secret.view());
}

struct FoldCase {
    const char* what;
    const char* typed;
    const char* folded;
};

// Cases where lower-casing, Python's lower() or casefold() and simple case folding part ways.
const FoldCase HardCases[] = {
    {"Greek capital and final sigma both fold to sigma", "ΟΔΟΣ οδος", "οδοσ οδοσ"},
    {"capital I with dot above stays as it is", "İz", "İz"},
    {"dotless i stays as it is", "ı", "ı"},
    {"sharp s stays one letter", "Straße", "straße"},
    {"capital sharp s folds to sharp s", "ẞ", "ß"},
    {"Kelvin sign folds to k", "\u212A", "k"},
    {"long s folds to s", "ſ", "s"},
    {"micro sign folds to mu", "µ", "μ"},
    {"ypogegrammeni folds to iota", "\u0345", "ι"},
    {"titlecase digraph folds to the small one", "ǅ", "ǆ"},
    {"Cherokee small letters fold to the capitals", "ꭰꮿ", "ᎠᏯ"},
    {"Deseret beyond the first plane", "\U00010400", "\U00010428"},
    {"ligatures stay (no full folding)", "ﬃ", "ﬃ"},
    {"ASCII", "Sesame STREET 42", "sesame street 42"},
};

TEST(PasswordFolding, TheSignInFoldsByUnicodeSimpleCaseFoldingCodePointByCodePoint) {
    for (const FoldCase& c : HardCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bytesOf(foldedPassword(QString::fromUtf8(c.typed))), c.folded);
        EXPECT_EQ(foldPassword(c.typed), c.folded) << "the core's table folds alike";
    }
    EXPECT_EQ(foldingUnicodeVersion(), "15.0.0");
}

TEST(PasswordFolding, ThePasswordAsEarlierVersionsFoldedItIsOfferedOnlyWhereItDiffers) {
    EXPECT_TRUE(earlierFoldedPassword("Sesame STREET").empty()) << "nothing else to try";
    EXPECT_EQ(bytesOf(earlierFoldedPassword(QString::fromUtf8("ΟΔΟς"))), "οδος");
    EXPECT_EQ(bytesOf(foldedPassword(QString::fromUtf8("ΟΔΟς"))), "οδοσ");
}

TEST(PasswordFolding, BytesThatAreNotUtf8AreKeptAsTheyAre) {
    EXPECT_EQ(foldPassword("A\xFF"
                           "B\xC0\xAF"
                           "C"),
              "a\xFF"
              "b\xC0\xAF"
              "c");
    EXPECT_EQ(foldPassword("\xED\xA0\x80"), "\xED\xA0\x80") << "a surrogate is not UTF-8";
}

} // namespace
} // namespace wrenfold
