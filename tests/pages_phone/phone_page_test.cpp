// The phone page on a headless window: typing, the contact list, the built-in calls and a
// call that rings through to a contact a scene gave the player.
#include "pages_fixture.h"

#include <cctype>
#include <functional>

namespace {

constexpr Bgr kBackground{40, 50, 60};
constexpr Bgr kKeyUp{0, 150, 0};
constexpr Bgr kKeyDown{0, 0, 150};
constexpr int kKey = 12;  // fixture keys are 12 x 12
constexpr int kRow = 20;  // list rows: a 100-high ground and a 20-high bar, five rows

// An unknown name is reported as a failure but does not end the test: the caller still gets a
// valid reference, to the first key, and would click that one.
const QM_PhoneKey& key(const char* picture) {
    for (const QM_PhoneKey& k : kPhoneKeys)
        if (std::strcmp(k.picture, picture) == 0) return k;
    ADD_FAILURE() << picture;
    return kPhoneKeys[0];
}

}  // namespace

class PhonePage : public PagesTest {
public:
    void SetUp() override {
        PagesTest::SetUp();
        writeImage("Data\\Game\\Ui\\PhonePage\\PhonePage_Background.qig", 40, 20, kBackground, true);
        // Both pictures of a key have the same size, so the colour under it says which of the two
        // is shown.
        for (const QM_PhoneKey& k : kPhoneKeys) {
            std::string stem = std::string("Data\\Game\\Ui\\PhonePage\\PhonePage_") + k.picture;
            writeImage(stem + "_Up.qig", kKey, kKey, kKeyUp);
            writeImage(stem + "_Down.qig", kKey, kKey, kKeyDown);
        }
        writeImage("Data\\Game\\Ui\\PhonePage\\PhonePage_ListBoxGround.qig", 100, 5 * kRow, {200, 200, 200});
        writeImage("Data\\Game\\Ui\\PhonePage\\PhonePage_ListBoxSelectBar.qig", 90, kRow, {250, 100, 100});
        // The pictures are on disk before the page is entered, so they are there whenever it loads
        // them. If the switch fails, the test body does not run.
        openWindow();
        ASSERT_TRUE(registry_->switchTo("Phone"));
        pump();
        qw_headless::clearLog();
    }

    // The cast is unchecked, so the page registered as "Phone" must be a QM_KernelPhone.
    QM_KernelPhone* phone() const { return static_cast<QM_KernelPhone*>(registry_->findPage("Phone")); }

    // Presses the keys named in turn: digits and '*', '#' by themselves, else picture names
    // separated by spaces ("Dialup", "Cancel", ...).
    void press(const std::string& keys) {
        size_t i = 0;
        while (i < keys.size()) {
            if (keys[i] == ' ') {
                ++i;
                continue;
            }
            std::string name;
            // A name runs to the next space, while a digit or sign ends by itself. "*#1 Dialup"
            // gives Star, #, 1, Dialup; "Cancel1" would be looked up as one name and fail. The
            // cast is needed because isalpha() is undefined for negative char values.
            if (std::isalpha((unsigned char)keys[i])) {
                size_t end = keys.find(' ', i);
                name = keys.substr(i, end == std::string::npos ? std::string::npos : end - i);
                i = end == std::string::npos ? keys.size() : end;
            } else {
                name = keys[i] == '*' ? "Star" : std::string(1, keys[i]);
                ++i;
            }
            const QM_PhoneKey& k = key(name.c_str());
            mouse("click", k.x + 4, k.y + 4);
        }
    }

    // Aims at the middle of a row as seen on screen, whichever contact is scrolled there: row 2
    // gives y = 97 + 40 + 10 = 147.
    void pressRow(int row) { mouse("click", 77 + 50, 97 + row * kRow + kRow / 2); }

    // The display line as shown (frame coordinates of the memory context), "" when there is none.
    std::string display() {
        // The whole rectangle must match, which keeps list rows and other texts out. If the page
        // moves its display line, this returns "" until the numbers here follow.
        for (const auto& t : shownTexts())
            if (t.rect.left == 70 && t.rect.top == 169 && t.rect.right == 303 && t.rect.bottom == 189)
                return t.text;
        return "";
    }

    // Virtual time passes and the main loop steps the page.
    void run(DWORD ms) {
        // Time moves before each step, so the step sees it. The loop ends as soon as another page
        // is current, and a time that is no multiple of 50 is rounded up: 120 ms makes three
        // steps.
        for (DWORD t = 0; t < ms && registry_->current() == phone(); t += 50) {
            qw_headless::advance(50);
            phone()->step();
        }
    }
};

