// The album: leafing with the counter, each kind of row, wearing a title, and the arrows
// that hide when the mouse rests.
#include "page_fixture.h"

#include "qm_album.h"

namespace {

// One flat colour per picture, so that the pixel at (5, 5) names the ground being shown. The three
// lock colours differ by kind.
const Bgr kImpressionLock{10, 10, 200}, kActorLock{10, 200, 10}, kItemLock{200, 10, 10};
const Bgr kTitleNew{60, 60, 60}, kTitlePlain{120, 120, 120}, kItemPicture{30, 90, 150};
const Bgr kArrow{250, 250, 0}, kEquipUp{0, 120, 250}, kEquipDisabled{90, 90, 90};

// Builds a collection row from a zeroed record, with both texts cut to the size of their fields.
// The meaning of the text depends on the kind: a description for an impression, a picture path for
// an item.
QM_CollectionRow row(uint32_t kind, bool locked, bool isNew, const char* name, const char* text) {
    QM_CollectionRow r{};
    r.kind = kind;
    r.locked = locked;
    r.isNew = isNew;
    CopyBounded(r.name, sizeof r.name, name);
    CopyBounded(r.text, sizeof r.text, text);
    return r;
}

class AlbumTest : public PageTest {
public:
    // Does not own the page: the registry does, and the pointer is valid only as long as the
    // registry keeps it.
    QM_KernelAlbum* album = nullptr;

    void SetUp() override {
        PageTest::SetUp();
        const std::string ui = "Data\\Game\\Ui\\Collection\\";
        writeImage(ui + "ImpressionGround_Lock.qig", 30, 30, kImpressionLock);
        writeImage(ui + "ActorGround_Lock.qig", 30, 30, kActorLock);
        writeImage(ui + "ItemGround_Lock.qig", 30, 30, kItemLock, true);
        // Only unlocked impressions use the new and the plain ground; items bring a picture of
        // their own.
        writeImage(ui + "ImpressionGround_New.qig", 30, 30, kTitleNew);
        writeImage(ui + "ImpressionGround.qig", 30, 30, kTitlePlain);
        writeImage(ui + "Equip_Up.qig", 40, 10, kEquipUp);
        writeImage(ui + "Equip_Disable.qig", 40, 10, kEquipDisabled);
        writeImage("Data\\Game\\Ui\\Common\\Button_SwitchToLast_Up.qig", 12, 16, kArrow);
        writeImage("Data\\Game\\Ui\\Common\\Button_SwitchToNext_Up.qig", 12, 16, kArrow);
        // The path is the one an item row carries as its text, so that an earned item has
        // something to show.
        writeImage("Pictures\\Cup.qig", 30, 30, kItemPicture);
        ASSERT_TRUE(open(""));
        ASSERT_EQ(TheCompositor().width(), 480);
        std::vector<std::unique_ptr<QM_Kernel>> pages;
        pages.push_back(std::make_unique<StandInPage>("Calender", &journal));
        auto a = std::make_unique<QM_KernelAlbum>();
        // Taken before the move, which leaves the local pointer empty.
        album = a.get();
        pages.push_back(std::move(a));
        makeRegistry(std::move(pages));
    }

    void enterAlbum() {
        ASSERT_TRUE(registry->switchTo("Album"));
        pump();
    }
    // A press and release at a client position.
    void press(int x, int y) {
        // Sends the two halves of a click, since the arrows and the equip button are worked by
        // press and release.
        mouse("down", x, y);
        mouse("up", x, y);
    }
    void previous() { press(12, 170); }
    void next() { press(466, 170); }
    void equip() { press(425, 263); }

    static std::string counter() {
        const TextItem* t = textAt(199, 267);
        return t ? t->text : "<none>";
    }
    // Gives null both for a missing control and for one of another type, so a null check is enough
    // to say that there is no such button.
    static QM_UiControl_Button* button(const char* name) {
        return dynamic_cast<QM_UiControl_Button*>(TheSkinWindow().findControl(name));
    }
};

TEST_F(AlbumTest, LeafingWrapsBothWaysAndTheCounterFollows) {
    BuildDefaultCollection(Logic());
    // The step table and the expected counters depend on this size.
    ASSERT_EQ(Logic().collection.size(), 47u);
    enterAlbum();
    EXPECT_EQ(counter(), "1/47");
    const TextItem* t = textAt(199, 267);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->format, (uint32_t)DT_CENTER);
    EXPECT_EQ(t->colour, RGB(255, 255, 255));
    EXPECT_STREQ(t->faceName, "黑体");
    EXPECT_EQ(t->fontHeight, 20);

