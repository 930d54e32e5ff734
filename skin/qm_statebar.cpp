// The state bar: a horizontal gauge of a value, with the change a preview would make.
#include "qm_controls.h"

#include "qm_skin.h"
#include "qm_skin_draw.h"

#include <algorithm>
#include <cmath>

// Draws a horizontal gauge from images in two steps. draw() loads the images and puts down the
// empty one; setValues() then repaints it, lays full columns up to the value and marks the stretch
// between value and preview as gain or loss. setValues() does nothing until the empty image is
// loaded, so draw() has to come first.
QM_StateBar::QM_StateBar() { controlType = QM_CONTROL_STATEBAR; }

QM_StateBar::~QM_StateBar() {
    for (QM_ImageSlot& s : slots) s.release();
}

bool QM_StateBar::draw(Compositor* compositor, HitMap*) {
    for (QM_ImageSlot& s : slots)
        if (!s.load()) return false;
    qm_skin::drawAt(compositor, 2, slots[QM_STATEBAR_EMPTY].image(), x, y);
    needsDraw = false;
    return true;
}

namespace {
// Truncation towards zero, kept within lo ... hi; not-a-number counts as 0.
int32_t truncWithin(double v, int32_t lo, int32_t hi) {
    if (std::isnan(v)) v = 0;
    // Clamped as a double before the cast, because casting a value outside int32_t is undefined.
    return (int32_t)std::clamp(std::trunc(v), (double)lo, (double)hi);
}
}  // namespace

void QM_StateBar::setValues(Compositor* compositor, float value, float preview) {
    QM_QuilmarImage* empty = slots[QM_STATEBAR_EMPTY].image();
    if (!compositor || !empty) return;
    const int32_t W = empty->width, H = empty->height;
    const int32_t layerY = QM_LayerRow(compositor->height(), y, H);
    const int32_t fullWidth = slots[QM_STATEBAR_FULL].width();
    qm_skin::drawAt(compositor, 3, empty, x, y);
    const int32_t v = truncWithin((double)W * value, 0, W);
    qm_skin::drawColumns(compositor, 3, slots[QM_STATEBAR_FULL].image(), x, layerY, 0, v, H);
    const bool hasPreview = std::fabs(preview) > 0.001f;
    // With both images 200 wide and value 0.5, v is 100: a preview of 0.75 draws increase columns
    // 100 to 150, one of 0.25 decrease columns 50 to 100.
    if (hasPreview && value < preview) {
        const int32_t p = truncWithin((double)preview * fullWidth, 0, INT32_MAX);
        qm_skin::drawColumns(compositor, 3, slots[QM_STATEBAR_INCREASE].image(), x, layerY, v, std::min(W, p), H);
    } else if (hasPreview) {
        const int32_t p = truncWithin((double)preview * fullWidth, 0, W);
        qm_skin::drawColumns(compositor, 3, slots[QM_STATEBAR_DECREASE].image(), x, layerY, p, v, H);
    }
    compositor->compose();
}

QM_StateBar* addStateBar(const char* name, int32_t x, int32_t y, const char* empty, const char* full,
                         const char* decrease, const char* increase) {
    auto bar = std::make_unique<QM_StateBar>();
    bar->setName(name);
    bar->setPosition(x, y);
    bar->slots[QM_STATEBAR_EMPTY].setPath(empty);
    bar->slots[QM_STATEBAR_FULL].setPath(full);
    bar->slots[QM_STATEBAR_DECREASE].setPath(decrease);
    bar->slots[QM_STATEBAR_INCREASE].setPath(increase);
    QM_StateBar* raw = TheSkinWindow().add(std::move(bar));
    // Drawn at once so that setValues() works on return; a failed load is not reported to the
    // caller.
    raw->draw(&TheCompositor(), &TheHitMap());
    return raw;
}
