// The default input handling: hover, press, release, leaving, dragging the window, the hit
// map at both zooms, the window region and the window procedure.
#include "skin_fixture.h"

namespace {

const Bgr kNormal{0, 0, 200}, kOver{0, 200, 200}, kDown{200, 0, 0}, kDisabled{100, 100, 100}, kGround{90, 60, 30};

// Fixture for the mouse tests: one picture with its own colour for each button state, and a
// recording node that the buttons report to. The event list owns the node once it is added, so the
// class keeps only a plain pointer to it.
class SkinInput : public SkinTest {
public:
    std::vector<Event> events;
    RecordingNode* node = nullptr;

    void SetUp() override {
        SkinTest::SetUp();
        writeImage("ground.qig", 480, 272, kGround, true);
        writeImage("n.qig", 30, 10, kNormal);
        writeImage("o.qig", 30, 10, kOver);
        writeImage("d.qig", 30, 10, kDown);
        writeImage("x.qig", 30, 10, kDisabled);
        node = new RecordingNode(&events);
        addNode(node);
    }

    // Two adjacent buttons A (10..39) and B (40..69) on rows 10..19, bound to the node.
    bool openTwoButtons(const std::string& extra = "") {
        bool ok = open("#GroundImage \"ground.qig\";\n"
                       "#AddButton \"A\",10,10,\"n.qig\",\"o.qig\",\"d.qig\";\n"
                       "#AddButton \"B\",40,10,\"n.qig\",\"o.qig\",\"d.qig\";\n" +
                       extra);
        // Binding goes by control name, so it has to come after open has created the buttons.
        // Event id 1 then stands for A and 2 for B.
        TheSkinWindow().bindControl("A", node->nodeId, 1);
        TheSkinWindow().bindControl("B", node->nodeId, 2);
        return ok;
    }
};

QM_UiControl_Button* button(const char* name) { return SkinTest::find<QM_UiControl_Button>(name); }

// Reduces the recorded events to id and value, where value 1 is a hover, 2 a press and 0 a
// release.
std::vector<std::pair<int, QM_EventValue>> idsAndValues(const std::vector<Event>& events) {
    std::vector<std::pair<int, QM_EventValue>> out;
    for (const Event& e : events) out.push_back({e.eventId, e.value});
    return out;
}

}  // namespace

TEST_F(SkinInput, ButtonsFollowTheMouseAndReportToTheirNode) {
    ASSERT_TRUE(openTwoButtons());
    // No button state is -1, so the check after the loop also fails if B never hears a hover.
    int stateOfAWhenBHeard = -1;
    node->onEvent = [&](const Event& e) {
        if (e.eventId == 2 && e.value == 1) stateOfAWhenBHeard = button("A")->state;
    };
    struct Step {
        const char* verb;
        int x, y;
        std::vector<std::pair<int, QM_EventValue>> events;
        int stateA, stateB;
        Bgr colourA, colourB;
    };
    // A release puts the button back to normal and not to hovered, although the pointer is still
    // on it. Leaving a button sends no event of its own; it shows only in the state and the
    // colour.
    const Step steps[] = {
        {"move", 15, 15, {{1, 1}}, 1, 0, kOver, kNormal},
        {"move", 16, 15, {{1, 1}}, 1, 0, kOver, kNormal},  // every move over it reports again
        {"move", 45, 15, {{2, 1}}, 0, 1, kNormal, kOver},
        {"down", 45, 15, {{2, 2}}, 0, 2, kNormal, kDown},
        {"up", 45, 15, {{2, 0}}, 0, 0, kNormal, kNormal},
        {"move", 15, 15, {{1, 1}}, 1, 0, kOver, kNormal},
        {"move", 200, 200, {}, 0, 0, kNormal, kNormal},  // onto the ground: A is left
        {"down", 12, 12, {{1, 1}, {1, 2}}, 2, 0, kDown, kNormal},  // the pointer moves there first
        {"up", 12, 12, {{1, 0}}, 0, 0, kNormal, kNormal},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.verb) + " " + std::to_string(s.x));
        events.clear();
        mouse(s.verb, s.x, s.y);
        EXPECT_EQ(idsAndValues(events), s.events);
        EXPECT_EQ(button("A")->state, s.stateA);
        EXPECT_EQ(button("B")->state, s.stateB);
        // Column 20 lies in A and column 50 in B. Reading the composed frame and not the layer
        // shows that each change of state reaches the picture by itself.
        EXPECT_EQ(framePixel(20, 15), s.colourA);
        EXPECT_EQ(framePixel(50, 15), s.colourB);
    }
    EXPECT_EQ(stateOfAWhenBHeard, QM_BUTTON_OVER);  // B hears the hover before A is left
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().control, "A");
}

