// The names the sync tools give to conflict copies of a diary, and names that only look like
// them.
#include "storage/ConflictCopies.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace wrenfold::conflicts;

namespace {

// The optional lets a single comparison check both that a copy is recognised and which tool it is
// put down to.
struct NameCase {
    const char* name;
    std::optional<Tool> tool; // nothing: not a copy of anna.dry
};

// Syncthing's form needs eight digits, six digits and seven characters from A to Z or 2 to 7, and
// the digits must make a real date and time. Nextcloud's has a time but no owner; Dropbox's has an
// owner but no time, takes either apostrophe, even within the owner's name, and may end in a
// counter. OneDrive's is the loosest: a hyphen and a device name of letters, digits, hyphens and
// underscores that starts with neither of the last two.
const NameCase NameCases[] = {
    {"anna.sync-conflict-20270101-120000-ABCDEFG.dry", Tool::Syncthing},
    {"anna.sync-conflict-20271231-235959-Z234567.dry", Tool::Syncthing},
    {"anna (conflicted copy 2027-01-01 120000).dry", Tool::Nextcloud},
    {"anna (Laptop's conflicted copy 2027-01-01).dry", Tool::Dropbox},
    {"anna (Anna's Laptop's conflicted copy 2027-01-01).dry", Tool::Dropbox},
    {"anna (Laptop\u2019s conflicted copy 2027-01-01).dry", Tool::Dropbox},
    {"anna (Laptop's conflicted copy 2027-01-01 (1)).dry", Tool::Dropbox},
    {"anna-laptop.dry", Tool::OneDrive},
    {"anna-DESKTOP-7Q2_X.dry", Tool::OneDrive},
    // The diary itself, other files, other users.
    {"anna.dry", std::nullopt},
    {"anna.prf", std::nullopt},
    {"anna.lock", std::nullopt},
    {"annabel.dry", std::nullopt},
    {"bob.sync-conflict-20270101-120000-ABCDEFG.dry", std::nullopt},
    {"ann.sync-conflict-20270101-120000-ABCDEFG.dry", std::nullopt},
    {"temp.tmp", std::nullopt},
    {"temp.sync-conflict-20270101-120000-ABCDEFG.tmp", std::nullopt},
    {"anna.sync-conflict-20270101-120000-ABCDEFG.tmp", std::nullopt},
    {"anna.sync-conflict-20270101-120000-ABCDEFG.prf", std::nullopt},
    // Near misses of Syncthing's form.
    {"anna.sync-conflict-20270101-120000-ABCDEF.dry", std::nullopt},
    {"anna.sync-conflict-20270101-120000-ABCDEFGH.dry", std::nullopt},
    {"anna.sync-conflict-20270101-120000-abcdefg.dry", std::nullopt},
    {"anna.sync-conflict-20270101-120000-ABCDEF1.dry", std::nullopt},
    {"anna.sync-conflict-20271301-120000-ABCDEFG.dry", std::nullopt},
    {"anna.sync-conflict-20270132-120000-ABCDEFG.dry", std::nullopt},
    {"anna.sync-conflict-20270101-250000-ABCDEFG.dry", std::nullopt},
    {"anna.sync-conflict-2027011-120000-ABCDEFG.dry", std::nullopt},
    {"anna.sync-conflict-20270101120000-ABCDEFG.dry", std::nullopt},
    {"anna.sync-conflict-20270101-120000-ABCDEFG.dry.dry", std::nullopt},
    {"anna.sync-conflict-20270101-120000-ABCDEFG.DRY", std::nullopt},
    // Near misses of Nextcloud's and Dropbox's forms.
    {"anna (conflicted copy 2027-01-01 12000).dry", std::nullopt},
    {"anna (conflicted copy 2027-01-01).dry", std::nullopt},
    {"anna (conflicted copy 2027-01-01 120000.dry", std::nullopt},
    {"anna(conflicted copy 2027-01-01 120000).dry", std::nullopt},
    {"anna (Conflicted Copy 2027-01-01 120000).dry", std::nullopt},
    {"anna (conflicted copy 2027-00-01 120000).dry", std::nullopt},
    {"anna ('s conflicted copy 2027-01-01).dry", std::nullopt},
    {"anna (Laptop's conflicted copy 2027-1-01).dry", std::nullopt},
    {"anna (Laptop's conflicted copy 2027-01-01) .dry", std::nullopt},
    {"anna (Laptop's conflicted copy 2027-01-01 ()).dry", std::nullopt},
    {"anna (Laptop's copy 2027-01-01).dry", std::nullopt},
    {"anna (Lap(top)'s conflicted copy 2027-01-01).dry", std::nullopt},
    // Near misses of OneDrive's form.
    {"anna-.dry", std::nullopt},
    {"anna-lap top.dry", std::nullopt},
    {"anna-laptop.old.dry", std::nullopt},
    {"anna_laptop.dry", std::nullopt},
    {"anna--.dry", std::nullopt},
    {"anna-_x.dry", std::nullopt},
};

TEST(ConflictCopyNames, EachToolsFormIsTakenAndNamesThatOnlyLookLikeThemAreNot) {
    for (const NameCase& c : NameCases) {
        SCOPED_TRACE(c.name);
        // The diary's name stays the same throughout, so a row for bob, ann or annabel is a miss
        // because of its user, however well the rest fits.
        EXPECT_EQ(copyToolOf("anna.dry", c.name), c.tool);
    }
}

// The names given here follow a tool's form exactly, so it is the first argument that rules them
// out: a temporary file, preferences, or a diary name with no user before the extension. The last
// check shows that a hyphen in the user's own name does no harm.
TEST(ConflictCopyNames, TheTemporaryFileHasNoCopiesAndOnlyDiaryNamesHaveAny) {
    EXPECT_EQ(copyToolOf("temp.tmp", "temp.sync-conflict-20270101-120000-ABCDEFG.tmp"),
              std::nullopt);
    EXPECT_EQ(copyToolOf("temp.tmp", "temp (conflicted copy 2027-01-01 120000).tmp"), std::nullopt);
    EXPECT_EQ(copyToolOf("anna.prf", "anna.sync-conflict-20270101-120000-ABCDEFG.prf"),
              std::nullopt);
    EXPECT_EQ(copyToolOf(".dry", ".sync-conflict-20270101-120000-ABCDEFG.dry"), std::nullopt);
    // A user whose name starts as another's does.
    EXPECT_EQ(copyToolOf("anna-maria.dry", "anna-maria.sync-conflict-20270101-120000-ABCDEFG.dry"),
              Tool::Syncthing);
}

// A name alone cannot tell a device from a user: anna-laptop.dry and anna-maria.dry both fit
// OneDrive's form for anna. The whole listing is needed, and in this one only anna-maria has
// preferences beside the diary.
TEST(ConflictCopiesInAFolder, AreFoundInTheOrderListedButNotAnotherUsersDiary) {
    const std::vector<std::string> folder{
        "anna.dry",
        "anna.prf",
        "anna-laptop.dry",
        "anna-maria.dry",
        "anna-maria.prf",
        "anna (conflicted copy 2027-01-01 120000).dry",
        "temp.tmp",
        "temp.sync-conflict-20270101-120000-ABCDEFG.tmp",
        "anna.sync-conflict-20270101-120000-ABCDEFG.dry",
        "anna-maria.sync-conflict-20270101-120000-ABCDEFG.dry",
        "bob.dry",
    };
    const auto copies = conflictCopiesOf("anna.dry", folder);
    // Asserted before the elements are read. The three copies stand at positions 2, 5 and 8 of the
    // listing and must come out in that order, not sorted by name or tool.
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].name, "anna-laptop.dry");
    EXPECT_EQ(copies[0].tool, Tool::OneDrive);
    EXPECT_EQ(copies[1].name, "anna (conflicted copy 2027-01-01 120000).dry");
    EXPECT_EQ(copies[1].tool, Tool::Nextcloud);
    EXPECT_EQ(copies[2].name, "anna.sync-conflict-20270101-120000-ABCDEFG.dry");
    EXPECT_EQ(copies[2].tool, Tool::Syncthing);

    // Asked for the other user, the same listing gives only her own copy; anna's diary and its
    // copies do not start with her full name.
    const auto maria = conflictCopiesOf("anna-maria.dry", folder);
    ASSERT_EQ(maria.size(), 1u);
    EXPECT_EQ(maria[0].name, "anna-maria.sync-conflict-20270101-120000-ABCDEFG.dry");

    // The listing does hold a name in Syncthing's form for temp.tmp, so the empty result comes
    // from the rule and not from a lack of candidates.
    EXPECT_TRUE(conflictCopiesOf("temp.tmp", folder).empty());
}

} // namespace
