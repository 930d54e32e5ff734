/*
 * Checks that the settings survive a trip through the card file and that unusable records are
 * replaced or repaired on loading. Each fixture test works in its own temporary folder, made
 * current before the card is opened, because the card is found by a relative path. Records are
 * written either through saveSettings or as raw bytes, then loaded and compared field by field or
 * byte by byte. The position clamp is also tested directly, without a card.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "qm_card.h"
#include "qm_settings.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr RECT kDesktop{0, 0, 1920, 1080};

// The record as it lies on the card: thirteen little-endian 32-bit values.
Bytes le(std::initializer_list<uint32_t> values) {
    Bytes b;
    // The lowest byte goes first: 480, which is 0x1E0, becomes E0 01 00 00.
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
    return b;
}

Bytes bytesOf(const SystemSettings& s) {
    // Compares the memory image itself, so the structure has to be the thirteen values in record
    // order, without gaps.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&s);
    return Bytes(p, p + sizeof s);
}

// In field order: agreement pending, window width and height, client width and height, window x
// and y, zoom, sound, reserved, transition, autoStart, dialogue speed.
const Bytes kDefaults = le({1, 480, 272, 480, 272, 100, 100, 1, 1, 0, 1, 1, 8});

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A card left open by an earlier test would otherwise be handed out again, still tied to
        // that test's folder.
        CloseMemoryCards();
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("qm_settings_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
        // The old folder is noted before the change, since TearDown has to go back to it.
        ASSERT_GT(GetCurrentDirectoryA(sizeof old_, old_), 0u);
        ASSERT_TRUE(SetCurrentDirectoryA(dir_.string().c_str()));
        ASSERT_TRUE(CreateDirectoryA("Misc", nullptr));
        card_ = MemoryCard();
        ASSERT_NE(card_, nullptr);
    }
    void TearDown() override {
        // The order matters on Windows: the card file must be closed and the folder must no longer
        // be current before it can be removed. The error code keeps a failed removal from
        // throwing.
        CloseMemoryCards();
        SetCurrentDirectoryA(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Settings filled with a byte no field has, so every field left unset shows.
    static SystemSettings scribbled() {
        SystemSettings s;
        std::memset(static_cast<void*>(&s), 0x5A, sizeof s);
        return s;
    }
    void storeRaw(const Bytes& record) {
        // Loops store under this one name repeatedly, so each write has to take the place of the
        // record before it.
        ASSERT_EQ(WriteRecord(card_, kSettingsRecordName, record.data(), (uint32_t)record.size()), 1);
    }
    fs::path dir_;
    char old_[MAX_PATH] = {};
    QM_MemoryCard* card_ = nullptr;
};

TEST_F(SettingsTest, WithoutRecordOrCardTheDefaultsApply) {
    SystemSettings s = scribbled();
    EXPECT_FALSE(loadSettings(card_, s, kDesktop));
    EXPECT_EQ(bytesOf(s), kDefaults);

    s = scribbled();
    EXPECT_FALSE(loadSettings(nullptr, s, kDesktop));
    EXPECT_EQ(bytesOf(s), kDefaults);
    EXPECT_FALSE(saveSettings(nullptr, s));
}

TEST_F(SettingsTest, RoundTripThroughTheCardFile) {
    SystemSettings s;
    s.agreementPending = 0;
    s.windowWidth = 960;
    s.windowHeight = 544;
    s.clientWidth = 470;
    s.clientHeight = 260;
    s.windowX = 300;
    s.windowY = 200;
    s.zoom = 2;
    s.soundOn = 0;
    s.reserved = 77;
    s.transitionOn = 0;
    s.autoStart = 1;
    s.dialogueSpeed = 6;
    ASSERT_TRUE(saveSettings(card_, s));

    // Reopening the card forces the record to be read back from the file.
    CloseMemoryCards();
    QM_MemoryCard* card = MemoryCard();
    const QM_CardEntry* e = FindRecord(card, "SYSTEM.dat");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->length, 52u);
    Bytes raw(52);
    ASSERT_EQ(ReadRecord(card, e->id, raw.data(), 52), 1);
    EXPECT_EQ(raw, le({0, 960, 544, 470, 260, 300, 200, 2, 0, 77, 0, 1, 6}));

    SystemSettings back = scribbled();
    EXPECT_TRUE(loadSettings(card, back, kDesktop));
    EXPECT_EQ(bytesOf(back), bytesOf(s));
}

TEST_F(SettingsTest, RecordOfAnotherSizeIsIgnored) {
    // A desktop so small that clamping would move the default position.
    const RECT tiny{0, 0, 50, 50};
    // The one valid size, 52, is left out; 51 and 53 are its closest neighbours. Shorter records
    // are cut and longer ones padded with 0x11.
    for (size_t size : {0, 4, 51, 53, 104}) {
        SCOPED_TRACE(size);
        Bytes record = le({0, 640, 480, 640, 480, 7, 7, 2, 0, 0, 0, 0, 2});
        record.resize(size, 0x11);
        storeRaw(record);
        SystemSettings s = scribbled();
        EXPECT_FALSE(loadSettings(card_, s, tiny));
        // The default position 100, 100 comes back although it lies outside the 50 by 50 desktop,
        // so defaults are returned without clamping.
        EXPECT_EQ(bytesOf(s), kDefaults);
    }
}

TEST_F(SettingsTest, WindowMovedOffTheLeftEdgeComesBackAtZero) {
    // The move message reported x = -20 as an unsigned 16-bit value.
    storeRaw(le({0, 480, 272, 480, 272, 65516, 300, 1, 1, 0, 1, 1, 8}));
    SystemSettings s;
    // A repaired record still counts as loaded. 65516 is 65536 - 20; adding the width of 480
    // passes the right edge at 1920, so x becomes 0, while y ends at 572 and is kept.
    ASSERT_TRUE(loadSettings(card_, s, kDesktop));
    EXPECT_EQ(s.windowX, 0);
    EXPECT_EQ(s.windowY, 300);
}

TEST_F(SettingsTest, SizesTheGameCannotUseFallBackToDefaults) {
    struct Case {
        size_t field;  // index of the 32-bit field
        uint32_t stored;
        int32_t loaded;
    };
    // Widths and heights of 0, below zero or above 4096 are refused, zoom must be 1 or 2, and the
    // speed must lie from 0 to 16. Only the offending field falls back.
    const Case cases[] = {
        {1, 0, 480},    {1, 100000, 480}, {2, 0xFFFFFFFF, 272}, {3, 0, 480}, {4, 5000, 272}, {1, 4096, 4096},
        {7, 0, 1},      {7, 3, 1},        {7, 2, 2},            {12, 18, 8}, {12, 0xFFFFFFFE, 8},
        {12, 16, 16},   {12, 0, 0},
    };
    // So large that the position clamp stays out of play, even for a window 4096 wide.
    const RECT huge{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + "=" + std::to_string(c.stored));
        Bytes record = kDefaults;
        // Fields are 4 bytes wide, so index 12, the speed, starts at byte 48. The rest of the
        // record keeps its defaults.
        std::memcpy(&record[c.field * 4], &c.stored, 4);
        storeRaw(record);
        SystemSettings s;
        ASSERT_TRUE(loadSettings(card_, s, huge));
        int32_t got;
        std::memcpy(&got, reinterpret_cast<const uint8_t*>(&s) + c.field * 4, 4);
        EXPECT_EQ(got, c.loaded);
    }
}

TEST(ClampPosition, KeepsTheWindowOnTheDesktop) {
    struct Case {
        int32_t x, y, width, height;
        RECT desktop;
        int32_t wantX, wantY;
    };
    // Each axis is judged alone and goes to 0, not to the nearest edge. The far edge must stay
    // below the desktop's: 1439 + 480 = 1919 is kept, 1440 + 480 = 1920 is not. In the last row,
    // desktop width minus window width exceeds 32 bits, so the sum needs a wider type.
    const Case cases[] = {
        {100, 100, 480, 272, kDesktop, 100, 100},
        {0, 0, 480, 272, kDesktop, 0, 0},
        {-5, -1, 480, 272, kDesktop, 0, 0},
        {65516, 100, 480, 272, kDesktop, 0, 100},  // partly off the left edge
        {100, 65535, 480, 272, kDesktop, 100, 0},
        {1439, 807, 480, 272, kDesktop, 1439, 807},  // last position that still fits
        {1440, 808, 480, 272, kDesktop, 0, 0},
        {1000, 500, 960, 544, kDesktop, 0, 500},  // doubled window
        {700, 500, 480, 272, RECT{0, 0, 1024, 768}, 0, 0},
        {1, 1, 480, 272, kDesktop, 1, 1},
        {100, 100, -0x7FFFFFFF, 272, RECT{0, 0, 0x7FFFFFFF, 1080}, 100, 100},  // no overflow of the edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        SystemSettings s;
        s.windowX = c.x;
        s.windowY = c.y;
        s.windowWidth = c.width;
        s.windowHeight = c.height;
        clampPosition(s, c.desktop);
        EXPECT_EQ(s.windowX, c.wantX);
        EXPECT_EQ(s.windowY, c.wantY);
    }
}

}  // namespace