TEST_F(SkinInput, ADisabledButtonIgnoresTheMouse) {
    ASSERT_TRUE(open("#AddButton \"A\",10,10,\"n.qig\",\"o.qig\",\"d.qig\";\n"));
    auto* a = button("A");
    TheSkinWindow().bindControl("A", node->nodeId, 1);
    // #AddButton names only three pictures, so the disabled one is set and loaded by hand before
    // the state that needs it.
    a->slots[QM_BUTTON_DISABLED].setPath(path("x.qig").c_str());
    a->slots[QM_BUTTON_DISABLED].load();
    EXPECT_TRUE(a->setState(QM_BUTTON_DISABLED));
    EXPECT_EQ(framePixel(20, 15), kDisabled);
    for (const char* verb : {"move", "down", "up", "move"}) mouse(verb, 20, 15);
    // Moving away is tried too, because leaving a button normally sets it back to normal, which
    // would enable this one by accident.
    mouse("move", 300, 200);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(a->state, QM_BUTTON_DISABLED);
    EXPECT_EQ(framePixel(20, 15), kDisabled);
    // Drawing again enables it.
    EXPECT_TRUE(a->draw(&TheCompositor(), &TheHitMap()));
    EXPECT_EQ(a->state, QM_BUTTON_NORMAL);
    EXPECT_EQ(framePixel(20, 15), kNormal);
}

TEST_F(SkinInput, HitMapCellsAtBothZooms) {
    struct Case {
        int zoom;
        int x, y;
        const char* want;  // null: nothing
    };
    // At zoom 2 a cell covers 2 x 2 pixels: x = 79 falls in column 39, the last of A, and x = 80
    // in column 40, the first of B. Positions outside need a check of their own: with cells stored
    // row by row, (-1, 5) would otherwise land on (479, 4), which belongs to E.
    const Case cases[] = {
        {1, 10, 10, "A"},   {1, 39, 19, "A"},   {1, 40, 10, "B"},  {1, 9, 10, nullptr},  {1, 10, 20, nullptr},
        {1, 475, 5, "E"},   {1, 479, 0, "E"},   {1, 480, 5, nullptr},  // x == grid width
        {1, 5, 272, nullptr}, {1, -1, 5, nullptr},
        {2, 20, 20, "A"},   {2, 79, 39, "A"},   {2, 80, 20, "B"},  {2, 19, 20, nullptr}, {2, 20, 40, nullptr},
        {2, 959, 0, "E"},   {2, 960, 0, nullptr},
    };
    for (int zoom : {1, 2}) {
        restart();
        // The zoom is set after the restart and before opening, because the window and the hit map
        // cells checked below take their size from it.
        AppContext().settings.zoom = zoom;
        ASSERT_TRUE(openTwoButtons("#AddButton \"E\",470,0,\"n.qig\",\"o.qig\",\"d.qig\";\n"));
        RECT r;
        GetWindowRect(AppContext().mainWindow, &r);
        EXPECT_EQ(r.right - r.left, 480 * zoom);
        EXPECT_EQ(r.bottom - r.top, 272 * zoom);
        EXPECT_EQ(TheHitMap().cellWidth, zoom);
        EXPECT_EQ(TheHitMap().cellHeight, zoom);
        for (const Case& c : cases) {
            if (c.zoom != zoom) continue;
            SCOPED_TRACE("zoom " + std::to_string(zoom) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
            QM_UiControl* got = TheSkinWindow().controlAt(c.x, c.y);
            if (c.want) {
                // This has to be an ASSERT, since the next line reads the name through the
                // pointer.
                ASSERT_TRUE(got);
                EXPECT_STREQ(got->name, c.want);
            } else {
                EXPECT_EQ(got, nullptr);
            }
        }
    }
    // At zoom 2 the real mouse selects by cell: client (30, 30) is frame (15, 15), over A.
    events.clear();
    mouse("move", 30, 30);
    EXPECT_EQ(idsAndValues(events), (std::vector<std::pair<int, QM_EventValue>>{{1, 1}}));
}

TEST_F(SkinInput, PressingOutsideControlsDragsTheWindow) {
    ASSERT_TRUE(openTwoButtons());
    HWND w = AppContext().mainWindow;
    RECT start;
    GetWindowRect(w, &start);
    // Moving with no button held moves nothing.
    mouse("move", 200, 100);
    mouse("move", 220, 110);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, start.left);

    // The press falls on the ground, outside both buttons, and so starts the drag.
    mouse("down", 200, 100);  // screen (start.left + 200, start.top + 100)
    const POINT steps[] = {{250, 130}, {330, 90}, {100, 260}};
    for (POINT target : steps) {
        std::string error;
        // The targets are given in screen positions relative to where the window started, since
        // positions relative to the window would shift as it moves. For (250, 130) the window must
        // end 250 - 200 = 50 further right and 130 - 100 = 30 further down.
        ASSERT_TRUE(qw_headless::runLine("move " + std::to_string(start.left + target.x) + " " +
                                             std::to_string(start.top + target.y),
                                         &error))
            << error;
        pump();
        GetWindowRect(w, &r);
        // The press point stays under the cursor; size unchanged.
        EXPECT_EQ(r.left, start.left + target.x - 200);
        EXPECT_EQ(r.top, start.top + target.y - 100);
        EXPECT_EQ(r.right - r.left, 480);
        EXPECT_EQ(AppContext().settings.windowX, r.left);  // WM_MOVE keeps the settings up to date
        EXPECT_EQ(AppContext().settings.windowY, r.top);
    }
    mouse("up", 10, 10);
    // The position is read only after the release, since bringing the pointer to the release point
    // may itself still drag the window. From here on, moving must change nothing.
    RECT after;
    GetWindowRect(w, &after);
    mouse("move", 300, 200);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, after.left);
    // The release point (10, 10) lies on A, so a release may have been reported. A last event with
    // any other value would mean the drag was also taken for a hover or a press.
    EXPECT_TRUE(events.empty() || events.back().value == 0);
}

