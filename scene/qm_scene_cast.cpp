/*
 * Draws and animates a scene's roles, dialog box and branch buttons on the shared compositor.
 * Positions are given from the top left and become layer rows in the draw and clear helpers, which
 * raise frameChanged when the mask's marks moved. A role is loaded, placed and shown before its
 * eyes and mouth are stepped on the overlay layer. The dialog box needs make() for its size and
 * marker; say() then splits a text and repeated step() calls type it. Branches gather in one list
 * until show() moves them to the list on screen.
 */
#include "qm_scene_cast.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "qm_compositor.h"
#include "qm_context.h"
#include "qm_controls.h"
#include "qm_fbl.h"
#include "qm_image.h"
#include "qm_scene_commands.h"
#include "qm_skin.h"

namespace {

// "a" + "b" + "c" into out; false when it does not fit (a cut path would name another file).
bool joinPath(char* out, size_t size, const char* a, const char* b, const char* c = "") {
    size_t na = std::strlen(a), nb = std::strlen(b), nc = std::strlen(c);
    if (na + nb + nc >= size) return false;
    std::memcpy(out, a, na);
    std::memcpy(out + na, b, nb);
    // The extra byte is c's zero byte, which ends the whole path. On a refusal above, out keeps
    // its old content.
    std::memcpy(out + na + nb, c, nc + 1);
    return true;
}

// 0 for a handle without an image; QM_ClearAt ignores empty sizes, so clearing a picture that was
// not loaded does nothing.
int32_t imageWidth(int handle) {
    QM_QuilmarImage* img = ImageAt(handle);
    return img ? img->width : 0;
}
int32_t imageHeight(int handle) {
    QM_QuilmarImage* img = ImageAt(handle);
    return img ? img->height : 0;
}

// The handle goes back to -1, so releasing it twice is harmless.
void releaseHandle(int32_t& handle) {
    if (handle >= 0) ReleaseImage(handle);
    handle = -1;
}

void setDialogFont() { TheCompositor().setFont(8, 16, "黑体"); }

}  // namespace

// The row depends on the picture's height, so the image is looked up before the position is
// converted. A missing image or layer draws nothing.
void QM_DrawAt(int layer, int32_t x, int32_t y, int imageHandle) {
    Compositor& c = TheCompositor();
    QM_QuilmarImage* img = ImageAt(imageHandle);
    QM_Layer* l = c.layer(layer);
    if (!img || !l) return;
    const uint32_t marks = c.mask()->marks;
    l->drawImage(x, QM_LayerRow(c.height(), y, img->height), img, c.mask());
    // Drawn as it already was (the page-note marker on each of its shown steps): nothing to show.
    if (c.mask()->marks != marks) c.frameChanged = true;
}

// Builds an opaque copy of the picture in which each key-green pixel is replaced by what the layer
// already shows there, then draws that copy. Green pixels that fall outside the layer stay green
// in the copy, as there is nothing to read for them.
void QM_DrawKeyed(int layer, int32_t x, int32_t y, int imageHandle) {
    Compositor& c = TheCompositor();
    QM_QuilmarImage* img = ImageAt(imageHandle);
    QM_Layer* l = c.layer(layer);
    QM_QuilmarImage* plane = l ? l->imageForReading() : nullptr;
    // The merge reads three bytes per pixel from the layer, so a plane of another kind is refused.
    if (!img || !plane || !img->pixels || plane->kind != QM_IMAGE_BGR24 || !plane->pixels) return;
    const uint8_t* palette = img->kind == QM_IMAGE_I8 ? img->Palette() : nullptr;
    if (img->kind == QM_IMAGE_I8 && !palette) return;
    QM_Image_BGR24 merged;
    if (!merged.Create(img->width, img->height, nullptr)) return;
    const int32_t row0 = QM_LayerRow(c.height(), y, img->height);
    for (int32_t r = 0; r < img->height; ++r) {
        for (int32_t col = 0; col < img->width; ++col) {
            size_t i = (size_t)r * img->width + col;
            // A palette entry is three bytes: index 7 reads bytes 21 to 23.
            const uint8_t* src = palette ? palette + 3 * img->pixels[i] : img->pixels + 3 * i;
            uint8_t* dst = merged.pixels + 3 * i;
            int32_t lx = x + col, ly = row0 + r;
            if (QM_IsKeyGreen(src) && lx >= 0 && ly >= 0 && lx < plane->width && ly < plane->height)
                src = plane->pixels + 3 * ((size_t)ly * plane->width + lx);
            std::memcpy(dst, src, 3);
        }
    }
    const uint32_t marks = c.mask()->marks;
    l->drawImage(x, row0, &merged, c.mask());
    if (c.mask()->marks != marks) c.frameChanged = true;
}

