/*
 * Turns mouse positions into controls through a row-major grid of non-owning pointers. Controls
 * mark their rectangles in it, and at() scales a position down to a cell. A control has to be
 * forgotten before it is deleted, or its cells would keep a dangling pointer.
 */
#include "qm_hitmap.h"

#include <algorithm>
#include <new>

bool HitMap::allocate(int32_t width, int32_t height) {
    release();
    if (width < 1 || height < 1 || width > QM_SKIN_MAX_SIDE || height > QM_SKIN_MAX_SIDE) return false;
    size_t cells = (size_t)width * (size_t)height;
    grid_.reset(new (std::nothrow) QM_UiControl*[cells]);
    if (!grid_) return false;
    // Plain new[] leaves the pointers uninitialised, and cell() would hand them out as controls.
    std::fill(grid_.get(), grid_.get() + cells, nullptr);
    gridW = width;
    gridH = height;
    return true;
}

void HitMap::release() {
    grid_.reset();
    gridW = 0;
    gridH = 0;
}

void HitMap::setCellSize(int32_t width, int32_t height) {
    cellWidth = std::max(width, 1);
    cellHeight = std::max(height, 1);
}

QM_UiControl* HitMap::at(int32_t x, int32_t y) const {
    // Negatives are refused before the division: -1 / 2 truncates to 0 and would hit the first
    // cell.
    if (!grid_ || x < 0 || y < 0) return nullptr;
    return cell(x / cellWidth, y / cellHeight);
}

QM_UiControl* HitMap::cell(int32_t i, int32_t j) const {
    if (!grid_ || i < 0 || j < 0 || i >= gridW || j >= gridH) return nullptr;
    return grid_[(size_t)j * gridW + i];
}

void HitMap::mark(QM_UiControl* control, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!grid_ || width <= 0 || height <= 0) return;
    // 64-bit sums, so x + width cannot overflow before it is clipped.
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>((int64_t)x + width, gridW);
    int64_t bottom = std::min<int64_t>((int64_t)y + height, gridH);
    for (int64_t j = top; j < bottom; ++j)
        for (int64_t i = left; i < right; ++i) grid_[(size_t)(j * gridW + i)] = control;
}

void HitMap::forget(const QM_UiControl* control) {
    if (!grid_ || !control) return;
    QM_UiControl** cells = grid_.get();
    std::replace(cells, cells + (size_t)gridW * gridH, const_cast<QM_UiControl*>(control), (QM_UiControl*)nullptr);
}

HitMap& TheHitMap() {
    static HitMap map;
    return map;
}
