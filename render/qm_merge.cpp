#include "qm_merge.h"

#include "qm_compositor.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The 256-bit path is built wherever the compiler can target it and chosen at run time.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QM_MERGE_AVX2 1
#include <immintrin.h>
#else
#define QM_MERGE_AVX2 0
#endif

void QM_MergeIndexed::setPalette(const uint8_t* palette) {
    greenCount = 0;
    for (int k = 0; k < 256; ++k) {
        const uint8_t* p = palette + k * 3;
        colour[k] = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
        green[k] = QM_IsKeyGreen(p) ? 1 : 0;
        if (green[k] && greenCount++ < (int)sizeof greenIndex) greenIndex[greenCount - 1] = (uint8_t)k;
    }
}

namespace {

// amount / 255 and 1 - amount / 255 as 32-bit floats, times 2^32. A float of at least 1/255
// has no bits below 2^-32, so these are exact integers and the weighted sum, formed in
// 64-bit integers and shifted, truncates exactly as the floating-point sum would.
struct BlendWeights {
    uint64_t amount[256] = {};
    uint64_t rest[256] = {};
    constexpr BlendWeights() {
        for (int c = 0; c < 256; ++c) {
            float a = (float)c / 255.0f;
            float b = 1.0f - a;
            amount[c] = (uint64_t)((double)a * 4294967296.0);
            rest[c] = (uint64_t)((double)b * 4294967296.0);
        }
    }
};
constexpr BlendWeights kWeights;

inline uint8_t blend(uint8_t amount, uint8_t colour, uint8_t base) {
    return (uint8_t)((kWeights.amount[amount] * colour + kWeights.rest[amount] * base) >> 32);
}

constexpr uint32_t kGreen24 = 0x00FF00u;

inline uint32_t load24(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16; }

inline void store24(uint8_t* p, uint32_t c) {
    p[0] = (uint8_t)c;
    p[1] = (uint8_t)(c >> 8);
    p[2] = (uint8_t)(c >> 16);
}

inline uint32_t blend24(uint32_t amount, uint32_t colour, uint32_t base) {
    uint32_t r = 0;
    for (int s = 0; s < 24; s += 8)
        r |= (uint32_t)blend((uint8_t)(amount >> s), (uint8_t)(colour >> s), (uint8_t)(base >> s)) << s;
    return r;
}

// One pixel, for the pixels the wide path does not cover.
void mergePixel(const QM_MergeSources& S, uint8_t* out, int64_t i) {
    const int64_t o = i * 3;
    uint32_t c = load24(S.l7 + o);
    if (c == kGreen24) {
        c = load24(S.l4 + o);
        if (c == kGreen24) c = load24(S.l3 + o);
        if (c == kGreen24) c = load24(S.l2 + o);
        if (c == kGreen24) {
            uint8_t k = S.i1.pixels[i];
            c = S.i1.colour[k];
            if (S.i1.green[k]) {
                k = S.i0.pixels[i];
                c = S.i0.colour[k];
                if (S.i0.green[k]) return;  // nothing below: keep the old pixel
            }
        }
        uint8_t a = S.i5.pixels[i];
        if (!S.i5.green[a]) c = blend24(S.i5.colour[a], S.i6.colour[S.i6.pixels[i]], c);
    }
    store24(out + o, c);
}

void mergeScalar(const QM_MergeSources& S, uint8_t* out, uint8_t* mask, int64_t from, int64_t to) {
    for (int64_t i = from; i < to; ++i)
        if (mask[i]) {
            mask[i] = 0;
            mergePixel(S, out, i);
        }
}

#if defined(__SSE2__)

// Blocks of 16 pixels: 48 bytes of a 24-bit layer in three registers. Per-pixel sets are
// 48-bit masks with one bit per pixel at bit 3 * pixel ("lead" bits), so a pixel's set bit
// sits where its first byte does in a byte mask of the block.
constexpr uint64_t kLead = 0x249249249249ull;

struct V3 {
    __m128i a, b, c;
};

inline V3 load3(const uint8_t* p) {
    return {_mm_loadu_si128((const __m128i*)p), _mm_loadu_si128((const __m128i*)(p + 16)),
            _mm_loadu_si128((const __m128i*)(p + 32))};
}

inline void store3(uint8_t* p, const V3& v) {
    _mm_storeu_si128((__m128i*)p, v.a);
    _mm_storeu_si128((__m128i*)(p + 16), v.b);
    _mm_storeu_si128((__m128i*)(p + 32), v.c);
}

inline __m128i select(__m128i m, __m128i x, __m128i y) { return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, y)); }

inline V3 select(const V3& m, const V3& x, const V3& y) {
    return {select(m.a, x.a, y.a), select(m.b, x.b, y.b), select(m.c, x.c, y.c)};
}

inline uint64_t movemask3(__m128i a, __m128i b, __m128i c) {
    return (uint64_t)(uint32_t)_mm_movemask_epi8(a) | (uint64_t)(uint32_t)_mm_movemask_epi8(b) << 16 |
           (uint64_t)(uint32_t)_mm_movemask_epi8(c) << 32;
}

// Bytes 0x00 0xFF 0x00 repeated, in the three phases the block's registers start at.
struct GreenPattern {
    __m128i a, b, c;
    GreenPattern() {
        alignas(16) uint8_t g[48];
        for (int k = 0; k < 48; ++k) g[k] = k % 3 == 1 ? 0xFF : 0;
        a = _mm_load_si128((const __m128i*)g);
        b = _mm_load_si128((const __m128i*)(g + 16));
        c = _mm_load_si128((const __m128i*)(g + 32));
    }
};

// Byte-equality masks of a block against key green, and their lead bits: a pixel is green
// when all three of its bytes are.
inline V3 greenBytes(const GreenPattern& g, const uint8_t* p) {
    V3 v = load3(p);
    return {_mm_cmpeq_epi8(v.a, g.a), _mm_cmpeq_epi8(v.b, g.b), _mm_cmpeq_epi8(v.c, g.c)};
}

constexpr uint64_t kAllBytes = 0xFFFFFFFFFFFFull;

inline uint64_t leadOfBytes(uint64_t m) { return m == kAllBytes ? kLead : m & (m >> 1) & (m >> 2) & kLead; }

// Bit k of 8 bits to bit 3k.
struct Spread3Table {
    uint32_t t[256] = {};
    constexpr Spread3Table() {
        for (int v = 0; v < 256; ++v)
            for (int k = 0; k < 8; ++k)
                if (v >> k & 1) t[v] |= 1u << (3 * k);
    }
};
constexpr Spread3Table kSpread3;

// One bit per pixel (bit k = pixel k) to lead bits.
inline uint64_t toLead(uint32_t bits) {
    if (bits == 0xFFFF) return kLead;
    if (bits == 0) return 0;
    return kSpread3.t[bits & 0xFF] | (uint64_t)kSpread3.t[(bits >> 8) & 0xFF] << 24;
}

// 16 bits to 16 bytes of 0xFF (bit set) or 0.
inline __m128i bitsToBytes(uint32_t bits) {
    const __m128i sel = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
    __m128i x = _mm_cvtsi32_si128((int)bits);
    x = _mm_unpacklo_epi8(x, x);
    x = _mm_unpacklo_epi16(x, x);
    x = _mm_shuffle_epi32(x, 0x50);
    return _mm_cmpeq_epi8(_mm_and_si128(x, sel), sel);
}

// A set of pixels (lead bits) as a byte mask over the block's 48 bytes.
inline V3 spread(uint64_t lead) {
    uint64_t m = lead | lead << 1 | lead << 2;
    return {bitsToBytes((uint32_t)m & 0xFFFF), bitsToBytes((uint32_t)(m >> 16) & 0xFFFF),
            bitsToBytes((uint32_t)(m >> 32) & 0xFFFF)};
}

// One bit per pixel for the key-green indices of an indexed layer.
struct GreenIndexTest {
    const QM_MergeIndexed* layer;
    int count;
    __m128i index[sizeof QM_MergeIndexed::greenIndex];
    explicit GreenIndexTest(const QM_MergeIndexed& L) : layer(&L), count(L.greenCount) {
        for (int k = 0; k < count && k < (int)sizeof L.greenIndex; ++k) index[k] = _mm_set1_epi8((char)L.greenIndex[k]);
    }
};

