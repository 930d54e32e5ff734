/*
 * Runs the page where the player fills the six four-hour slots of a day with activities. enter
 * builds the controls and binds them to an event node, whose handleEvent turns hovers and clicks
 * into calls on the page. Those calls edit the plan in Player(), where 0 is an empty slot and 1 to
 * 10 an activity kind, then have ProjectPlan renew the projection before the bars are redrawn from
 * it. step follows the game clock and turns the figure's frames, and leave removes the controls.
 * Controls are found again by name, so the names used to add, bind and remove one must agree.
 */
#include "qm_active.h"

#include "qm_context.h"
#include "qm_controls.h"
#include "qm_image.h"
#include "qm_logic.h"
#include "qm_player.h"
#include "qm_skin.h"
#include "qm_skin_draw.h"
#include "qm_sound.h"

#include <cstdio>
#include <string>

namespace {

constexpr char kFolder[] = "Data\\Game\\Ui\\ActivityPage\\ActivityPage_";
constexpr char kButtonFolder[] = "Data\\Game\\Ui\\ActivityPage\\ActivityPage_BUTTON_";
constexpr char kFigure[] = "Game_Animation_PlayerAct";
constexpr char kFigureFrame0[] =
    "Data\\Game\\Ui\\Animation\\Player\\ActivityPage_PlayerAnimation_Intellectuality_0.qig";
constexpr char kFigureFrame1[] =
    "Data\\Game\\Ui\\Animation\\Player\\ActivityPage_PlayerAnimation_Intellectuality_1.qig";
constexpr char kProgress[] = "ActivityPage_ProgressBar";
constexpr char kStart[] = "ActivityPage_BUTTON_StartAct";
constexpr char kCancel[] = "ActivityPage_BUTTON_CancelActSetting";

struct AttributeBar {
    const char* name;
    int32_t y;
    // A pointer to member, so that one table row reads the same attribute from both the player and
    // the projection.
    int32_t PlayerStats::*value;
};
const AttributeBar kBars[] = {
    {"ActivityPage_StateBar_Intellectuality", 43, &PlayerStats::intellectuality},
    {"ActivityPage_StateBar_Sensibility", 61, &PlayerStats::sensibility},
    {"ActivityPage_StateBar_Charm", 80, &PlayerStats::charm},
    {"ActivityPage_StateBar_Health", 101, &PlayerStats::health},
    {"ActivityPage_StateBar_Strength", 121, &PlayerStats::strength},
    {"ActivityPage_StateBar_Work", 141, &PlayerStats::work},
};
constexpr int32_t kBarX = 394;

// In event-id order: kind id + 1.
struct SetButton {
    const char* name;
    // Picks the picture files and need not match the control's name: SetWrite uses the Set_Disport
    // pictures.
    const char* stem;
    int32_t x, y;
};
const SetButton kSetButtons[kActivityKinds] = {
    {"ActivityPage_BUTTON_SetStocks", "Set_Stocks", 19, 57},
    {"ActivityPage_BUTTON_SetInfo", "Set_Info", 19, 117},
    {"ActivityPage_BUTTON_SetPainting", "Set_Painting", 85, 57},
    {"ActivityPage_BUTTON_SetWrite", "Set_Disport", 85, 117},
    {"ActivityPage_BUTTON_SetHairdressing", "Set_Sanitation", 151, 57},
    {"ActivityPage_BUTTON_SetDressing", "Set_Dressing", 151, 117},
    {"ActivityPage_BUTTON_SetOuting", "Set_Outing", 217, 57},
    {"ActivityPage_BUTTON_SetSport", "Set_Sport", 217, 117},
    {"ActivityPage_BUTTON_SetWork", "Set_Work", 283, 57},
    {"ActivityPage_BUTTON_SetSleep", "Set_Sleep", 283, 117},
};

// Picture word of kinds 1..10 on the slot buttons.
const char* const kCheckWords[kActivityKinds] = {"Stocks",  "Info",   "Painting", "Disport", "Sanitation",
                                                 "Dressing", "Outing", "Sport",    "Work",    "Sleep"};
const int32_t kSlotX[kDaySlots] = {21, 74, 129, 183, 237, 291};
constexpr int32_t kSlotY = 216;

std::string slotName(int slot) { return "ActivityPage_BUTTON_Slot_" + std::to_string(slot); }

// Hours 0 to 3 are slot 0 and 20 to 23 slot 5; 13:00 falls in slot 3.
int currentSlot() { return Clock().now.wHour / 4; }

// Null when the control is missing or is not a button; the type is checked before the static cast.
QM_UiControl_Button* findButton(const char* name) {
    QM_UiControl* control = TheSkinWindow().findControl(name);
    return control && control->controlType == QM_CONTROL_BUTTON ? static_cast<QM_UiControl_Button*>(control)
                                                                 : nullptr;
}

QM_StateBar* findBar(const char* name) { return dynamic_cast<QM_StateBar*>(TheSkinWindow().findControl(name)); }

// The stem "Set_Work" leads to files ending in Set_Work_Up.qig, Set_Work_Over.qig and
// Set_Work_Down.qig.
void addPlainButton(const char* name, const char* stem, int32_t x, int32_t y) {
    std::string base = std::string(kButtonFolder) + stem;
    addButton(name, x, y, (base + "_Up.qig").c_str(), (base + "_Over.qig").c_str(), (base + "_Down.qig").c_str());
}

}  // namespace

