// The control base, image slots, button, ground image and animation box.
#include "qm_controls.h"

#include "qm_skin.h"
#include "qm_skin_draw.h"

#include <algorithm>
#include <cstring>

using qm_skin::clearAt;
using qm_skin::compose;
using qm_skin::drawAt;

// ---- image slots ----

bool QM_ImageSlot::setPath(const char* a, const char* b, const char* c) {
    // Emptied first, and again when the parts do not fit, so a failed setPath leaves nothing for
    // load() to open rather than a shortened path.
    path[0] = 0;
    size_t n = 0;
    for (const char* part : {a, b, c}) {
        if (!part) continue;
        size_t len = std::strlen(part);
        // Strictly less than the remaining space is needed, which keeps a byte for the terminator.
        // It also keeps n below the buffer size, so the subtraction cannot wrap.
        if (len >= sizeof path - n) {
            path[0] = 0;
            return false;
        }
        std::memcpy(path + n, part, len);
        n += len;
    }
    path[n] = 0;
    return true;
}

bool QM_ImageSlot::load() {
    // Dropping the held image first lets load() be repeated without leaking a handle. An empty
    // path leaves index at -1 and gives false.
    release();
    if (path[0]) index = LoadImageFile(path);
    return index != -1;
}

void QM_ImageSlot::release() {
    if (index != -1) ReleaseImage(index);
    index = -1;
}

// A slot without an image measures 0, so callers can pass its size on without checking for a
// picture.
int32_t QM_ImageSlot::width() const {
    QM_QuilmarImage* img = image();
    return img ? img->width : 0;
}

int32_t QM_ImageSlot::height() const {
    QM_QuilmarImage* img = image();
    return img ? img->height : 0;
}

// ---- base ----

void QM_UiControl::mouseLeave(Compositor*) {}
void QM_UiControl::erase(Compositor*, HitMap*) {}
void QM_UiControl::redraw(Compositor*, HitMap*) {}
bool QM_UiControl::getRect(int32_t*, int32_t*, int32_t*, int32_t*) { return false; }
QM_UiControl::~QM_UiControl() = default;

// Null gives an empty name, and a longer text is cut to leave room for the terminator.
void QM_UiControl::setName(const char* text) {
    name[0] = 0;
    if (!text) return;
    size_t n = strnlen(text, sizeof name - 1);
    std::memcpy(name, text, n);
    name[n] = 0;
}

void QM_UiControl::setPosition(int32_t px, int32_t py) {
    // A position out of range is moved to the nearest bound, not refused.
    x = std::clamp(px, -QM_CONTROL_MAX_POS, QM_CONTROL_MAX_POS);
    y = std::clamp(py, -QM_CONTROL_MAX_POS, QM_CONTROL_MAX_POS);
}

bool QM_UiControl::dispatch(QM_EventValue value) {
    // The node may remove this control (a page switch does): nothing of it is used after
    // the call, and the node gets a name that outlives it.
    char sender[QM_CONTROL_NAME_SIZE];
    std::memcpy(sender, name, sizeof sender);
    return dispatchEvent(eventNodeId, eventId, sender, value);
}

// ---- button ----

QM_UiControl_Button::QM_UiControl_Button() { controlType = QM_CONTROL_BUTTON; }

QM_UiControl_Button::~QM_UiControl_Button() {
    for (QM_ImageSlot& s : slots) s.release();
}

// Reloads the pictures and registers the mouse area again. Only the normal picture is required;
// the other three may be missing. The layer is painted only if the state was not normal, so
// calling this on a button already in the normal state refreshes its pictures and hit area alone.
bool QM_UiControl_Button::draw(Compositor* compositor, HitMap* hitmap) {
    // Done before loading, so a button whose normal picture fails to load is left with no mouse
    // area.
    if (hitmap) hitmap->forget(this);
    for (int i = 0; i < 4; ++i)
        if (!slots[i].load() && i == 0) return false;
    if (state != QM_BUTTON_NORMAL) {
        state = QM_BUTTON_NORMAL;
        if (drawAt(compositor, QM_LAYER_TOP, slots[0].image(), x, y)) compose(compositor);
    }
    if (hitmap) hitmap->mark(this, x, y, slots[0].width(), slots[0].height());
    needsDraw = false;
    return true;
}

void QM_UiControl_Button::redraw(Compositor* compositor, HitMap* hitmap) { draw(compositor, hitmap); }

// The new state is stored before drawing, so a false result from drawing still leaves the state
// changed. Asking for the state already held succeeds without drawing.
bool QM_UiControl_Button::setState(int32_t newState) {
    if (newState == state) return true;
    // Must come before newState is used as an index into slots.
    if (newState < QM_BUTTON_NORMAL || newState > QM_BUTTON_DISABLED) return false;
    state = newState;
    Compositor* compositor = &TheCompositor();
    if (!drawAt(compositor, QM_LAYER_TOP, slots[newState].image(), x, y)) return false;
    compose(compositor);
    return true;
}

void QM_UiControl_Button::showNormal() {
    Compositor* compositor = &TheCompositor();
    if (drawAt(compositor, QM_LAYER_TOP, slots[0].image(), x, y)) compose(compositor);
}

void QM_UiControl_Button::mouseOver() {
    if (state == QM_BUTTON_DISABLED) return;
    setState(QM_BUTTON_OVER);
    // Dispatch comes last because the event may remove this button. The mouse handlers send 1 for
    // over, 2 for down and 0 for up.
    dispatch(1);
}

void QM_UiControl_Button::mouseDown() {
    if (state == QM_BUTTON_DISABLED) return;
    setState(QM_BUTTON_DOWN);
    dispatch(2);
}