inline uint32_t greenIndices(const GreenIndexTest& t, const uint8_t* idx) {
    if (t.count == 0) return 0;
    if (t.count <= (int)sizeof QM_MergeIndexed::greenIndex) {
        __m128i v = _mm_loadu_si128((const __m128i*)idx);
        __m128i acc = _mm_cmpeq_epi8(v, t.index[0]);
        for (int k = 1; k < t.count; ++k) acc = _mm_or_si128(acc, _mm_cmpeq_epi8(v, t.index[k]));
        return (uint32_t)_mm_movemask_epi8(acc);
    }
    uint32_t bits = 0;
    for (int k = 0; k < 16; ++k) bits |= (uint32_t)t.layer->green[idx[k]] << k;
    return bits;
}

// The colours of 16 indices, 3 bytes each, into a buffer of at least 49 bytes: each 4-byte
// store's spare byte is overwritten by the next one.
inline void expand16(const uint32_t* colour, const uint8_t* idx, uint8_t* t) {
    for (int k = 0; k < 16; ++k) std::memcpy(t + 3 * k, &colour[idx[k]], 4);
}

// Straight into the composite: the last pixel moves exactly 3 bytes, so the next block's
// first byte is left alone.
inline void expand16Out(const uint32_t* colour, const uint8_t* idx, uint8_t* out) {
    for (int k = 0; k < 15; ++k) std::memcpy(out + 3 * k, &colour[idx[k]], 4);
    std::memcpy(out + 45, &colour[idx[15]], 3);
}

// The blend of 16 bytes. For amount a, colour c and base b, with S = a*c + (255-a)*b, the
// float formula gives floor(S / 255) whenever 255 does not divide S: its error is below
// 255 * 2^-23, while S / 255 then lies at least 1/255 from an integer. Where 255 divides S
// it may land just below and truncate one lower; those bytes are flagged for the exact
// formula (amounts 0 and 255 and S = 0 have no error).
inline __m128i blend16(__m128i A, __m128i C, __m128i B, uint32_t* fixBits) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i div255 = _mm_set1_epi16((short)0x8081);
    __m128i trivialA = _mm_or_si128(_mm_cmpeq_epi8(A, zero), _mm_cmpeq_epi8(A, _mm_set1_epi8((char)-1)));
    __m128i q[2], odd[2];
    for (int h = 0; h < 2; ++h) {
        __m128i a = h ? _mm_unpackhi_epi8(A, zero) : _mm_unpacklo_epi8(A, zero);
        __m128i c = h ? _mm_unpackhi_epi8(C, zero) : _mm_unpacklo_epi8(C, zero);
        __m128i b = h ? _mm_unpackhi_epi8(B, zero) : _mm_unpacklo_epi8(B, zero);
        // At most 255 * max(c, b): fits 16 unsigned bits.
        __m128i s = _mm_add_epi16(_mm_mullo_epi16(a, c), _mm_mullo_epi16(_mm_sub_epi16(k255, a), b));
        q[h] = _mm_srli_epi16(_mm_mulhi_epu16(s, div255), 7);
        __m128i exact = _mm_cmpeq_epi16(s, _mm_mullo_epi16(q[h], k255));
        odd[h] = _mm_andnot_si128(_mm_cmpeq_epi16(s, zero), exact);
    }
    __m128i flag = _mm_andnot_si128(trivialA, _mm_packs_epi16(odd[0], odd[1]));
    *fixBits = (uint32_t)_mm_movemask_epi8(flag);
    return _mm_packus_epi16(q[0], q[1]);
}

inline V3 blend48(const V3& A, const V3& C, const V3& B, uint64_t* fix) {
    uint32_t f0, f1, f2;
    V3 r{blend16(A.a, C.a, B.a, &f0), blend16(A.b, C.b, B.b, &f1), blend16(A.c, C.c, B.c, &f2)};
    *fix = (uint64_t)f0 | (uint64_t)f1 << 16 | (uint64_t)f2 << 32;
    return r;
}

// What the first pass found out about a block, for the second.
struct BlockPlan {
    uint64_t take7, take4, take3, take2, baseSet, blendSet, written;
    bool indexed;       // the chunk's base scratch holds this block's indexed colours
    bool sameAmount;    // one layer-5 index over the whole block
    uint8_t amountIndex;
};

constexpr int kChunkBlocks = 16;

// Most frames mark a control or two: skip unmarked stretches in a loop of its own.
__attribute__((noinline)) int64_t firstMarkedChunk(const uint8_t* mask, int64_t first, int64_t blocks) {
    const __m128i zero = _mm_setzero_si128();
    for (; first + kChunkBlocks <= blocks; first += kChunkBlocks) {
        const __m128i* m = (const __m128i*)(mask + first * 16);
        __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(m), _mm_loadu_si128(m + 1)),
                                   _mm_or_si128(_mm_loadu_si128(m + 2), _mm_loadu_si128(m + 3)));
        for (int k = 4; k < kChunkBlocks; k += 4)
            any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(m + k), _mm_loadu_si128(m + k + 1)),
                                                 _mm_or_si128(_mm_loadu_si128(m + k + 2), _mm_loadu_si128(m + k + 3))));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF) break;
    }
    return first;
}