void QM_ClearAt(int layer, int32_t x, int32_t y, int32_t width, int32_t height) {
    Compositor& c = TheCompositor();
    QM_Layer* l = c.layer(layer);
    if (!l || width <= 0 || height <= 0) return;
    const uint32_t marks = c.mask()->marks;
    // clearRect takes the height before the width, the reverse of this function's own order.
    l->clearRect(x, QM_LayerRow(c.height(), y, height), height, width, c.mask());
    if (c.mask()->marks != marks) c.frameChanged = true;
}

void QM_ClearClient(int layer) {
    const QM_AppContext& a = AppContext();
    QM_ClearAt(layer, a.clientX, a.clientY, a.settings.clientWidth, a.settings.clientHeight);
}

// ---- roles ----

QM_Role::~QM_Role() { releaseImages(); }

void QM_Role::releaseImages() {
    releaseHandle(standardImage);
    releaseHandle(eyeImage);
    releaseHandle(mouthImage);
}

// The old pictures and names go first, so a failed load leaves the role without them. True means
// that the file was opened, not that a picture was loaded; show() copes with a missing one.
bool QM_Role::load(const char* roleName) {
    releaseImages();
    names.clear();
    char folder[MAX_PATH];
    char path[MAX_PATH];
    if (!roleName || !joinPath(folder, sizeof folder, QM_ROLE_FOLDER, roleName, "\\")) return false;
    if (!joinPath(path, sizeof path, folder, QM_ROLE_FILE)) return false;
    FblReader r;
    if (!r.openFile(path)) return false;
    auto loadPicture = [&](int32_t& handle) {
        const char* file = r.readStringField();
        // Released before the new load, so a repeated statement replaces the earlier picture
        // instead of leaking it. With no usable path the handle stays -1.
        releaseHandle(handle);
        char picture[MAX_PATH];
        if (file && joinPath(picture, sizeof picture, folder, file)) handle = LoadImageFile(picture);
    };
    for (int i = 0; i < QM_ROLE_MAX_STATEMENTS; ++i) {
        const char* cmd = r.nextCommand(nullptr);
        if (!cmd) break;
        if (std::strcmp(cmd, "StdImage") == 0) {
            loadPicture(standardImage);
        } else if (std::strcmp(cmd, "EyeImage") == 0) {
            loadPicture(eyeImage);
        } else if (std::strcmp(cmd, "MouthImage") == 0) {
            loadPicture(mouthImage);
        } else if (std::strcmp(cmd, "EyePos") == 0 || std::strcmp(cmd, "MouthPos") == 0) {
            int32_t px = 0, py = 0;
            // Read into temporaries, so a statement whose second number is unreadable changes
            // neither coordinate.
            if (r.readInt(&px) && r.readInt(&py)) {
                bool eye = cmd[0] == 'E';
                // Kept where control positions are, so adding them to a role's place cannot overflow.
                (eye ? eyeX : mouthX) = std::clamp(px, -QM_CONTROL_MAX_POS, QM_CONTROL_MAX_POS);
                (eye ? eyeY : mouthY) = std::clamp(py, -QM_CONTROL_MAX_POS, QM_CONTROL_MAX_POS);
            }
        } else if (std::strcmp(cmd, "Name") == 0) {
            const char* n = r.readStringField();
            // A name longer than its field does not fit and is left out.
            if (n && std::strlen(n) <= QM_ROLE_NAME_MAX) names.emplace_back(n);
        }
    }
    return true;
}

