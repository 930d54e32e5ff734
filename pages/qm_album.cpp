/*
 * Shows one collection row at a time, as a picture on layer 3 with texts and buttons, and lets the
 * player wear an unlocked title. Entering starts at the first row and brings the arrows; their
 * presses come back through the event node, change the row index and end in showRow, which removes
 * what the last row left before drawing. Mouse movement restores the arrows and step removes them
 * after a rest, with arrowsHidden telling both which state holds. The rows and the worn title live
 * in the shared Logic() object; the page keeps just the index, text ids and timing.
 */
#include "qm_album.h"

#include <cstdio>
#include <cstring>

#include "qm_compositor.h"
#include "qm_context.h"
#include "qm_controls.h"
#include "qm_image.h"
#include "qm_logic.h"
#include "qm_skin.h"
#include "qm_skin_draw.h"
#include "qm_sound.h"

namespace {
constexpr char kCollectionFolder[] = "Data\\Game\\Ui\\Collection\\";
constexpr char kFace[] = "黑体";
constexpr int kRowLayer = 3;

// Zero stands for no text here. Resetting the id makes a second removal do nothing, so callers
// need not track what is on screen.
void removeTextId(uint32_t& id) {
    if (id != 0) TheCompositor().removeText(id);
    id = 0;
}

// Loaded, drawn at the client origin and released at once; a missing picture leaves the
// layer as it was.
bool drawRowPicture(const char* path) {
    // A negative handle means the load failed, so that path has nothing to release.
    int image = LoadImageFile(path);
    if (image < 0) return false;
    const QM_AppContext& app = AppContext();
    bool drawn = qm_skin::drawAt(&TheCompositor(), kRowLayer, ImageAt(image), app.clientX, app.clientY);
    ReleaseImage(image);
    return drawn;
}

// For the fixed grounds, named by file alone. A row's own picture path goes to drawRowPicture as
// it stands, without this folder.
void drawCollectionPicture(const char* file) {
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s%s", kCollectionFolder, file);
    drawRowPicture(path);
}

// Null for an index outside the collection, which covers every index when it is empty, so callers
// test the pointer instead of the range.
QM_CollectionRow* rowAt(int32_t index) {
    auto& rows = Logic().collection;
    if (index < 0 || (size_t)index >= rows.size()) return nullptr;
    return &rows[(size_t)index];
}
}  // namespace

// Returns 0 for ids that are not this page's and 1 for its own, even when nothing is done because
// the value is not a press or the page is gone.
int32_t QM_AlbumPageEventNode::handleEvent(int32_t eventId, const char*, QM_EventValue value) {
    if (eventId < QM_ALBUM_EVENT_LAST || eventId > QM_ALBUM_EVENT_EQUIP) return 0;
    if (value != 2 || !page_) return 1;
    PlaySoundEffect("Click.wav");
    if (eventId == QM_ALBUM_EVENT_LAST) page_->previousRow();
    else if (eventId == QM_ALBUM_EVENT_NEXT) page_->nextRow();
    else page_->wearTitle();
    return 1;
}

QM_KernelAlbum::QM_KernelAlbum() : QM_Kernel("Album") {}

QM_KernelAlbum::~QM_KernelAlbum() {
    if (node) node->detach();
}

bool QM_KernelAlbum::enter() {
    // Made on the first visit and reused on later ones, so coming back does not add a second
    // handler.
    if (!node) {
        node = new QM_AlbumPageEventNode(this);
        addNode(node);
    }
    // Row first, so the counter the arrows bring never reads the row of the last visit.
    currentRow = 0;
    // This also starts the rest clock, so the arrows stay for a while even if the mouse never
    // moves.
    showArrows();
    if (!Logic().collection.empty()) showRow();
    TheCompositor().compose();
    pageTransition();
    return true;
}

bool QM_KernelAlbum::leave() {
    // Hiding sets arrowsHidden again; without that the next enter would return early from
    // showArrows and bring no buttons.
    if (!arrowsHidden) hideArrows();
    removeTexts();
    TheSkinWindow().removeControl(QM_ALBUM_EQUIP);
    const QM_AppContext& app = AppContext();
    qm_skin::clearAt(&TheCompositor(), kRowLayer, app.clientX, app.clientY, app.settings.clientWidth,
                     app.settings.clientHeight);
    return true;
}

bool QM_KernelAlbum::step() {
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps: 0x10 -
    // 0xFFFFFFF0 is 0x20, or 32 ms.
    if (!arrowsHidden && GetTickCount() - lastMouseMove > QM_ALBUM_ARROW_REST_MS) hideArrows();
    return StepAndReport();
}

bool QM_KernelAlbum::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE) showArrows();
    return QM_Kernel::handleMessage(window, message, wParam, lParam);
}

void QM_KernelAlbum::hideArrows() {
    SkinWindow& skin = TheSkinWindow();
    skin.removeControl(QM_ALBUM_LAST);
    skin.removeControl(QM_ALBUM_NEXT);
    removeTextId(counterTextId);
    arrowsHidden = 1;
}

void QM_KernelAlbum::removeTexts() {
    removeTextId(nameTextId);
    removeTextId(descriptionTextId);
    removeTextId(counterTextId);
}