// A chunk of blocks is merged in two passes: the first decides every pixel and looks the
// indexed colours up into scratch rows, the second assembles and blends. Reading a scratch
// row back right after its byte-wise stores would stall on store forwarding; a chunk later
// they have long reached the cache.
__attribute__((force_align_arg_pointer)) void mergeWide(const QM_MergeSources& S, uint8_t* out, uint8_t* mask,
                                                         int64_t blocks) {
    static const GreenPattern g;
    const GreenIndexTest t1(S.i1), t0(S.i0), t5(S.i5);
    const __m128i zero = _mm_setzero_si128();
    // Each scratch row has spare bytes for the last 4-byte store of expand16.
    uint8_t sBase[kChunkBlocks * 48 + 4], sAmount[kChunkBlocks * 48 + 4], sColour[kChunkBlocks * 48 + 4];
    BlockPlan plans[kChunkBlocks];
    int pending[kChunkBlocks];
    int amountIndex = -1;
    V3 amountPattern{};

    for (int64_t first = 0; first < blocks; first += kChunkBlocks) {
        first = firstMarkedChunk(mask, first, blocks);
        if (first >= blocks) break;
        const int count = (int)(blocks - first < kChunkBlocks ? blocks - first : kChunkBlocks);
        int npending = 0;
        for (int j = 0; j < count; ++j) {
            const int64_t i = (first + j) * 16;
            __m128i mv = _mm_loadu_si128((const __m128i*)(mask + i));
            uint32_t marked = ~(uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(mv, zero)) & 0xFFFF;
            if (!marked) continue;
            _mm_storeu_si128((__m128i*)(mask + i), zero);
            const int64_t o = i * 3;
            const uint64_t markLead = marked == 0xFFFF ? kLead : toLead(marked);

            // Who decides each pixel: layer 7, else the highest non-green base layer. Mostly
            // layers 7, 4, 3 and 2 are all green together: one test for them all.
            BlockPlan& P = plans[j];
            const V3 e7 = greenBytes(g, S.l7 + o), e4 = greenBytes(g, S.l4 + o), e3 = greenBytes(g, S.l3 + o),
                     e2 = greenBytes(g, S.l2 + o);
            const bool allGreen =
                marked == 0xFFFF &&
                movemask3(_mm_and_si128(_mm_and_si128(e7.a, e4.a), _mm_and_si128(e3.a, e2.a)),
                          _mm_and_si128(_mm_and_si128(e7.b, e4.b), _mm_and_si128(e3.b, e2.b)),
                          _mm_and_si128(_mm_and_si128(e7.c, e4.c), _mm_and_si128(e3.c, e2.c))) == kAllBytes;
            P.take7 = P.take4 = P.take3 = P.take2 = 0;
            uint64_t rem = kLead;
            if (!allGreen) {
                const uint64_t g7 = leadOfBytes(movemask3(e7.a, e7.b, e7.c));
                P.take7 = markLead & ~g7;
                if (P.take7 == kLead) {
                    store3(out + o, load3(S.l7 + o));
                    continue;
                }
                rem = markLead & g7;
                uint64_t gk = leadOfBytes(movemask3(e4.a, e4.b, e4.c));
                P.take4 = rem & ~gk;
                rem &= gk;
                if (rem) {
                    gk = leadOfBytes(movemask3(e3.a, e3.b, e3.c));
                    P.take3 = rem & ~gk;
                    rem &= gk;
                }
                if (rem) {
                    gk = leadOfBytes(movemask3(e2.a, e2.b, e2.c));
                    P.take2 = rem & ~gk;
                    rem &= gk;
                }
            }
            uint64_t take1 = 0, take0 = 0;
            if (rem) {
                uint64_t gk = toLead(greenIndices(t1, S.i1.pixels + i));
                take1 = rem & ~gk;
                rem &= gk;
            }
            if (rem) {
                uint64_t gk = toLead(greenIndices(t0, S.i0.pixels + i));
                take0 = rem & ~gk;
                rem &= gk;
            }
            // rem: marked pixels with nothing below, which keep their old value.
            P.baseSet = P.take4 | P.take3 | P.take2 | take1 | take0;
            P.blendSet = P.baseSet ? P.baseSet & ~toLead(greenIndices(t5, S.i5.pixels + i)) : 0;
            P.written = P.take7 | P.baseSet;
            if (!P.written) continue;
            const uint64_t indexedSet = take1 | take0;
            if (indexedSet == kLead && !P.blendSet) {
                if (!take0)
                    expand16Out(S.i1.colour, S.i1.pixels + i, out + o);
                else if (!take1)
                    expand16Out(S.i0.colour, S.i0.pixels + i, out + o);
                else
                    for (int k = 0; k < 16; ++k) {
                        bool one = (take1 >> (3 * k)) & 1;
                        uint32_t c = one ? S.i1.colour[S.i1.pixels[i + k]] : S.i0.colour[S.i0.pixels[i + k]];
                        std::memcpy(out + o + 3 * k, &c, k < 15 ? 4 : 3);
                    }
                continue;
            }
            if (!indexedSet && !P.blendSet) {  // only 24-bit layers: nothing to look up first
                V3 res = P.take2 ? load3(S.l2 + o) : P.take3 ? load3(S.l3 + o) : load3(S.l4 + o);
                if (P.take2 && P.take3) res = select(spread(P.take3), load3(S.l3 + o), res);
                if ((P.take2 || P.take3) && P.take4) res = select(spread(P.take4), load3(S.l4 + o), res);
                if (P.take7) res = select(spread(P.take7), load3(S.l7 + o), res);
                const uint64_t keep = kLead & ~P.written;
                if (keep) res = select(spread(keep), load3(out + o), res);
                store3(out + o, res);
                continue;
            }
            uint8_t* rowBase = sBase + 48 * j;
            P.indexed = indexedSet != 0;
            if (!indexedSet) {
            } else if (!take0) {
                expand16(S.i1.colour, S.i1.pixels + i, rowBase);
            } else if (!take1) {
                expand16(S.i0.colour, S.i0.pixels + i, rowBase);
            } else {
                for (int k = 0; k < 16; ++k) {
                    bool one = (take1 >> (3 * k)) & 1;
                    uint32_t c = one ? S.i1.colour[S.i1.pixels[i + k]] : S.i0.colour[S.i0.pixels[i + k]];
                    std::memcpy(rowBase + 3 * k, &c, 4);
                }
            }
            if (P.blendSet) {
                const uint8_t* i5 = S.i5.pixels + i;
                __m128i iv = _mm_loadu_si128((const __m128i*)i5);
                P.sameAmount = _mm_movemask_epi8(_mm_cmpeq_epi8(iv, _mm_set1_epi8((char)i5[0]))) == 0xFFFF;
                P.amountIndex = i5[0];
                if (!P.sameAmount) expand16(S.i5.colour, i5, sAmount + 48 * j);
                expand16(S.i6.colour, S.i6.pixels + i, sColour + 48 * j);
            }
            pending[npending++] = j;
        }

        for (int n = 0; n < npending; ++n) {
            const int j = pending[n];
            const BlockPlan& P = plans[j];
            const int64_t o = (first + j) * 48;
            // The base colour of every pixel that has one; the first source fills all 16.
            V3 base{};
            bool haveBase = false;
            if (P.indexed) {
                base = load3(sBase + 48 * j);
                haveBase = true;
            }
            auto overlay = [&](uint64_t take, const uint8_t* layer) {
                if (!take) return;
                V3 v = load3(layer + o);
                base = haveBase ? select(spread(take), v, base) : v;
                haveBase = true;
            };
            overlay(P.take2, S.l2);
            overlay(P.take3, S.l3);
            overlay(P.take4, S.l4);

            V3 res = base;
            uint64_t fix = 0;
            V3 A{};
            if (P.blendSet) {
                if (!P.sameAmount) {
                    A = load3(sAmount + 48 * j);
                } else {
                    if (amountIndex != P.amountIndex) {  // one amount over the block: its pattern, built once
                        uint8_t t[52];
                        for (int k = 0; k < 16; ++k) std::memcpy(t + 3 * k, &S.i5.colour[P.amountIndex], 4);
                        amountPattern = load3(t);
                        amountIndex = P.amountIndex;
                    }
                    A = amountPattern;
                }
                V3 mixed = blend48(A, load3(sColour + 48 * j), base, &fix);
                fix &= P.blendSet | P.blendSet << 1 | P.blendSet << 2;
                res = P.blendSet == P.baseSet ? mixed : select(spread(P.blendSet), mixed, base);
            }
            if (P.take7) res = select(spread(P.take7), load3(S.l7 + o), res);
            const uint64_t keep = kLead & ~P.written;
            if (keep) res = select(spread(keep), load3(out + o), res);
            store3(out + o, res);
            if (fix) {  // bytes where 255 divides the weighted sum: the exact formula
                uint8_t a[48], b[48];
                store3(a, A);
                store3(b, base);
                const uint8_t* c = sColour + 48 * j;
                for (; fix; fix &= fix - 1) {
                    int k = __builtin_ctzll(fix);
                    out[o + k] = blend(a[k], c[k], b[k]);
                }
            }
        }
    }
}

#endif

#if QM_MERGE_AVX2

// Blocks of 8 pixels, one per 32-bit lane (blue | green << 8 | red << 16, top byte 0), so
// 24-bit layers, palette colours and key-green tests all look alike.
#define QM_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// 24 bytes of a 24-bit row to 8 lanes; the two 16-byte loads end at the block's last byte.
QM_AVX2_INLINE __m256i avxLoad24(const uint8_t* p) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                            4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i*)p)),
                                        _mm_loadu_si128((const __m128i*)(p + 8)), 1);
    return _mm256_shuffle_epi8(v, spread);
}

// 8 lanes as 24 packed bytes in the low end of the register, the top 8 bytes 0.
QM_AVX2_INLINE __m256i avxPack24(__m256i v) {
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, pack), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

// 8 lanes back to exactly 24 bytes: nothing past the block is written.
QM_AVX2_INLINE void avxStore24(uint8_t* p, __m256i v) {
    v = avxPack24(v);
    _mm_storeu_si128((__m128i*)p, _mm256_castsi256_si128(v));
    _mm_storel_epi64((__m128i*)(p + 16), _mm256_extracti128_si256(v, 1));
}

// Bit k of 32 to byte k = 1 (or 0).
QM_AVX2_INLINE __m256i avxBitsToOnes(uint32_t bits) {
    const __m256i which = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                           2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x((long long)0x8040201008040201ull);
    __m256i x = _mm256_shuffle_epi8(_mm256_set1_epi32((int)bits), which);
    x = _mm256_cmpeq_epi8(_mm256_and_si256(x, bit), bit);
    return _mm256_and_si256(x, _mm256_set1_epi8(1));
}

QM_AVX2_INLINE bool avxNone(__m256i m) { return _mm256_testz_si256(m, m) != 0; }

QM_AVX2_INLINE bool avxClear256(const uint8_t* m) {
    const __m256i* v = (const __m256i*)m;
    __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)),
                                  _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3)));
    any = _mm256_or_si256(any, _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v + 4), _mm256_loadu_si256(v + 5)),
                                               _mm256_or_si256(_mm256_loadu_si256(v + 6), _mm256_loadu_si256(v + 7))));
    return avxNone(any);
}

