// Which control lies under a mouse position: one cell per frame pixel, written by the
// controls that take clicks when they are drawn and cleared when they are removed.
#pragma once

#include <cstdint>
#include <memory>

class QM_UiControl;

// Larger skins are refused: the grid, the layers and the composite are all frame-sized.
constexpr int32_t QM_SKIN_MAX_SIDE = 4096;

class HitMap {
public:
    HitMap() = default;
    HitMap(const HitMap&) = delete;
    HitMap& operator=(const HitMap&) = delete;

    // A fresh empty grid of width x height cells; false (and no grid) when a side is not
    // within 1 ... QM_SKIN_MAX_SIDE or the memory cannot be had.
    bool allocate(int32_t width, int32_t height);
    void release();
    bool hasGrid() const { return grid_ != nullptr; }

    // Cell size in mouse pixels (2 x 2 at zoom 2); never below 1.
    void setCellSize(int32_t width, int32_t height);

    // The control under client position (x, y), or null: no grid, or outside it.
    QM_UiControl* at(int32_t x, int32_t y) const;
    // The control of cell (i, j), or null outside the grid.
    QM_UiControl* cell(int32_t i, int32_t j) const;
    // Puts `control` into every cell of the rectangle that lies inside the grid.
    void mark(QM_UiControl* control, int32_t x, int32_t y, int32_t width, int32_t height);
    // Empties every cell that holds `control`.
    void forget(const QM_UiControl* control);

    int32_t cellWidth = 1;
    int32_t cellHeight = 1;
    int32_t gridW = 0;
    int32_t gridH = 0;

private:
    std::unique_ptr<QM_UiControl*[]> grid_;
};

HitMap& TheHitMap();
