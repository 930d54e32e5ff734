// Placing pictures given in window coordinates (top-left origin, zoom 1) into the
// bottom-up layers. Every helper accepts a null compositor, layer or image and then draws
// nothing; the layers clip whatever lies outside the frame.
#pragma once

#include "qm_compositor.h"

#include <cstdint>

namespace qm_skin {

// The whole image with its top-left corner at window (x, y); sets frame changed. False
// when there is nothing to draw or nowhere to draw it.
bool drawAt(Compositor* compositor, int layer, QM_QuilmarImage* image, int32_t x, int32_t y);
// Columns [from, to) of the image, `rows` rows high, each landing at window column x + its
// own index, the bottom row at layer row layerY.
void drawColumns(Compositor* compositor, int layer, QM_QuilmarImage* image, int32_t x, int32_t layerY, int32_t from,
                 int32_t to, int32_t rows);
// A width x height rectangle at window (x, y) back to transparent; sets frame changed.
void clearAt(Compositor* compositor, int layer, int32_t x, int32_t y, int32_t width, int32_t height);
void compose(Compositor* compositor);

}  // namespace qm_skin