// An indexed layer's palette entries for the 8 indices at p. Plain loads: this processor
// family's gathers are slower than eight of them.
QM_AVX2_INLINE __m256i avxLookup(const uint32_t* c, const uint8_t* p) {
    __m128i lo = _mm_cvtsi32_si128((int)c[p[0]]), hi = _mm_cvtsi32_si128((int)c[p[4]]);
    lo = _mm_insert_epi32(lo, (int)c[p[1]], 1);
    hi = _mm_insert_epi32(hi, (int)c[p[5]], 1);
    lo = _mm_insert_epi32(lo, (int)c[p[2]], 2);
    hi = _mm_insert_epi32(hi, (int)c[p[6]], 2);
    lo = _mm_insert_epi32(lo, (int)c[p[3]], 3);
    hi = _mm_insert_epi32(hi, (int)c[p[7]], 3);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

template <class Layer>
QM_AVX2_INLINE __m256i avxLookup(const Layer& L, const uint8_t* p) {
    return avxLookup(L.colour, p);
}

// Lanes whose index is key green, from the indices alone when the palette has few such
// entries (then most blocks need no lookup at all).
struct AvxGreenIndices {
    int count;
    __m128i index[sizeof QM_MergeIndexed::greenIndex];
};

QM_AVX2_INLINE AvxGreenIndices avxGreenIndices(const QM_MergeIndexed& L) {
    AvxGreenIndices t{L.greenCount, {}};
    for (int k = 0; k < t.count && k < (int)sizeof L.greenIndex; ++k) t.index[k] = _mm_set1_epi8((char)L.greenIndex[k]);
    return t;
}

// Lanes of `open` that layer L fills: its colours go into base, its green lanes stay open.
QM_AVX2_INLINE void avxOverlayIndexed(const QM_MergeIndexed& L, const AvxGreenIndices& t, const uint8_t* pixels,
                                      __m256i green, __m256i& base, __m256i& open) {
    const __m128i idx = _mm_loadl_epi64((const __m128i*)pixels);
    if (t.count <= (int)sizeof QM_MergeIndexed::greenIndex) {
        __m128i hit = _mm_setzero_si128();
        for (int k = 0; k < t.count; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(idx, t.index[k]));
        const __m256i g = _mm256_cvtepi8_epi32(hit);
        const __m256i take = _mm256_andnot_si256(g, open);
        if (avxNone(take)) return;
        base = _mm256_blendv_epi8(base, avxLookup(L, pixels), take);
        open = _mm256_and_si256(open, g);
        return;
    }
    const __m256i c = avxLookup(L, pixels);
    base = _mm256_blendv_epi8(base, c, open);
    open = _mm256_and_si256(open, _mm256_cmpeq_epi32(c, green));
}

// blend16 on 32 bytes (see there); lanes' top bytes have amount 0 and stay 0.
QM_AVX2_INLINE __m256i avxBlend(__m256i A, __m256i C, __m256i B, uint32_t* fixBits) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k255 = _mm256_set1_epi16(255);
    const __m256i div255 = _mm256_set1_epi16((short)0x8081);
    const __m256i trivialA =
        _mm256_or_si256(_mm256_cmpeq_epi8(A, zero), _mm256_cmpeq_epi8(A, _mm256_set1_epi8((char)-1)));
    __m256i q[2], odd[2];
    for (int h = 0; h < 2; ++h) {
        __m256i a = h ? _mm256_unpackhi_epi8(A, zero) : _mm256_unpacklo_epi8(A, zero);
        __m256i c = h ? _mm256_unpackhi_epi8(C, zero) : _mm256_unpacklo_epi8(C, zero);
        __m256i b = h ? _mm256_unpackhi_epi8(B, zero) : _mm256_unpacklo_epi8(B, zero);
        __m256i s = _mm256_add_epi16(_mm256_mullo_epi16(a, c), _mm256_mullo_epi16(_mm256_sub_epi16(k255, a), b));
        q[h] = _mm256_srli_epi16(_mm256_mulhi_epu16(s, div255), 7);
        __m256i exact = _mm256_cmpeq_epi16(s, _mm256_mullo_epi16(q[h], k255));
        odd[h] = _mm256_andnot_si256(_mm256_cmpeq_epi16(s, zero), exact);
    }
    *fixBits = (uint32_t)_mm256_movemask_epi8(_mm256_andnot_si256(trivialA, _mm256_packs_epi16(odd[0], odd[1])));
    return _mm256_packus_epi16(q[0], q[1]);
}

// The layer pointers are copied into locals: every byte store could alias the sources'
// fields otherwise, and they would be read again after each one.
// avxBlend with the flagged bytes settled by the exact formula, which gives that quotient
// or one less. Only the bytes that drop are patched, as a vector, so the result is never
// read back through memory.
QM_AVX2_INLINE __m256i avxBlendExact(__m256i A, __m256i C, __m256i B) {
    uint32_t fix;
    __m256i mixed = avxBlend(A, C, B, &fix);
    if (!fix) return mixed;
    alignas(32) uint8_t a[32], c[32], b[32], q[32];
    _mm256_store_si256((__m256i*)a, A);
    _mm256_store_si256((__m256i*)c, C);
    _mm256_store_si256((__m256i*)b, B);
    _mm256_store_si256((__m256i*)q, mixed);
    uint32_t drop = 0;
    for (; fix; fix &= fix - 1) {
        int k = __builtin_ctz(fix);
        if (blend(a[k], c[k], b[k]) != q[k]) drop |= 1u << k;
    }
    return drop ? _mm256_sub_epi8(mixed, avxBitsToOnes(drop)) : mixed;
}

__attribute__((target("avx2"), force_align_arg_pointer, noinline)) size_t blendBytesAvx2(const uint8_t* amount,
                                                                                         const uint8_t* colour,
                                                                                         const uint8_t* base,
                                                                                         uint8_t* out, size_t n) {
    size_t k = 0;
    for (; k + 32 <= n; k += 32) {
        const __m256i r = avxBlendExact(_mm256_loadu_si256((const __m256i*)(amount + k)),
                                        _mm256_loadu_si256((const __m256i*)(colour + k)),
                                        _mm256_loadu_si256((const __m256i*)(base + k)));
        _mm256_storeu_si256((__m256i*)(out + k), r);
    }
    return k;
}

// For one blend amount a, with weights Wa and Wr as in BlendWeights: Ea = 255 Wa - 2^32 a and
// Er = 255 Wr - 2^32 (255 - a), halved (both are even, and the halves fit 16 bits). The
// blend of colour c over base b is floor(S / 255) with S = a c + (255 - a) b, except where
// 255 divides S and Ea c + Er b < 0: there it is one less.
struct BlendErrors {
    int16_t amount[256] = {};
    int16_t rest[256] = {};
    constexpr BlendErrors() {
        for (int a = 0; a < 256; ++a) {
            amount[a] = (int16_t)(((int64_t)255 * (int64_t)kWeights.amount[a] - ((int64_t)a << 32)) / 2);
            rest[a] = (int16_t)(((int64_t)255 * (int64_t)kWeights.rest[a] - ((int64_t)(255 - a) << 32)) / 2);
        }
    }
};
constexpr BlendErrors kErrors;

constexpr bool blendErrorsFit() {
    for (int a = 0; a < 256; ++a)
        for (int64_t e : {(int64_t)255 * (int64_t)kWeights.amount[a] - ((int64_t)a << 32),
                          (int64_t)255 * (int64_t)kWeights.rest[a] - ((int64_t)(255 - a) << 32)})
            if (e % 2 != 0 || e / 2 < INT16_MIN || e / 2 > INT16_MAX) return false;
    return true;
}
static_assert(blendErrorsFit(), "the halved blend errors must be exact and fit 16 bits");

