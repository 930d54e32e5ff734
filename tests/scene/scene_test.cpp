// The scene page on a headless window: statements, typing, clicks, roles, branches, records.
#include "qm_wave.h"
#include "scene_fixture.h"

namespace {

// Checks the scene page from the outside: small books are written to disk, played through the real
// page registry, and judged by layer pixels, drawn strings, skin controls and page fields.
// Entering the page runs statements until a speech, a pause or a page switch stops it; steps type
// the text, and a click on completed text runs on to the next stop. Tests with case tables go back
// to the BIOS page between cases, so that each play is a fresh entry. Speech limits are counted in
// GBK bytes, whereas drawn strings are compared in UTF-8.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(DialogLineCut, NeverSplitsATwoByteCharacter) {
    const std::string zh = gbk(u8"中");
    struct Case {
        const char* what;
        std::string text;
        int32_t cut;
    } cases[] = {
        {"short text", "abc", 46},
        {"ASCII only", repeat("a", 60), 46},
        {"Chinese only", repeat(zh, 30), 46},
        {"character across byte 46", repeat("a", 45) + repeat(zh, 5), 45},
        {"character ending at byte 46", repeat("a", 44) + repeat(zh, 5), 46},
        {"odd ASCII before Chinese", "a" + repeat(zh, 30), 45},
    };
    // Worked through for the last case: one ASCII byte puts the characters at offsets 1, 3 and so
    // on up to 45. The one at 45 would need bytes 45 and 46, so the cut falls back to 45, after 1
    // + 22 * 2 bytes.
    for (const Case& c : cases) {
        EXPECT_EQ(QM_DialogLineCut(c.text.c_str(), (int32_t)c.text.size()), c.cut) << c.what;
    }
}

// Built-in books are composed into the caller's buffer instead of being read from disk. The result
// is false both for a path that is not a built-in book and for a buffer too small to hold the
// text.
TEST(BuiltInBooks, ComposeTheirLabelAndSpeeches) {
    char out[QM_SCENE_BOOK_TEXT_SIZE];
    const std::string label = gbk(u8"文艺青年");
    ASSERT_TRUE(ComposeBuiltInBook(QM_BOOK_NEW_IMPRESSION, label.c_str(), false, out, sizeof out));
    std::string book = out;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix. The requested label becomes the book's own label, which is how the page finds its
    // place in it.
    EXPECT_EQ(book.rfind("&" + label + ";#FblSetGround \"Park_01_Day.qig\";", 0), 0u) << book;
    EXPECT_NE(book.find("#FblSetRole 2, \"Witch\";#FblShowRole 2;#FblRoleSaid 2, \""), std::string::npos);
    // The label is also spoken: it comes back at the end of the speech, still in GBK.
    EXPECT_NE(book.find(label + gbk(u8"吧。\";")), std::string::npos);

    struct Gender {
        bool female;
        const char8_t* begins;
    } genders[] = {{true, u8"#FblRoleSaid 2, \"放心"}, {false, u8"#FblRoleSaid 2, \"爽"}};
    for (const Gender& g : genders) {
        // Only the gender flag differs between the two rounds, so a different opening of the
        // speech must come from it.
        ASSERT_TRUE(ComposeBuiltInBook(QM_BOOK_BLACKOUT, "START", g.female, out, sizeof out));
        EXPECT_NE(std::string(out).find(gbk(g.begins)), std::string::npos) << g.female;
    }
    ASSERT_TRUE(ComposeBuiltInBook(QM_BOOK_INVALID_NUMBER, "START", false, out, sizeof out));
    EXPECT_NE(std::string(out).find(gbk(u8"空号")), std::string::npos);
    ASSERT_TRUE(ComposeBuiltInBook(QM_BOOK_PHONE_SHUTDOWN, "START", false, out, sizeof out));
    EXPECT_NE(std::string(out).find(gbk(u8"关机")), std::string::npos);
    EXPECT_FALSE(ComposeBuiltInBook("Data\\Game\\Books\\Park.book", "START", false, out, sizeof out));
    EXPECT_FALSE(ComposeBuiltInBook(QM_BOOK_BLACKOUT, "START", false, out, 40));  // does not fit
}

TEST_F(SceneTest, PicturesGoToTheirLayersAndTheRunStopsAtTheSpeech) {
    // NUL bytes between statements, as the authoring tool writes them.
    std::string book;
    // Each part is followed by a real zero byte, which a plain string literal would not carry into
    // the file. A reader that took zero as the end of the text would stop after the label.
    for (const char* part : {"&START;", "#FblSetGround \"G.qig\";", "#FblSetCG \"C.qig\";"}) {
        book += part;
        book.push_back('\0');
    }
    book += "#FblRoleSaid -1, \"hello\";\n#FblSetGround \"H.qig\";\n#FblHidetCG;\n#End";
    book.push_back('\0');
    writeBook("A.book", book);
    play("Data\\Game\\Books\\A.book");
    // The pointer stays good after the page is left, because the registry owns the page until
    // TearDown.
    QM_KernelCinema* p = cinema();
    // Both pictures are there without a single step: entering ran the statements up to the speech.
    EXPECT_EQ(layerPixel(0, 100, 100), kGround);
    EXPECT_EQ(layerPixel(4, 100, 100), kCg);
    EXPECT_EQ(p->cgShown, 1);
    EXPECT_STREQ(p->groundName, "G.qig");
    finishTyping();
    EXPECT_TRUE(shows("hello"));
    EXPECT_EQ(layerPixel(0, 100, 100), kGround);  // still waiting
    // The one click runs all the remaining statements, because no speech or pause stands among
    // them.
    mouse("click", 200, 100);
    EXPECT_EQ(layerPixel(0, 100, 100), (Bgr{33, 33, 33}));
    EXPECT_TRUE(isGreen(layerPixel(4, 100, 100)));
    EXPECT_EQ(p->cgShown, 0);
    EXPECT_STREQ(p->cgName, "C.qig");  // the name stays after hiding
    EXPECT_EQ(p->reader->error, FBL_OK);  // "#End" and a zero byte is the normal end
    // Leaving clears the scene's layers and names.
    registry_->switchTo("BIOS");
    EXPECT_TRUE(isGreen(layerPixel(4, 100, 100)));
    EXPECT_STREQ(p->groundName, "");
}

