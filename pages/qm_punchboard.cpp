/*
 * Runs a page with three animated reels and a rocker button. Entering draws the background, adds
 * the controls and binds the rocker to an event node; the node flips the page's spinning flag, and
 * step advances the reels only while that flag is set. Leaving removes the controls and clears the
 * layers. The node is made at the first entry, reused later and detached when the page is
 * destroyed.
 */
#include "qm_punchboard.h"

#include <cstdlib>

#include "qm_compositor.h"
#include "qm_context.h"
#include "qm_controls.h"
#include "qm_image.h"
#include "qm_skin.h"
#include "qm_skin_draw.h"

const char* const kPunchBoardItems[QM_PUNCH_ITEMS] = {
    "Data\\Game\\PunchBoard\\Item_Cake.qig",     "Data\\Game\\PunchBoard\\Item_Cheese.qig",
    "Data\\Game\\PunchBoard\\Item_Creamery.qig", "Data\\Game\\PunchBoard\\Item_milkshake.qig",
    "Data\\Game\\PunchBoard\\Item_Pudding.qig",  "Data\\Game\\PunchBoard\\Item_Sherbet.qig",
};

namespace {
struct ReelPlace {
    int32_t x, y;
};
constexpr ReelPlace kReelPlaces[3] = {{50, 178}, {171, 177}, {291, 177}};
}  // namespace

int32_t QM_PunchBoardEventNode::handleEvent(int32_t eventId, const char*, QM_EventValue value) {
    // Only event 0 with value 2 flips the flag. It counts as handled even when the page is gone
    // and nothing is flipped.
    if (eventId != 0 || value != 2) return 0;
    if (page_) page_->spinning = page_->spinning ? 0 : 1;
    return 1;
}

QM_PunchBoard::QM_PunchBoard() : QM_Kernel("PunchBoard") {}

QM_PunchBoard::~QM_PunchBoard() {
    if (node) node->detach();
}

void QM_PunchBoard::setUpReel(const char* name, int32_t x, int32_t y) {
    QM_UiControl_AnimationBox* box = addAnimationBox(name, x, y);
    for (int i = 0; i < QM_PUNCH_ITEMS; ++i) setFrame(box, i, kPunchBoardItems[i]);
    // Tick counts the main loop stored give each reel its own speed at each entry.
    std::srand(seeds[seedIndex % QM_SEED_COUNT]);
    // Moves on for every reel, so the next one takes the following seed, wrapping round at the
    // end.
    seedIndex = (seedIndex + 1) % QM_SEED_COUNT;
    // Depends only on the seed just set and falls between 0 and 59. Reseeding also restarts rand()
    // for the rest of the process.
    box->frameInterval = (uint32_t)(std::rand() % QM_PUNCH_INTERVAL_RANGE);
    animate(&TheCompositor(), box);
}

bool QM_PunchBoard::enter() {
    Compositor& c = TheCompositor();
    const QM_AppContext& app = AppContext();
    int image = LoadImageFile("Data\\Game\\PunchBoard\\Background.qig");
    if (image >= 0) {
        qm_skin::drawAt(&c, 0, ImageAt(image), app.clientX, app.clientY);
        ReleaseImage(image);
    }
    addButton(QM_PUNCH_ROCKER, 411, 177, "Data\\Game\\PunchBoard\\PunchBoard_Rocker_Up.qig",
              "Data\\Game\\PunchBoard\\PunchBoard_Rocker_Over.qig", "Data\\Game\\PunchBoard\\PunchBoard_Rocker_Down.qig");
    for (int i = 0; i < 3; ++i) setUpReel(QM_PUNCH_REELS[i], kReelPlaces[i].x, kReelPlaces[i].y);
    // The node has to exist before the binding below, which reads its id.
    if (!node) {
        node = new QM_PunchBoardEventNode(this);
        addNode(node);
    }
    TheSkinWindow().bindControl(QM_PUNCH_ROCKER, node->nodeId, 0);
    // The reels stand still at each entry until the rocker is used.
    spinning = 0;
    c.compose();
    return true;
}

bool QM_PunchBoard::leave() {
    SkinWindow& skin = TheSkinWindow();
    skin.removeControl(QM_PUNCH_ROCKER);
    for (const char* reel : QM_PUNCH_REELS) skin.removeControl(reel);
    Compositor& c = TheCompositor();
    const QM_AppContext& app = AppContext();
    for (int layer : {0, QM_LAYER_TOP, 2, 3})
        qm_skin::clearAt(&c, layer, app.clientX, app.clientY, app.settings.clientWidth, app.settings.clientHeight);
    return true;
}

bool QM_PunchBoard::step() {
    if (spinning) {
        Compositor& c = TheCompositor();
        SkinWindow& skin = TheSkinWindow();
        for (const char* reel : QM_PUNCH_REELS)
            animate(&c, dynamic_cast<QM_UiControl_AnimationBox*>(skin.findControl(reel)));
        c.compose();
    }
    // Runs while the reels stand still too, so that messages keep being handled and the rocker can
    // start them.
    DispatchOneMessage();
    return true;
}