void QM_Role::show() {
    if (!ImageAt(standardImage)) {
        shown = 0;
        return;
    }
    QM_DrawKeyed(QM_ROLE_LAYER, x, y, standardImage);
    shown = 1;
}

// Clears the standard picture's full rectangle on both layers, which takes the eyes and mouth
// inside it along. Another role overlapping that rectangle loses its pixels there until it is
// drawn again.
void QM_Role::takeOff() {
    shown = 0;
    if (!ImageAt(standardImage)) return;
    int32_t w = imageWidth(standardImage), h = imageHeight(standardImage);
    QM_ClearAt(QM_ROLE_LAYER, x, y, w, h);
    QM_ClearAt(QM_OVERLAY_LAYER, x, y, w, h);
}

// The counter's sign is the phase: from 0 upwards the eyes are open, below 0 the eye picture
// covers them. It moves 1 to 3 per step, which relies on random() being non-negative.
void QM_Role::blink(int (*random)()) {
    if (!ImageAt(eyeImage)) return;
    int32_t& b = blinkCounter;
    int32_t ex = x + eyeX, ey = y + eyeY;
    b = b < 0 ? b - (1 + random() % 3) : b + (1 + random() % 3);
    // From -1 it takes 7 to 19 steps to get here, unless the draw below starts the closed phase
    // again.
    if (b <= -20) {
        QM_ClearAt(QM_OVERLAY_LAYER, ex, ey, imageWidth(eyeImage), imageHeight(eyeImage));
        b = 0;
        eyesClosed = 0;
        return;
    }
    // Up to 10, each step has a 1 in 60 chance to close the eyes, which allows a quick second
    // blink; after that they stay open until 360, 120 to 360 steps from 0. Negative counts pass
    // the first test too, so a closed phase can be set back to -1 and last longer.
    if ((b <= 10 && random() % 60 == 1) || b >= 360) {
        QM_DrawAt(QM_OVERLAY_LAYER, ex, ey, eyeImage);
        b = -1;
        eyesClosed = 1;
    }
}

// Works like blink() but without the random early change: 10 to 30 steps from 0 until the mouth
// picture appears, then 10 to 29 steps from -1 until it is cleared.
void QM_Role::moveMouth(int (*random)()) {
    if (!ImageAt(mouthImage)) return;
    int32_t& m = mouthCounter;
    m = m < 0 ? m - (1 + random() % 3) : m + (1 + random() % 3);
    if (m <= -30) {
        QM_ClearAt(QM_OVERLAY_LAYER, x + mouthX, y + mouthY, imageWidth(mouthImage), imageHeight(mouthImage));
        m = 0;
        mouthClosed = 1;
    } else if (m >= 30) {
        QM_DrawAt(QM_OVERLAY_LAYER, x + mouthX, y + mouthY, mouthImage);
        m = -1;
        mouthClosed = 0;
    }
}

// Clears the mouth picture whatever the phase, and resets the counter to 0 so that the next speech
// begins with a shut mouth.
void QM_Role::stopTalking() {
    if (ImageAt(mouthImage))
        QM_ClearAt(QM_OVERLAY_LAYER, x + mouthX, y + mouthY, imageWidth(mouthImage), imageHeight(mouthImage));
    mouthCounter = 0;
    mouthClosed = 1;
    talking = 0;
}

void QM_RoleSlotPosition(int32_t slot, int32_t* x, int32_t* y) {
    const QM_AppContext& a = AppContext();
    *y = a.clientY;
    *x = a.clientX;
    // Slot 2 lies between the other two: with a client width of 480 the offsets for slots 0, 1 and
    // 2 are 0, 240 and 120. Other numbers get the left edge.
    if (slot == 1) *x += a.settings.clientWidth / 2;
    if (slot == 2) *x += a.settings.clientWidth / 4;
}

// ---- dialog box ----

