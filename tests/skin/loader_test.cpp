// Index.fbl: the six commands, their failure messages, and what a faulty skin still gives.
#include "skin_fixture.h"

namespace {

// Expected boxes have the "caption|text" form that boxes() builds from the headless log, so they
// can be compared whole and in the order shown.
const std::string kSizeBox = utf8(u8"错误|设置窗口大小错误!");
const std::string kGroundBox = utf8(u8"错误|读取底图文件失败!");
const std::string kButtonBox = utf8(u8"错误|加载按钮失败!");
const std::string kRegionBox = utf8(u8"错误|加载窗口区信息失败!");
const std::string kClockBox = utf8(u8"错误|读取时钟位置失败!");

// Names come in the order of the controls vector, so comparing them also checks the order in which
// controls were added. A ground image appears as an empty string.
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& c : TheSkinWindow().controls) out.push_back(c->name);
    return out;
}

// Measures the real window, not the settings, so a test can tell whether a size command reached
// it. Needs an open main window.
SIZE windowSize() {
    RECT r;
    GetWindowRect(AppContext().mainWindow, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

class SkinLoading : public SkinTest {
protected:
    void SetUp() override {
        // The base set-up must run first: it creates the folder and winDir that the writes below
        // depend on.
        SkinTest::SetUp();
        writeImage("ground.qig", 480, 272, Bgr{90, 60, 30}, true);
        // All button pictures are 30 by 10, so a button at 0,0 covers point 5,5 and one at 100,50
        // covers 105,55; the hit tests below rely on this.
        writeImage("n.qig", 30, 10, Bgr{0, 0, 200});
        writeImage("o.qig", 30, 10, Bgr{0, 200, 200});
        writeImage("d.qig", 30, 10, Bgr{200, 0, 0});
        // This file exists but cannot be decoded, unlike "nothere.qig", which is never written.
        // The two failures are checked side by side.
        writeText("bad.qig", "not a picture at all, just text");
    }
};

// One skin text with its expected outcome. The size of boxes is also the number of answers
// scripted for open(), and check runs after the skin has been loaded and drawn.
struct LoadCase {
    const char* name;
    std::string fbl;
    std::vector<std::string> boxes;
    std::function<void(SkinLoading&)> check;
};

}  // namespace

TEST_F(SkinLoading, CommandsAndTheirFailures) {
    const std::string longName(60, 'L');
    std::string manyCommands;
    // Each command sets clientX to its own number, so the final value tells which command was the
    // last one read. The loop writes one more than the limit.
    for (int i = 1; i <= QM_SKIN_MAX_COMMANDS + 1; ++i) manyCommands += "#ClientPos " + std::to_string(i) + ",0;\n";

    const LoadCase cases[] = {
        {"a complete skin",
         R"(// the game window
#SizeWindow 400,200;
#GroundImage "ground.qig";
#ClientPos 12,34;
#AddButton "Close",300,10,"n.qig","o.qig","d.qig";
#InsertRgnPoint 0,0;
#InsertRgnPoint 400,0;
#InsertRgnPoint 400,200;
#InsertRgnPoint 0,200;
#DigitalClock "T\","D\","Y\",20,30;
#NoSuchCommand 1,2;
)",
         {},
         [](SkinLoading&) {
             const SystemSettings& s = AppContext().settings;
             EXPECT_EQ(s.windowWidth, 400);
             EXPECT_EQ(s.windowHeight, 200);
             EXPECT_EQ(windowSize().cx, 400);
             EXPECT_EQ(windowSize().cy, 200);
             EXPECT_EQ(TheHitMap().gridW, 400);
             EXPECT_EQ(TheHitMap().gridH, 200);
             EXPECT_EQ(AppContext().clientX, 12);
             EXPECT_EQ(AppContext().clientY, 34);
             // The order follows the skin text. Client position, region points and the unknown
             // command add no control, and the unknown one raises no box either.
             EXPECT_EQ(names(), (std::vector<std::string>{"", "Close", "DigitalClock"}));
             auto* close = find<QM_UiControl_Button>("Close");
             ASSERT_TRUE(close);
             EXPECT_EQ(close->x, 300);
             EXPECT_EQ(close->y, 10);
             EXPECT_EQ(close->state, QM_BUTTON_NORMAL);  // drawn
             // The clock pointer refers to the same object that the controls list holds, not to a
             // second one.
             EXPECT_EQ(TheSkinWindow().clock, TheSkinWindow().findControl("DigitalClock"));
             EXPECT_EQ(TheSkinWindow().regionPoints.size(), 4u);
             EXPECT_TRUE(IsWindowVisible(AppContext().mainWindow));
         }},
        {"size values missing: one box each, the next command still read",
         "#SizeWindow;\r\n#ClientPos 1,2;\r\n",
         {kSizeBox, kSizeBox},
         [](SkinLoading&) {
             EXPECT_EQ(AppContext().settings.windowWidth, 480);
             EXPECT_EQ(AppContext().settings.windowHeight, 272);
             EXPECT_EQ(TheHitMap().gridW, 480);
             EXPECT_EQ(windowSize().cx, 480);
             EXPECT_EQ(AppContext().clientX, 1);
         }},
        {"absurd sizes fail like missing ones",
         "#SizeWindow -5,100000;\n#SizeWindow 0,abc;\n",
         {kSizeBox, kSizeBox, kSizeBox, kSizeBox},
         [](SkinLoading&) {
             // Negative, too large, zero and non-numeric: four bad values give four boxes, and the
             // size stays at 480 by 272.
             EXPECT_EQ(AppContext().settings.windowWidth, 480);
             EXPECT_EQ(AppContext().settings.windowHeight, 272);
             EXPECT_EQ(TheHitMap().gridH, 272);
         }},
        {"a missing height keeps the width and does not swallow the next statement",
         "#SizeWindow 320;\n#GroundImage \"ground.qig\";\n",
         {kSizeBox},
         [](SkinLoading&) {
             EXPECT_EQ(AppContext().settings.windowWidth, 320);
             EXPECT_EQ(AppContext().settings.windowHeight, 272);
             EXPECT_EQ(TheHitMap().gridW, 320);
             // The single empty name is the ground image, which shows that the command after the
             // short statement still ran.
             EXPECT_EQ(names(), std::vector<std::string>{""});
         }},
        {"ground image: only a missing name fails; an unreadable picture is kept undrawn",
         "#GroundImage ;\n#GroundImage \"nothere.qig\";\n#GroundImage \"bad.qig\";\n",
         {kGroundBox},
         [](SkinLoading& t) {
             auto& controls = TheSkinWindow().controls;
             ASSERT_EQ(controls.size(), 2u);
             for (auto& c : controls) {
                 EXPECT_EQ(c->controlType, QM_CONTROL_GROUND);
                 // open() has already drawn the skin once, so a flag still set here means that the
                 // draw did not succeed.
                 EXPECT_TRUE(c->needsDraw) << "its draw failed";
             }
             // The nameless first command added nothing, so index 0 is the second command's
             // picture. Its path is stored with the skin folder in front.
             EXPECT_STREQ(static_cast<QM_UiControl_GroundImage*>(controls[0].get())->path, t.path("nothere.qig").c_str());
             EXPECT_EQ(SkinTest::layerPixel(1, 10, 10), kGreen) << "layer 1 unchanged";
         }},
        {"buttons: a missing image string or name drops the button; missing files do not",
         "#AddButton \"A\",1,2,\"n.qig\",\"o.qig\";\n"
         "#AddButton \"B\",100,50,\"missing.qig\",\"o.qig\",\"d.qig\";\n"
         "#AddButton \"\",1,2,\"n.qig\",\"o.qig\",\"d.qig\";\n"
         "#AddButton \"C\",1,2,\"n.qig\",\"gone.qig\",\"gone.qig\";\n"
         "#AddButton \"" + longName + "\",5,6,\"n.qig\",\"o.qig\",\"d.qig\";\n",
         {kButtonBox, kButtonBox},
         [longName](SkinLoading&) {
             // "A" lacks its third picture and the third statement has an empty name, which
             // accounts for the two boxes. The 60-character name is cut to 49.
             EXPECT_EQ(names(), (std::vector<std::string>{"B", "C", longName.substr(0, 49)}));
             // Without its normal picture a button is not drawn and takes no cells.
             auto* b = find<QM_UiControl_Button>("B");
             ASSERT_TRUE(b);
             EXPECT_TRUE(b->needsDraw);
             EXPECT_EQ(b->state, QM_BUTTON_DISABLED);
             EXPECT_EQ(TheSkinWindow().controlAt(105, 55), nullptr);
             // Pictures of other states may be missing: changing to them reports it.
             auto* c = find<QM_UiControl_Button>("C");
             ASSERT_TRUE(c);
             EXPECT_FALSE(c->setState(QM_BUTTON_OVER));
         }},
        {"a statement short of a string does not take the next one's on the same line",
         "#AddButton \"A\",1,2,\"n.qig\",\"o.qig\"; #AddButton \"B\",5,6,\"n.qig\",\"o.qig\",\"d.qig\";\n"
         "#GroundImage ; #ClientPos 3,4;\n",
         {kButtonBox, kGroundBox},
         [](SkinLoading&) {
             // Were the semicolon ignored, "A" would take "B" as its third picture and both
             // buttons would come out wrong.
             EXPECT_EQ(names(), std::vector<std::string>{"B"});
             EXPECT_EQ(find<QM_UiControl_Button>("B")->x, 5);
             EXPECT_EQ(AppContext().clientX, 3);
         }},
        {"region points: one value missing adds nothing; far points are pulled in",
         "#InsertRgnPoint 5;\n#InsertRgnPoint 1,2;\n#InsertRgnPoint 40000,-40000;\n",
         {kRegionBox},
         [](SkinLoading&) {
             auto& p = TheSkinWindow().regionPoints;
             ASSERT_EQ(p.size(), 2u);
             EXPECT_EQ(p[0].x, 1);
             EXPECT_EQ(p[0].y, 2);
             // Region points are limited to the signed 16-bit range: 40000 becomes 32767 and
             // -40000 becomes -32768.
             EXPECT_EQ(p[1].x, 32767);
             EXPECT_EQ(p[1].y, -32768);
         }},
        {"far client positions are pulled in like control positions",
         "#ClientPos 0,-2147483648;\n#ClientPos 2147483647;\n",
         {},
         [](SkinLoading&) {
             EXPECT_EQ(AppContext().clientX, 32767);
             // The lower limit here is -32767, one above that of region points. The second command
             // gives no y, which raises no box and leaves the y of the first.
             EXPECT_EQ(AppContext().clientY, -32767);
         }},
        {"a clock without position is not added, but its timer runs",
         "#DigitalClock \"T\\\",\"D\\\",\"Y\\\";\n",
         {kClockBox},
         [](SkinLoading& t) {
             EXPECT_EQ(TheSkinWindow().clock, nullptr);
             EXPECT_TRUE(TheSkinWindow().controls.empty());
             // Timer messages reach the host only when the clock has moved on and the queue is
             // pumped.
             qw_headless::advance(600);
             pump();
             EXPECT_GE(t.host.timers, 1);
         }},
        {"comments are skipped and End ends the skin",
         "// #SizeWindow 1,1;\r\n#ClientPos 5,6;\r\n#End ;\r\n#ClientPos 7,8;\r\n",
         {},
         [](SkinLoading&) {
             EXPECT_EQ(AppContext().clientX, 5);
             EXPECT_EQ(AppContext().settings.windowWidth, 480);
         }},
        {"at most 5000 commands are read",
         manyCommands,
         {},
         [](SkinLoading&) { EXPECT_EQ(AppContext().clientX, QM_SKIN_MAX_COMMANDS); }},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings, controls, hit map and log are shared between cases. Without the restart,
        // boxes() would also return those of earlier cases.
        restart();
        // One answer is scripted per expected box; an extra box would wait unanswered until the
        // session's time limit.
        ASSERT_TRUE(open(c.fbl, (int)c.boxes.size()));
        EXPECT_EQ(boxes(), c.boxes);
        EXPECT_EQ(AppContext().quitRequested, 0);
        c.check(*this);
    }
}