TEST_F(SceneTest, TypingRevealsByteByByteAtTheDialogueSpeed) {
    struct Case {
        int32_t speed;
        int length;
        int steps;  // until complete
        bool secondLine;
    } cases[] = {{8, 46, 376, false}, {0, 46, 47, false}, {0, 47, 49, true}, {2, 10, 22, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        AppContext().settings.dialogueSpeed = c.speed;
        writeBook("T.book", "&START;#FblRoleSaid -1, \"" + repeat("x", c.length) + "\";");
        registry_->switchTo("BIOS");
        play("Data\\Game\\Books\\T.book");
        QM_DialogBox& d = *cinema()->dialog;
        // Stopping one step short and then taking the last one pins the count exactly; a looser
        // loop would accept typing that ends early.
        steps(c.steps - 1);
        EXPECT_FALSE(d.complete());
        steps(1);
        EXPECT_TRUE(d.complete());
        EXPECT_TRUE(shows(repeat("x", 46 < c.length ? 46 : c.length)));
        EXPECT_EQ(shows("x"), c.secondLine);
    }
}

// Once the line is complete the page-note marker shows for 39 steps of every 80; only the
// steps where it appears or goes give the window anything new to show.
TEST_F(SceneTest, TheMarkerBlinksAndOnlyItsTogglesChangeTheFrame) {
    AppContext().settings.dialogueSpeed = 0;
    // The marker is 14 x 14 at (423, 276), below the 272 rows SetUp gives the compositor, so its
    // toggles could not change that frame.
    ASSERT_TRUE(TheCompositor().init(560, 300, AppContext().mainWindow));  // the marker's row is in the frame
    writeBook("M.book", "&START;#FblRoleSaid -1, \"done\";");
    play("Data\\Game\\Books\\M.book");
    finishTyping();
    ASSERT_TRUE(cinema()->dialog->complete());
    Compositor& c = TheCompositor();
    int shown = 0, changed = 0;
    std::vector<int> toggles;
    // Samples the middle of the 14 x 14 marker. The state before the loop is needed so that a
    // toggle on the very first step is counted too.
    bool was = layerPixel(QM_LAYER_TOP, 423 + 7, 276 + 7) == kNote;
    // 160 steps are exactly two periods of 80, so the totals hold whatever point of the cycle the
    // loop starts at.
    for (int i = 0; i < 160; ++i) {
        // The flag is reset before each step, so it reports that step alone.
        c.frameChanged = false;
        steps(1);
        const bool now = layerPixel(QM_LAYER_TOP, 423 + 7, 276 + 7) == kNote;
        shown += now;
        changed += c.frameChanged;
        if (now != was) toggles.push_back(i);
        EXPECT_EQ(c.frameChanged, now != was) << "step " << i;
        EXPECT_TRUE(c.mask()->markedNothing()) << "step " << i;  // composed right away
        was = now;
    }
    EXPECT_EQ(shown, 2 * 39);
    EXPECT_EQ(changed, 4);
    ASSERT_EQ(toggles.size(), 4u);
    // Toggles alternate between appearing and going, so every second one is the same kind and lies
    // one full period later.
    EXPECT_EQ(toggles[2] - toggles[0], 80);
    EXPECT_EQ(toggles[3] - toggles[1], 80);
}

// Steps that change nothing skip the marker's drawing; a drawing over it in between must not
// leave it wrong.
TEST_F(SceneTest, TheMarkerIsRightAgainAfterOtherDrawingOverIt) {
    AppContext().settings.dialogueSpeed = 0;
    ASSERT_TRUE(TheCompositor().init(560, 300, AppContext().mainWindow));
    writeBook("M.book", "&START;#FblRoleSaid -1, \"done\";");
    play("Data\\Game\\Books\\M.book");
    finishTyping();
    ASSERT_TRUE(cinema()->dialog->complete());
    QM_DialogBox& d = *cinema()->dialog;
    const int note = d.pageNote;
    ASSERT_NE(ImageAt(note), nullptr);
    const int32_t w = ImageAt(note)->width, h = ImageAt(note)->height;
    struct Case {
        const char* what;
        int counter;  // the marker's step before the drawing
        // Counter 10 lies in the shown part of the cycle and 50 in the hidden part, both far
        // enough from a toggle that the few steps of a case do not cross one.
        bool shown;   // what the next step shows
    } cases[] = {{"cleared while shown", 10, true}, {"drawn while hidden", 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One less than the wanted value, so that the first of the two steps lands on it and the
        // second finds nothing to change.
        d.markerCounter = c.counter - 1;
        steps(2);  // done, then done again with nothing changed
        // The drawing goes straight to the layer behind the dialog box's back and leaves the
        // opposite of what the marker should show. A box that trusted only its own memory of the
        // last state would skip the repair.
        if (c.shown)
            QM_ClearAt(QM_LAYER_TOP, 423, 276, w, h);
        else
            QM_DrawAt(QM_LAYER_TOP, 423, 276, note);
        // Reset after the foreign drawing, so that only the repairing step can set it again.
        TheCompositor().frameChanged = false;
        steps(1);
        EXPECT_EQ(layerPixel(QM_LAYER_TOP, 423 + 7, 276 + 7) == kNote, c.shown);
        EXPECT_TRUE(TheCompositor().frameChanged);
        EXPECT_TRUE(TheCompositor().mask()->markedNothing());  // and composed
    }
}

TEST_F(SceneTest, RightClickShowsEverythingAndLeftClickThenGoesOn) {
    // At speed 8 the first speech needs hundreds of steps, so it is certainly still typing when
    // the first click arrives.
    AppContext().settings.dialogueSpeed = 8;
    std::string mixed = repeat("a", 45) + gbk(u8"中文");
    writeBook("R.book", "&START;#FblSetSpeekerName \"%(Player)\";#FblRoleSaid 0, \"" + mixed +
                            "\";#FblSetSpeekerName \"x%(Player)\";#FblRoleSaid -1, \"next\";");
    // The name is set before play, because the speaker's name statement already runs on entry.
    std::strcpy(Player().name, gbk(u8"小明").c_str());
    play("Data\\Game\\Books\\R.book");
    mouse("click", 200, 100);  // still typing: nothing happens
    EXPECT_TRUE(shows(u8"小明"));
    // A right click only completes the text; the page stays on the same speech until a left click
    // follows.
    mouse("rclick", 200, 100);
    EXPECT_TRUE(cinema()->dialog->complete());
    // The character across byte 46 moves whole to the second line.
    EXPECT_TRUE(shows(repeat("a", 45)));
    EXPECT_TRUE(shows(u8"中文"));
    mouse("click", 200, 100);
    finishTyping();
    EXPECT_TRUE(shows("next"));
    EXPECT_TRUE(shows("x%(Player)"));  // only the exact text names the player
}

TEST_F(SceneTest, TheSecondLineTakesTheRestUpToNinetyTwoBytes) {
    const std::string zh = gbk(u8"中");
    const std::string zhU = reinterpret_cast<const char*>(u8"中");
    struct Case {
        const char* what;
        std::string text;        // GBK
        std::string line1, line2;  // UTF-8, as shown
    } cases[] = {
        {"line 1 ends at byte 45: the 92nd byte still shows", "a" + repeat(zh, 45) + "b", "a" + repeat(zhU, 22),
         repeat(zhU, 23) + "b"},
        {"a character across byte 92 stays off", "a" + repeat(zh, 46), "a" + repeat(zhU, 22), repeat(zhU, 23)},
        {"ASCII beyond 92 bytes", repeat("x", 100), repeat("x", 46), repeat("x", 46)},
    };
    // Typing and the right click reach the end of the text by different ways and have to agree on
    // where both lines end.
    for (bool typed : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (typed ? ", typed" : ", right click"));
            writeBook("W.book", "&START;#FblRoleSaid -1, \"" + c.text + "\";");
            registry_->switchTo("BIOS");
            play("Data\\Game\\Books\\W.book");
            if (typed)
                finishTyping();
            else
                mouse("rclick", 200, 100);
            EXPECT_TRUE(cinema()->dialog->complete());
            EXPECT_TRUE(shows(c.line1));
            EXPECT_TRUE(shows(c.line2));
        }
    }
}