int32_t QM_DialogLineCut(const char* text, int32_t length) {
    if (length <= QM_DIALOG_LINE_BYTES) return QM_DIALOG_LINE_BYTES;
    return QM_WholeCharacters(text, length, QM_DIALOG_LINE_BYTES);
}

QM_DialogBox::~QM_DialogBox() { destroy(); }

// Without the box picture nothing is set up; without the mask, the font and the page-note marker
// are left as they were.
void QM_DialogBox::make() {
    char path[MAX_PATH];
    if (!joinPath(path, sizeof path, QM_ACT_FOLDER, "Dialog.qig")) return;
    int box = LoadImageFile(path);
    if (box < 0) return;
    QM_DrawAt(6, boxX, boxY, box);
    // The size is read through the handle, so this must come before the release. redrawLines()
    // uses the height later.
    boxWidth = imageWidth(box);
    boxHeight = imageHeight(box);
    ReleaseImage(box);
    joinPath(path, sizeof path, QM_ACT_FOLDER, "DialogMask.qig");
    int mask = LoadImageFile(path);
    if (mask < 0) return;
    QM_DrawAt(5, boxX, boxY, mask);
    ReleaseImage(mask);
    setDialogFont();
    joinPath(path, sizeof path, QM_ACT_FOLDER, "PageNote.qig");
    releaseHandle(pageNote);
    pageNote = LoadImageFile(path);
    // The stamp knows the marker by its handle number, not its pixels, so a reload must drop it.
    markerDone.forget();
}

void QM_DialogBox::setSpeaker(const char* name) {
    speaker[0] = 0;
    if (name) {
        size_t n = strnlen(name, sizeof speaker - 1);
        // Gets the full length, not the cut one: otherwise a lead byte at the cut would look like
        // a lone byte and be kept. Six two-byte characters are 12 bytes; the limit of 11 gives 10,
        // five whole characters.
        n = (size_t)QM_WholeCharacters(name, (int32_t)std::strlen(name), (int32_t)n);
        std::memcpy(speaker, name, n);
        speaker[n] = 0;
    }
    Compositor& c = TheCompositor();
    c.removeText(speakerId);
    speakerId = c.addTextFormatted(50, 208, 115, 229, DT_CENTER, 255, 255, 255, speaker);
    c.frameChanged = true;
}

// Prepares a text without showing it: the old lines leave the compositor, and step() or
// revealAll() adds the new ones. Null counts as an empty text.
void QM_DialogBox::say(const char* text) {
    if (!text) text = "";
    size_t n = std::strlen(text);
    textLength = n > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)n;
    Compositor& c = TheCompositor();
    c.removeText(lineIds[0]);
    c.removeText(lineIds[1]);
    lineIds[0] = lineIds[1] = 0xFFFFFFFFu;
    // The zeros behind the text matter: step() and revealAll() may count past its end, and the
    // copy in redrawLines() must find zero bytes there.
    std::memset(lines, 0, sizeof lines);
    // Must be set before secondLineRoom() is used, which is 92 minus this cut.
    lineCut = QM_DialogLineCut(text, textLength);
    int32_t first = textLength < lineCut ? textLength : lineCut;
    std::memcpy(lines[0], text, (size_t)first);
    if (textLength > lineCut) {
        int32_t rest = QM_WholeCharacters(text + lineCut, textLength - lineCut, secondLineRoom());
        std::memcpy(lines[1], text + lineCut, (size_t)rest);
    }
    revealed[0] = revealed[1] = 0;
    typingState = QM_TYPING_LINE1;
    tickCounter = 0;
    markerCounter = 0;
    markerDone.forget();
    // Takes away the marker left from the text before; forgetting the stamp above makes the next
    // stepMarker() draw afresh.
    QM_ClearAt(QM_LAYER_TOP, QM_PAGE_NOTE_X, QM_PAGE_NOTE_Y, imageWidth(pageNote), imageHeight(pageNote));
}