// Runs of 32 marked pixels where one layer supplies every pixel and layer 5 holds one index
// (most of a game frame: a background, a picture, the inside of a dialog box) are merged
// without deciding pixel by pixel. Anything else goes to the 8-pixel blocks.
struct AvxSpan {
    // What the runs read, held by value: a store to the composite could otherwise alias any
    // of it and have it read again after every block. Upper layers are numbered 0 (layer 7),
    // 1 (layer 4), 2 (layer 3) and 3 (layer 2).
    struct Indexed {
        const uint8_t* pixels;
        const uint32_t* colour;
        const uint8_t* green;
    };
    struct Sources {
        const uint8_t* upper[4];
        QM_MergePainted painted[4];
        Indexed i0, i1, i5, i6;
    } S;
    __m256i green0, green1, green2;  // key green as bytes, in the phases of a span's three rows
    // The key-green indices of layers 1, 0 and 5, broadcast once rather than at every test.
    struct GreenIndices {
        int count;
        __m256i index[sizeof QM_MergeIndexed::greenIndex];
    };
    GreenIndices t1, t0, t5;
    // One amount over a span: its lanes, their halves widened, and its exact-blend terms:
    // per channel Ea and Er, or, where Er = -Ea, only the sign of Ea.
    enum Exact { ExactAlways, ExactBySign, ExactByErrors };
    struct Amount {
        __m256i lo, hi, restLo, restHi, errors, errorSigns;
        Exact mode;
    };
    int amountIndex = -1;
    Amount amount;

    QM_AVX2_INLINE static GreenIndices greenIndicesOf(const QM_MergeIndexed& L) {
        GreenIndices t{L.greenCount, {}};
        for (int k = 0; k < t.count && k < (int)sizeof L.greenIndex; ++k)
            t.index[k] = _mm256_set1_epi8((char)L.greenIndex[k]);
        return t;
    }

    QM_AVX2_INLINE explicit AvxSpan(const QM_MergeSources& sources)
        : t1(greenIndicesOf(sources.i1)), t0(greenIndicesOf(sources.i0)), t5(greenIndicesOf(sources.i5)) {
        auto indexed = [](const QM_MergeIndexed& L) { return Indexed{L.pixels, L.colour, L.green}; };
        S = Sources{{sources.l7, sources.l4, sources.l3, sources.l2},
                    {sources.p7, sources.p4, sources.p3, sources.p2},
                    indexed(sources.i0),
                    indexed(sources.i1),
                    indexed(sources.i5),
                    indexed(sources.i6)};
        alignas(32) uint8_t g[96];
        for (int k = 0; k < 96; ++k) g[k] = k % 3 == 1 ? 0xFF : 0;
        green0 = _mm256_load_si256((const __m256i*)g);
        green1 = _mm256_load_si256((const __m256i*)(g + 32));
        green2 = _mm256_load_si256((const __m256i*)(g + 64));
    }

    enum Cover { AllGreen, NoGreen, Mixed };