TEST_F(SkinLoading, AMissingIndexEndsTheGame) {
    // open() would write an Index.fbl, so the answer is scripted and the window created directly.
    qw_headless::setScript("button 1\n");
    EXPECT_FALSE(TheSkinWindow().createWindow());
    EXPECT_EQ(boxes(), std::vector<std::string>{utf8(u8"严重错误|加载皮肤失败！")});
    EXPECT_EQ(AppContext().quitRequested, 1);
}

TEST_F(SkinLoading, ReloadingForgetsTheOldControls) {
    ASSERT_TRUE(open("#AddButton \"Close\",0,0,\"n.qig\",\"o.qig\",\"d.qig\";\n"
                     "#DigitalClock \"T\\\",\"D\\\",\"Y\\\",1,1;\n"));
    // Set by hand so that a pointer to an old control exists when the reload deletes it.
    TheSkinWindow().hovered = TheSkinWindow().findControl("Close");
    // Confirms that the button holds this cell first; otherwise the null result after the reload
    // would prove nothing.
    ASSERT_TRUE(TheSkinWindow().controlAt(5, 5));
    writeText("Index.fbl", "#ClientPos 1,1;\n");
    ASSERT_TRUE(TheSkinWindow().loadSkin());
    EXPECT_TRUE(TheSkinWindow().controls.empty());
    EXPECT_EQ(TheSkinWindow().hovered, nullptr);
    EXPECT_EQ(TheSkinWindow().clock, nullptr);
    EXPECT_EQ(TheSkinWindow().controlAt(5, 5), nullptr);  // no cell points at a deleted button
    // Mouse and timer messages now reach nothing and crash nothing.
    mouse("move", 5, 5);
    qw_headless::advance(600);
    pump();
}