// The height of each button depends on how many are shown, so the places are known only at the
// show statement. In the last case number 1 comes before 0 and is not taken, 0 is, and 3 is not,
// which leaves one button at the place of a single one.
TEST_F(SceneTest, BranchButtonsStandWhereTheirNumberPutsThem) {
    struct Case {
        std::string sets;
        std::vector<int> ys;
    } cases[] = {
        {"#FblSetBranch 0, \"a\", \"B\";", {106}},
        {"#FblSetBranch 0, \"a\", \"B\";#FblSetBranch 1, \"b\", \"B\";", {85, 138}},
        {"#FblSetBranch 0, \"a\", \"B\";#FblSetBranch 1, \"b\", \"B\";#FblSetBranch 2, \"c\", \"B\";", {63, 112, 157}},
        {"#FblSetBranch 1, \"b\", \"B\";#FblSetBranch 0, \"a\", \"B\";#FblSetBranch 3, \"d\", \"B\";", {106}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sets);
        writeBook("S.book", "&START;" + c.sets + "#FblShowBranch;#FblPause;");
        registry_->switchTo("BIOS");
        play("Data\\Game\\Books\\S.book");
        // Goes over all three possible names, so that a button too many is noticed as well as one
        // too few.
        for (int i = 0; i < 3; ++i) {
            std::string name = "Branch" + std::to_string(i);
            QM_UiControl* b = TheSkinWindow().findControl(name.c_str());
            if (i >= (int)c.ys.size()) {
                EXPECT_EQ(b, nullptr) << name;
                continue;
            }
            ASSERT_NE(b, nullptr) << name;
            // The picture is 188 wide, and (480 - 188) / 2 = 146 centres it in the client.
            EXPECT_EQ(b->x, 146);
            EXPECT_EQ(b->y, c.ys[i]);
            EXPECT_EQ(layerPixel(7, 150, c.ys[i] + 2), kButton);
        }
        EXPECT_EQ(shows("d"), false);
    }
}