TEST_F(PhonePage, TypingAndCancel) {
    struct Case {
        const char* keys;
        const char* shown;
        int32_t mode;
    };
    // Sixteen digits typed leave the first fifteen. Cancel removes one character but leaves the
    // mode alone, so an empty line goes with TYPING after "1 Cancel Cancel" and with IDLE after a
    // lone Cancel. Hangup empties the line and returns to IDLE.
    const Case cases[] = {
        {"1 2 3", "123", QM_PHONE_TYPING},
        {"1234567890123456", "123456789012345", QM_PHONE_TYPING},
        {"*#0", "*#0", QM_PHONE_TYPING},
        {"1 2 Cancel", "1", QM_PHONE_TYPING},
        {"Cancel", "", QM_PHONE_IDLE},
        {"1 Cancel Cancel", "", QM_PHONE_TYPING},
        {"1 2 Hangup", "", QM_PHONE_IDLE},
        {"1 OK", "", QM_PHONE_TYPING},
        {"1 WriteMail 2", "12", QM_PHONE_TYPING},
        {"1 2 Hangup 7", "7", QM_PHONE_TYPING},
        // A full number left by hanging up does not lock the keypad.
        {"123456789012345 Hangup 9", "9", QM_PHONE_TYPING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case enters the page anew and hangs up, so no number is carried over. The log is
        // cleared after that Hangup, which keeps its tone out of the count below.
        registry_->switchTo("BIOS");
        ASSERT_TRUE(registry_->switchTo("Phone"));
        press("Hangup");
        qw_headless::clearLog();
        press(c.keys);
        EXPECT_EQ(display(), c.shown);
        EXPECT_EQ(phone()->phoneMode, c.mode);
        EXPECT_STREQ(registry_->currentName(), "Phone");
        // The lone Cancel has nothing to remove and must still sound.
        EXPECT_GT(sounds("Tone.wav"), 0);
    }
    // The pressed key shows its down picture; the released one its up picture.
    const QM_PhoneKey& five = key("5");
    mouse("down", five.x + 4, five.y + 4);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, five.x + 1, five.y + 1), kKeyDown);
    mouse("up", five.x + 4, five.y + 4);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, five.x + 1, five.y + 1), kKeyUp);
    EXPECT_EQ(layerPixel(0, AppContext().clientX + 1, AppContext().clientY + 1), kBackground);
}

TEST_F(PhonePage, ContactListSelectionAndCalls) {
    struct Case {
        const char* moves;  // keys pressed once the list is shown (pictures' names)
        int selected;
    };
    // The selection stops at both ends instead of wrapping: four Downs over three contacts end at
    // 2, two UPs from the top stay at 0.
    const Case cases[] = {{"", 0}, {"UP UP", 0}, {"Down", 1}, {"Down Down Down Down", 2}, {"Down Down UP", 1}};
    const char8_t* rows[] = {u8"小妹", u8"老爸", u8"老妈"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        ASSERT_TRUE(registry_->switchTo("Phone"));
        press("Dialup");
        ASSERT_EQ(phone()->phoneMode, QM_PHONE_LIST);
        auto* box = dynamic_cast<QM_UiControl_ListBox*>(TheSkinWindow().findControl("PhoneNumberListBox"));
        ASSERT_NE(box, nullptr);
        press(c.moves);
        // Exactly three strings means that nothing but the rows is on show, so the display line is
        // empty.
        std::vector<std::string> shown = shownStrings();
        ASSERT_EQ(shown.size(), 3u);
        for (int r = 0; r < 3; ++r) EXPECT_EQ(shown[r], utf8(rows[r]));
        // selectedRow counts from the first row in view, so the sum is the contact's place in the
        // whole list.
        EXPECT_EQ(box->firstVisible + box->selectedRow, c.selected);
        EXPECT_EQ(qw_gbk_to_utf8(box->selectedText()), utf8(rows[c.selected]));
        // The first Dialup opened the list; with the list open, the same key calls the selected
        // contact. The cases together reach each of the three, and each gives the same book.
        press("Dialup");
        EXPECT_STREQ(registry_->currentName(), "Cinema");
        EXPECT_EQ(scene()->book, "InternalBook_TargetPhoneShutdown");
        EXPECT_EQ(scene()->section, "START");
        EXPECT_EQ(TheSkinWindow().findControl("PhoneNumberListBox"), nullptr);
        EXPECT_EQ(TheSkinWindow().findControl("Phone_Button_1"), nullptr);
    }
}

