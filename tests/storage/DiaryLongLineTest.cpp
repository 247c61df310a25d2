// A diary file with a line longer than any page holds (a file that lost its line ends, or
// that is no diary at all): told as damage, read up to that line, and read within a bounded
// room, so that the load takes little more memory than the file.
#include "storage/DiaryFile.h"

#include "storage/DiaryFormat.h"
#include "support/DiaryRig.h"
#include "system/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace wrenfold {
namespace {

using test::DiaryRig;
using test::plainFile;

const std::string Monday = "Monday, 4 March 2024";

// The largest the stream reader's room grows while it is handed bytes without a line end
// (count of them, or until it gives up), told the file's size or not: none of them is read,
// so the room holds them all and what it has free.
std::size_t mostRoom(std::size_t count, std::uint64_t fileSize, bool& gaveUp) {
    DiaryStreamReader reader({}, windows1252(), 4, fileSize);
    std::size_t most = 0;
    std::size_t given = 0;
    while (given < count && !reader.gaveUp()) {
        std::size_t size = 0;
        char* room = reader.room(size);
        most = std::max(most, given + size);
        const std::size_t piece = std::min(size, count - given);
        std::fill_n(room, piece, 'x');
        given += piece;
        reader.took(piece);
    }
    gaveUp = reader.gaveUp();
    return most;
}

TEST(DiaryLongLine, TheStreamReaderMakesNoRoomBeyondTheFileNorTheBoundOfALine) {
    bool gaveUp = false;
    // A file of 3 MB without a line end: room for the file and the byte that finds its end.
    EXPECT_LE(mostRoom(3'000'000, 3'000'000, gaveUp), 3'000'001u);
    EXPECT_FALSE(gaveUp);
    // A longer one gives up at the bound, to be read whole, where it is damage.
    const std::size_t bound = MaxDiaryLineBytes + 256 * 1024; // the line and a piece
    EXPECT_LE(mostRoom(2 * MaxDiaryLineBytes, 2 * MaxDiaryLineBytes, gaveUp), bound);
    EXPECT_TRUE(gaveUp);
    EXPECT_LE(mostRoom(2 * MaxDiaryLineBytes, 0, gaveUp), bound);
    EXPECT_TRUE(gaveUp) << "without the file's size too";
}

// Two pages, then 64 MB without a line end: the pages are read, the rest is told as damage
// and kept in the copy, and the book holds none of it.
TEST(DiaryLongLine, ALineOf64MBWithoutALineEndIsToldAsDamage) {
    DiaryRig rig;
    const std::string pages =
        plainFile({{"m1", Monday, {"p1"}}, {"m2", "Monday, 4 March 2024", {"p2", "more"}}});
    std::string bytes = pages + std::string(64u * 1024 * 1024, 'x');
    rig.setDiary(bytes);
    rig.load();
    ASSERT_EQ(rig.state.EntryCount, 3) << "the two pages and today's";
    EXPECT_EQ(rig.state.Entries[0].Memo, "m1");
    EXPECT_EQ(rig.state.Entries[1].PageText, "p2\r\nmore\r\n");
    EXPECT_TRUE(rig.state.Entries[2].Memo.empty()) << "today's page holds nothing of the line";
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    const std::string& told = rig.host.warnings[0];
    EXPECT_NE(told.find("a line is longer than any page holds"), std::string::npos) << told;
    EXPECT_NE(told.find("read 2 pages"), std::string::npos) << told;
    EXPECT_FALSE(rig.store.DiaryUnreadable);
    EXPECT_TRUE(test::readBytes(rig.state.DiaryPath + ".damaged") == bytes)
        << "the copy keeps the file as it was";
}

// The whole reading stops at the line as well, in either form it tries.
TEST(DiaryLongLine, TheWholeReadingStopsAtALineBeyondTheBound) {
    const std::string pages = plainFile({{"m1", Monday, {"p1"}}});
    const std::string after = "\r\n" + plainFile({{"m2", Monday, {"p2"}}});
    const DiaryReadResult read = ReadDiary(pages + std::string(MaxDiaryLineBytes + 1, 'x') + after);
    EXPECT_TRUE(read.damage.overlongLine);
    EXPECT_FALSE(read.damage.emptyLinesAtEnd);
    ASSERT_EQ(read.entries.size(), 1u) << "nothing after the line";
    EXPECT_EQ(read.entries[0].Memo, "m1");
    const DiaryReadResult fits = ReadDiary(pages + std::string(MaxDiaryLineBytes, 'x') + after);
    EXPECT_FALSE(fits.damage.overlongLine) << "a line of the bound is read";
}

} // namespace
} // namespace wrenfold