    // Byte k of row r is 0xFF where byte 32 r + k at p is as in key green.
    QM_AVX2_INLINE void greenRows(const uint8_t* p, __m256i e[3]) const {
        e[0] = _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)p), green0);
        e[1] = _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)(p + 32)), green1);
        e[2] = _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)(p + 64)), green2);
    }

    // 0xFF in every byte position where all three rows of 96 bytes at p hold key green.
    QM_AVX2_INLINE __m256i greenBytes96(const uint8_t* p) const {
        __m256i e[3];
        greenRows(p, e);
        return _mm256_and_si256(e[0], _mm256_and_si256(e[1], e[2]));
    }

    // How 32 pixels (96 bytes) of a 24-bit layer stand against key green.
    QM_AVX2_INLINE Cover cover24(const uint8_t* p) const {
        __m256i e[3];
        greenRows(p, e);
        const uint32_t m0 = (uint32_t)_mm256_movemask_epi8(e[0]), m1 = (uint32_t)_mm256_movemask_epi8(e[1]),
                       m2 = (uint32_t)_mm256_movemask_epi8(e[2]);
        if ((m0 & m1 & m2) == 0xFFFFFFFFu) return AllGreen;
        // A pixel is green where all three of its bytes are: bits 3k, 3k + 1 and 3k + 2 of
        // the 96 bits, held in two words (lo: bits 0-63, hi: 64-95).
        const uint64_t lo = (uint64_t)m0 | (uint64_t)m1 << 32, hi = m2;
        const uint64_t lo1 = lo >> 1 | hi << 63, lo2 = lo >> 2 | hi << 62;
        const uint64_t greenLo = lo & lo1 & lo2 & 0x9249249249249249ull, greenHi = hi & (hi >> 1) & (hi >> 2) & 0x24924924ull;
        return (greenLo | greenHi) == 0 ? NoGreen : Mixed;
    }

    // Bit k set where index k of the 32 at p is key green in L; false when L has too many
    // green entries to test this way.
    QM_AVX2_INLINE static bool greenIndices32(const GreenIndices& t, const uint8_t* p, uint32_t& bits) {
        if (t.count > (int)sizeof QM_MergeIndexed::greenIndex) return false;
        const __m256i idx = _mm256_loadu_si256((const __m256i*)p);
        if (t.count == 1) {  // the usual palette: one transparent entry
            bits = (uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(idx, t.index[0]));
            return true;
        }
        __m256i hit = _mm256_setzero_si256();
        for (int k = 0; k < t.count; ++k) hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(idx, t.index[k]));
        bits = (uint32_t)_mm256_movemask_epi8(hit);
        return true;
    }

    // Lane masks of 8 bits of `bits` starting at bit 8k.
    QM_AVX2_INLINE static __m256i laneMask(uint32_t bits, int k) {
        const __m256i bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        const __m256i v = _mm256_set1_epi32((int)((bits >> (8 * k)) & 0xFF));
        return _mm256_cmpeq_epi32(_mm256_and_si256(v, bit), bit);
    }

    QM_AVX2_INLINE void useAmount(int index) {
        if (index == amountIndex) return;
        amountIndex = index;
        const uint32_t colour = S.i5.colour[index];
        const __m256i A = _mm256_set1_epi32((int)colour);
        const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255);
        amount.lo = _mm256_unpacklo_epi8(A, zero);
        amount.hi = _mm256_unpackhi_epi8(A, zero);
        amount.restLo = _mm256_sub_epi16(k255, amount.lo);
        amount.restHi = _mm256_sub_epi16(k255, amount.hi);
        int16_t e[16] = {}, sign[16] = {};
        bool bySign = true, always = true;
        for (int c = 0; c < 3; ++c) {
            const uint8_t a = (uint8_t)(colour >> (8 * c));
            const int16_t ea = kErrors.amount[a], er = kErrors.rest[a];
            e[2 * c] = ea;
            e[2 * c + 1] = er;
            if (ea >= 0 && er >= 0) continue;  // never below the quotient
            always = false;
            if (er == -ea) sign[c] = ea > 0 ? 1 : -1;
            else bySign = false;
        }
        for (int k = 8; k < 16; ++k) e[k] = e[k - 8];
        for (int k = 4; k < 16; ++k) sign[k] = sign[k - 4];
        amount.errors = _mm256_loadu_si256((const __m256i*)e);
        amount.errorSigns = _mm256_loadu_si256((const __m256i*)sign);
        amount.mode = always ? ExactAlways : bySign ? ExactBySign : ExactByErrors;
    }

    // How a run blends: not at all, or with one amount by one of its exact modes.
    enum Blend { BlendNone, BlendAlways, BlendBySign, BlendByErrors };

    // The blend of 8 lanes of colour over base with the span's one amount, exactly. Where
    // the float sum lands below a multiple of 255 it is floor((S - 1) / 255), so S is
    // lowered by one wherever Ea c + Er b < 0 (which needs S > 0) before dividing.
    template <Blend blend>
    QM_AVX2_INLINE static __m256i blendLanes(const Amount& A, __m256i C, __m256i B) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i div255 = _mm256_set1_epi16((short)0x8081);
        __m256i q[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i c = h ? _mm256_unpackhi_epi8(C, zero) : _mm256_unpacklo_epi8(C, zero);
            const __m256i b = h ? _mm256_unpackhi_epi8(B, zero) : _mm256_unpacklo_epi8(B, zero);
            __m256i s = _mm256_add_epi16(_mm256_mullo_epi16(h ? A.hi : A.lo, c),
                                         _mm256_mullo_epi16(h ? A.restHi : A.restLo, b));
            if constexpr (blend == BlendBySign) {
                s = _mm256_add_epi16(s, _mm256_cmpgt_epi16(zero, _mm256_sign_epi16(_mm256_sub_epi16(c, b), A.errorSigns)));
            } else if constexpr (blend == BlendByErrors) {
                const __m256i below0 = _mm256_cmpgt_epi32(zero, _mm256_madd_epi16(_mm256_unpacklo_epi16(c, b), A.errors));
                const __m256i below1 = _mm256_cmpgt_epi32(zero, _mm256_madd_epi16(_mm256_unpackhi_epi16(c, b), A.errors));
                s = _mm256_add_epi16(s, _mm256_packs_epi32(below0, below1));
            }
            q[h] = _mm256_srli_epi16(_mm256_mulhi_epu16(s, div255), 7);
        }
        return _mm256_packus_epi16(q[0], q[1]);
    }

    // 8 lanes to 24 bytes at p; the 8 bytes after them are written too (the next lanes'
    // store follows).
    QM_AVX2_INLINE static void store24Over(uint8_t* p, __m256i v) { _mm256_storeu_si256((__m256i*)p, avxPack24(v)); }

    // Where the base colours of a run come from: an upper layer with no green pixel, or the
    // indexed layers; over it the painted upper layers above that were green in places when
    // planned, lowest first, then layer 7. Those found all green must stay so. A copy run is
    // one upper layer as it stands.
    enum Source { From24, FromIndexed, Copy };
    // Which indexed layers give a span's base: layer 1 alone, layer 0 alone, or each where
    // layer 1 is green. Checked span by span, so a run goes on across the edge of layer 1.
    enum Base { Base24, Base1, Base0, Base1Or0 };
    struct Plan {
        Source source = From24;
        int source24 = -1;  // the upper layer that is the source (From24, Copy)
        int overlays = 0;
        int overlay[3] = {};  // highest first
        bool top = false;
        int greens = 0;
        int green[4] = {};  // painted upper layers above the source found all green
        Base base = Base1;
        uint32_t green1 = 0;
        bool blends = false;
        uint8_t index5 = 0;
        uint32_t blend5 = 0;  // the pixels that blend, where layer 5 is index5 (else green)
        // Consecutive spans where the layers over the source hid it entirely, or were all
        // green: either way another plan would do better.
        int hidden = 0, clear = 0;
        int64_t until = INT64_MAX;  // where the set of layers that may be painted changes
    };

    // The upper layers that may be painted in the spans from `from` to `until`, highest
    // first: the same for every span planned there.
    struct PaintedSet {
        int64_t from = 1, until = 0;
        int count = 0;
        int layer[4] = {};
    };
    PaintedSet painted;

    QM_AVX2_INLINE const PaintedSet& paintedAt(int64_t i) {
        if (i >= painted.from && i < painted.until) return painted;
        painted.from = i;
        painted.until = INT64_MAX;
        painted.count = 0;
        for (int n = 0; n < 4; ++n) {
            const QM_MergePainted& p = S.painted[n];
            if (i + 32 > p.from && i < p.to) {
                painted.layer[painted.count++] = n;
                painted.until = std::min(painted.until, p.to);
            } else if (i + 32 <= p.from) {
                painted.until = std::min(painted.until, p.from - 31);
            }
        }
        return painted;
    }

    // A plan's pointers as locals of the run, which no store to the composite can reach.
    struct Reads {
        const uint8_t* source24;
        const uint8_t* overlay[3];
        int overlays;
        const uint8_t* top;
        const uint8_t *pixels1, *pixels0, *pixels5, *pixels6;
        const uint32_t *colour1, *colour0, *colour6;
    };

    QM_AVX2_INLINE Reads reads(const Plan& P) const {
        Reads R{P.source24 >= 0 ? S.upper[P.source24] : nullptr,
                {},
                P.overlays,
                P.top ? S.upper[0] : nullptr,
                S.i1.pixels,
                S.i0.pixels,
                S.i5.pixels,
                S.i6.pixels,
                S.i1.colour,
                S.i0.colour,
                S.i6.colour};
        for (int n = 0; n < P.overlays; ++n) R.overlay[n] = S.upper[P.overlay[n]];
        return R;
    }

    // How the layers over the source stood in a span.
    enum Layering { Partly, Hidden, Clear };

    // One span of a run.
    template <Base source, Blend blend, bool layered>
    QM_AVX2_INLINE static Layering lanes(const Reads& R, const Amount& A, uint32_t green1, uint32_t blend5,
                                         uint8_t* out, int64_t i) {
        const int64_t o = i * 3;
        const __m256i green = _mm256_set1_epi32((int)kGreen24);
        __m256i shown = _mm256_setzero_si256(), always = _mm256_set1_epi32(-1);
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const int64_t j = i + 8 * k;
            __m256i base;
            if constexpr (source == Base24)
                base = avxLoad24(R.source24 + o + 24 * k);
            else if constexpr (source == Base1)
                base = avxLookup(R.colour1, R.pixels1 + j);
            else if constexpr (source == Base0)
                base = avxLookup(R.colour0, R.pixels0 + j);
            else
                base = _mm256_blendv_epi8(avxLookup(R.colour1, R.pixels1 + j), avxLookup(R.colour0, R.pixels0 + j),
                                          laneMask(green1, k));
            __m256i through = _mm256_set1_epi32(-1);  // lanes where the source shows
            if constexpr (layered)
                for (int n = R.overlays - 1; n >= 0; --n) {
                    const __m256i v = avxLoad24(R.overlay[n] + o + 24 * k);
                    const __m256i g = _mm256_cmpeq_epi32(v, green);
                    base = _mm256_blendv_epi8(v, base, g);
                    through = _mm256_and_si256(through, g);
                }
            if constexpr (blend != BlendNone) {
                const __m256i mixed = blendLanes<blend>(A, avxLookup(R.colour6, R.pixels6 + j), base);
                base = blend5 == 0xFFFFFFFFu ? mixed : _mm256_blendv_epi8(base, mixed, laneMask(blend5, k));
            }
            if (layered && R.top) {
                const __m256i v = avxLoad24(R.top + o + 24 * k);
                const __m256i g = _mm256_cmpeq_epi32(v, green);
                base = _mm256_blendv_epi8(v, base, g);
                through = _mm256_and_si256(through, g);
            }
            if constexpr (layered) {
                shown = _mm256_or_si256(shown, through);
                always = _mm256_and_si256(always, through);
            }
            if (k < 3)
                store24Over(out + o + 24 * k, base);
            else
                avxStore24(out + o + 24 * k, base);
        }
        if (!layered) return Partly;
        return avxNone(shown) ? Hidden : _mm256_testc_si256(always, _mm256_set1_epi32(-1)) ? Clear : Partly;
    }

    QM_AVX2_INLINE static void copy96(uint8_t* out, const uint8_t* from) {
        for (int k = 0; k < 96; k += 32)
            _mm256_storeu_si256((__m256i*)(out + k), _mm256_loadu_si256((const __m256i*)(from + k)));
    }

    // Works out how to merge the 32 pixels from pixel i as one run; false if they are not one.
    QM_AVX2_INLINE bool plan(int64_t i, Plan& P) {
        const int64_t o = i * 3;
        // Only the upper layers that may be painted here are read. The highest with no green
        // pixel is the source; those above it that are green in places go over it whatever
        // they hold further on, so a run goes on across their edges.
        const PaintedSet& painted = paintedAt(i);
        P.until = painted.until;
        for (int c = 0; c < painted.count; ++c) {
            const int n = painted.layer[c];
            const Cover cover = cover24(S.upper[n] + o);
            if (cover == NoGreen) {
                P.source24 = n;
                if (n == 0) {  // layer 7 hides everything: no more to know
                    P.source = Copy;
                    return true;
                }
                break;
            }
            if (cover == AllGreen) P.green[P.greens++] = n;
            else if (n == 0) P.top = true;
            else P.overlay[P.overlays++] = n;
        }
        if (P.source24 < 0) {
            // Layer 1 where it is not green and layer 0 elsewhere, which must have colours.
            if (!indexedBase(S.i1.pixels + i, S.i0.pixels + i, P)) return false;
            P.source = FromIndexed;
        }
        // Layer 5 holds one index, or one amount in some pixels and key green in the rest (the
        // edges of a dialog box).
        const uint8_t* p5 = S.i5.pixels + i;
        const __m256i v5 = _mm256_loadu_si256((const __m256i*)p5);
        P.index5 = p5[0];
        P.blend5 = (uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(v5, _mm256_set1_epi8((char)P.index5)));
        if (P.blend5 == 0xFFFFFFFFu) {
            P.blends = !S.i5.green[P.index5];
        } else {
            uint32_t green5;
            if (!greenIndices32(t5, p5, green5) || green5 == 0xFFFFFFFFu) return false;
            P.index5 = p5[__builtin_ctz(~green5)];
            P.blend5 = (uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(v5, _mm256_set1_epi8((char)P.index5)));
            if ((P.blend5 | green5) != 0xFFFFFFFFu) return false;
            P.blends = true;
        }
        if (P.blends) useAmount(P.index5);
        if (P.source == From24 && !P.overlays && !P.top && !P.blends) P.source = Copy;
        return true;
    }

    // Which indexed layers give the 32 pixels at p1 and p0; false where a pixel is green in
    // both (this way cannot keep it), or a layer has too many green entries.
    QM_AVX2_INLINE bool indexedBase(const uint8_t* p1, const uint8_t* p0, Plan& P) const {
        uint32_t green1, green0;
        if (!greenIndices32(t1, p1, green1)) return false;
        if (green1 == 0) {
            P.base = Base1;
            return true;
        }
        if (!greenIndices32(t0, p0, green0) || (green0 & green1) != 0) return false;
        P.base = green1 == 0xFFFFFFFFu ? Base0 : Base1Or0;
        P.green1 = green1;
        return true;
    }

    QM_AVX2_INLINE static bool fullyMarked(const uint8_t* mask) {
        const __m256i m = _mm256_loadu_si256((const __m256i*)mask);
        return _mm256_movemask_epi8(_mm256_cmpeq_epi8(m, _mm256_setzero_si256())) == 0;
    }

    // Whether the 32 pixels from i follow plan P as the run it was made for did; index5 is
    // the plan's layer-5 index in every byte. The layers over the source may hold anything,
    // but a run where they hid it, or were all green, in two spans running stops for a better
    // plan.
    template <Source source, Blend blend>
    QM_AVX2_INLINE bool follows(const Reads& R, int64_t i, Plan& P, __m256i index5) const {
        if (i >= P.until || P.hidden >= 2 || P.clear >= 2) return false;
        if (P.greens) {
            __m256i all = _mm256_set1_epi8(-1);
            for (int c = 0; c < P.greens; ++c) all = _mm256_and_si256(all, greenBytes96(S.upper[P.green[c]] + i * 3));
            if (_mm256_movemask_epi8(all) != -1) return false;
        }
        if constexpr (source != FromIndexed)
            if (cover24(R.source24 + i * 3) != NoGreen) return false;
        if (source == Copy && P.source24 == 0) return true;
        if constexpr (source == FromIndexed)
            if (!indexedBase(R.pixels1 + i, R.pixels0 + i, P)) return false;
        const __m256i v = _mm256_loadu_si256((const __m256i*)(R.pixels5 + i));
        const uint32_t same = (uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, index5));
        if constexpr (blend != BlendNone) {
            if (same != 0xFFFFFFFFu) {
                uint32_t green5;
                if (!greenIndices32(t5, R.pixels5 + i, green5) || (same | green5) != 0xFFFFFFFFu) return false;
            }
            P.blend5 = same;
            return true;
        }
        return same == 0xFFFFFFFFu;
    }

    template <Source source, Blend blend, bool layered>
    QM_AVX2_INLINE int64_t runAs(uint8_t* out, uint8_t* mask, int64_t i, int64_t end, Plan& P) const {
        const Reads R = reads(P);
        Amount A;
        if constexpr (blend != BlendNone) A = amount;
        const __m256i index5 = _mm256_set1_epi8((char)P.index5);
        do {
            Layering layering = Partly;
            if constexpr (source == Copy) {
                copy96(out + i * 3, R.source24 + i * 3);
            } else if constexpr (source == From24) {
                layering = lanes<Base24, blend, layered>(R, A, P.green1, P.blend5, out, i);
            } else {
                switch (P.base) {
                    case Base1: layering = lanes<Base1, blend, layered>(R, A, P.green1, P.blend5, out, i); break;
                    case Base0: layering = lanes<Base0, blend, layered>(R, A, P.green1, P.blend5, out, i); break;
                    default: layering = lanes<Base1Or0, blend, layered>(R, A, P.green1, P.blend5, out, i); break;
                }
            }
            if constexpr (layered) {
                P.hidden = layering == Hidden ? P.hidden + 1 : 0;
                P.clear = layering == Clear ? P.clear + 1 : 0;
            }
            _mm256_storeu_si256((__m256i*)(mask + i), _mm256_setzero_si256());
            i += 32;
        } while (i + 32 <= end && fullyMarked(mask + i) && follows<source, blend>(R, i, P, index5));
        return i;
    }

    template <Source source, bool layered>
    QM_AVX2_INLINE int64_t runFrom(uint8_t* out, uint8_t* mask, int64_t i, int64_t end, Plan& P) const {
        if (!P.blends) return runAs<source, BlendNone, layered>(out, mask, i, end, P);
        switch (amount.mode) {
            case ExactAlways: return runAs<source, BlendAlways, layered>(out, mask, i, end, P);
            case ExactBySign: return runAs<source, BlendBySign, layered>(out, mask, i, end, P);
            case ExactByErrors: return runAs<source, BlendByErrors, layered>(out, mask, i, end, P);
        }
        return i;
    }

    template <Source source>
    QM_AVX2_INLINE int64_t runFrom(uint8_t* out, uint8_t* mask, int64_t i, int64_t end, Plan& P) const {
        return P.overlays || P.top ? runFrom<source, true>(out, mask, i, end, P)
                                   : runFrom<source, false>(out, mask, i, end, P);
    }

    // Merges the run at i by plan P and every following run that keeps to it; returns the
    // first pixel after them.
    QM_AVX2_INLINE int64_t run(uint8_t* out, uint8_t* mask, int64_t i, int64_t end, Plan& P) const {
        switch (P.source) {
            case Copy: return runAs<Copy, BlendNone, false>(out, mask, i, end, P);
            case From24: return runFrom<From24>(out, mask, i, end, P);
            case FromIndexed: return runFrom<FromIndexed>(out, mask, i, end, P);
        }
        return i;
    }
};

