/*
 * Tests the memory card store on real files, checking both the results of its calls and the exact
 * bytes on disk. Each fixture test runs in its own temporary folder as the current directory, so
 * the relative card paths stay inside it. A card is either written by the store or built by hand
 * as an image and then opened. The open card is shared across the process, so it has to be closed
 * before its file is replaced. The last tests make file operations fail one at a time and examine
 * what was on disk at that moment.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "qw_hooks.h"
#include "qm_card.h"
#include "qm_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Relative to the current directory, which the fixture points at its temporary folder; outside a
// fixture test these would name other files.
const char kCard[] = "Misc\\0.qmc";
// Where an unreadable card is moved. If the name is taken, later copies get .1, .2 and so on after
// it.
const char kKept[] = "Misc\\0.qmc.damaged";
// Must be gone once a call returns, whether the call worked or not.
const char kTemp[] = "Misc\\0.qmc.tmp";
// 16 header bytes + 512 entries of 60 + 512 blocks of 4 + 256 = 16 + 30720 + 133120.
constexpr size_t kFreshSize = 163856;

// Copying avoids an unaligned read, as offsets into the file need not be multiples of four. There
// is no bounds check: the caller must know that off + 4 lies within the bytes.
uint32_t u32(const Bytes& b, size_t off) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}
void put32(Bytes& b, size_t off, uint32_t v) { std::memcpy(b.data() + off, &v, 4); }

bool exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// No value means the file could not be read; an empty vector means it exists and holds nothing.
// Some tests depend on the difference.
std::optional<Bytes> fileBytes(const char* path) {
    Bytes b;
    if (!QM_File::readAll(path, b)) return std::nullopt;
    return b;
}

// A failed assert here leaves only this helper, not the test that called it. For empty data the
// write is skipped and a file of zero length remains.
void putFile(const char* path, const Bytes& b) {
    QM_File f = QM_File::create(path);
    ASSERT_TRUE(f.ok()) << path;
    ASSERT_TRUE(b.empty() || f.write(b.data(), (uint32_t)b.size())) << path;
}

// Non-zero bytes, so padding and foreign data show.
Bytes pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    // Values run from 1 to 251 and repeat every 251 bytes. As that is not the card's block size of
    // 256, neighbouring blocks differ and swapped blocks would show. Seed 3 starts 4, 11, 18.
    for (size_t i = 0; i < n; ++i) b[i] = (uint8_t)(1 + (seed + i * 7) % 251);
    return b;
}

// Gives no value when the name is unknown or the read fails. A record of length 0 comes back as an
// empty vector, so it can be told from an absent one.
std::optional<Bytes> readBack(QM_MemoryCard* card, const char* name) {
    const QM_CardEntry* e = FindRecord(card, name);
    if (!e) return std::nullopt;
    Bytes b(e->length);
    if (!ReadRecord(card, e->id, b.data(), e->length)) return std::nullopt;
    return b;
}

// Offsets of a card file of a given geometry.
struct Geometry {
    // There are as many blocks as entries. An entry is a 4-byte id, a 4-byte length, a state byte
    // and a 51-byte name; a block is a 4-byte owner id followed by its data.
    uint32_t blockSize, entryCount;
    size_t entry(uint32_t i) const { return 16 + 60 * (size_t)i; }
    // Widened to size_t before multiplying, so a large geometry does not wrap at 32 bits. For the
    // game's card block 0 starts at 16 + 30720 = 30736.
    size_t block(uint32_t k) const { return 16 + 60 * (size_t)entryCount + (4 + (size_t)blockSize) * k; }
    // The offset just past the last block is the size of the whole file.
    size_t size() const { return block(entryCount); }
};
const Geometry kGame{256, 512};

// Builds a card file by hand, for geometries and states the game never writes.
struct CardImage {
    Geometry g;
    Bytes bytes;
    // Starts as an empty card: all bytes zero, ids from 1 up and state 3, which marks an entry as
    // free.
    CardImage(uint32_t blockSize, uint32_t entryCount) : g{blockSize, entryCount}, bytes(g.size(), 0) {
        put32(bytes, 0, 0x0132B607);
        put32(bytes, 4, blockSize);
        put32(bytes, 8, entryCount);
        for (uint32_t i = 0; i < entryCount; ++i) {
            put32(bytes, g.entry(i), i + 1);
            bytes[g.entry(i) + 8] = 3;
        }
        countFree();
    }
    // Places a record in entry i, its data spread over the given blocks in order.
    CardImage& record(uint32_t i, const char* name, uint8_t state, const Bytes& data,
                      std::initializer_list<uint32_t> blocks) {
        put32(bytes, g.entry(i) + 4, (uint32_t)data.size());
        bytes[g.entry(i) + 8] = state;
        std::memcpy(&bytes[g.entry(i) + 9], name, std::strlen(name));
        size_t at = 0;
        for (uint32_t k : blocks) {
            // A block names its owner by id, which is the entry index plus one, since 0 marks a
            // free block.
            put32(bytes, g.block(k), i + 1);
            const size_t n = std::min<size_t>(g.blockSize, data.size() - at);
            std::memcpy(&bytes[g.block(k) + 4], data.data() + at, n);
            at += n;
        }
        countFree();
        return *this;
    }
    // The header's free count must agree with the owners in the blocks, or the card is treated as
    // damaged; it is recounted after each change to the image.
    void countFree() {
        uint32_t n = 0;
        for (uint32_t k = 0; k < g.entryCount; ++k) n += u32(bytes, g.block(k)) == 0;
        put32(bytes, 12, n);
    }
};

// Gives each test a fresh folder with an empty Misc inside and no open card, and puts the current
// directory back afterwards.
class CardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The open card outlives a test, so one left from earlier is dropped before the directory
        // changes.
        CloseMemoryCards();
        std::random_device rd;
        // Two random numbers in the name keep test processes running side by side out of each
        // other's folder.
        dir_ = fs::temp_directory_path() / ("qm_card_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
        ASSERT_GT(GetCurrentDirectoryA(sizeof old_, old_), 0u);
        ASSERT_TRUE(SetCurrentDirectoryA(dir_.string().c_str()));
        // Opening a card does not create this folder, so it has to exist beforehand.
        ASSERT_TRUE(CreateDirectoryA("Misc", nullptr));
    }
    void TearDown() override {
        // Cleared first: a test that stopped at an assert may have left the hook set, with its
        // plan already gone from the stack.
        qw_set_file_fault_hook(nullptr);
        CloseMemoryCards();
        // Windows will not delete a process's current directory, so the old one is restored before
        // the folder is removed.
        SetCurrentDirectoryA(old_);
        std::error_code ec;
        // With an error code given, a failed clean-up does not throw out of the teardown.
        fs::remove_all(dir_, ec);
    }
    // Puts a card file in place and opens it as card 0.
    QM_MemoryCard* openWith(const Bytes& file) {
        // With the old card closed, the next use has to load the file just written.
        CloseMemoryCards();
        putFile(kCard, file);
        return MemoryCard();
    }
    // Forces a load from disk, so what is read back was really saved and not just held in memory.
    QM_MemoryCard* reopen() {
        CloseMemoryCards();
        return MemoryCard();
    }
    Bytes cardFile() {
        auto b = fileBytes(kCard);
        // A function that returns a value cannot use the fatal assert, so a failed read is
        // recorded here and the caller goes on with an empty vector.
        EXPECT_TRUE(b.has_value());
        return b.value_or(Bytes{});
    }
    fs::path dir_;
    char old_[MAX_PATH] = {};
};

TEST_F(CardTest, FreshCardHasTheGameLayout) {
    ASSERT_TRUE(OpenMemoryCard());
    const Bytes f = cardFile();
    ASSERT_EQ(f.size(), kFreshSize);
    // The number 0x0132B607 as it lies on disk, lowest byte first.
    const uint8_t magic[] = {0x07, 0xB6, 0x32, 0x01};
    EXPECT_EQ(std::memcmp(f.data(), magic, 4), 0);
    EXPECT_EQ(u32(f, 4), 256u);
    EXPECT_EQ(u32(f, 8), 512u);
    EXPECT_EQ(u32(f, 12), 512u);
    for (uint32_t i = 0; i < 512; ++i) {
        const size_t at = kGame.entry(i);
        // Free entries carry their id from the start; it is always the index plus one.
        ASSERT_EQ(u32(f, at), i + 1) << i;
        ASSERT_EQ(u32(f, at + 4), 0u) << i;
        ASSERT_EQ(f[at + 8], 3) << i;
        for (size_t c = 0; c < 51; ++c) ASSERT_EQ(f[at + 9 + c], 0) << i;
    }
    for (size_t at = kGame.block(0); at < f.size(); ++at) ASSERT_EQ(f[at], 0) << at;
    EXPECT_FALSE(exists(kKept));
    EXPECT_FALSE(exists(kTemp));
}

TEST_F(CardTest, WithoutMiscFolderNothingOpensAndLaterUsesRetry) {
    ASSERT_TRUE(RemoveDirectoryA("Misc"));
    EXPECT_FALSE(OpenMemoryCard());
    EXPECT_EQ(MemoryCard(), nullptr);
    // A null card is a valid argument: the lookup finds nothing and the write reports failure, so
    // callers need not check first.
    EXPECT_EQ(FindRecord(MemoryCard(), "SYSTEM.dat"), nullptr);
    EXPECT_EQ(WriteRecord(MemoryCard(), "SYSTEM.dat", "x", 1), 0);

    ASSERT_TRUE(CreateDirectoryA("Misc", nullptr));
    // A failed opening is not remembered. Once the folder exists the next use creates the card.
    QM_MemoryCard* card = MemoryCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(WriteRecord(card, "SYSTEM.dat", "x", 1), 1);
}

TEST_F(CardTest, OpeningAgainKeepsTheOneCard) {
    QM_MemoryCard* card = MemoryCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(OpenMemoryCard());
    // A second opening must leave earlier pointers valid, so the address stays the same.
    EXPECT_EQ(MemoryCard(), card);
    ASSERT_EQ(WriteRecord(card, "Player.dat", "abc", 3), 1);
    EXPECT_EQ(readBack(MemoryCard(), "Player.dat"), Bytes({'a', 'b', 'c'}));
}

TEST_F(CardTest, RecordsFillBlocksInOrderAndZeroPadTheLast) {
    struct Case {
        uint32_t length;
        uint32_t blocks;
    };
    // Lengths on both sides of the 256-byte block edge, plus 0, which takes an entry but no block.
    const Case cases[] = {{0, 0}, {1, 1}, {255, 1}, {256, 1}, {257, 2}, {600, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CloseMemoryCards();
        // Each length starts without a card file. In the first round there is none to delete, so
        // the failed delete is accepted when the file does not exist.
        ASSERT_TRUE(DeleteFileA(kCard) || !exists(kCard));
        QM_MemoryCard* card = MemoryCard();
        ASSERT_NE(card, nullptr);
        const Bytes data = pattern(c.length, 3);
        ASSERT_EQ(WriteRecord(card, "Player.dat", data.data(), c.length), 1);

        const Bytes f = cardFile();
        ASSERT_EQ(f.size(), kFreshSize);
        EXPECT_EQ(u32(f, 12), 512 - c.blocks);
        EXPECT_EQ(u32(f, kGame.entry(0)), 1u);
        EXPECT_EQ(u32(f, kGame.entry(0) + 4), c.length);
        EXPECT_EQ(f[kGame.entry(0) + 8], 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(&f[kGame.entry(0) + 9]), "Player.dat");
        for (uint32_t k = 0; k < 512; ++k) {
            const size_t at = kGame.block(k);
            ASSERT_EQ(u32(f, at), k < c.blocks ? 1u : 0u) << k;
            for (uint32_t j = 0; j < 256; ++j) {
                // Position in the record if blocks are filled in order: byte 1 of block 2 is 513.
                // From the record's length on, the file must hold zeros.
                const size_t pos = (size_t)k * 256 + j;
                ASSERT_EQ(f[at + 4 + j], pos < c.length ? data[pos] : 0) << k << ":" << j;
            }
        }
        EXPECT_EQ(readBack(card, "Player.dat"), data);
        // Read once from the open card and once after a reload, which covers both the copy in
        // memory and the one on disk.
        EXPECT_EQ(readBack(reopen(), "Player.dat"), data);
    }
}

TEST_F(CardTest, RewriteKeepsTheEntryAndTheFreeCount) {
    QM_MemoryCard* card = MemoryCard();
    ASSERT_EQ(WriteRecord(card, "SYSTEM.dat", pattern(52, 1).data(), 52), 1);
    ASSERT_EQ(WriteRecord(card, "Player.dat", pattern(300, 2).data(), 300), 1);
    const uint32_t id = FindRecord(card, "Player.dat")->id;
    const uint32_t freeAfterFirst = u32(cardFile(), 12);

    const Bytes second = pattern(300, 9);
    ASSERT_EQ(WriteRecord(card, "Player.dat", second.data(), 300), 1);
    EXPECT_EQ(FindRecord(card, "Player.dat")->id, id);
    // 300 bytes need two blocks both times, so the blocks given back equal the blocks taken.
    EXPECT_EQ(u32(cardFile(), 12), freeAfterFirst);
    EXPECT_EQ(readBack(card, "Player.dat"), second);

    // A longer version in the same entry, the shorter one gone entirely.
    const Bytes third = pattern(700, 5);
    ASSERT_EQ(WriteRecord(card, "Player.dat", third.data(), 700), 1);
    card = reopen();
    EXPECT_EQ(FindRecord(card, "Player.dat")->id, id);
    EXPECT_EQ(readBack(card, "Player.dat"), third);
    EXPECT_EQ(readBack(card, "SYSTEM.dat"), pattern(52, 1));
    // One block for the 52 bytes of SYSTEM.dat and three for 700 bytes. The two blocks of the
    // 300-byte version must not stay counted as used.
    EXPECT_EQ(u32(cardFile(), 12), 512u - 1 - 3);
}

TEST_F(CardTest, RecordSpreadOverFreedBlocksReadsInOrder) {
    QM_MemoryCard* card = MemoryCard();
    ASSERT_EQ(WriteRecord(card, "A", pattern(256, 1).data(), 256), 1);  // block 0
    ASSERT_EQ(WriteRecord(card, "B", pattern(100, 2).data(), 100), 1);  // block 1
    ASSERT_EQ(WriteRecord(card, "C", pattern(256, 3).data(), 256), 1);  // block 2
    const Bytes b = pattern(600, 4);
    ASSERT_EQ(WriteRecord(card, "B", b.data(), 600), 1);  // blocks 1, 3, 4

    const Bytes f = cardFile();
    // Owner ids of A, B and C are 1, 2 and 3. The 600 bytes of B fill blocks 1 and 3 and put the
    // last 88 in block 4, so reading has to gather blocks by owner in rising order and skip C's.
    const uint32_t owners[] = {1, 2, 3, 2, 2, 0};
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(u32(f, kGame.block(k)), owners[k]) << k;
    EXPECT_EQ(readBack(reopen(), "B"), b);
    EXPECT_EQ(readBack(MemoryCard(), "A"), pattern(256, 1));
    EXPECT_EQ(readBack(MemoryCard(), "C"), pattern(256, 3));
}

TEST_F(CardTest, FullCardRefusesAndKeepsTheOldVersion) {
    QM_MemoryCard* card = MemoryCard();
    // Takes 511 of the 512 blocks; the 200 bytes that follow take the last one.
    ASSERT_EQ(WriteRecord(card, "Big", pattern(511 * 256, 1).data(), 511 * 256), 1);
    const Bytes old = pattern(200, 2);
    ASSERT_EQ(WriteRecord(card, "Player.dat", old.data(), 200), 1);
    const Bytes before = cardFile();
    ASSERT_EQ(u32(before, 12), 0u);

    // The old version's block would hold the new bytes, but the test counts free blocks only.
    const Bytes next = pattern(200, 7);
    EXPECT_EQ(WriteRecord(card, "Player.dat", next.data(), 200), 0);
    EXPECT_EQ(WriteRecord(card, "Other.dat", next.data(), 1), 0);
    // A refused write must leave the file as it was, byte for byte.
    EXPECT_EQ(cardFile(), before);
    EXPECT_EQ(readBack(card, "Player.dat"), old);
    EXPECT_EQ(readBack(reopen(), "Player.dat"), old);

    // An empty record needs an entry and no block.
    EXPECT_EQ(WriteRecord(MemoryCard(), "Empty.dat", nullptr, 0), 1);
    EXPECT_EQ(readBack(MemoryCard(), "Empty.dat"), Bytes{});
}

TEST_F(CardTest, OwnGeometryIsHonouredAndEntriesRunOut) {
    // 4 entries of 10-byte blocks, with bytes after the block area that must survive writes.
    CardImage img(10, 4);
    // Entry 1 owns blocks 0 and 3, which leaves blocks 1 and 2 and entries 0, 2 and 3 free.
    img.record(1, "Keep", 0, pattern(15, 1), {0, 3});
    Bytes file = img.bytes;
    std::memset(&file[img.g.block(2) + 4], 0xEE, 10);  // stale bytes in a free block
    file.insert(file.end(), {0xAA, 0xBB, 0xCC});
    QM_MemoryCard* card = openWith(file);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(readBack(card, "Keep"), pattern(15, 1));

    // 21 bytes would need three 10-byte blocks.
    EXPECT_EQ(WriteRecord(card, "R0", pattern(21, 2).data(), 21), 0);  // 2 free blocks = 20 bytes
    ASSERT_EQ(WriteRecord(card, "R0", pattern(15, 2).data(), 15), 1);
    // Empty records use up the two entries left without touching a block, so the next refusal is
    // for want of an entry.
    ASSERT_EQ(WriteRecord(card, "R2", nullptr, 0), 1);
    ASSERT_EQ(WriteRecord(card, "R3", nullptr, 0), 1);
    EXPECT_EQ(WriteRecord(card, "R4", nullptr, 0), 0);  // every entry in use

    const Bytes f = cardFile();
    ASSERT_EQ(f.size(), file.size());
    EXPECT_EQ(Bytes(f.end() - 3, f.end()), Bytes({0xAA, 0xBB, 0xCC}));
    // R0 took the first free entry, index 0, and so owns its blocks as id 1.
    EXPECT_EQ(u32(f, img.g.block(1)), 1u);
    EXPECT_EQ(u32(f, img.g.block(2)), 1u);
    // The second block of R0 holds 5 record bytes; the other 5 must be zeroed and not keep the
    // stale 0xEE.
    EXPECT_EQ(Bytes(&f[img.g.block(2) + 4 + 5], &f[img.g.block(3)]), Bytes(5, 0));
    card = reopen();
    EXPECT_EQ(readBack(card, "R0"), pattern(15, 2));
    EXPECT_EQ(readBack(card, "Keep"), pattern(15, 1));
    EXPECT_FALSE(exists(kKept));
}

TEST_F(CardTest, ProtectedEntriesCannotBeRewritten) {
    CardImage img(256, 8);
    // States 1 and 2 both refuse writing. State 0, which the store gives its own records, allows
    // it.
    img.record(0, "Lock1", 1, pattern(10, 1), {0}).record(1, "Lock2", 2, pattern(10, 2), {1});
    QM_MemoryCard* card = openWith(img.bytes);
    ASSERT_NE(card, nullptr);
    for (const char* name : {"Lock1", "Lock2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WriteRecord(card, name, "new", 3), 0);
        EXPECT_EQ(cardFile(), img.bytes);
    }
    // Protection covers writing only; the records can still be read.
    EXPECT_EQ(readBack(card, "Lock1"), pattern(10, 1));
    EXPECT_EQ(readBack(card, "Lock2"), pattern(10, 2));
}

TEST_F(CardTest, ReadRecordCopiesAtMostTheRecord) {
    QM_MemoryCard* card = MemoryCard();
    const Bytes data = pattern(300, 4);
    ASSERT_EQ(WriteRecord(card, "Player.dat", data.data(), 300), 1);
    const uint32_t id = FindRecord(card, "Player.dat")->id;

    // The 0xCC filler shows any byte written beyond the record.
    Bytes buf(400, 0xCC);
    // Asking for more than the record holds succeeds and copies just its 300 bytes.
    ASSERT_EQ(ReadRecord(card, id, buf.data(), 400), 1);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 300), data);
    EXPECT_EQ(Bytes(buf.begin() + 300, buf.end()), Bytes(100, 0xCC));

    Bytes shortBuf(280, 0xCC);
    // 270 bytes end 14 bytes into the second block, so the limit has to hold in the middle of a
    // block too.
    ASSERT_EQ(ReadRecord(card, id, shortBuf.data(), 270), 1);
    EXPECT_EQ(Bytes(shortBuf.begin(), shortBuf.begin() + 270), Bytes(data.begin(), data.begin() + 270));
    EXPECT_EQ(Bytes(shortBuf.begin() + 270, shortBuf.end()), Bytes(10, 0xCC));

    EXPECT_EQ(ReadRecord(nullptr, id, buf.data(), 4), 0);
    EXPECT_EQ(ReadRecord(card, 0, buf.data(), 4), 0);  // 0 marks free blocks, not a record
}

TEST_F(CardTest, NamesMustFitTheNameField) {
    struct Case {
        std::string name;
        int result;
    };
    // The field has 51 bytes including the final zero, so 50 characters fit and 51 do not. An
    // empty name is refused as well.
    const Case cases[] = {{std::string(50, 'n'), 1}, {std::string(51, 'n'), 0}, {std::string(300, 'n'), 0},
                          {"", 0}};
    QM_MemoryCard* card = MemoryCard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        const Bytes before = cardFile();
        EXPECT_EQ(WriteRecord(card, c.name.c_str(), "data", 4), c.result);
        if (c.result == 0) {
            EXPECT_EQ(cardFile(), before);
        }
        EXPECT_EQ(FindRecord(reopen(), c.name.c_str()) != nullptr, c.result == 1);
        // The lookup above reopened the card, so the pointer is fetched again before the next
        // round.
        card = MemoryCard();
    }
    EXPECT_EQ(WriteRecord(card, nullptr, "data", 4), 0);
    // Null data with a length above 0 is refused, unlike the empty record of length 0.
    EXPECT_EQ(WriteRecord(card, "Null.dat", nullptr, 4), 0);
}

TEST_F(CardTest, FreeEntryReleasesEntryAndBlocks) {
    QM_MemoryCard* card = MemoryCard();
    // 300 bytes take blocks 0 and 1, so B lands in block 2.
    ASSERT_EQ(WriteRecord(card, "A", pattern(300, 1).data(), 300), 1);
    ASSERT_EQ(WriteRecord(card, "B", pattern(10, 2).data(), 10), 1);
    ASSERT_EQ(FreeEntry(card, FindRecord(card, "A")), 1);
    EXPECT_EQ(FindRecord(card, "A"), nullptr);

    const Bytes f = cardFile();
    EXPECT_EQ(u32(f, 12), 511u);
    // A freed entry keeps its id; its length, state and name go back to those of a fresh card.
    EXPECT_EQ(u32(f, kGame.entry(0)), 1u);
    EXPECT_EQ(u32(f, kGame.entry(0) + 4), 0u);
    EXPECT_EQ(f[kGame.entry(0) + 8], 3);
    EXPECT_EQ(Bytes(f.begin() + kGame.entry(0) + 9, f.begin() + kGame.entry(1)), Bytes(51, 0));
    // Two whole blocks of 260 bytes, owner and data alike, are wiped and not just marked free.
    EXPECT_EQ(Bytes(f.begin() + kGame.block(0), f.begin() + kGame.block(2)), Bytes(520, 0));
    EXPECT_EQ(u32(f, kGame.block(2)), 2u);
    EXPECT_EQ(readBack(reopen(), "B"), pattern(10, 2));

    // The freed entry is the first free one again.
    ASSERT_EQ(WriteRecord(MemoryCard(), "C", "c", 1), 1);
    EXPECT_EQ(FindRecord(MemoryCard(), "C")->id, 1u);
    EXPECT_EQ(FreeEntry(MemoryCard(), nullptr), 0);
}

TEST_F(CardTest, DamagedCardIsKeptAsideAndReplaced) {
    CardImage base(16, 4);
    // Two 16-byte blocks hold the 20 bytes, leaving blocks 0 and 3 free, so the true free count is
    // 2.
    base.record(0, "Rec", 0, pattern(20, 1), {1, 2});
    struct Case {
        const char* what;
        // Changes a copy of the good image in place, so each case differs from it by that one
        // edit.
        std::function<void(Bytes&)> damage;
        bool damaged;
    };
    // Two limits worked out: 33 is one more than the 32 bytes in two blocks. In the wrapping case
    // each entry and its block take 60 + 4 + 0xFFFFC0 = 0x1000000 bytes, and 0x100 of them make
    // 2^32, so a 32-bit size would come out as just the 16 header bytes.
    const Case cases[] = {
        {"intact", [](Bytes&) {}, false},
        {"trailing bytes", [](Bytes& b) { b.push_back(0); }, false},
        {"empty file", [](Bytes& b) { b.clear(); }, true},
        {"shorter than the header", [](Bytes& b) { b.resize(10); }, true},
        {"bad magic", [](Bytes& b) { b[0] ^= 1; }, true},
        {"block area cut short", [](Bytes& b) { b.pop_back(); }, true},
        {"free count too high", [](Bytes& b) { put32(b, 12, u32(b, 12) + 1); }, true},
        {"free count too low", [](Bytes& b) { put32(b, 12, u32(b, 12) - 1); }, true},
        {"block size 0", [](Bytes& b) { put32(b, 4, 0); }, true},
        {"entry count 0", [](Bytes& b) { put32(b, 8, 0); }, true},
        {"more entries than the file holds", [](Bytes& b) { put32(b, 8, 5); }, true},
        {"geometry beyond 32 bits", [](Bytes& b) { put32(b, 4, 0xFFFFFFFF), put32(b, 8, 0xFFFFFFFF); }, true},
        {"geometry wrapping 32 bits",
         [](Bytes& b) { put32(b, 4, 0x01000000 - 64), put32(b, 8, 0x100); }, true},
        {"wrong entry id", [](Bytes& b) { put32(b, 16 + 60 * 2, 7); }, true},
        {"name not terminated", [](Bytes& b) { std::memset(&b[16 + 60 * 3 + 9], 'x', 51); }, true},
        {"owner out of range", [g = base.g](Bytes& b) { put32(b, g.block(1), 5); }, true},
        {"unknown state", [](Bytes& b) { b[16 + 8] = 9; }, true},
        {"free entry owning blocks", [](Bytes& b) { b[16 + 8] = 3; }, true},
        {"length beyond its blocks", [](Bytes& b) { put32(b, 16 + 4, 33); }, true},
        {"length of 4 GiB", [](Bytes& b) { put32(b, 16 + 4, 0xFFFFFFFF); }, true},
        {"length without blocks", [](Bytes& b) { put32(b, 16 + 60 + 4, 1), b[16 + 60 + 8] = 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = base.bytes;
        c.damage(file);
        // Removes the copy kept by the round before, so that this round's copy gets the plain
        // name.
        DeleteFileA(kKept);
        QM_MemoryCard* card = openWith(file);
        ASSERT_NE(card, nullptr);
        if (!c.damaged) {
            EXPECT_EQ(readBack(card, "Rec"), pattern(20, 1));
            // Opening a valid card must not rewrite it, trailing bytes included.
            EXPECT_EQ(cardFile(), file);
            EXPECT_FALSE(exists(kKept));
            continue;
        }
        EXPECT_EQ(FindRecord(card, "Rec"), nullptr);
        const Bytes fresh = cardFile();
        EXPECT_EQ(fresh.size(), kFreshSize);
        EXPECT_EQ(u32(fresh, 12), 512u);
        // The damaged bytes are kept exactly as found, while a fresh card of the game's own
        // geometry takes their place.
        EXPECT_EQ(fileBytes(kKept), file);
        EXPECT_EQ(WriteRecord(card, "Rec", "new", 3), 1);
    }
}

TEST_F(CardTest, KeptCopiesAreNeverOverwritten) {
    const Bytes first = {'o', 'n', 'e'}, second = {'t', 'w', 'o'}, third = {'3'};
    // The plain name is taken before anything is opened, so the two damaged cards must move on to
    // .1 and .2.
    putFile(kKept, first);
    openWith(second);
    openWith(third);
    EXPECT_EQ(fileBytes(kKept), first);
    EXPECT_EQ(fileBytes("Misc\\0.qmc.damaged.1"), second);
    EXPECT_EQ(fileBytes("Misc\\0.qmc.damaged.2"), third);
    EXPECT_EQ(cardFile().size(), kFreshSize);
}

// Fails the n-th file operation and keeps what the named files held just before it, which
// is what a process killed at that moment would leave behind.
struct FaultPlan {
    // Counted from 1. The count goes on past this number, so the operation fails once and whatever
    // clean-up follows can succeed.
    int failAt = 0;
    int seen = 0;
    std::vector<fs::path> watched;
    // One element for each watched path, in the same order; no value means the file did not exist
    // at that moment.
    std::vector<std::optional<Bytes>> atFault;
};
// The hook is a plain function without an argument for its state, so the plan reaches it through
// this pointer. It points at a local of the running test and is reset right after the call under
// test.
FaultPlan* g_plan = nullptr;

// Uses the standard library and not QM_File, so taking the snapshot inside the hook adds nothing
// to the count of operations.
std::optional<Bytes> hostFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returning true makes the operation fail. With failAt 3, operations 1 and 2 go through, the third
// fails after the snapshot, and the fourth goes through again.
bool failNth(const char*, const char*) {
    if (!g_plan || ++g_plan->seen != g_plan->failAt) return false;
    g_plan->atFault.clear();
    for (const fs::path& p : g_plan->watched) g_plan->atFault.push_back(hostFile(p));
    return true;
}

using Records = std::map<std::string, Bytes>;

// Names that are not on the card are left out of the map, so comparing two maps shows a lost
// record as well as a changed one.
Records recordsOf(QM_MemoryCard* card) {
    Records r;
    for (const char* name : {"A", "B", "C", "D"})
        if (auto b = readBack(card, name)) r[name] = *b;
    return r;
}

TEST_F(CardTest, InterruptedChangesLeaveTheOldOrTheNewCard) {
    const Records before = {{"A", pattern(300, 1)}, {"B", pattern(600, 2)}, {"C", pattern(10, 3)}};
    struct Case {
        const char* what;
        std::function<int(QM_MemoryCard*)> change;
        Records after;
    };
    // Each expected state starts as a copy of the old records and differs by one change: B grows
    // from three blocks to four, D appears, or A goes.
    Records rewritten = before, added = before, freed = before;
    rewritten["B"] = pattern(900, 8);
    added["D"] = pattern(40, 9);
    freed.erase("A");
    const Case cases[] = {
        {"rewrite", [](QM_MemoryCard* c) { return WriteRecord(c, "B", pattern(900, 8).data(), 900); }, rewritten},
        {"new record", [](QM_MemoryCard* c) { return WriteRecord(c, "D", pattern(40, 9).data(), 40); }, added},
        {"free", [](QM_MemoryCard* c) { return FreeEntry(c, FindRecord(c, "A")); }, freed},
    };

    QM_MemoryCard* card = MemoryCard();
    for (const auto& [name, data] : before)
        ASSERT_EQ(WriteRecord(card, name.c_str(), data.data(), (uint32_t)data.size()), 1);
    const Bytes original = cardFile();

    for (const Case& c : cases) {
        bool succeeded = false;
        // Fails operation 1, then 2 and so on, until the change finishes before reaching the n-th.
        // The limit of 100 only stops a loop that never gets there.
        for (int n = 1; n < 100 && !succeeded; ++n) {
            SCOPED_TRACE(std::string(c.what) + " failing operation " + std::to_string(n));
            // Each round starts from the same bytes, so the operations come in the same order
            // every time.
            card = openWith(original);
            ASSERT_NE(card, nullptr);
            FaultPlan plan;
            plan.failAt = n;
            plan.watched = {dir_ / "Misc" / "0.qmc"};
            g_plan = &plan;
            // Set after the card is open, so only the operations of the change itself are counted.
            qw_set_file_fault_hook(failNth);
            const int result = c.change(card);
            // Removed before the checks, which read files themselves and would otherwise be
            // counted or made to fail.
            qw_set_file_fault_hook(nullptr);
            g_plan = nullptr;

            if (plan.seen < n) {  // nothing left to fail
                EXPECT_EQ(result, 1);
                // At least one operation must have gone through the hook, or the loop would have
                // tested nothing.
                EXPECT_GT(n, 1);
                EXPECT_EQ(recordsOf(card), c.after);
                EXPECT_EQ(recordsOf(reopen()), c.after);
                succeeded = true;
                continue;
            }
            EXPECT_EQ(result, 0);
            // After a failure the open card must show the old records too, not just the file;
            // memory and disk may not drift apart.
            EXPECT_EQ(recordsOf(card), before);
            EXPECT_FALSE(exists(kTemp));
            EXPECT_EQ(recordsOf(reopen()), before);
            EXPECT_EQ(cardFile(), original);

            ASSERT_EQ(plan.atFault.size(), 1u);
            ASSERT_TRUE(plan.atFault[0].has_value());
            // Puts the snapshot in place as the card file and loads it, as a restart after the
            // crash would.
            const Records crashed = recordsOf(openWith(*plan.atFault[0]));
            // Either state is allowed, since the failing step may come after the new card has
            // taken the old one's place. A mixture is not, and neither is a card that counts as
            // damaged.
            EXPECT_TRUE(crashed == before || crashed == c.after);
            EXPECT_FALSE(exists(kKept));
        }
        EXPECT_TRUE(succeeded) << c.what;
    }
}

TEST_F(CardTest, InterruptedFreshCardNeverLosesTheDamagedOne) {
    const Bytes damaged = {'n', 'o', 't', ' ', 'a', ' ', 'c', 'a', 'r', 'd'};
    // The damaged bytes must survive somewhere, and the card path holds either them, nothing
    // or a complete fresh card.
    auto check = [&](const std::optional<Bytes>& card, const std::optional<Bytes>& kept) {
        // A path with no file compares unequal to the damaged bytes, so at least one of the two
        // must really hold them.
        EXPECT_TRUE(card == damaged || kept == damaged);
        if (card && *card != damaged) {
            EXPECT_EQ(card->size(), kFreshSize);
            EXPECT_EQ(u32(*card, 12), 512u);
        }
    };
    bool succeeded = false;
    for (int n = 1; n < 100 && !succeeded; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        CloseMemoryCards();
        // The kept copy of the last round goes first, so the plain name is free and the check
        // looks at the right file.
        DeleteFileA(kKept);
        putFile(kCard, damaged);
        FaultPlan plan;
        plan.failAt = n;
        // In the order the check takes them: the card path, then the kept copy.
        plan.watched = {dir_ / "Misc" / "0.qmc", dir_ / "Misc" / "0.qmc.damaged"};
        g_plan = &plan;
        qw_set_file_fault_hook(failNth);
        const bool opened = OpenMemoryCard();
        qw_set_file_fault_hook(nullptr);
        g_plan = nullptr;

        // Checked after every round, failed or not; the snapshot from the moment of the fault gets
        // the same check below.
        check(fileBytes(kCard), fileBytes(kKept));
        EXPECT_FALSE(exists(kTemp));
        if (plan.seen < n) {
            EXPECT_TRUE(opened);
            EXPECT_EQ(fileBytes(kKept), damaged);
            succeeded = true;
            continue;
        }
        ASSERT_EQ(plan.atFault.size(), 2u);
        check(plan.atFault[0], plan.atFault[1]);
    }
    EXPECT_TRUE(succeeded);
}

}  // namespace
