/*
 * Runs the town map: a background, one button per row of kMapBuildings and a single text naming
 * the place pointed at. The constructor registers the event node, and enter builds the buttons and
 * binds each to its row number, which comes back as the event id. A hover then shows the name, and
 * a press asks VisitPlace to go there and counts the visit if it succeeds. Leaving removes the
 * buttons and the name.
 */
#include "qm_map.h"

#include "qm_context.h"
#include "qm_controls.h"
#include "qm_image.h"
#include "qm_logic.h"
#include "qm_skin.h"
#include "qm_skin_draw.h"
#include "qm_sound.h"

#include <string>

// A row's position is its event id and its index in the player's visitCount, so reordering rows
// would credit visits to other places.
const QM_MapBuilding kMapBuildings[QM_MAP_BUILDINGS] = {
    {"Map_Building_Sowntown", "Sowntown", 201, 143, false, "Sowntown", "商业街"},
    {"Map_Building_AmusementPark", "AmusementPark", 323, 46, false, "Amusement_Park", "游乐园"},
    {"Map_Building_HeroineCHouse", "HeroineCHouse", 169, 107, false, "TuyaResidence", "涂鸦公馆"},
    {"Map_Building_Toggery", "Toggery", 241, 165, false, "Toggery", "服装店"},
    {"Map_Building_CoffeeShop", "CoffeeShop", 202, 214, true, "CoffeeShop", "小桃甜点"},
    {"Map_Building_SowntownB", "SowntownB", 304, 112, true, "SowntownB", "工科园"},
    {"Map_Building_PlayerHouse", "PlayerHouse", 102, 251, true, "PlayerHouse", "自宅"},
    {"Map_Building_Park", "Park", 239, 201, true, "Park", "公园"},
    {"Map_Building_Shop", "Shop", 120, 222, true, "Shop", "超市"},
    {"Map_Building_HeroineAHouse", "HeroineAHouse", 271, 106, false, "HeroineAHouse", "吉祥公寓"},
    {"Map_Building_AugurHouse", "AugurHouse", 233, 72, true, "AugurHouse", "占卜屋"},
    {"Map_Building_Hospital", "Hospital", 159, 179, false, "Hospital", "医院"},
};

namespace {
constexpr char kMapFolder[] = "Data\\Game\\Ui\\MapPage\\MapPage_";
}

int32_t QM_MapPageEventNode::handleEvent(int32_t eventId, const char*, QM_EventValue value) {
    // Sounds only when the hovered id changes, so repeated hover events over one building stay
    // quiet.
    if (value == 1 && eventId != lastHovered) {
        PlaySoundEffect("OverButton.wav");
        lastHovered = eventId;
    }
    // Guards both the table and visitCount; ids outside the rows return 0 as not handled.
    if (eventId < 0 || eventId >= QM_MAP_BUILDINGS) return 0;
    const QM_MapBuilding& b = kMapBuildings[eventId];
    if (value == 1) {
        if (page_) page_->showName(b.name);
    } else if (value == 2) {
        // The switch to the scene page runs inside this call and removes the buildings.
        if (VisitPlace(b.placeId)) Player().visitCount[eventId] += 1;
    }
    return 1;
}

// Registered here rather than in enter, so repeated visits share one node and enter can rely on
// its id.
QM_KernelMap::QM_KernelMap() : QM_Kernel("Map") {
    node = new QM_MapPageEventNode(this);
    addNode(node);
}

QM_KernelMap::~QM_KernelMap() {
    // The node list keeps the node until the process ends.
    if (node) node->detach();
}

void QM_KernelMap::showName(const char* text) {
    Compositor& c = TheCompositor();
    if (nameTextId != QM_TEXT_NONE) c.removeText(nameTextId);
    // Reset before the null test, so showName(nullptr) leaves no stale id behind.
    nameTextId = QM_TEXT_NONE;
    if (!text) return;
    // Whatever drew text since enter may have changed the current font.
    QM_TextFont current = c.font;
    // Borrows the compositor's font for this one text and puts the former one back, so other
    // drawing is not affected.
    c.font = font_;
    nameTextId = c.addTextFormatted(404, 267, 472, 285, DT_CENTER, 0, 0, 0, text);
    c.font = current;
}

bool QM_KernelMap::enter() {
    Compositor& c = TheCompositor();
    c.setFont(6, 12, "宋体");
    // Copied so that showName can use this font later, whatever has been set since.
    font_ = c.font;

    const QM_AppContext& app = AppContext();
    std::string background = std::string(kMapFolder) + "Background.qig";
    int image = LoadImageFile(background.c_str());
    if (image >= 0) {
        qm_skin::drawAt(&c, 0, ImageAt(image), app.clientX, app.clientY);
        ReleaseImage(image);
    }

    SkinWindow& skin = TheSkinWindow();
    for (const QM_MapBuilding& b : kMapBuildings) {
        // Picture paths are built from the stem: "Park" gives MapPage_Park_Default.qig, with
        // _Select and _Disable beside it.
        std::string stem = std::string(kMapFolder) + b.stem;
        QM_UiControl_Button* button =
            addButtonWithDisabled(b.control, b.x, b.y, (stem + "_Default.qig").c_str(), (stem + "_Select.qig").c_str(),
                                  (stem + "_Disable.qig").c_str());
        // A closed place keeps its button but shows it disabled; the null test covers a button
        // that was not made.
        if (!b.open && button) {
            button->setState(QM_BUTTON_DISABLED);
            c.compose();
        }
    }
    // Binding by row number is what lets handleEvent index the table directly with the event id.
    for (int i = 0; i < QM_MAP_BUILDINGS; ++i) skin.bindControl(kMapBuildings[i].control, node->nodeId, i);

    c.compose();
    pageTransition();
    return true;
}

bool QM_KernelMap::step() { return StepAndReport(); }

bool QM_KernelMap::leave() {
    for (const QM_MapBuilding& b : kMapBuildings) TheSkinWindow().removeControl(b.control);
    // Null removes the name without drawing another.
    showName(nullptr);
    return true;
}
