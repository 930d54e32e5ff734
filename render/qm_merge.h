// The per-pixel merge behind Compositor::compose, and the wide form of its blend, kept apart
// so the tests can hold them against straightforward per-pixel versions.
#pragma once

#include <cstddef>
#include <cstdint>

// An indexed layer as the merge reads it: its indices and its palette as colours.
struct QM_MergeIndexed {
    const uint8_t* pixels = nullptr;
    uint32_t colour[256] = {};  // blue | green << 8 | red << 16
    uint8_t green[256] = {};    // 1 where the entry is key green
    int greenCount = 0;         // entries that are key green
    uint8_t greenIndex[8] = {};  // the first of them

    // Fills colour and green from a 768-byte palette.
    void setPalette(const uint8_t* palette);
};

// Pixels [from, to) of a 24-bit layer: every pixel outside is key green.
struct QM_MergePainted {
    int64_t from = 0;
    int64_t to = INT64_MAX;
};

struct QM_MergeSources {
    const uint8_t* l2 = nullptr;  // 24-bit layers, width * height * 3 bytes each
    const uint8_t* l3 = nullptr;
    const uint8_t* l4 = nullptr;
    const uint8_t* l7 = nullptr;
    QM_MergePainted p2, p3, p4, p7;  // where they may be other than key green
    QM_MergeIndexed i0, i1, i5, i6;
};

// Ways to merge, narrowest first; all give the same bytes.
enum class QM_MergePath { Portable, Sse2, Avx2 };

// The widest path this build and processor can run.
QM_MergePath QM_MergeBestPath();

// QM_MergeMarked by the given path, or by the widest one available below it.
void QM_MergeMarkedBy(QM_MergePath path, const QM_MergeSources& sources, uint8_t* composite, uint8_t* mask,
                      int64_t count);

// Merges every pixel of [0, count) whose mask byte is not 0 into the composite and clears
// those mask bytes; other pixels are neither read from the layers nor written.
void QM_MergeMarked(const QM_MergeSources& sources, uint8_t* composite, uint8_t* mask, int64_t count);

// QM_BlendChannel over n bytes: out[k] = blend(amount[k], colour[k], base[k]).
void QM_BlendBytes(const uint8_t* amount, const uint8_t* colour, const uint8_t* base, uint8_t* out, size_t n);

// QM_BlendBytes by the given path (as QM_MergeMarkedBy).
void QM_BlendBytesBy(QM_MergePath path, const uint8_t* amount, const uint8_t* colour, const uint8_t* base,
                     uint8_t* out, size_t n);