TEST_F(SkinInput, TheRegionFollowsThePointsAndTheZoom) {
    const std::string triangle = "#InsertRgnPoint 0,0;\n#InsertRgnPoint 100,0;\n#InsertRgnPoint 0,100;\n";
    struct Case {
        const char* name;
        std::string points;
        int zoom;
        POINT probe;  // client position
        bool inside;
    };
    // The slanted side of the triangle is x + y = 100, so (10, 10) is inside and (80, 80) outside.
    // At zoom 2 the side moves to x + y = 200, which takes in (80, 80) but not (150, 150). The
    // probe at (470, 260) is close to the far corner and shows that nothing was cut off.
    const Case cases[] = {
        {"no points: rectangular", "", 1, {470, 260}, true},
        {"two points enclose nothing: rectangular", "#InsertRgnPoint 0,0;\n#InsertRgnPoint 10,10;\n", 1, {470, 260},
         true},
        {"triangle, inside", triangle, 1, {10, 10}, true},
        {"triangle, outside", triangle, 1, {80, 80}, false},
        {"triangle doubled at zoom 2", triangle, 2, {80, 80}, true},
        {"triangle doubled, outside", triangle, 2, {150, 150}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        AppContext().settings.zoom = c.zoom;
        ASSERT_TRUE(open("#GroundImage \"ground.qig\";\n" + c.points));
        RECT r;
        GetWindowRect(AppContext().mainWindow, &r);
        // WindowFromPoint takes screen positions and passes over a window whose region does not
        // contain the point, so it tests the region itself and not just the rectangle.
        HWND hit = WindowFromPoint(POINT{r.left + c.probe.x, r.top + c.probe.y});
        EXPECT_EQ(hit == AppContext().mainWindow, c.inside);
    }
}

TEST_F(SkinInput, TheWindowProcedureAsksThePageFirst) {
    ASSERT_TRUE(openTwoButtons());
    HWND w = AppContext().mainWindow;
    struct Case {
        const char* name;
        bool consumeAll;
        UINT message;
        LPARAM lParam;
        int wantQuit;
        int32_t wantX, wantY;  // settings' window position afterwards
    };
    // The high word 0xFFFF must be stored as 65535 and not as -1. Both coordinates start at 100 in
    // each case, so 100 afterwards means the message left them alone.
    const Case cases[] = {
        {"move stores the position unsigned", false, WM_MOVE, MAKELPARAM(300, 0xFFFF), 0, 300, 0xFFFF},
        {"end of session ends the game", false, WM_QUERYENDSESSION, 0, 1, 100, 100},
        {"so does a sent quit message", false, WM_QUIT, 0, 1, 100, 100},
        {"a page that consumes messages keeps them", true, WM_QUERYENDSESSION, 0, 0, 100, 100},
        {"also moves", true, WM_MOVE, MAKELPARAM(5, 6), 0, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppContext().quitRequested = 0;
        AppContext().settings.windowX = AppContext().settings.windowY = 100;
        host.consumeAll = c.consumeAll;
        EXPECT_EQ(SendMessageA(w, c.message, 0, c.lParam), 0);
        EXPECT_EQ(AppContext().quitRequested, c.wantQuit);
        EXPECT_EQ(AppContext().settings.windowX, c.wantX);
        EXPECT_EQ(AppContext().settings.windowY, c.wantY);
    }
    host.consumeAll = false;

    // Painting asks the page, then validates the window.
    int paints = host.paints;
    InvalidateRect(w, nullptr, FALSE);
    pump();
    EXPECT_EQ(host.paints, paints + 1);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));

    // With no page registered, the mouse reaches nothing and painting still validates.
    SetSkinPageHost(nullptr);
    events.clear();
    mouse("move", 15, 15);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(button("A")->state, QM_BUTTON_NORMAL);
    InvalidateRect(w, nullptr, FALSE);
    pump();
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
}

