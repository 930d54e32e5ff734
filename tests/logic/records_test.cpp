/*
 * Checks how the player's progress is kept in memory card records and how reward strings change
 * it. State goes out through SaveLogic and comes back through LoadLogic, with GetRecord and
 * PutRecord reaching the raw bytes in between. Lists are stored as fixed-size elements laid end to
 * end, so a record's length gives the element count. The reward tests at the end work on a
 * LogicState in memory and need no card.
 */
#include <cstring>

#include "logic_fixture.h"

namespace {

// The result is 256 bytes whatever the text: shorter text is padded with NULs, while text of 256
// bytes or more leaves no terminator.
std::string entry256(const std::string& text) {
    std::string b(256, '\0');
    std::memcpy(&b[0], text.data(), std::min<size_t>(text.size(), 256));
    return b;
}

// Reads up to the terminator, so comparisons ignore whatever bytes follow it in the fixed field.
std::vector<std::string> texts(const std::vector<QM_TextEntry>& list) {
    std::vector<std::string> out;
    for (const QM_TextEntry& t : list) out.push_back(t.text);
    return out;
}

}  // namespace

class Records : public LogicTest {};

TEST_F(Records, DefaultsWhenTheCardHasNothing) {
    LogicState& s = Logic();
    LoadLogic(s);
    EXPECT_TRUE(s.perEvents.empty());
    EXPECT_EQ(texts(s.contacts), (std::vector<std::string>{"小妹", "老爸", "老妈"}));
    EXPECT_EQ(s.collection.size(), 47u);
    EXPECT_STREQ(s.impression, "无");
    // Loading from the card does not fill the index; ScanIndex does that from the book folder.
    EXPECT_TRUE(s.index.empty());
}

TEST_F(Records, RoundTripThroughTheCardFile) {
    LogicState& s = Logic();
    LoadLogic(s);
    ASSERT_TRUE(ApplyReward(s, "#LScene01.book"));
    ASSERT_TRUE(ApplyReward(s, "#L见过夏蓝"));
    ASSERT_TRUE(ApplyReward(s, "#C夏蓝"));
    ASSERT_TRUE(ApplyReward(s, "#UCG02"));
    // Changes a row directly, so the comparison after reloading covers more than the unlock made
    // by the reward.
    s.collection[5].isNew = 0;
    std::strcpy(s.impression, "大师");
    SaveLogic(s);

    std::string b;
    ASSERT_TRUE(GetRecord("Logic_PerEvent.dat", b));
    // Two events of 256 bytes each; the contacts below are three defaults plus the new one, 4 *
    // 256 = 1024.
    EXPECT_EQ(b.size(), 512u);
    ASSERT_TRUE(GetRecord("Logic_Contact.dat", b));
    EXPECT_EQ(b.size(), 1024u);
    ASSERT_TRUE(GetRecord("Logic_Collection.dat", b));
    EXPECT_EQ(b.size(), 47u * 520u);
    // A row starts with its locked byte, so row n is tested at n * 520.
    EXPECT_EQ(b[39 * 520], 0);  // CG02 unlocked: its locked byte
    EXPECT_EQ(b[40 * 520], 1);
    ASSERT_TRUE(GetRecord("Logic_System.dat", b));
    EXPECT_EQ(b.size(), 256u);

    // Closing the cards first means the second load cannot lean on a card left open by the save.
    CloseMemoryCards();
    LogicState t;
    LoadLogic(t);
    EXPECT_EQ(texts(t.perEvents), (std::vector<std::string>{"Scene01.book", "见过夏蓝"}));
    EXPECT_EQ(texts(t.contacts), (std::vector<std::string>{"小妹", "老爸", "老妈", "夏蓝"}));
    ASSERT_EQ(t.collection.size(), 47u);
    // A bytewise comparison also covers the bytes behind each terminator, so rows must be saved
    // and loaded whole.
    EXPECT_EQ(std::memcmp(t.collection.data(), s.collection.data(), 47 * sizeof(QM_CollectionRow)), 0);
    EXPECT_STREQ(t.impression, "大师");
}

// A record of length zero differs from a missing one: missing contacts bring back the three
// defaults, whereas a saved empty list must load as empty.
TEST_F(Records, EmptyListsStayEmpty) {
    LogicState& s = Logic();
    LoadLogic(s);
    s.contacts.clear();
    s.collection.clear();
    SaveLogic(s);
    std::string b;
    ASSERT_TRUE(GetRecord("Logic_Contact.dat", b));
    EXPECT_TRUE(b.empty());
    ASSERT_TRUE(GetRecord("Logic_PerEvent.dat", b));
    EXPECT_TRUE(b.empty());

    LogicState t;
    LoadLogic(t);
    EXPECT_TRUE(t.contacts.empty());
    EXPECT_TRUE(t.collection.empty());
}