    struct Step {
        char action;  // '<' previous, '>' next
        const char* counter;
    };
    // Starts from 1/47: back wraps to the last row, one more back gives 46, and forward twice
    // passes the end to 1 again.
    const Step steps[] = {{'<', "47/47"}, {'<', "46/47"}, {'>', "47/47"}, {'>', "1/47"}, {'>', "2/47"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.action) + " to " + s.counter);
        s.action == '<' ? previous() : next();
        EXPECT_EQ(counter(), s.counter);
        // One counter at a time.
        int counters = 0;
        // Counts the texts lying exactly at the counter's place. A counter left behind by the
        // previous row would make two, which a lookup by position alone would not show.
        for (const TextItem* x : texts()) counters += x->left == 199 && x->top == 267;
        EXPECT_EQ(counters, 1);
    }
}

TEST_F(AlbumTest, EachKindOfRowShowsItsPictureAndTexts) {
    // The order matches the case table below, index by index, so the two must be changed together.
    Logic().collection = {
        row(kCollectImpression, true, true, "T1", "d1"),  row(kCollectActor, true, true, "A1", "x"),
        row(kCollectItem, true, true, "I1", "x"),         row(kCollectImpression, false, true, "勤劳", "每天都在工作。"),
        row(kCollectImpression, false, false, "T2", "d2"), row(kCollectItem, false, false, "Cup", "Pictures\\Cup.qig"),
        row(kCollectActor, false, false, "A2", "占位"),
    };
    struct Case {
        const char* name;
        Bgr ground;  // layer 3 at the client origin
        const char* title;  // null: "???" for a locked row, "" for no texts at all
        bool equip;
    };
    const Case cases[] = {
        {"locked title", kImpressionLock, nullptr, false},
        {"locked actor", kActorLock, nullptr, false},
        {"locked item", kItemLock, nullptr, false},
        {"new title", kTitleNew, "勤劳", true},
        {"plain title", kTitlePlain, "T2", true},
        {"earned item", kItemPicture, "", false},
        // A placeholder text names no picture: the row is empty, not the one before.
        {"actor without picture", kGreen, "", false},
    };
    enterAlbum();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Entry already shows row 0, so leafing starts with the second case.
        if (i > 0) next();
        // Layer 3 holds the picture of the current row. For the actor without a picture the clear
        // colour is expected, which proves that the earned item's picture before it was removed.
        EXPECT_EQ(layerPixel(3, 5, 5), c.ground);
        // Only an unlocked impression can be worn; locked rows, items and actors have no equip
        // button.
        EXPECT_EQ(button(QM_ALBUM_EQUIP) != nullptr, c.equip);
        const TextItem* mystery = textAt(0, 118);
        const TextItem* title = textAt(77, 72);
        const TextItem* description = textAt(60, 135);
        // A locked row hides its name: the question marks span the full width, and nothing stands
        // at the title's place.
        if (!c.title) {
            ASSERT_NE(mystery, nullptr);
            EXPECT_STREQ(mystery->text, "???");
            EXPECT_EQ(mystery->right, 480);
            EXPECT_EQ(mystery->bottom, 225);
            EXPECT_EQ(mystery->colour, RGB(0, 0, 0));
            EXPECT_EQ(mystery->fontHeight, 35);
            EXPECT_EQ(title, nullptr);
        } else if (!*c.title) {
            EXPECT_EQ(mystery, nullptr);
            EXPECT_EQ(title, nullptr);
            EXPECT_EQ(description, nullptr);
        } else {
            EXPECT_EQ(mystery, nullptr);
            ASSERT_NE(title, nullptr);
            ASSERT_NE(description, nullptr);
            EXPECT_STREQ(title->text, c.title);
            // The description is the row's own text, compared with the collection and not with a
            // second copy in the table.
            EXPECT_STREQ(description->text, Logic().collection[i].text);
            EXPECT_EQ(description->format, (uint32_t)DT_WORDBREAK);
            EXPECT_EQ(description->right, 441);
            EXPECT_EQ(description->colour, RGB(255, 255, 255));
        }
        EXPECT_EQ(counter(), std::to_string(i + 1) + "/7");
    }
}