// Types one byte per `speed` calls; a speed of 1 or less types on each call. Once the text is
// complete, the marker advances on each call whatever the speed.
void QM_DialogBox::step(int32_t speed) {
    if (typingState == QM_TYPING_DONE) {
        stepMarker();
        return;
    }
    if (++tickCounter < speed) return;
    tickCounter = 0;
    if (typingState == QM_TYPING_LINE1) {
        if (revealed[0] >= lineCut) {
            typingState = textLength <= lineCut ? QM_TYPING_DONE : QM_TYPING_LINE2;
        } else if (++revealed[0] > textLength) {
            typingState = QM_TYPING_DONE;
        }
    } else {
        if (revealed[1] >= secondLineRoom()) {
            typingState = QM_TYPING_DONE;
        } else if (++revealed[1] + lineCut > textLength) {
            typingState = QM_TYPING_DONE;
        }
    }
    redrawLines();
}

// Sets the counts to the lines' full room rather than the text's length, since the buffers are
// zero behind the text.
void QM_DialogBox::revealAll() {
    revealed[0] = lineCut;
    if (textLength > lineCut) revealed[1] = secondLineRoom();
    redrawLines();
    typingState = QM_TYPING_DONE;
}

void QM_DialogBox::redrawLines() {
    Compositor& c = TheCompositor();
    for (int k = 0; k < 2; ++k) {
        c.removeText(lineIds[k]);
        // One byte more than the largest copy, so even 92 revealed bytes are followed by a zero.
        char shown[QM_DIALOG_BUFFER + 1] = {};
        int32_t n = revealed[k] < 0 ? 0 : (revealed[k] > QM_DIALOG_BUFFER ? QM_DIALOG_BUFFER : revealed[k]);
        std::memcpy(shown, lines[k], (size_t)n);
        int32_t left = boxX + marginX;
        int32_t top = boxY + marginY + 22 * k;
        lineIds[k] = c.addText(shown, left, top, left + 392, top + boxHeight + 22 * k, 255, 255, 255);
    }
    c.frameChanged = true;
}

void QM_DialogBox::stepMarker() {
    ++markerCounter;
    if (markerCounter >= 80) {
        markerCounter = 0;
        return;
    }
    // Shown on 39 steps of 80: each step draws or clears it again, which only costs
    // something when a layer changed since it last did.
    const bool shown = markerCounter < 40;
    // Packs picture and phase into one key: handle 5 gives 11 while shown and 10 while cleared. It
    // is widened before doubling so that it cannot overflow.
    const int64_t what = (int64_t)pageNote * 2 + shown;
    Compositor& c = TheCompositor();
    const QM_ChangeMask* mask = c.mask();
    if (markerDone.holds(mask, what)) return;
    if (shown)
        QM_DrawAt(QM_LAYER_TOP, QM_PAGE_NOTE_X, QM_PAGE_NOTE_Y, pageNote);
    else
        QM_ClearAt(QM_LAYER_TOP, QM_PAGE_NOTE_X, QM_PAGE_NOTE_Y, imageWidth(pageNote), imageHeight(pageNote));
    const int32_t w = imageWidth(pageNote), h = imageHeight(pageNote);
    const int32_t row = QM_LayerRow(c.height(), QM_PAGE_NOTE_Y, h);
    // Stamped after the draw or clear, with the marker's rectangle in layer rows rather than
    // screen coordinates.
    markerDone.take(mask, what, QM_PAGE_NOTE_X, row, QM_PAGE_NOTE_X + w, row + h);
}

// Removes the texts and the marker's image and resets their ids, so the destructor can run after
// an explicit call. The box and mask that make() drew on layers 6 and 5 are not cleared here.
void QM_DialogBox::destroy() {
    Compositor& c = TheCompositor();
    c.removeText(lineIds[0]);
    c.removeText(lineIds[1]);
    if (speakerId) c.removeText(speakerId);
    lineIds[0] = lineIds[1] = 0xFFFFFFFFu;
    speakerId = 0;
    releaseHandle(pageNote);
    markerDone.forget();
    c.frameChanged = true;
}

// ---- branches ----