// Merges runs from pixel i on, up to `end`, for as long as the spans are fully marked such
// runs or not marked at all; returns where it stopped.
__attribute__((target("avx2"), noinline)) int64_t mergeRuns(AvxSpan& span, uint8_t* out, uint8_t* mask, int64_t i,
                                                           int64_t end) {
    while (i + 32 <= end) {
        const __m256i m = _mm256_loadu_si256((const __m256i*)(mask + i));
        const uint32_t clear = (uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(m, _mm256_setzero_si256()));
        if (clear == 0xFFFFFFFFu) {
            i += 32;
            continue;
        }
        AvxSpan::Plan P;
        if (clear != 0 || !span.plan(i, P)) break;
        i = span.run(out, mask, i, end, P);
    }
    return i;
}

__attribute__((target("avx2"), force_align_arg_pointer, noinline)) void mergeAvx2(const QM_MergeSources& S,
                                                                                   uint8_t* out, uint8_t* mask,
                                                                                   int64_t count) {
    const int64_t blocks = count / 8;
    // Blocks whose 32-byte loads of a 24-bit layer stay inside it.
    const int64_t packedBlocks = count * 3 >= 32 ? (count * 3 - 32) / 24 + 1 : 0;
    const __m256i greenBytes = _mm256_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0,  //
                                                -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
    const __m256i green = _mm256_set1_epi32((int)kGreen24);
    const __m256i ones = _mm256_set1_epi32(-1);
    const AvxGreenIndices t1 = avxGreenIndices(S.i1), t0 = avxGreenIndices(S.i0), t5 = avxGreenIndices(S.i5);
    const uint8_t *const l7 = S.l7, *const l4 = S.l4, *const l3 = S.l3, *const l2 = S.l2;
    const uint8_t *const p1 = S.i1.pixels, *const p0 = S.i0.pixels, *const p5 = S.i5.pixels, *const p6 = S.i6.pixels;
    AvxSpan span(S);
    int64_t blockByBlock = 0;
    for (int64_t b = 0; b < blocks; ++b) {
        const int64_t i = b * 8;
        // Most frames mark a control or two: step over clear mask 256, then 32 bytes at a time.
        if ((b & 31) == 0) {
            int64_t clear = b;
            while (clear + 32 <= blocks && avxClear256(mask + clear * 8)) clear += 32;
            if (clear != b) {
                b = clear - 1;
                continue;
            }
        }
        if ((b & 3) == 0 && b + 4 <= blocks) {
            const __m256i m = _mm256_loadu_si256((const __m256i*)(mask + i));
            const uint32_t clear = (uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(m, _mm256_setzero_si256()));
            if (clear == 0xFFFFFFFFu) {
                b += 3;
                continue;
            }
            if (b >= blockByBlock) {
                const int64_t stop = mergeRuns(span, out, mask, i, count);
                if (stop != i) {  // the span at stop is no run either: do not plan it again
                    b = stop / 8 - 1;
                    blockByBlock = stop / 8 + 4;
                    continue;
                }
                blockByBlock = b + 4;  // this span goes block by block, then runs are tried again
            }
        }
        const __m128i m8 = _mm_loadl_epi64((const __m128i*)(mask + i));
        const __m256i marked =
            _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_cvtepu8_epi32(m8), _mm256_setzero_si256()), ones);
        if (avxNone(marked)) continue;
        _mm_storel_epi64((__m128i*)(mask + i), _mm_setzero_si128());
        const int64_t o = i * 3;

        // Mostly layers 7, 4, 3 and 2 are all green together: one test of their bytes as
        // stored, before any of them is spread into lanes. It reads 8 bytes past the block.
        auto unpainted = [&](const QM_MergePainted& p) { return i + 8 <= p.from || i >= p.to; };
        bool upperGreen = unpainted(S.p7) && unpainted(S.p4) && unpainted(S.p3) && unpainted(S.p2);
        if (!upperGreen && b < packedBlocks) {
            __m256i e = _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)(l7 + o)), greenBytes);
            e = _mm256_and_si256(e, _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)(l4 + o)), greenBytes));
            e = _mm256_and_si256(e, _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)(l3 + o)), greenBytes));
            e = _mm256_and_si256(e, _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i*)(l2 + o)), greenBytes));
            upperGreen = ((uint32_t)_mm256_movemask_epi8(e) & 0xFFFFFFu) == 0xFFFFFFu;
        }
        const __m256i top = upperGreen ? green : avxLoad24(l7 + o);
        // need: marked lanes where layer 7 is green; open: those still without a base colour.
        const __m256i need = upperGreen ? marked : _mm256_and_si256(marked, _mm256_cmpeq_epi32(top, green));
        __m256i res = top, open = need;
        if (!avxNone(need)) {
            __m256i base = green;
            if (!upperGreen) {
                base = avxLoad24(l4 + o);
                open = _mm256_and_si256(open, _mm256_cmpeq_epi32(base, green));
                if (!avxNone(open)) {
                    const __m256i c = avxLoad24(l3 + o);
                    base = _mm256_blendv_epi8(base, c, open);
                    open = _mm256_and_si256(open, _mm256_cmpeq_epi32(c, green));
                }
                if (!avxNone(open)) {
                    const __m256i c = avxLoad24(l2 + o);
                    base = _mm256_blendv_epi8(base, c, open);
                    open = _mm256_and_si256(open, _mm256_cmpeq_epi32(c, green));
                }
            }
            if (!avxNone(open)) avxOverlayIndexed(S.i1, t1, p1 + i, green, base, open);
            if (!avxNone(open)) avxOverlayIndexed(S.i0, t0, p0 + i, green, base, open);
            const __m256i based = _mm256_andnot_si256(open, need);
            if (!avxNone(based)) {
                __m256i A = green, blendSet = based;
                const __m128i idx5 = _mm_loadl_epi64((const __m128i*)(p5 + i));
                const __m128i first5 = _mm_set1_epi8((char)p5[i]);
                if ((_mm_movemask_epi8(_mm_cmpeq_epi8(idx5, first5)) & 0xFF) == 0xFF) {
                    // One amount over the block, as under a dialog box: no lookups.
                    if (!S.i5.green[p5[i]]) A = _mm256_set1_epi32((int)S.i5.colour[p5[i]]);
                    else blendSet = _mm256_setzero_si256();
                } else {
                    avxOverlayIndexed(S.i5, t5, p5 + i, green, A, blendSet);
                    // blendSet now holds the lanes where layer 5 is green: the others blend.
                    blendSet = _mm256_andnot_si256(blendSet, based);
                }
                if (!avxNone(blendSet)) {
                    const __m256i C = avxLookup(S.i6, p6 + i);
                    const __m256i mixed = avxBlendExact(A, C, base);
                    base = _mm256_blendv_epi8(base, mixed, blendSet);
                }
            }
            res = _mm256_blendv_epi8(top, base, need);
        }
        // Unmarked lanes and those with nothing below keep the old pixel.
        const __m256i keep = _mm256_or_si256(_mm256_xor_si256(marked, ones), open);
        if (!avxNone(keep)) res = _mm256_blendv_epi8(res, avxLoad24(out + o), keep);
        avxStore24(out + o, res);
    }
}

