// Small images and layer readers shared by the render tests.
#pragma once

#include "qm_compositor.h"
#include "qm_image.h"
#include "qm_layer.h"

#include <array>
#include <cstdint>
#include <memory>

using Bgr = std::array<uint8_t, 3>;

constexpr Bgr kGreen{0, 255, 0};

// A 24-bit image whose every pixel differs from its neighbours and from key green.
inline Bgr patternPixel(int x, int y) { return Bgr{(uint8_t)(10 + x), (uint8_t)(20 + 3 * y), (uint8_t)(7 * x + y + 1)}; }

inline std::unique_ptr<QM_Image_BGR24> makeBgr(int w, int h, Bgr (*colour)(int, int) = patternPixel) {
    auto img = std::make_unique<QM_Image_BGR24>();
    img->Create(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Bgr c = colour(x, y);
            uint8_t* p = img->pixels + ((size_t)y * w + x) * 3;
            p[0] = c[0], p[1] = c[1], p[2] = c[2];
        }
    return img;
}

// An indexed image with indices 1 + (x + 5y) % 200 and a palette whose entry i is (i, 255 - i, i / 2).
inline uint8_t patternIndex(int x, int y) { return (uint8_t)(1 + (x + 5 * y) % 200); }
inline Bgr paletteEntry(int i) { return Bgr{(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i / 2)}; }

inline std::unique_ptr<QM_Image_I8> makeI8(int w, int h, bool withPalette = true) {
    auto img = std::make_unique<QM_Image_I8>();
    img->Create(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img->pixels[(size_t)y * w + x] = patternIndex(x, y);
    if (withPalette) {
        uint8_t pal[768];
        for (int i = 0; i < 256; ++i) {
            Bgr c = paletteEntry(i);
            pal[i * 3] = c[0], pal[i * 3 + 1] = c[1], pal[i * 3 + 2] = c[2];
        }
        img->SetPalette(pal);
    }
    return img;
}

// The colour a layer shows at (x, y), through its palette for indexed layers.
inline Bgr layerColour(QM_Layer* layer, int x, int y) {
    QM_QuilmarImage* img = layer->imageForReading();
    size_t i = (size_t)y * img->width + x;
    const uint8_t* p = img->kind == QM_IMAGE_I8 ? img->Palette() + img->pixels[i] * 3 : img->pixels + i * 3;
    return Bgr{p[0], p[1], p[2]};
}

inline Bgr compositeAt(Compositor& c, int x, int y) {
    const uint8_t* p = c.composite() + ((size_t)y * c.width() + x) * 3;
    return Bgr{p[0], p[1], p[2]};
}