namespace {
// Cuts to size - 1 bytes without splitting a two-byte character, so size must be at least 1.
void copyField(char* dst, size_t size, const char* src) {
    size_t n = strnlen(src, size - 1);
    n = (size_t)QM_WholeCharacters(src, (int32_t)std::strlen(src), (int32_t)n);
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

struct ButtonPlace {
    int32_t y[3];
};
// Button tops for one, two or three branches: the row is the count minus 1, so two buttons sit at
// 85 and 138. The zeros are unused places.
constexpr ButtonPlace kButtonRows[3] = {{{106, 0, 0}}, {{85, 138, 0}}, {{63, 112, 157}}};
constexpr int32_t kButtonX = 146;
}  // namespace

// Changes an existing branch or appends the next one; a number that would leave a gap is ignored,
// such as 2 when one branch is set. Empty texts keep what is held, so caption and target may come
// in separate calls.
void QM_BranchList::set(int32_t number, const char* caption, const char* target) {
    if (number < 0 || number > 2 || number > (int32_t)items.size()) return;
    if (caption && *caption) {
        if (number == (int32_t)items.size()) items.emplace_back();
        copyField(items[number].caption, sizeof items[number].caption, caption);
    }
    if (target && *target) {
        // Tested again because the caption above may already have appended this branch.
        if (number == (int32_t)items.size()) items.emplace_back();
        copyField(items[number].target, sizeof items[number].target, target);
    }
}

void QM_BranchList::show(uint32_t nodeId) {
    takeDown();
    // takeDown() has just emptied `shown`, so the swap moves the new branches over and leaves none
    // waiting.
    shown.swap(items);
    items.clear();
    Compositor& c = TheCompositor();
    // The captions need the small font; setDialogFont() at the end restores the dialog's on both
    // paths.
    c.setFont(6, 12, "宋体");
    size_t n = shown.size();
    if (n >= 1 && n <= 3) {
        char up[MAX_PATH], over[MAX_PATH];
        joinPath(up, sizeof up, QM_ACT_FOLDER, "BranchButton_Up.qig");
        joinPath(over, sizeof over, QM_ACT_FOLDER, "BranchButton_Over.qig");
        for (size_t i = 0; i < n; ++i) {
            char name[16] = "Branch0";
            name[6] = (char)('0' + i);
            QM_UiControl_Button* b = addButton(name, kButtonX, kButtonRows[n - 1].y[i], up, over, nullptr);
            int32_t bx = 0, by = 0, bw = 0, bh = 0;
            b->getRect(&bx, &by, &bw, &bh);
            // Centres the caption by half of its 12 pixel font height: a button at y 85 that is 30
            // high gives 85 + 15 - 6 = 94.
            int32_t top = by + bh / 2 - 6;
            shown[i].captionId = c.addTextFormatted(bx, top, bx + bw, top + bh, DT_CENTER, 0, 0, 0, shown[i].caption);
        }
        c.compose();
        SkinWindow& w = TheSkinWindow();
        // The event number equals the branch's position in `shown`. The three names are bound
        // whatever the number of buttons.
        w.bindControl("Branch0", nodeId, 0);
        w.bindControl("Branch1", nodeId, 1);
        w.bindControl("Branch2", nodeId, 2);
        c.frameChanged = true;
    } else {
        shown.clear();  // nothing on screen to choose from
    }
    setDialogFont();
}

void QM_BranchList::close() {
    takeDown();
    items.clear();
}

// Rebuilds the control names from the positions in `shown`, so that list must stay as show() left
// it until the buttons are gone.
void QM_BranchList::takeDown() {
    Compositor& c = TheCompositor();
    SkinWindow& w = TheSkinWindow();
    for (size_t i = 0; i < shown.size(); ++i) {
        char name[16] = "Branch0";
        name[6] = (char)('0' + i);
        w.removeControl(name);
        if (shown[i].captionId) c.removeText(shown[i].captionId);
    }
    // With nothing on screen this costs no composing, which matters because books may show an
    // empty list on every step.
    if (!shown.empty()) {
        c.compose();
        c.frameChanged = true;
    }
    shown.clear();
}