#endif

}  // namespace

uint8_t QM_BlendChannel(uint8_t amount, uint8_t colour, uint8_t base) { return blend(amount, colour, base); }

QM_MergePath QM_MergeBestPath() {
#if QM_MERGE_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return QM_MergePath::Avx2;
#endif
#if defined(__SSE2__)
    return QM_MergePath::Sse2;
#else
    return QM_MergePath::Portable;
#endif
}

void QM_MergeMarkedBy(QM_MergePath path, const QM_MergeSources& S, uint8_t* out, uint8_t* mask, int64_t count) {
    if (path > QM_MergeBestPath()) path = QM_MergeBestPath();
    int64_t done = 0;
#if QM_MERGE_AVX2
    if (path == QM_MergePath::Avx2) {
        mergeAvx2(S, out, mask, count);
        done = count / 8 * 8;
    }
#endif
#if defined(__SSE2__)
    if (path == QM_MergePath::Sse2) {
        mergeWide(S, out, mask, count / 16);
        done = count / 16 * 16;
    }
#endif
    mergeScalar(S, out, mask, done, count);
}

void QM_MergeMarked(const QM_MergeSources& S, uint8_t* out, uint8_t* mask, int64_t count) {
    QM_MergeMarkedBy(QM_MergeBestPath(), S, out, mask, count);
}

void QM_BlendBytesBy(QM_MergePath path, const uint8_t* amount, const uint8_t* colour, const uint8_t* base,
                     uint8_t* out, size_t n) {
    if (path > QM_MergeBestPath()) path = QM_MergeBestPath();
    size_t k = 0;
#if QM_MERGE_AVX2
    if (path == QM_MergePath::Avx2) k = blendBytesAvx2(amount, colour, base, out, n);
#endif
#if defined(__SSE2__)
    for (; path >= QM_MergePath::Sse2 && k + 16 <= n; k += 16) {
        uint32_t fix;
        __m128i r = blend16(_mm_loadu_si128((const __m128i*)(amount + k)), _mm_loadu_si128((const __m128i*)(colour + k)),
                            _mm_loadu_si128((const __m128i*)(base + k)), &fix);
        _mm_storeu_si128((__m128i*)(out + k), r);
        for (; fix; fix &= fix - 1) {
            int j = __builtin_ctz(fix);
            out[k + j] = blend(amount[k + j], colour[k + j], base[k + j]);
        }
    }
#endif
    for (; k < n; ++k) out[k] = blend(amount[k], colour[k], base[k]);
}

void QM_BlendBytes(const uint8_t* amount, const uint8_t* colour, const uint8_t* base, uint8_t* out, size_t n) {
    QM_BlendBytesBy(QM_MergeBestPath(), amount, colour, base, out, n);
}