// Value 1 is treated as a hover and value 2 as a click. Returns 0 when the node has no page,
// otherwise 1, even for an id it does not know.
int32_t QM_ActivePageEventNode::handleEvent(int32_t eventId, const char*, QM_EventValue value) {
    if (value == 2) PlaySoundEffect("Click.wav");
    if (!page_) return 0;
    if (eventId >= 0 && eventId < kActivityKinds) {
        // Repeated hover events on one button sound once; another button must be hovered before
        // this one sounds again.
        if (value == 1 && eventId != lastHovered) {
            PlaySoundEffect("OverButton.wav");
            lastHovered = eventId;
        } else if (value == 2) {
            // Event ids count from 0 but kinds from 1, because 0 in the plan means empty: button 8
            // selects kind 9, Work.
            page_->selectActivity((uint32_t)eventId + 1);
        }
    } else if (eventId >= QM_ACTIVE_EVENT_SLOT && eventId < QM_ACTIVE_EVENT_SLOT + kDaySlots) {
        if (value == 2) page_->clearSlot(eventId - QM_ACTIVE_EVENT_SLOT);
    } else if (eventId == QM_ACTIVE_EVENT_START) {
        if (value == 2) page_->start();
    } else if (eventId == QM_ACTIVE_EVENT_CANCEL) {
        if (value == 2) page_->cancel();
    }
    return 1;
}

QM_KernelActive::QM_KernelActive() : QM_Kernel("Active") {}

QM_KernelActive::~QM_KernelActive() {
    // The node points back to this page, so the link is cut before the page is gone.
    if (node) node->detach();
}

// A stronger player gets a shorter interval, thus a livelier figure. The limits are exclusive: 331
// gives 500, but 330 gives 1000.
uint32_t QM_KernelActive::FigureInterval(int32_t strength) {
    if (strength > 330) return 500;
    if (strength > 198) return 1000;
    if (strength > 66) return 1500;
    return 2000;
}

// Shows the values as they stand in Player(). After a plan change ProjectPlan must run first, or
// the bars show the old projection. 400 is the full bar: 100 now and 140 projected become 0.25 and
// 0.35.
void QM_KernelActive::refreshBars() {
    const PlayerRecord& p = Player();
    Compositor& c = TheCompositor();
    for (const AttributeBar& b : kBars)
        if (QM_StateBar* bar = findBar(b.name))
            bar->setValues(&c, (float)(p.*b.value) / 400.0f, (float)(p.projection.*b.value) / 400.0f);
    // addText makes a new text each time, so the old amount is removed first or both would be
    // drawn.
    if (moneyTextId != QM_TEXT_NONE) c.removeText(moneyTextId);
    char money[16];
    std::snprintf(money, sizeof money, "%d", (int)p.money);
    // Other drawing since enter may have changed the current font.
    QM_TextFont current = c.font;
    c.font = font_;
    moneyTextId = c.addText(money, 387, 286, 480, 300, 0, 0, 0);
    c.font = current;
}

// The first value is the hour, the second the end of the current slot: 13:00 gives 13/24 and 4/6.
void QM_KernelActive::refreshProgress() {
    if (QM_StateBar* bar = findBar(kProgress))
        bar->setValues(&TheCompositor(), (float)Clock().now.wHour / 24.0f, (float)(currentSlot() + 1) / 6.0f);
}

