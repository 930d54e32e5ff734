// The list box: rows of text over a ground picture, with a selection bar that follows the mouse.
#include "qm_controls.h"

#include "qm_skin.h"
#include "qm_skin_draw.h"

#include <algorithm>
#include <cstring>

using qm_skin::clearAt;
using qm_skin::drawAt;

QM_UiControl_ListBox::QM_UiControl_ListBox() { controlType = QM_CONTROL_LISTBOX; }

// An image slot has no destructor of its own, so its images are released by hand.
QM_UiControl_ListBox::~QM_UiControl_ListBox() {
    ground.release();
    bar.release();
}

void QM_UiControl_ListBox::addItem(const char* text) {
    Item item;
    if (text) {
        // Cut on a character boundary: a GBK lead byte never stays without its trail byte.
        const size_t limit = sizeof item.text - 1;
        size_t n = 0;
        while (text[n]) {
            // The test of the second byte keeps a lone lead byte at the end from stepping over the
            // terminator. With 254 bytes taken, a two-byte character would make 256, over the
            // limit of 255, so the text stays at 254.
            size_t len = ((unsigned char)text[n] >= 0x81 && text[n + 1]) ? 2 : 1;
            if (n + len > limit) break;
            n += len;
        }
        std::memcpy(item.text, text, n);
        item.text[n] = 0;
    }
    items.push_back(item);
}

const char* QM_UiControl_ListBox::selectedText() const {
    // The index can equal items.size(), because select() allows the row just past the last item;
    // that case gives null below.
    int64_t index = (int64_t)firstVisible + selectedRow;
    if (index < 0 || index >= (int64_t)items.size()) return nullptr;
    return items[(size_t)index].text;
}

void QM_UiControl_ListBox::removeRowTexts(Compositor* compositor) {
    if (compositor)
        for (uint32_t id : rowTextIds) compositor->removeText(id);
    // The ids are dropped even without a compositor, so none is removed twice.
    rowTextIds.clear();
}

bool QM_UiControl_ListBox::draw(Compositor* compositor, HitMap* hitmap) {
    if (!ground.load()) return false;
    drawAt(compositor, 3, ground.image(), x, y);
    groundWidth = ground.width();
    groundHeight = ground.height();
    if (!bar.load()) return false;
    barWidth = bar.width();
    barHeight = bar.height();
    // Centres the bar on the ground: a 200 wide ground and a 180 wide bar give x + 10.
    barX = x + (groundWidth - barWidth) / 2;
    barY = y;
    // Whole rows only: a ground 100 high with a bar 30 high shows 3. A bar of height 0 shows none,
    // which also avoids dividing by zero.
    visibleRows = barHeight > 0 ? groundHeight / barHeight : 0;
    firstVisible = 0;
    removeRowTexts(compositor);
    if (!items.empty()) drawAt(compositor, QM_LAYER_TOP, bar.image(), barX, barY);
    if (hitmap) hitmap->mark(this, x, y, groundWidth, groundHeight);
    needsDraw = false;
    return true;
}

void QM_UiControl_ListBox::renderRows(Compositor* compositor) {
    if (!compositor) return;
    compositor->setFont(barWidth / 20, barHeight, "微软雅黑");
    // Each pass adds new texts, so the previous ones go first or they would pile up.
    removeRowTexts(compositor);
    for (int32_t j = 0; j < visibleRows; ++j) {
        int64_t index = (int64_t)firstVisible + j;
        if (index >= (int64_t)items.size()) break;
        int32_t top = barY + j * barHeight;
        rowTextIds.push_back(compositor->addTextFormatted(barX, top, barX + barWidth, top + barHeight, 4, 0, 0, 0,
                                                          items[(size_t)index].text));
        if (j == selectedRow) {
            // Clears the whole ground area of the top layer, since the row that held the bar
            // before is not remembered.
            clearAt(compositor, QM_LAYER_TOP, x, y, groundWidth, groundHeight);
            drawAt(compositor, QM_LAYER_TOP, bar.image(), barX, top);
        }
    }
}

bool QM_UiControl_ListBox::select(int32_t py) {
    if (barHeight <= 0) return false;
    // With barY 97 and barHeight 20, py 140 gives 43 / 20 = row 2. The upper bound is
    // items.size(), not one less, so pointing below the last item selects nothing.
    int64_t row = std::clamp<int64_t>(((int64_t)py - barY) / barHeight, 0, (int64_t)items.size());
    if (row == selectedRow) return false;
    selectedRow = (int32_t)row;
    return true;
}

void QM_UiControl_ListBox::mouseOver(int32_t, int32_t py) {
    // Moves within the same row end here, without rendering or composing.
    if (!select(py)) return;
    Compositor* compositor = &TheCompositor();
    renderRows(compositor);
    compositor->compose();
}

void QM_UiControl_ListBox::mouseDown(int32_t px, int32_t py) {
    // Selects the pressed row first, so the text reported matches the press even when no move came
    // before it.
    mouseOver(px, py);
    // The node may remove the list box: it gets a copy of the text.
    char text[sizeof(Item::text)];
    const char* selected = selectedText();
    if (selected) std::memcpy(text, selected, sizeof text);
    // The text lives in this call's stack buffer, so a handler must copy whatever it wants to
    // keep.
    dispatch(selected ? (QM_EventValue)text : 0);
}

void QM_UiControl_ListBox::erase(Compositor* compositor, HitMap* hitmap) {
    if (hitmap) hitmap->forget(this);
    removeRowTexts(compositor);
    clearAt(compositor, QM_LAYER_TOP, x, y, groundWidth, groundHeight);
    clearAt(compositor, 3, x, y, groundWidth, groundHeight);
}

QM_UiControl_ListBox* addPhoneListBox(Compositor* compositor) {
    auto box = std::make_unique<QM_UiControl_ListBox>();
    box->setName("PhoneNumberListBox");
    box->setPosition(77, 97);
    box->ground.setPath("Data\\Game\\Ui\\PhonePage\\PhonePage_ListBoxGround.qig");
    box->bar.setPath("Data\\Game\\Ui\\PhonePage\\PhonePage_ListBoxSelectBar.qig");
    // The list owns the box from here; raw is valid only until the control is removed.
    QM_UiControl_ListBox* raw = TheSkinWindow().add(std::move(box));
    raw->draw(compositor, &TheHitMap());
    return raw;
}