TEST_F(SkinInput, ANodeMayRemoveTheButtonItIsHandling) {
    ASSERT_TRUE(openTwoButtons());
    std::string nameSeen;
    node->onEvent = [&](const Event& e) {
        if (e.value != 2) return;
        // The control is removed in the middle of its own press, and its name is read from the
        // event only afterwards. The event must therefore hold its own copy of the name, and the
        // input handling must not touch the button after the call.
        TheSkinWindow().removeControl(e.control.c_str());
        nameSeen = e.control;
    };
    mouse("move", 15, 15);
    mouse("down", 15, 15);
    EXPECT_EQ(nameSeen, "A");
    EXPECT_EQ(TheSkinWindow().findControl("A"), nullptr);
    EXPECT_EQ(TheSkinWindow().hovered, nullptr);
    EXPECT_EQ(TheSkinWindow().controlAt(15, 15), nullptr);
    EXPECT_EQ(framePixel(15, 15), kDown) << "erase does not compose";
    TheCompositor().compose();
    EXPECT_EQ(framePixel(15, 15), kGround);
    events.clear();
    // The release now falls on bare ground and reports nothing. The following move must hover B as
    // usual, without trying to leave the removed A.
    mouse("up", 15, 15);
    mouse("move", 45, 15);
    EXPECT_EQ(idsAndValues(events), (std::vector<std::pair<int, QM_EventValue>>{{2, 1}}));
}

// A hover that removes the control it reached (or the one just left) leaves no deleted
// control as the hovered one; further moves reach only what is still there.
TEST_F(SkinInput, ANodeMayRemoveControlsWhileHandlingAHover) {
    struct Case {
        const char* name;
        const char* removeOnHoverOfB;
        const char* hoveredAfter;  // null: none
    };
    // When B is removed by its own hover, nothing may stay hovered. When A is removed while it is
    // being left, B must still become the hovered control.
    const Case cases[] = {
        {"the hovered control itself", "B", nullptr},
        {"the control being left", "A", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        events.clear();
        // openTwoButtons binds to whatever the member node points to, so the new node has to be in
        // place before the skin is opened.
        node = new RecordingNode(&events);
        addNode(node);
        ASSERT_TRUE(openTwoButtons());
        mouse("move", 15, 15);
        ASSERT_EQ(TheSkinWindow().hovered, TheSkinWindow().findControl("A"));
        std::string target = c.removeOnHoverOfB;
        node->onEvent = [&](const Event& e) {
            if (e.eventId == 2 && e.value == 1 && TheSkinWindow().findControl(target.c_str()))
                TheSkinWindow().removeControl(target.c_str());
        };
        mouse("move", 45, 15);
        EXPECT_EQ(TheSkinWindow().findControl(target.c_str()), nullptr);
        QM_UiControl* want = c.hoveredAfter ? TheSkinWindow().findControl(c.hoveredAfter) : nullptr;
        EXPECT_EQ(TheSkinWindow().hovered, want);
        // The callback refers to variables of this loop round and is no longer wanted, so it is
        // taken off before the last moves. These cross the places of both buttons, one of which is
        // gone, and end on the ground, where nothing is hovered.
        node->onEvent = nullptr;
        mouse("move", 46, 15);
        mouse("move", 15, 15);
        mouse("move", 300, 200);
        EXPECT_EQ(TheSkinWindow().hovered, nullptr);
    }
}