TEST_F(AlbumTest, ARowWhoseTextsFillTheirFieldsIsReadWithinThem) {
    // As a damaged save file could leave it: no terminating NUL in either field.
    QM_CollectionRow r = row(kCollectImpression, false, false, "", "");
    // Fills both fields to the last byte, so that only the size of the field can stop a reader.
    std::memset(r.name, 'N', sizeof r.name);
    std::memset(r.text, 'T', sizeof r.text);
    Logic().collection = {r};
    enterAlbum();
    const TextItem* title = textAt(77, 72);
    const TextItem* description = textAt(60, 135);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(description, nullptr);
    // The expected 255 characters leave room for a terminator in the copy that the title shows.
    EXPECT_EQ(std::string(title->text), std::string(255, 'N'));
    EXPECT_EQ(std::string(description->text), std::string(255, 'T'));
    equip();
    // Wearing the title copies the same unterminated name, so this copy must stop and terminate as
    // well.
    EXPECT_EQ(std::string(Logic().impression), std::string(255, 'N'));
}

TEST_F(AlbumTest, WearingATitleDisablesEquipAndKeepsItDisabledWhenShownAgain) {
    Logic().collection = {row(kCollectImpression, false, true, "勤劳", "d"), row(kCollectImpression, false, false, "T2", "d2")};
    enterAlbum();
    ASSERT_NE(button(QM_ALBUM_EQUIP), nullptr);
    EXPECT_EQ(button(QM_ALBUM_EQUIP)->state, QM_BUTTON_NORMAL);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, 425, 263), kEquipUp);
    // Empties the log first, so that the click sound found later comes from the equip button and
    // not from entering.
    qw_headless::clearLog();
    equip();
    // The worn title is kept by its text. Wearing it also clears the row's new mark, which is what
    // changes the ground on the next showing.
    EXPECT_STREQ(Logic().impression, "勤劳");
    EXPECT_EQ(Logic().collection[0].isNew, 0);
    EXPECT_EQ(button(QM_ALBUM_EQUIP)->state, QM_BUTTON_DISABLED);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, 425, 263), kEquipDisabled);
    // The finished frame must follow as well as the layer, so the change is seen without leafing
    // away and back.
    EXPECT_EQ(framePixel(425, 263), kEquipDisabled);
    EXPECT_FALSE(logLines("Click.wav").empty());
    // The new ground stays until the row is shown again.
    EXPECT_EQ(layerPixel(3, 5, 5), kTitleNew);

    next();
    // The second row's title is not the one being worn, so its button is enabled; the state
    // belongs to the row shown and not to the button.
    EXPECT_EQ(button(QM_ALBUM_EQUIP)->state, QM_BUTTON_NORMAL);
    previous();
    // Row 0 is drawn afresh with its new mark gone, and its button comes up disabled because its
    // title equals the worn one.
    EXPECT_EQ(layerPixel(3, 5, 5), kTitlePlain);
    EXPECT_EQ(button(QM_ALBUM_EQUIP)->state, QM_BUTTON_DISABLED);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, 425, 263), kEquipDisabled);
    // A disabled button takes no presses: wearing another title is not undone.
    std::strcpy(Logic().impression, "T2");
    // If the press got through, the title of row 0 would replace T2, so an unchanged T2 shows that
    // it was ignored.
    equip();
    EXPECT_STREQ(Logic().impression, "T2");
}