// Builds the button for what the plan holds in this slot. An empty slot returns early and keeps
// any button it has, so code that empties a slot must remove the button itself.
void QM_KernelActive::setSlotButton(int slot) {
    if (slot < 0 || slot >= kDaySlots) return;
    uint32_t kind = Player().plan[slot];
    // Keeps kind - 1 inside kCheckWords.
    if (kind < 1 || kind > (uint32_t)kActivityKinds) return;
    std::string name = slotName(slot);
    SkinWindow& skin = TheSkinWindow();
    skin.removeControl(name.c_str());  // one button per slot
    std::string base = std::string(kButtonFolder) + "Check_" + kCheckWords[kind - 1];
    addButtonWithDisabled(name.c_str(), kSlotX[slot], kSlotY, (base + "_Up.qig").c_str(), nullptr,
                          (base + "_Disable.qig").c_str());
    // The fresh button has no binding of its own, so it is bound on each rebuild.
    if (node) skin.bindControl(name.c_str(), node->nodeId, QM_ACTIVE_EVENT_SLOT + slot);
}

// Disables the current slot as well as the past ones: at 09:00 these are slots 0, 1 and 2. Slots
// without a button are skipped.
void QM_KernelActive::disableBegunSlots() {
    const int last = currentSlot();
    for (int s = 0; s <= last && s < kDaySlots; ++s) {
        QM_UiControl_Button* button = findButton(slotName(s).c_str());
        if (button && button->state != QM_BUTTON_DISABLED) button->setState(QM_BUTTON_DISABLED);
    }
    TheCompositor().compose();
}

void QM_KernelActive::addStartButtons() {
    addPlainButton(kStart, "StartAct", 356, 230);
    addPlainButton(kCancel, "CancelActSetting", 355, 259);
    if (!node) return;
    TheSkinWindow().bindControl(kStart, node->nodeId, QM_ACTIVE_EVENT_START);
    TheSkinWindow().bindControl(kCancel, node->nodeId, QM_ACTIVE_EVENT_CANCEL);
}

// Also run by enter before anything is built, so it has to cope with controls that do not exist.
// Resetting moneyTextId keeps refreshBars from removing a text that is already gone.
void QM_KernelActive::removeControls() {
    SkinWindow& skin = TheSkinWindow();
    for (const AttributeBar& b : kBars) skin.removeControl(b.name);
    skin.removeControl(kProgress);
    for (const SetButton& b : kSetButtons) skin.removeControl(b.name);
    for (int s = 0; s < kDaySlots; ++s) skin.removeControl(slotName(s).c_str());
    skin.removeControl(kFigure);
    skin.removeControl(kStart);
    skin.removeControl(kCancel);
    if (moneyTextId != QM_TEXT_NONE) TheCompositor().removeText(moneyTextId);
    moneyTextId = QM_TEXT_NONE;
}

// Puts the kind into the first empty slot, and does nothing when none is left. While a plan runs,
// only slots after the current one count: at 09:00 the search starts at slot 3, and from 20:00 it
// finds nothing.
void QM_KernelActive::selectActivity(uint32_t kind) {
    PlayerRecord& p = Player();
    const int first = p.planRunning ? currentSlot() + 1 : 0;
    for (int s = first; s < kDaySlots; ++s) {
        if (p.plan[s] != 0) continue;
        p.plan[s] = kind;
        ProjectPlan(p);
        setSlotButton(s);
        refreshBars();
        TheCompositor().compose();
        return;
    }
}

void QM_KernelActive::clearSlot(int slot) {
    PlayerRecord& p = Player();
    if (slot < 0 || slot >= kDaySlots) return;
    // Slots already begun in a running plan are fixed, whatever state their button is in.
    if (p.planRunning && slot <= currentSlot()) return;
    p.plan[slot] = 0;
    ProjectPlan(p);
    TheSkinWindow().removeControl(slotName(slot).c_str());
    refreshBars();
    TheCompositor().compose();
}

void QM_KernelActive::start() {
    PlayerRecord& p = Player();
    StartPlan(p);
    TheSkinWindow().removeControl(kStart);
    TheSkinWindow().removeControl(kCancel);
    if (p.planRunning) disableBegunSlots();
    refreshBars();
    TheCompositor().compose();
}

// Empties the whole day without clearSlot's check for begun slots. Besides the cancel button, step
// calls it when the day changes.
void QM_KernelActive::cancel() {
    PlayerRecord& p = Player();
    for (int s = 0; s < kDaySlots; ++s) {
        p.plan[s] = 0;
        ProjectPlan(p);
        TheSkinWindow().removeControl(slotName(s).c_str());
    }
    refreshBars();
    TheCompositor().compose();
}