// Set statements collect branches and a show puts up that collection and starts a new one. A show
// with nothing collected therefore takes the buttons down, and a close drops both the shown and
// the collected ones.
TEST_F(SceneTest, AShowPutsUpExactlyTheBranchesSetSinceTheShowBefore) {
    const std::string a = "#FblSetBranch 0, \"a\", \"A\";", b = "#FblSetBranch 1, \"b\", \"B\";";
    // What the compiler writes for a step without a choice.
    const std::string none = "#FblSetBranch 0, \"\", \"\";#FblSetBranch 1, \"\", \"\";#FblSetBranch 2, \"\", \"\";";
    struct Case {
        const char* what;
        std::string statements;
        std::vector<std::string> captions;  // Branch0, Branch1, ... in order
    } cases[] = {
        {"set and shown", a + b + "#FblShowBranch;", {"a", "b"}},
        {"shown twice: the second show has none", a + b + "#FblShowBranch;#FblShowBranch;", {}},
        {"empty sets take the shown ones down", a + b + "#FblShowBranch;" + none + "#FblShowBranch;", {}},
        {"a new set replaces the shown ones", a + b + "#FblShowBranch;#FblSetBranch 0, \"c\", \"C\";#FblShowBranch;",
         {"c"}},
        {"closed", a + "#FblShowBranch;#FblCloseBranch;", {}},
        {"set, closed, set again", a + b + "#FblCloseBranch;" + b + a + "#FblShowBranch;", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBook("S.book", "&START;" + c.statements + "#FblPause;");
        registry_->switchTo("BIOS");
        play("Data\\Game\\Books\\S.book");
        int branchControls = 0;
        // Counting the controls by the first six characters of their names also catches
        // duplicates, which a lookup by name would not reveal.
        for (const auto& control : TheSkinWindow().controls) branchControls += std::strncmp(control->name, "Branch", 6) == 0;
        EXPECT_EQ(branchControls, (int)c.captions.size());
        for (size_t i = 0; i < c.captions.size(); ++i)
            EXPECT_NE(TheSkinWindow().findControl(("Branch" + std::to_string(i)).c_str()), nullptr) << i;
        // Captions are drawn apart from the controls, so each one is checked for being there and
        // for being gone.
        for (const char* caption : {"a", "b", "c"})
            EXPECT_EQ(shows(caption), std::count(c.captions.begin(), c.captions.end(), caption) == 1) << caption;
        if (c.captions.empty()) {
            // (150, 108) lies inside a single button at rows 106 to 137 and also inside the upper
            // one of two at rows 85 to 116, so a remnant of either layout would show here.
            EXPECT_TRUE(isGreen(layerPixel(7, 150, 108)));
        } else {
            // A chosen branch takes every button down; so does leaving.
            EXPECT_EQ(cinema()->branches->shown.size(), c.captions.size());
        }
    }
    // The last case leaves a button standing, so this checks that leaving the scene removes it.
    registry_->switchTo("BIOS");
    for (const auto& control : TheSkinWindow().controls) EXPECT_NE(std::strncmp(control->name, "Branch", 6), 0);
    EXPECT_FALSE(shows("a"));
}

// The branches are shown, taken down by an empty show and shown again before the click. Controls
// or captions left over from the first round would survive the choice and be seen.
TEST_F(SceneTest, ChoosingTakesDownEveryButtonAndCaption) {
    writeBook("Q.book", "&START;#FblSetBranch 0, \"go\", \"Next\";#FblSetBranch 1, \"stay\", \"None\";"
                        "#FblShowBranch;#FblShowBranch;#FblSetBranch 0, \"go\", \"Next\";"
                        "#FblSetBranch 1, \"stay\", \"None\";#FblShowBranch;#FblPause;");
    writeBook("Next.book", "&START;#FblRoleSaid -1, \"picked\";");
    play("Data\\Game\\Books\\Q.book");
    EXPECT_TRUE(shows("go"));
    EXPECT_TRUE(shows("stay"));
    // Two buttons stand at rows 85 and 138, each 32 high, so row 90 hits Branch0. Row 140, checked
    // below, belongs to Branch1.
    mouse("click", 150, 90);
    finishTyping();
    EXPECT_TRUE(shows("picked"));
    EXPECT_FALSE(shows("go"));
    EXPECT_FALSE(shows("stay"));
    for (const auto& control : TheSkinWindow().controls) EXPECT_NE(std::strncmp(control->name, "Branch", 6), 0);
    EXPECT_TRUE(isGreen(layerPixel(7, 150, 90)));
    EXPECT_TRUE(isGreen(layerPixel(7, 150, 140)));
}

// The target's first section is not START, so a book simply read from its top would say "wrong".
TEST_F(SceneTest, APressedBranchPlaysItsBookFromStart) {
    writeBook("Q.book", "&START;#FblSetGround \"G.qig\";#FblSetBranch 0, \"go\", \"Next\";"
                        "#FblSetBranch 1, \"stay\", \"None\";#FblShowBranch;#FblPause;");
    writeBook("Next.book", "&OTHER;#FblRoleSaid -1, \"wrong\";&START;#FblRoleSaid -1, \"picked\";");
    play("Data\\Game\\Books\\Q.book");
    EXPECT_TRUE(shows("go"));
    mouse("click", 150, 90);  // on Branch0: the book does not advance by the click
    EXPECT_EQ(TheSkinWindow().findControl("Branch0"), nullptr);
    EXPECT_FALSE(shows("go"));
    // The branch statement names only "Next"; the books folder and the extension are added when it
    // is chosen.
    EXPECT_STREQ(cinema()->bookPath, "Data\\Game\\Books\\Next.book");
    finishTyping();
    EXPECT_TRUE(shows("picked"));
    EXPECT_EQ(layerPixel(0, 10, 10), kGround);  // the scene stays as it was
}

// Neither a book that is not there nor an unknown label makes entering fail: the scene is current
// but silent. With an unknown label the text is loaded all the same, so the next click reads it
// from the top.
TEST_F(SceneTest, MissingBooksAndLabelsPlayNothing) {
    writeBook("L.book", "&START;#FblRoleSaid -1, \"first\";");
    struct Case {
        const char* book;
        const char* label;
        const char* afterClick;  // null: still nothing
    } cases[] = {
        {"Data\\Game\\Books\\Missing.book", "START", nullptr},
        {"Data\\Game\\Books\\L.book", "NOPE", "first"},  // then read from the start
        {"Data\\Game\\Books\\L.book", "ST ART", "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.book);
        registry_->switchTo("BIOS");
        play(c.book, c.label);
        EXPECT_STREQ(registry_->currentName(), "Cinema");
        EXPECT_FALSE(shows("first"));
        // A click during typing is ignored, so the text is completed first, whatever the case has
        // put up.
        finishTyping();
        mouse("click", 200, 100);
        finishTyping();
        EXPECT_EQ(shows("first"), c.afterClick != nullptr);
    }
}

// The switch happens inside play, while the scene is still being entered. keepBook marks that the
// book is to go on, so the next entry ignores the newly requested book, uses up the mark and
// continues after the switch statement.
TEST_F(SceneTest, SwitchStuffLeavesAndTheNextEntryResumesTheBook) {
    writeBook("P.book", "&START;#FblSetGround \"G.qig\";#FblSwitchStuff \"PunchBoard\";#FblRoleSaid -1, \"back\";");
    writeBook("O.book", "&START;#FblRoleSaid -1, \"other\";");
    play("Data\\Game\\Books\\P.book");
    EXPECT_STREQ(registry_->currentName(), "PunchBoard");
    EXPECT_EQ(cinema()->keepBook, 1);
    // This request loses against the interrupted book, which is why "back" and not "other" is
    // shown below.
    play("Data\\Game\\Books\\O.book");
    EXPECT_EQ(cinema()->keepBook, 0);
    finishTyping();
    EXPECT_TRUE(shows("back"));
    EXPECT_FALSE(shows("other"));
    // A switch to no page at all leaves the scene without a dialog box.
    writeBook("N.book", "&START;#FblSwitchStuff \"Nowhere\";#FblRoleSaid -1, \"x\";");
    registry_->switchTo("BIOS");
    play("Data\\Game\\Books\\N.book");
    EXPECT_EQ(cinema()->dialog, nullptr);
    // No result is checked here: stepping and clicking simply must not touch the dialog box that
    // does not exist.
    steps(3);
    mouse("click", 200, 100);
}

// The limit keeps a long run from holding up the window. The label does not count: 4999 hides and
// the first reward make 5000, so the second reward waits for the next click.
TEST_F(SceneTest, ARunStopsAfterFiveThousandStatements) {
    writeBook("C.book", "&START;" + repeat("#FblHidetCG;", 4999) +
                            "#FblAcceptReward \"#Ca\";#FblAcceptReward \"#Cb\";#FblRoleSaid -1, \"z\";");
    play("Data\\Game\\Books\\C.book");
    auto has = [](const char* n) {
        for (const QM_TextEntry& e : Logic().contacts)
            if (std::strcmp(e.text, n) == 0) return true;
        return false;
    };
    EXPECT_TRUE(has("a"));
    EXPECT_FALSE(has("b"));
    finishTyping();
    mouse("click", 200, 100);
    EXPECT_TRUE(has("b"));
    finishTyping();
    EXPECT_TRUE(shows("z"));
}

// On leaving, the rest of the book is looked at from where reading stopped. If only rewards stand
// before the end they are granted; a speech, another statement or a label leading into a speech
// ahead means nothing is granted.
TEST_F(SceneTest, LeavingWithOnlyRewardsLeftGrantsThem) {
    const std::string rewards = "#FblAcceptReward \"#Ca\";#FblAcceptReward \"#LX.book\";";
    const std::string lines = "&START;#FblRoleSaid -1, \"one\";#FblRoleSaid -1, \"two\";";
    struct Case {
        const char* what;
        std::string book;
        int clicks;       // left clicks on the background, each after the text is complete
        bool finishLast;  // the last line typed out before leaving
        // A count and not a flag, because rewards already run by a click must not be granted a
        // second time on leaving.
        int granted;      // times the contact and the mark are there afterwards
    } cases[] = {
        {"left on the first line", lines + rewards + "#End", 0, true, 0},
        {"left on the last line", lines + rewards + "#End", 1, true, 1},
        {"left while the last line types", lines + rewards + "#End", 1, false, 1},
        {"clicked past the end, then left", lines + rewards + "#End", 2, true, 1},
        {"a label goes on into its speech", lines + rewards + "&NEXT;#FblRoleSaid -1, \"x\";", 1, true, 0},
        {"more than rewards left", lines + rewards + "#FblSetGround \"G.qig\";#End", 1, true, 0},
        {"a speech after the rewards", lines + rewards + "#FblRoleSaid -1, \"three\";", 1, true, 0},
        {"the section is missing", "&ELSEWHERE;" + rewards + "#End", 0, true, 0},
    };
    auto count = [](const std::vector<QM_TextEntry>& list, const char* text) {
        int n = 0;
        for (const QM_TextEntry& e : list) n += std::strcmp(e.text, text) == 0;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh logic state for each case, or the entries granted before would add to the
        // counts.
        Logic() = LogicState{};
        writeBook("W.book", c.book);
        play("Data\\Game\\Books\\W.book");
        for (int i = 0; i < c.clicks; ++i) {
            finishTyping();
            // The text was completed just before, because a left click during typing would not
            // move the book on.
            mouse("click", 200, 100);
        }
        if (c.finishLast) finishTyping();
        // Leaving is the act under test; it also puts the next case's play on a page other than
        // the scene.
        registry_->switchTo("BIOS");
        EXPECT_EQ(count(Logic().contacts, "a"), c.granted);
        EXPECT_EQ(count(Logic().perEvents, "X.book"), c.granted);
    }
}

// Names are stored one after another, each closed by a zero byte, and a repeated name is stored
// again.
TEST_F(SceneTest, AlbumPicturesAreAppendedToTheCard) {
    writeBook("A.book", "&START;#FblAddCgToAlbum \"a\";#FblAddCgToAlbum \"a\";#FblAddCgToAlbum \"bc\";");
    play("Data\\Game\\Books\\A.book");
    QM_MemoryCard* card = MemoryCard();
    ASSERT_NE(card, nullptr);
    const QM_CardEntry* e = FindRecord(card, "CgList.dat");
    ASSERT_NE(e, nullptr);
    std::vector<char> bytes(e->length);
    ASSERT_EQ(ReadRecord(card, e->id, bytes.data(), e->length), 1);
    // The explicit length is needed because the literal holds zero bytes: 2 + 2 + 3 = 7.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("a\0a\0bc\0", 7));
}

TEST_F(SceneTest, RolesStandInTheirSlotsAndOverlapsSurviveHiding) {
    writeBook("R.book", "&START;#FblSetRole 1, \"Girl\";#FblShowRole 1;#FblSetRole 2, \"Girl\";#FblShowRole 2;"
                        "#FblSetRole 0, \"Nobody\";#FblShowRole 0;#FblSetRole 5, \"Girl\";#FblPause;"
                        "#FblHideRole 2;#FblPause;");
    // Slots at 0, 240 and 120 of a 480 wide client; a 200 wide role overlaps slot 1.
    writeImage("Data\\Game\\Role\\Girl\\S.qig", 200, 60, kRole);
    play("Data\\Game\\Books\\R.book");
    QM_KernelCinema* p = cinema();
    // Slot 5 in the book does not exist either; like the role without a file it is passed over and
    // the book runs on.
    EXPECT_EQ(p->roles[0], nullptr);  // no Role.fbl
    ASSERT_NE(p->roles[1], nullptr);
    ASSERT_NE(p->roles[2], nullptr);
    EXPECT_EQ(p->roles[1]->x, 240);
    EXPECT_EQ(p->roles[2]->x, 120);
    EXPECT_EQ(p->roles[1]->names, std::vector<std::string>{"ab"});
    EXPECT_EQ(layerPixel(2, 250, 10), kRole);
    EXPECT_EQ(layerPixel(2, 130, 10), kRole);
    finishTyping();
    mouse("click", 460, 250);
    EXPECT_TRUE(isGreen(layerPixel(2, 130, 10)));
    // Hiding clears the whole rectangle of the role, so the part of slot 1 beneath it has to be
    // drawn again.
    EXPECT_EQ(layerPixel(2, 250, 10), kRole);  // slot 1 where slot 2 overlapped it
    // The remaining role blinks within the forced 360 steps.
    bool closed = false;
    // 400 steps leave room beyond the forced blink at 360. The eye is at (5, 10) in the role,
    // hence column 240 + 5.
    for (int i = 0; i < 400 && !closed; ++i) {
        cinema()->step();
        closed = layerPixel(3, 240 + 5, 10) == kEye;
    }
    EXPECT_TRUE(closed);
}

TEST_F(SceneTest, TheSpeakerMovesItsMouthOnlyWhileTyping) {
    // At speed 16 the 40 bytes take 41 * 16 = 656 steps, so the 200 steps below all fall within
    // the typing.
    AppContext().settings.dialogueSpeed = 16;
    writeBook("M.book", "&START;#FblSetRole 0, \"Girl\";#FblShowRole 0;#FblRoleSaid 0, \"" + repeat("m", 40) + "\";");
    play("Data\\Game\\Books\\M.book");
    bool opened = false;
    for (int i = 0; i < 200 && !opened; ++i) {
        cinema()->step();
        opened = layerPixel(3, 8, 30) == kMouth;
    }
    EXPECT_TRUE(opened);
    // Completing the text ends the talking, and the one step after it has to clear the mouth.
    mouse("rclick", 300, 100);
    steps(1);
    EXPECT_FALSE(cinema()->roles[0]->talking);
    EXPECT_TRUE(isGreen(layerPixel(3, 8, 30)));
}

// The book pauses between its music statements, so each click applies exactly one of them. NONE
// stops the music, but as an effect it plays nothing.
TEST_F(SceneTest, MusicLoopsUntilChangedAndEffectsPlayOnce) {
    qm_test::writeWave(dir_ / "Data" / "Game" / "BGM" / "Theme.wav", 100);
    qm_test::writeWave(dir_ / "Data" / "Game" / "SE" / "Ding.wav", 100);
    writeBook("B.book", "&START;#FblSetBGM \"Theme.wav\";#FblSetSE \"Ding.wav\";#FblSetSE \"NONE\";#FblPause;"
                        "#FblSetBGM \"Theme.wav\";#FblPause;#FblSetBGM \"NONE\";#FblPause;#FblSetBGM \"Theme.wav\";#FblPause;");
    // Cleared before play, since the counts below are taken from the whole log.
    qw_headless::clearLog();
    play("Data\\Game\\Books\\B.book");
    EXPECT_EQ(logLines("Theme.wav run"), 1);
    EXPECT_EQ(logLines("Ding.wav ok"), 1);
    EXPECT_EQ(logLines("NONE"), 0);
    EXPECT_TRUE(MusicPlayer().playing());
    finishTyping();
    mouse("click", 200, 100);  // the same music again: no restart
    EXPECT_EQ(logLines("Theme.wav run"), 1);
    // The piece is 0.1 s long: a second end means the player's poll started it over.
    for (int i = 0; i < 100 && logLines("Theme.wav completed") < 2; ++i) {
        Sleep(50);
        MusicPlayer().poll();
    }
    EXPECT_GE(logLines("Theme.wav completed"), 2);
    // The repeat came from the piece ending and being started over, not from a stop in between.
    EXPECT_EQ(logLines("Theme.wav stop"), 0);
    finishTyping();
    mouse("click", 200, 100);
    EXPECT_FALSE(MusicPlayer().playing());
    finishTyping();
    mouse("click", 200, 100);
    EXPECT_TRUE(MusicPlayer().playing());
    registry_->switchTo("BIOS");  // leaving the scene stops its music
    EXPECT_FALSE(MusicPlayer().playing());
}

}  // namespace

namespace {

// The pictures and the role named in the built-in texts have to exist as files, although the books
// themselves do not. A null speech is clicked past without a check, which leads to the third line
// of the blackout book, the one that depends on the gender.
TEST_F(SceneTest, BuiltInBooksPlayFromTheRequestedLabel) {
    writeImage("Data\\Game\\Ground\\Park_01_Day.qig", 480, 272, kGround, true);
    writeRole("Witch");
    std::strcpy(Player().name, "Ann");
    struct Case {
        const char* book;
        const char8_t* label;
        const char8_t* gender;
        std::vector<const char8_t*> speeches;  // shown one per click, in order
    } cases[] = {
        {QM_BOOK_NEW_IMPRESSION, u8"花花公子", u8"男",
         {u8"喂喂~~据说你最近将会开启人生的另一种体验哦。到收藏页看看，应该会是花花公子吧。"}},
        {QM_BOOK_BLACKOUT, u8"START", u8"女", {nullptr, nullptr, u8"放心，就算你体力耗尽了老娘我也没那种倾向。我感兴趣的只有哔----而已"}},
        {QM_BOOK_BLACKOUT, u8"START", u8"男", {nullptr, nullptr, u8"爽~~嘿嘿。现在的年轻人啊就是不注意身体。你体力耗尽,要不是老娘我及时赶到你就挂了。"}},
        {QM_BOOK_INVALID_NUMBER, u8"START", u8"", {u8"您好，您所拨打的号码是空号。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.book);
        // Set before play, because the text is composed for the player's gender when the book is
        // requested or entered.
        std::strcpy(Player().gender, gbk(c.gender).c_str());
        registry_->switchTo("BIOS");
        play(c.book, gbk(c.label).c_str());
        for (const char8_t* speech : c.speeches) {
            finishTyping();
            if (speech) {
                // The two lines together give the speech.
                auto s = shownStrings();
                std::string all;
                // Joining the drawn strings undoes the line break, so the expected speech need not
                // say where it falls.
                for (const std::string& t : s) all += t;
                EXPECT_NE(all.find(reinterpret_cast<const char*>(speech)), std::string::npos) << all;
            }
            mouse("click", 300, 100);
        }
    }
    // The witch of the impression book stands in the middle slot.
    registry_->switchTo("BIOS");
    play(QM_BOOK_NEW_IMPRESSION, "x");
    ASSERT_NE(cinema()->roles[2], nullptr);
    EXPECT_EQ(cinema()->roles[2]->shown, 1);
}

// Board number 10 is out of range and gets no box. Number 3 is added twice, and the second
// replaces the first together with its control, so one sprite remains, with the later pictures and
// place.
TEST_F(SceneTest, AnimationBoardsAndPictureChanges) {
    writeImage("Data\\F0.qig", 8, 8, {1, 1, 200});
    writeImage("Data\\F1.qig", 8, 8, {2, 2, 100});
    writeBook("B.book",
              "&START;#FblAddAnimationBoard 10, 50, \"Data\\F0.qig\", \"Data\\F1.qig\", 5, 5;"
              "#FblAddAnimationBoard 3, 50, \"Data\\F1.qig\", \"Data\\F1.qig\", 5, 5;"
              "#FblAddAnimationBoard 3, 50, \"Data\\F0.qig\", \"Data\\F1.qig\", 20, 30;"
              "#FblSetCG \"C.qig\";#FblSetRole 0, \"Girl\";#FblShowRole 0;#FblSetCG \"C.qig\";#FblPause;"
              "#FblRemoveAnimationBoard 3;#FblPause;");
    play("Data\\Game\\Books\\B.book");
    QM_KernelCinema* p = cinema();
    int sprites = 0;
    for (const auto& c : TheSkinWindow().controls) sprites += std::strncmp(c->name, "Sprite", 6) == 0;
    EXPECT_EQ(sprites, 1);
    EXPECT_EQ(p->boards[3] != nullptr, true);
    EXPECT_STREQ(p->boards[3]->frame0, "Data\\F0.qig");
    QM_UiControl* box = TheSkinWindow().findControl("Sprite3");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->x, 20);
    // Showing a role hid the CG, and the same CG name again draws nothing.
    EXPECT_EQ(p->cgShown, 0);
    EXPECT_TRUE(isGreen(layerPixel(4, 300, 100)));
    // The box cycles its frames in layer 3 once the interval has passed.
    bool drawn = false;
    for (int i = 0; i < 20 && !drawn; ++i) {
        // Longer than the board's interval of 50 ms. Which frame is up depends on real time, so
        // either colour counts.
        Sleep(60);
        p->step();
        // Two pixels inside the 8 x 8 box at (20, 30), and clear of the role's eye and mouth,
        // which share layer 3.
        Bgr px = layerPixel(3, 22, 32);
        drawn = px == Bgr{1, 1, 200} || px == Bgr{2, 2, 100};
    }
    EXPECT_TRUE(drawn);
    finishTyping();
    mouse("click", 300, 200);
    EXPECT_EQ(TheSkinWindow().findControl("Sprite3"), nullptr);
    EXPECT_EQ(p->boards[3], nullptr);
}

}  // namespace

namespace {

// The picture of the later role is key green throughout. Slots 0 and 2 overlap in columns 120 to
// 199, so column 130 must still show the first role, while column 250 is covered by the second
// alone and stays green.
TEST_F(SceneTest, TransparentPartsOfALaterRoleKeepTheOneBelow) {
    writeImage("Data\\Game\\Role\\Girl\\S.qig", 200, 60, kRole);
    writeRole("Ghost");
    writeImage("Data\\Game\\Role\\Ghost\\S.qig", 200, 60, {0, 255, 0});
    writeBook("G.book", "&START;#FblSetRole 0, \"Girl\";#FblShowRole 0;#FblSetRole 2, \"Ghost\";#FblShowRole 2;#FblPause;");
    play("Data\\Game\\Books\\G.book");
    EXPECT_EQ(layerPixel(2, 130, 10), kRole);
    EXPECT_TRUE(isGreen(layerPixel(2, 250, 10)));
}

}  // namespace

namespace {

// A choice needs value 2 together with the number of a shown branch. The answer says only whether
// the event was taken: number 1 is answered with 1 although it has no button, and nothing is
// chosen.
TEST_F(SceneTest, TheEventNodeChoosesOnlyOnAPressOfABranch) {
    writeBook("E.book", "&START;#FblSetBranch 0, \"a\", \"Next\";#FblShowBranch;#FblPause;");
    writeBook("Next.book", "&START;#FblRoleSaid -1, \"chosen\";");
    play("Data\\Game\\Books\\E.book");
    QM_CinemaEventNode* node = cinema()->node;
    ASSERT_NE(node, nullptr);
    struct Case {
        int32_t eventId;
        QM_EventValue value;
        int32_t answer;
    } cases[] = {{0, 1, 0}, {0, 0, 0}, {3, 2, 0}, {-1, 2, 0}, {1, 2, 1} /* no such branch */, {0, 2, 1}};
    for (const Case& c : cases) {
        bool before = TheSkinWindow().findControl("Branch0") != nullptr;
        EXPECT_EQ(node->handleEvent(c.eventId, "Branch0", c.value), c.answer) << c.eventId << " " << c.value;
        // Needs the button before the call, so a button already gone is not mistaken for a choice.
        bool chose = before && TheSkinWindow().findControl("Branch0") == nullptr;
        EXPECT_EQ(chose, c.eventId == 0 && c.value == 2) << c.eventId << " " << c.value;
    }
    finishTyping();
    EXPECT_TRUE(shows("chosen"));
}

// A damaged role file costs only the parts it spoils. Loading succeeds as long as the file is
// there, and show leaves the role hidden when its standing picture could not be had.
TEST_F(SceneTest, RoleFilesAreReadDefensively) {
    struct Case {
        const char* what;
        std::string roleFbl;  // null-free text of Role.fbl
        bool loads;
        bool shown;
        std::vector<std::string> names;
    } cases[] = {
        {"missing pictures", "#StdImage \"Nope.qig\";#EyeImage \"E.qig\";#Name \"x\";", true, false, {"x"}},
        {"over-long name and bad numbers", "#StdImage \"S.qig\";#EyePos zz, ;#Name \"0123456789\";#Name \"ok\";", true,
         true, {"ok"}},
        {"unterminated string", "#StdImage \"S.qig", true, false, {}},
        {"ends inside a command", "#StdImage \"S.qig\";#End", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only Role.fbl is replaced; the pictures SetUp wrote stay in the folder, so S.qig can
        // still be found.
        writeText("Data\\Game\\Role\\Girl\\Role.fbl", c.roleFbl);
        QM_Role role;
        ASSERT_EQ(role.load("Girl"), c.loads);
        role.show();
        EXPECT_EQ(role.shown != 0, c.shown);
        EXPECT_EQ(role.names, c.names);
    }
    QM_Role none;
    EXPECT_FALSE(none.load("NoSuchRole"));

    // Far eye and mouth positions are pulled in, so drawing them beside the role cannot overflow.
    writeText("Data\\Game\\Role\\Girl\\Role.fbl",
              "#StdImage \"S.qig\";#EyeImage \"S.qig\";#MouthImage \"S.qig\";"
              "#EyePos 2147483647,-2147483648;#MouthPos -2147483647,40000;");
    QM_Role far;
    ASSERT_TRUE(far.load("Girl"));
    // Both coordinates are limited to -32767 to 32767. The lowest 32-bit value becomes -32767, and
    // 40000 becomes 32767. Adding a role's place, as in 100 + 32767, then stays far inside 32
    // bits.
    EXPECT_EQ(std::vector<int32_t>({far.eyeX, far.eyeY, far.mouthX, far.mouthY}),
              std::vector<int32_t>({32767, -32767, -32767, 32767}));
    far.x = 100;  // a role's place: eye and mouth are drawn and cleared beside it
    far.show();
    // Nothing is compared here: the loop passes by finishing. The callbacks return 1 each time,
    // which keeps the 40 rounds the same on every run.
    for (int i = 0; i < 40; ++i) {
        far.blink([] { return 1; });
        far.moveMouth([] { return 1; });
    }
}

}  // namespace