TEST_F(PhonePage, ALongListScrollsToItsLastContact) {
    for (int i = 0; i < 5; ++i) ApplyReward(Logic(), ("#CFriend" + std::to_string(i)).c_str());
    press("Dialup");
    // There are eight contacts, three built in and five added, so seven Downs reach the last one.
    // The other two check that the selection stays there.
    press("Down Down Down Down Down Down Down Down Down");
    auto* box = dynamic_cast<QM_UiControl_ListBox*>(TheSkinWindow().findControl("PhoneNumberListBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->selectedText(), "Friend4");
    // With the last of eight contacts in the last of five rows, the first row in view is index 3,
    // which is Friend0.
    std::vector<std::string> shown = shownStrings();
    ASSERT_EQ(shown.size(), 5u);  // five rows fit the ground
    EXPECT_EQ(shown.front(), "Friend0");
    EXPECT_EQ(shown.back(), "Friend4");
}

TEST_F(PhonePage, BuiltInCalls) {
    struct Case {
        const char* what;
        std::function<void(PhonePage&)> call;
        const char* book;
    };
    const Case cases[] = {
        {"typed 110", [](PhonePage& t) { t.press("1 1 0 Dialup"); }, "InternalBook_InvalidNumber"},
        {"typed star and hash", [](PhonePage& t) { t.press("*#1 Dialup"); }, "InternalBook_InvalidNumber"},
        {"mum from the list", [](PhonePage& t) { t.press("Dialup"); t.pressRow(2); }, "InternalBook_TargetPhoneShutdown"},
        {"sister from the list", [](PhonePage& t) { t.press("Dialup"); t.pressRow(0); },
         "InternalBook_TargetPhoneShutdown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(registry_->switchTo("Phone"));
        // Neighbouring cases expect the same book, so a value left from the case before could pass
        // for a new one.
        scene()->book.clear();
        c.call(*this);
        EXPECT_STREQ(registry_->currentName(), "Cinema");
        EXPECT_EQ(scene()->book, c.book);
        EXPECT_EQ(scene()->section, "START");
    }
}

TEST_F(PhonePage, APressBelowTheRowsDialsNothingAndDialupShowsTheListAgain) {
    press("Dialup");
    // Row 4 lies inside the five-row ground but below the three contacts. The press closes the
    // list without a call, and the next Dialup opens it again.
    pressRow(4);
    EXPECT_EQ(TheSkinWindow().findControl("PhoneNumberListBox"), nullptr);
    EXPECT_STREQ(registry_->currentName(), "Phone");
    press("Dialup");
    EXPECT_NE(TheSkinWindow().findControl("PhoneNumberListBox"), nullptr);
    EXPECT_EQ(shownStrings().size(), 3u);
}

TEST_F(PhonePage, AGivenContactRingsUntilTheCallEnds) {
    ASSERT_TRUE(ApplyReward(Logic(), ("#C" + gbk(u8"阿杰")).c_str()));
    press("Dialup");
    EXPECT_EQ(shownStrings().back(), utf8(u8"阿杰"));
    g_draw = 1;  // never answers
    pressRow(3);
    ASSERT_EQ(phone()->phoneMode, QM_PHONE_DIALLING);
    EXPECT_STREQ(registry_->currentName(), "Phone");
    EXPECT_EQ(display(), utf8(u8"拨号中.."));

    // The dots follow the ticks left; no tick comes sooner than 200 ms after the last.
    qw_headless::clearLog();
    // The counter is reached through a function, not through the page, so it gets a known start
    // here: the number of rings checked at the end depends on it.
    PhoneRingCounter() = 0;
    struct Tick {
        DWORD after;
        const char8_t* shown;
    };
    // The dots fit 6 - left % 6: 100 ticks left show two, 99 show three, 96 show six, 95 show one.
    // The first row adds 150 ms and must not tick; the next 50 ms complete the 200.
    const Tick ticks[] = {{150, u8"拨号中.."}, {50, u8"拨号中..."}, {200, u8"拨号中...."}, {200, u8"拨号中....."},
                          {200, u8"拨号中......"}, {200, u8"拨号中."}, {200, u8"拨号中.."}};
    for (const Tick& t : ticks) {
        qw_headless::advance(t.after);
        phone()->step();
        EXPECT_EQ(display(), utf8(t.shown)) << t.after;
    }
    // Six of the seven steps above ticked, so the count went from 100 to 94.
    EXPECT_EQ(phone()->countdown, 94);
    // Keys other than Hangup do nothing while it rings.
    press("5 Cancel Dialup OK");
    EXPECT_EQ(phone()->phoneMode, QM_PHONE_DIALLING);
    EXPECT_EQ(display(), utf8(u8"拨号中.."));

    // One tick takes four steps of 50 ms, so this uses up the 94 ticks left and ends the call.
    run(94 * 200);
    EXPECT_EQ(phone()->phoneMode, QM_PHONE_IDLE);
    EXPECT_EQ(display(), utf8(u8"已结束"));
    EXPECT_STREQ(registry_->currentName(), "Phone");
    // Integer division gives 14, about one ring to seven ticks over the whole call.
    EXPECT_EQ(sounds("Ringout.wav"), 99 / 7);
    EXPECT_EQ(std::string(Logic().currentPlace), "");  // never asked: the draw never came
    // The next key starts a new number.
    press("8");
    EXPECT_EQ(display(), "8");
}

TEST_F(PhonePage, ARingingCallIsAnsweredByTheFirstQualifyingEntry) {
    const std::string contact = gbk(u8"阿杰");
    ASSERT_TRUE(ApplyReward(Logic(), ("#C" + contact).c_str()));
    QM_IndexEntry e{};
    // Taking the array by reference keeps its size, so sizeof f is 256 and not the size of a
    // pointer; a field of another length would not compile.
    auto set = [](char (&f)[256], const std::string& v) { CopyBounded(f, sizeof f, v.c_str()); };
    set(e.Time, gbk(u8"无限制"));
    set(e.Option, gbk(u8"无限制"));
    set(e.Actor, gbk(u8"无"));
    set(e.PerEvent, "AJ_Met");
    set(e.Impression, gbk(u8"无"));
    set(e.Flag, gbk(u8"无"));
    set(e.bookName, "AJ_Call.book");
    // PerEvent is what holds this entry back: it qualifies once AJ_Met has been given, with the
    // other fields unchanged.
    Logic().index.push_back(e);

    // First draw succeeds but nothing qualifies yet: the chance is spent for this call.
    press("Dialup");
    pressRow(3);
    ASSERT_EQ(phone()->phoneMode, QM_PHONE_DIALLING);
    // A draw of 0 succeeds, and 200 ms is one tick, so the contact is asked once. That sets tried,
    // and the ten ticks run after the reward do not ask again.
    g_draw = 0;
    run(200);
    EXPECT_EQ(phone()->tried, 1);
    EXPECT_STREQ(Logic().currentPlace, contact.c_str());
    ApplyReward(Logic(), "#LAJ_Met");
    run(2000);
    EXPECT_STREQ(registry_->currentName(), "Phone");
    // Hanging up clears the line, unlike a call that rings out, which leaves its closing text.
    press("Hangup");
    EXPECT_EQ(phone()->phoneMode, QM_PHONE_IDLE);
    EXPECT_EQ(display(), "");

    // A new call: the entry now qualifies and the scene takes over.
    g_draw = 1;
    press("Dialup");
    pressRow(3);
    ASSERT_EQ(phone()->phoneMode, QM_PHONE_DIALLING);
    run(600);
    EXPECT_STREQ(registry_->currentName(), "Phone");
    g_draw = 0;
    run(200);
    EXPECT_STREQ(registry_->currentName(), "Cinema");
    EXPECT_EQ(scene()->book, "Data\\Game\\Books\\AJ_Call.book");
    EXPECT_EQ(scene()->section, "START");
    EXPECT_EQ(phone()->phoneMode, QM_PHONE_IDLE);
    EXPECT_TRUE(shownStrings().empty());
}

// Every contact answers with their own scene: the entry whose place names the dialled contact.
TEST_F(PhonePage, EachContactIsAnsweredByTheEntryNamingThem) {
    const std::string first = gbk(u8"阿杰"), second = gbk(u8"小雨");
    ASSERT_TRUE(ApplyReward(Logic(), ("#C" + first).c_str()));
    ASSERT_TRUE(ApplyReward(Logic(), ("#C" + second).c_str()));
    auto set = [](char (&f)[256], const std::string& v) { CopyBounded(f, sizeof f, v.c_str()); };
    // The entry for the other contact comes first and differs just in Option and book, so a search
    // that ignored Option would open AJ_Call.book.
    for (const auto& [who, book] : {std::pair{first, "AJ_Call.book"}, std::pair{second, "XY_Call.book"}}) {
        QM_IndexEntry e{};
        set(e.Time, gbk(u8"无限制"));
        set(e.Option, who);
        set(e.Actor, gbk(u8"无"));
        set(e.PerEvent, gbk(u8"无"));
        set(e.Impression, gbk(u8"无"));
        set(e.Flag, gbk(u8"无次数限制"));
        set(e.bookName, book);
        Logic().index.push_back(e);
    }
    g_draw = 0;
    press("Dialup");
    // The added contacts follow the three built-in ones, so the second of them is in row 4.
    pressRow(4);
    ASSERT_EQ(phone()->phoneMode, QM_PHONE_DIALLING);
    run(200);
    EXPECT_STREQ(registry_->currentName(), "Cinema");
    EXPECT_EQ(scene()->book, "Data\\Game\\Books\\XY_Call.book");
}