// The order matters: the node exists before controls are bound to its id, the bars exist before
// they are given values, and slot buttons are built before the begun ones are disabled.
bool QM_KernelActive::enter() {
    if (!node) {
        node = new QM_ActivePageEventNode(this);
        addNode(node);
    }
    // A second enter without leave must not double the controls.
    removeControls();

    Compositor& c = TheCompositor();
    c.setFont(8, 16, "宋体");
    // Kept because refreshBars draws the money with this font on later calls.
    font_ = c.font;

    const QM_AppContext& app = AppContext();
    int ground = LoadImageFile((std::string(kFolder) + "Ground.qig").c_str());
    if (ground >= 0) {
        qm_skin::drawAt(&c, 0, ImageAt(ground), app.clientX, app.clientY);
        ReleaseImage(ground);
    }

    const std::string bar = kFolder;
    for (const AttributeBar& b : kBars)
        addStateBar(b.name, kBarX, b.y, (bar + "StateBar_Empty.qig").c_str(), (bar + "StateBar_Full.qig").c_str(),
                    (bar + "StateBar_Sub.qig").c_str(), (bar + "StateBar_Add.qig").c_str());
    // The progress bar's picture names are swapped on purpose: its "empty" picture is the filled one.
    addStateBar(kProgress, 18, 190, (bar + "Progress_Full.qig").c_str(), (bar + "Progress_Empty.qig").c_str(),
                nullptr, (bar + "Progress_CurrentAct.qig").c_str());
    for (const SetButton& b : kSetButtons) addPlainButton(b.name, b.stem, b.x, b.y);
    addAnimationBox(kFigure, 404, 161);
    figureLoaded = false;  // the box is new: it needs its frames again

    refreshProgress();
    PlayerRecord& p = Player();
    ProjectPlan(p);
    refreshBars();
    for (int s = 0; s < kDaySlots; ++s) setSlotButton(s);
    if (p.planRunning) disableBegunSlots();
    SkinWindow& skin = TheSkinWindow();
    // The table index becomes the event id, so reordering kSetButtons would change which activity
    // a button selects.
    for (int i = 0; i < kActivityKinds; ++i) skin.bindControl(kSetButtons[i].name, node->nodeId, i);
    if (!p.planRunning) addStartButtons();

    c.compose();
    pageTransition();
    return true;
}

bool QM_KernelActive::step() {
    GameClock& clock = Clock();
    PlayerRecord& p = Player();
    if (clock.hourChanged) {
        // The hour moves both the progress bar and the set of begun slots.
        refreshProgress();
        if (p.planRunning) disableBegunSlots();
        refreshBars();
    }
    if (clock.dayChanged) {
        cancel();
        if (!TheSkinWindow().findControl(kStart)) addStartButtons();
    }
    if (auto* box = dynamic_cast<QM_UiControl_AnimationBox*>(TheSkinWindow().findControl(kFigure, figure_))) {
        // Frames are set on the first step after enter, and once per box.
        if (!figureLoaded) {
            setFrame(box, 0, kFigureFrame0);
            setFrame(box, 1, kFigureFrame1);
            figureLoaded = true;
        }
        // Set on every step, so a change in strength alters the pace at once.
        box->frameInterval = FigureInterval(p.strength);
        const uint32_t lastTurn = box->lastFrameTime;
        animate(&TheCompositor(), box);
        // Composes only when animate has moved lastFrameTime, which spares a redraw on steps where
        // the picture stays the same.
        if (box->lastFrameTime != lastTurn) TheCompositor().compose();
    }
    return StepAndReport();
}

bool QM_KernelActive::leave() {
    PlayerRecord& p = Player();
    // A plan that was never started is dropped on leaving; a running one stays, and enter rebuilds
    // its buttons from it.
    if (!p.planRunning) {
        for (uint32_t& slot : p.plan) slot = 0;
        ProjectPlan(p);
    }
    removeControls();
    Compositor& c = TheCompositor();
    const QM_AppContext& app = AppContext();
    const int32_t w = app.settings.clientWidth, h = app.settings.clientHeight;
    // Clears the client area on the listed layers, so the page's drawing there does not remain
    // under the next one.
    for (int layer : {0, 7, 2, 3}) qm_skin::clearAt(&c, layer, app.clientX, app.clientY, w, h);
    c.frameChanged = true;
    return true;
}