void QM_KernelAlbum::showArrows() {
    // Noted before the early return, so movement while the arrows are already visible still
    // prolongs their stay.
    lastMouseMove = GetTickCount();
    if (!arrowsHidden) return;
    addButton(QM_ALBUM_LAST, 10, 164, "Data\\Game\\Ui\\Common\\Button_SwitchToLast_Up.qig", nullptr, nullptr);
    addButton(QM_ALBUM_NEXT, 464, 164, "Data\\Game\\Ui\\Common\\Button_SwitchToNext_Up.qig", nullptr, nullptr);
    SkinWindow& skin = TheSkinWindow();
    skin.bindControl(QM_ALBUM_LAST, node ? node->nodeId : 0, QM_ALBUM_EVENT_LAST);
    skin.bindControl(QM_ALBUM_NEXT, node ? node->nodeId : 0, QM_ALBUM_EVENT_NEXT);
    showCounter();
    arrowsHidden = 0;
}

void QM_KernelAlbum::showCounter() {
    Compositor& c = TheCompositor();
    removeTextId(counterTextId);
    c.setFont(10, 20, kFace);
    char text[32];
    // The index counts from 0 and the display from 1: index 0 of 12 rows reads "1/12".
    std::snprintf(text, sizeof text, "%d/%d", currentRow + 1, (int)Logic().collection.size());
    counterTextId = c.addTextFormatted(199, 267, 300, 294, DT_CENTER, 255, 255, 255, text);
}

void QM_KernelAlbum::showRow() {
    Compositor& c = TheCompositor();
    // Equip belongs to unlocked title rows alone, so it goes before the new row's kind is looked
    // at.
    TheSkinWindow().removeControl(QM_ALBUM_EQUIP);
    // This takes the counter away too, which is why showCounter runs again at the end.
    removeTexts();
    const QM_CollectionRow* row = rowAt(currentRow);
    if (!row) return;
    // Rows come from the save file: read their texts only within their fields.
    char rowName[sizeof row->name];
    // For a title this field holds the description; for the other kinds it is the path of the
    // picture to draw.
    char rowText[sizeof row->text];
    CopyBounded(rowName, sizeof rowName, row->name);
    CopyBounded(rowText, sizeof rowText, row->text);
    const QM_AppContext& app = AppContext();
    if (row->locked) {
        if (row->kind == kCollectImpression) drawCollectionPicture("ImpressionGround_Lock.qig");
        else if (row->kind == kCollectActor) drawCollectionPicture("ActorGround_Lock.qig");
        else drawCollectionPicture("ItemGround_Lock.qig");
        c.setFont(20, 35, kFace);
        nameTextId = c.addTextFormatted(app.clientX, 118, app.settings.clientWidth, 225, DT_CENTER, 0, 0, 0, "???");
    } else if (row->kind != kCollectImpression) {
        // An unloadable picture shows an empty row, not the row seen before.
        if (!drawRowPicture(rowText))
            qm_skin::clearAt(&c, kRowLayer, app.clientX, app.clientY, app.settings.clientWidth,
                             app.settings.clientHeight);
    } else {
        // The "new" ground is used until the title is first worn, when wearTitle clears isNew.
        drawCollectionPicture(row->isNew ? "ImpressionGround_New.qig" : "ImpressionGround.qig");
        c.setFont(10, 20, kFace);
        nameTextId = c.addTextFormatted(77, 72, 422, 112, DT_CENTER, 255, 255, 255, rowName);
        descriptionTextId = c.addTextFormatted(60, 135, 441, 279, DT_WORDBREAK, 255, 255, 255, rowText);
        QM_UiControl_Button* equip =
            addButtonWithDisabled(QM_ALBUM_EQUIP, 420, 260, "Data\\Game\\Ui\\Collection\\Equip_Up.qig", nullptr,
                                  "Data\\Game\\Ui\\Collection\\Equip_Disable.qig");
        TheSkinWindow().bindControl(QM_ALBUM_EQUIP, node ? node->nodeId : 0, QM_ALBUM_EVENT_EQUIP);
        // The title already worn gets a disabled button, the same state wearTitle leaves behind.
        if (equip && std::strncmp(Logic().impression, rowName, sizeof Logic().impression) == 0) {
            equip->setState(QM_BUTTON_DISABLED);
            c.compose();
        }
    }
    showCounter();
    c.compose();
}

void QM_KernelAlbum::previousRow() {
    int32_t count = (int32_t)Logic().collection.size();
    if (count == 0) return;
    // Wraps to the last row, and an index out of range lands there too: with 5 rows, 3 goes to 2
    // and 0 goes to 4.
    currentRow = currentRow <= 0 || currentRow >= count ? count - 1 : currentRow - 1;
    showRow();
}

void QM_KernelAlbum::nextRow() {
    int32_t count = (int32_t)Logic().collection.size();
    if (count == 0) return;
    // The mirror of previousRow: with 5 rows, 3 goes to 4 and 4 goes to 0.
    currentRow = currentRow < 0 || currentRow + 1 >= count ? 0 : currentRow + 1;
    showRow();
}

void QM_KernelAlbum::wearTitle() {
    QM_CollectionRow* row = rowAt(currentRow);
    // Only an earned title can be worn.
    if (!row || row->locked || row->kind != kCollectImpression) return;
    CopyBounded(Logic().impression, sizeof Logic().impression, row->name);
    // Changes the stored row only; the ground on screen stays until showRow draws this row again.
    row->isNew = 0;
    auto* equip = dynamic_cast<QM_UiControl_Button*>(TheSkinWindow().findControl(QM_ALBUM_EQUIP));
    // The cast gives null when no such button exists. The state test spares a compose when the
    // title was already worn.
    if (equip && equip->state != QM_BUTTON_DISABLED) {
        equip->setState(QM_BUTTON_DISABLED);
        TheCompositor().compose();
    }
}
