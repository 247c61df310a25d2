// A sealed save seals the book a chunk at a time and lets the window's thread handle events
// between the chunks, so a large book never leaves the window deaf; a save started from those
// events overtakes it.
#include "storage/DiaryFile.h"

#include "storage/DiaryFormat.h"
#include "storage/SealedDiary.h"
#include "support/DiaryRig.h"
#include "system/EventPump.h"

#include <gtest/gtest.h>

namespace wrenfold {
namespace {

using test::DiaryRig;

const std::string Monday = "Monday, 4 March 2024";
const std::string Today = "Tuesday, 5 March 2024";
const std::string Folded = "sesame street";

// Two pages of about 1 MiB each and today's: many chunks, few pages (the writing of the pages lets
// events run between pages only).
std::vector<DiaryEntry> bigPages() {
    std::vector<DiaryEntry> book;
    for (int i = 0; i < 2; ++i) {
        std::string text;
        while (text.size() < (1u << 20)) {
            text += "A long day of page " + std::to_string(i) + ", written at length.\r\n";
        }
        book.push_back({text, Monday, "memo " + std::to_string(i)});
    }
    book.push_back({"today's page\r\n", Today, "today"});
    return book;
}

// The events handled while no writing runs yet: while the save builds and seals the book.
std::function<void()> g_onEvent;
void handleEvents() {
    if (g_onEvent) {
        g_onEvent();
    }
}

class SealedSaveEvents : public ::testing::Test {
protected:
    DiaryRig rig;
    std::vector<DiaryEntry> book = bigPages();
    int eventsBeforeWriting = 0;

    void SetUp() override {
        rig.keyring.params = {1, 8192};
        rig.keyring.password = SecretBytes::copyOf(Folded);
        rig.setBook(book);
        rig.state.SealOn = true;
        // The key is made at the first sealed save; the saves measured here use it.
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        ASSERT_FALSE(rig.keyring.dataKey.empty());
        g_onEvent = [this] {
            if (!rig.saves.writing()) {
                ++eventsBeforeWriting;
            }
        };
        pump::setHandler(&handleEvents);
    }
    void TearDown() override {
        pump::setHandler(nullptr);
        g_onEvent = nullptr;
    }

    std::size_t chunksOf(const std::string& file) const {
        const std::size_t plain = file.size() - rig.keyring.dataKey.header.size();
        return (plain + sealed::ChunkSize) / (sealed::ChunkSize + 21);
    }
    std::vector<DiaryEntry> opened() {
        const sealed::OpenResult result = sealed::openWith(rig.diary(), rig.keyring.dataKey);
        EXPECT_TRUE(result.ok()) << result.detail;
        std::vector<DiaryEntry> entries = ReadDiary(result.plain).entries;
        return entries;
    }
};

// An event at least after every chunk but the last, before the writing begins: the sealing
// never holds the window's thread for more than a chunk, at an autosave and at the exit.
TEST_F(SealedSaveEvents, EventsRunBetweenTheChunksOfTheSealing) {
    for (const bool tellThem : {false, true}) {
        SCOPED_TRACE(tellThem ? "at the exit" : "at an autosave");
        eventsBeforeWriting = 0;
        ASSERT_TRUE(SaveWork(rig.context, tellThem, rig.host.shownPage()));
        const std::string file = rig.diary();
        ASSERT_TRUE(sealed::looksSealed(file));
        const std::size_t chunks = chunksOf(file);
        ASSERT_GE(chunks, 30u);
        EXPECT_GE(eventsBeforeWriting, static_cast<int>(chunks) - 1);
        EXPECT_EQ(opened(), book);
        EXPECT_TRUE(rig.host.warnings.empty());
        EXPECT_FALSE(rig.host.busy);
    }
}

// A save asked for from the events of the sealing (a tick, the exit) writes the newer book;
// the older save stops sealing and writes nothing.
TEST_F(SealedSaveEvents, ASaveStartedWhileTheBookIsSealedOvertakesIt) {
    const int atomicBefore = rig.files.atomicWrites;
    bool inner = false;
    bool started = false;
    g_onEvent = [&] {
        if (!rig.saves.writing() && ++eventsBeforeWriting == 5 && !started) {
            started = true;
            rig.host.page = "typed meanwhile\r\n";
            inner = SaveWork(rig.context, true, rig.host.shownPage());
        }
    };
    EXPECT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    ASSERT_TRUE(started) << "no event ran while the book was sealed";
    EXPECT_TRUE(inner);
    EXPECT_EQ(rig.files.atomicWrites - atomicBefore, 1) << "only the newer book is written";
    std::vector<DiaryEntry> newer = book;
    newer.back().PageText = "typed meanwhile\r\n";
    EXPECT_EQ(opened(), newer);
    EXPECT_EQ(test::readBytes(rig.state.TempPath), rig.diary());
    EXPECT_TRUE(rig.host.warnings.empty());
    EXPECT_FALSE(rig.host.busy);
}

// The password changed from the events of the sealing (the preferences dialog is open to the
// user meanwhile): the file the save writes opens with the new password, never the old one.
TEST_F(SealedSaveEvents, APasswordChangedWhileTheBookIsSealedIsTheOneTheSavedFileOpensWith) {
    rig.host.sealChoice = true;
    rig.host.cipher = true;
    bool changed = false;
    g_onEvent = [&] {
        if (!rig.saves.writing() && ++eventsBeforeWriting == 5) {
            changed = ChangeSealedPassword(rig.context, rig.host.formPreferences(),
                                           SecretBytes::copyOf("new password"), "new password");
        }
    };
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    ASSERT_TRUE(changed);
    sealed::DataKey key;
    std::string detail;
    EXPECT_EQ(sealed::unlock(rig.diary(), SecretBytes::copyOf("new password"), key, detail),
              sealed::OpenStatus::Opened)
        << detail;
    EXPECT_EQ(sealed::unlock(rig.diary(), SecretBytes::copyOf(Folded), key, detail),
              sealed::OpenStatus::WrongPassword);
    EXPECT_EQ(opened(), book);
    EXPECT_EQ(test::readBytes(rig.state.TempPath), rig.diary());
    EXPECT_TRUE(rig.host.warnings.empty());
}

} // namespace
} // namespace wrenfold