// Only whole elements count: 600 bytes of contacts give 600 / 256 = 2 entries and the last 88
// bytes are dropped. Text that fills its field loses its last byte to the terminator, hence the
// lengths of 255.
TEST_F(Records, OddLengthsAndUnterminatedText) {
    std::string longName(300, 'N');
    QM_CollectionRow r{};
    r.kind = kCollectItem;
    std::memset(r.name, 'A', sizeof r.name);  // no terminator anywhere
    std::memset(r.text, 'B', sizeof r.text);
    std::string rows(reinterpret_cast<const char*>(&r), sizeof r);
    // The right side is built before it is appended, giving two full rows and 100 stray bytes.
    rows += rows + std::string(100, 'x');

    PutRecord("Logic_Contact.dat", entry256("阿姨") + std::string(256, 'Z') + std::string(88, 'Q'));  // 600 bytes
    PutRecord("Logic_PerEvent.dat", std::string(255, 'E'));  // shorter than one entry
    PutRecord("Logic_Collection.dat", rows);
    PutRecord("Logic_System.dat", longName);

    LogicState s;
    LoadLogic(s);
    ASSERT_EQ(s.contacts.size(), 2u);
    EXPECT_STREQ(s.contacts[0].text, "阿姨");
    EXPECT_EQ(std::strlen(s.contacts[1].text), 255u);
    EXPECT_TRUE(s.perEvents.empty());
    ASSERT_EQ(s.collection.size(), 2u);
    EXPECT_EQ(std::strlen(s.collection[1].name), 255u);
    EXPECT_EQ(std::strlen(s.collection[1].text), 255u);
    EXPECT_EQ(std::strlen(s.impression), 255u);

    PutRecord("Logic_System.dat", "abc");
    LogicState t;
    // The longer old title would show through behind "abc" if the load did not terminate the three
    // bytes it read.
    std::strcpy(t.impression, "原来的头衔");
    LoadLogic(t);
    EXPECT_STREQ(t.impression, "abc");

    PutRecord("Logic_System.dat", "");  // an empty record: an empty title, nothing read
    // The title still holds "abc" here, so skipping an empty record would be noticed.
    LoadLogic(t);
    EXPECT_STREQ(t.impression, "");
}

// A leading # marks a command, and the letter after it picks the list: C for contacts, L for
// events, U for unlocking a collection row by name. Text without # succeeds and changes nothing,
// while an unknown letter or name fails. "#C" alone still adds a contact with empty text.
TEST_F(Records, Rewards) {
    struct Case {
        const char* text;
        bool result;
        std::vector<std::string> contacts, events;
        bool cgUnlocked;
    } cases[] = {
        {"#C小美", true, {"小美"}, {}, false},
        {"#LScene01.book", true, {}, {"Scene01.book"}, false},
        {"#UCG01", true, {}, {}, true},
        {"#U无此项", false, {}, {}, false},
        {"#Ucg01", false, {}, {}, false},  // names are compared exactly
        {"普通的一句话", true, {}, {}, false},
        {"", true, {}, {}, false},
        {"#X123", false, {}, {}, false},
        {"#", false, {}, {}, false},
        {"#C", true, {""}, {}, false},
    };
    for (const Case& c : cases) {
        LogicState s;
        // Only the collection gets its defaults, so the contact list holds just what the reward
        // added.
        BuildDefaultCollection(s);
        EXPECT_EQ(ApplyReward(s, c.text), c.result) << c.text;
        EXPECT_EQ(texts(s.contacts), c.contacts) << c.text;
        EXPECT_EQ(texts(s.perEvents), c.events) << c.text;
        // Row 38 is CG01, the row before the CG02 row used in the round trip.
        EXPECT_EQ(s.collection[38].locked == 0, c.cgUnlocked) << c.text;
    }
}

TEST_F(Records, RewardsAppendWithoutLookingForDuplicatesAndCutLongText) {
    LogicState s;
    EXPECT_TRUE(ApplyReward(s, "#LE1"));
    EXPECT_TRUE(ApplyReward(s, "#LE1"));
    EXPECT_EQ(texts(s.perEvents), (std::vector<std::string>{"E1", "E1"}));

    // Of the 400 characters after the prefix 255 are kept, leaving room for the terminator in a
    // 256-byte field.
    std::string longText = "#C" + std::string(400, 'n');
    EXPECT_TRUE(ApplyReward(s, longText.c_str()));
    ASSERT_EQ(s.contacts.size(), 1u);
    EXPECT_EQ(std::string(s.contacts[0].text), std::string(255, 'n'));
}