void QM_UiControl_Button::mouseUp() {
    if (state == QM_BUTTON_DISABLED) return;
    if (state != QM_BUTTON_NORMAL) {
        state = QM_BUTTON_NORMAL;
        showNormal();
    }
    // Sent even when the button was already normal, so a release is reported whether or not a
    // press was seen first.
    dispatch(0);
}

void QM_UiControl_Button::mouseLeave(Compositor* compositor) {
    // A disabled button keeps its picture when the mouse leaves. Unlike the other mouse handlers,
    // this one sends no event.
    if (state != QM_BUTTON_OVER && state != QM_BUTTON_DOWN) return;
    state = QM_BUTTON_NORMAL;
    if (drawAt(compositor, QM_LAYER_TOP, slots[0].image(), x, y)) compose(compositor);
}

void QM_UiControl_Button::erase(Compositor* compositor, HitMap* hitmap) {
    if (hitmap) hitmap->forget(this);
    clearAt(compositor, QM_LAYER_TOP, x, y, slots[0].width(), slots[0].height());
    // Nothing is composed here; the flag only reports that the frame has changed.
    if (compositor) compositor->frameChanged = true;
}

bool QM_UiControl_Button::getRect(int32_t* outX, int32_t* outY, int32_t* width, int32_t* height) {
    if (outX) *outX = x;
    if (outY) *outY = y;
    if (width) *width = slots[0].width();
    if (height) *height = slots[0].height();
    return true;
}

// ---- ground image ----

QM_UiControl_GroundImage::QM_UiControl_GroundImage() { controlType = QM_CONTROL_GROUND; }

bool QM_UiControl_GroundImage::draw(Compositor* compositor, HitMap*) {
    int handle = path[0] ? LoadImageFile(path) : -1;
    // Returning here leaves needsDraw as it was, so a ground image that failed to load is not
    // marked as drawn.
    if (handle == -1) return false;
    drawAt(compositor, 1, ImageAt(handle), 0, 0);
    ReleaseImage(handle);  // the layer keeps the pixels
    needsDraw = false;
    return true;
}

// ---- animation box ----

QM_UiControl_AnimationBox::QM_UiControl_AnimationBox() { controlType = QM_CONTROL_STATEBAR; }

QM_UiControl_AnimationBox::~QM_UiControl_AnimationBox() {
    for (auto& f : frames) f->release();
}

// Puts nothing on a layer: the frames are painted by animate() when their time comes.
bool QM_UiControl_AnimationBox::draw(Compositor*, HitMap*) {
    needsDraw = false;
    return true;
}

QM_UiControl_AnimationBox* addAnimationBox(const char* name, int32_t x, int32_t y) {
    auto box = std::make_unique<QM_UiControl_AnimationBox>();
    box->setName(name);
    box->setPosition(x, y);
    // The skin window takes ownership, so the returned pointer must not be deleted by the caller.
    return TheSkinWindow().add(std::move(box));
}

// Replaces the frame at index, or appends when the index is out of range: with three frames, index
// 7 adds a fourth at position 3. A picture that fails to load still takes its place as an empty
// slot, so the later frames keep their numbers.
bool setFrame(QM_UiControl_AnimationBox* box, int32_t index, const char* path) {
    if (!box) return false;
    auto frame = std::make_unique<QM_ImageSlot>();
    if (frame->setPath(path)) frame->load();
    if (index >= 0 && (size_t)index < box->frames.size()) {
        box->frames[(size_t)index]->release();
        box->frames[(size_t)index] = std::move(frame);
    } else {
        box->frames.push_back(std::move(frame));
    }
    box->needsDraw = true;
    return true;
}

void animate(Compositor* compositor, QM_UiControl_AnimationBox* box) {
    if (!box || box->frames.empty()) return;
    DWORD now = GetTickCount();
    // Unsigned tick arithmetic, so the interval is still measured correctly when the counter
    // wraps.
    if (now - box->lastFrameTime < box->frameInterval) return;
    // Advances before drawing and wraps at the end: with three frames, frame 2 is followed by (2 +
    // 1) % 3 = 0. The empty check above keeps the divisor from being zero.
    box->currentFrame = (box->currentFrame + 1) % (uint32_t)box->frames.size();
    drawAt(compositor, 3, box->frames[box->currentFrame]->image(), box->x, box->y);
    box->lastFrameTime = now;
}

// ---- buttons from code ----

namespace {
// Builds, registers and draws a button with three pictures. thirdSlot says whether the last one
// serves the down or the disabled state; the slot left over has no path, which draw() accepts.
QM_UiControl_Button* makeButton(const char* name, int32_t x, int32_t y, const char* normal, const char* over,
                                const char* third, int thirdSlot) {
    auto button = std::make_unique<QM_UiControl_Button>();
    button->setName(name);
    button->setPosition(x, y);
    button->slots[0].setPath(normal);
    button->slots[1].setPath(over);
    button->slots[thirdSlot].setPath(third);
    QM_UiControl_Button* raw = TheSkinWindow().add(std::move(button));
    // The paths must be set by now, since draw() loads them. It goes through raw because the move
    // has emptied button.
    raw->draw(&TheCompositor(), &TheHitMap());
    return raw;
}
}  // namespace

QM_UiControl_Button* addButton(const char* name, int32_t x, int32_t y, const char* normal, const char* over,
                               const char* down) {
    return makeButton(name, x, y, normal, over, down, QM_BUTTON_DOWN);
}

QM_UiControl_Button* addButtonWithDisabled(const char* name, int32_t x, int32_t y, const char* normal,
                                           const char* over, const char* disabled) {
    return makeButton(name, x, y, normal, over, disabled, QM_BUTTON_DISABLED);
}