TEST_F(AlbumTest, ArrowsHideWhenTheMouseRestsAndComeBackOnAMove) {
    BuildDefaultCollection(Logic());
    enterAlbum();
    ASSERT_NE(button(QM_ALBUM_LAST), nullptr);
    ASSERT_NE(button(QM_ALBUM_NEXT), nullptr);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, 12, 170), kArrow);

    struct Rest {
        DWORD ms;
        bool shown;
    };
    // The mouse has rested 1000 ms exactly after the first: still shown; 1 ms later not.
    for (const Rest r : {Rest{1000, true}, Rest{1, false}}) {
        qw_headless::advance(r.ms);
        album->step();
        EXPECT_EQ(button(QM_ALBUM_LAST) != nullptr, r.shown) << r.ms;
        EXPECT_EQ(button(QM_ALBUM_NEXT) != nullptr, r.shown) << r.ms;
        // The counter hides and returns with the two arrows.
        EXPECT_EQ(counter() != "<none>", r.shown) << r.ms;
    }
    EXPECT_EQ(album->arrowsHidden, 1);
    // The hidden arrows are gone from hit testing too, not just from the picture, so a press there
    // finds no control.
    EXPECT_EQ(TheSkinWindow().controlAt(12, 170), nullptr);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, 12, 170), kGreen);

    // A move far from the arrows brings them back; the mouse need not be over them.
    mouse("move", 200, 100);
    ASSERT_NE(button(QM_ALBUM_LAST), nullptr);
    EXPECT_EQ(counter(), "1/47");
    // 600 + 600 = 1200 ms have passed since the first move, which would hide the arrows, but only
    // 600 since the second.
    qw_headless::advance(600);
    mouse("move", 201, 100);
    qw_headless::advance(600);
    album->step();
    EXPECT_NE(button(QM_ALBUM_LAST), nullptr) << "a move restarts the second";
    // The arrow made after the rest works like the first one: from row 1 it goes back to 47.
    previous();
    EXPECT_EQ(counter(), "47/47");
}

TEST_F(AlbumTest, AnEmptyCollectionShowsOnlyTheCounter) {
    enterAlbum();
    // The counter shows the row index plus one over the size, so an empty collection reads 1/0.
    EXPECT_EQ(counter(), "1/0");
    previous();
    next();
    // Leafing either way with no rows leaves the index at 0, where wrapping by the size would have
    // nothing to divide by.
    EXPECT_EQ(album->currentRow, 0);
    EXPECT_EQ(counter(), "1/0");
    // The single text is the counter: no title, description or question marks.
    EXPECT_EQ(texts().size(), 1u);
    EXPECT_EQ(button(QM_ALBUM_EQUIP), nullptr);
    EXPECT_EQ(layerPixel(3, 5, 5), kGreen);
}

TEST_F(AlbumTest, LeavingRemovesTheRowAndEntryStartsAtTheFirstRow) {
    Logic().collection = {row(kCollectImpression, false, true, "T1", "d1"), row(kCollectItem, true, true, "I", "x")};
    enterAlbum();
    next();
    // Moves off the first row, so that the return to row 0 on entry can be told from a row that
    // never changed.
    ASSERT_EQ(album->currentRow, 1);
    ASSERT_TRUE(registry->switchTo("Calender"));
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(button(QM_ALBUM_EQUIP), nullptr);
    EXPECT_EQ(button(QM_ALBUM_LAST), nullptr);
    EXPECT_EQ(layerPixel(3, 5, 5), kGreen);
    // Leaving puts the arrows in the same hidden state as a resting mouse does.
    EXPECT_EQ(album->arrowsHidden, 1);

    ASSERT_TRUE(registry->switchTo("Album"));
    EXPECT_EQ(album->currentRow, 0);
    EXPECT_EQ(counter(), "1/2");
    // The first row still counts as new, since looking at it and leaving did not wear it.
    EXPECT_EQ(layerPixel(3, 5, 5), kTitleNew);
    ASSERT_NE(button(QM_ALBUM_EQUIP), nullptr);
    // One node for the run, whatever the number of entries.
    size_t nodes = TheEventNodeList().size();
    ASSERT_TRUE(registry->switchTo("Calender"));
    ASSERT_TRUE(registry->switchTo("Album"));
    // Another round of leaving and entering must not add a node, or one event would be handled
    // twice.
    EXPECT_EQ(TheEventNodeList().size(), nodes);

    // Emptied between two visits: the counter does not carry the row seen last.
    next();
    // The row shown here is 2/2. If entry kept that index, the emptied collection would read 2/0.
    ASSERT_TRUE(registry->switchTo("Calender"));
    Logic().collection.clear();
    ASSERT_TRUE(registry->switchTo("Album"));
    EXPECT_EQ(counter(), "1/0");
}

}  // namespace
