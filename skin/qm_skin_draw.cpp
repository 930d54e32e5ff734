/*
 * Places pictures and clears rectangles in the compositor's layers. The drawing helpers check
 * their arguments, fetch the layer, flag the frame as changed and pass the work on with the
 * compositor's mask. Nothing is composed until compose() is called.
 */
#include "qm_skin_draw.h"

namespace qm_skin {

bool drawAt(Compositor* compositor, int layer, QM_QuilmarImage* image, int32_t x, int32_t y) {
    if (!compositor || !image) return false;
    QM_Layer* target = compositor->layer(layer);
    if (!target) return false;
    compositor->frameChanged = true;
    target->drawImage(x, QM_LayerRow(compositor->height(), y, image->height), image, compositor->mask());
    return true;
}

void drawColumns(Compositor* compositor, int layer, QM_QuilmarImage* image, int32_t x, int32_t layerY, int32_t from,
                 int32_t to, int32_t rows) {
    if (!compositor || !image || to <= from || rows <= 0) return;
    QM_Layer* target = compositor->layer(layer);
    if (!target) return;
    compositor->frameChanged = true;
    // layerY is already a layer row, so it is not converted. With x 100, from 30 and to 50, 20
    // columns land at 130.
    target->drawImagePart(x + from, layerY, to - from, rows, image, from, 0, compositor->mask());
}

void clearAt(Compositor* compositor, int layer, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!compositor || width <= 0 || height <= 0) return;
    QM_Layer* target = compositor->layer(layer);
    if (!target) return;
    compositor->frameChanged = true;
    // clearRect takes the height before the width.
    target->clearRect(x, QM_LayerRow(compositor->height(), y, height), height, width, compositor->mask());
}

void compose(Compositor* compositor) {
    if (compositor) compositor->compose();
}

}  // namespace qm_skin
