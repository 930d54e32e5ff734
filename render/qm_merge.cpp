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
template <class Layer>
QM_AVX2_INLINE __m256i avxLookup(const Layer& L, const uint8_t* p) {
    const uint32_t* c = L.colour;
    __m128i lo = _mm_cvtsi32_si128((int)c[p[0]]), hi = _mm_cvtsi32_si128((int)c[p[4]]);
    lo = _mm_insert_epi32(lo, (int)c[p[1]], 1);
    hi = _mm_insert_epi32(hi, (int)c[p[5]], 1);
    lo = _mm_insert_epi32(lo, (int)c[p[2]], 2);
    hi = _mm_insert_epi32(hi, (int)c[p[6]], 2);
    lo = _mm_insert_epi32(lo, (int)c[p[3]], 3);
    hi = _mm_insert_epi32(hi, (int)c[p[7]], 3);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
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
    // of it and have it read again after every block.
    struct Indexed {
        const uint8_t* pixels;
        const uint32_t* colour;
        const uint8_t* green;
    };
    struct Sources {
        const uint8_t *l2, *l3, *l4, *l7;
        QM_MergePainted p2, p3, p4, p7;
        Indexed i0, i1, i5, i6;
    } S;
    __m256i green0, green1, green2;  // key green as bytes, in the phases of a span's three rows
    AvxGreenIndices t1, t0;
    // One amount over a span: its lanes, their halves widened, and its exact-blend terms:
    // per channel Ea and Er, or, where Er = -Ea, only the sign of Ea.
    enum Exact { ExactAlways, ExactBySign, ExactByErrors };
    int amountIndex = -1;
    Exact exactMode = ExactAlways;
    __m256i amountLo, amountHi, restLo, restHi, errors, errorSigns;

    QM_AVX2_INLINE explicit AvxSpan(const QM_MergeSources& sources)
        : t1(avxGreenIndices(sources.i1)), t0(avxGreenIndices(sources.i0)) {
        auto indexed = [](const QM_MergeIndexed& L) { return Indexed{L.pixels, L.colour, L.green}; };
        S = Sources{sources.l2, sources.l3, sources.l4, sources.l7, sources.p2, sources.p3, sources.p4, sources.p7,
                    indexed(sources.i0), indexed(sources.i1), indexed(sources.i5), indexed(sources.i6)};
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
    QM_AVX2_INLINE static bool greenIndices32(const AvxGreenIndices& t, const uint8_t* p, uint32_t& bits) {
        if (t.count > (int)sizeof QM_MergeIndexed::greenIndex) return false;
        const __m256i idx = _mm256_loadu_si256((const __m256i*)p);
        if (t.count == 1) {  // the usual palette: one transparent entry
            bits = (uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(idx, _mm256_broadcastb_epi8(t.index[0])));
            return true;
        }
        __m256i hit = _mm256_setzero_si256();
        for (int k = 0; k < t.count; ++k) hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(idx, _mm256_broadcastb_epi8(t.index[k])));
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
        amountLo = _mm256_unpacklo_epi8(A, zero);
        amountHi = _mm256_unpackhi_epi8(A, zero);
        restLo = _mm256_sub_epi16(k255, amountLo);
        restHi = _mm256_sub_epi16(k255, amountHi);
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
        errors = _mm256_loadu_si256((const __m256i*)e);
        errorSigns = _mm256_loadu_si256((const __m256i*)sign);
        exactMode = always ? ExactAlways : bySign ? ExactBySign : ExactByErrors;
    }

    // The blend of 8 lanes of colour over base with the span's one amount, exactly. Where
    // the float sum lands below a multiple of 255 it is floor((S - 1) / 255), so S is
    // lowered by one wherever Ea c + Er b < 0 (which needs S > 0) before dividing.
    QM_AVX2_INLINE __m256i blendLanes(__m256i C, __m256i B) const {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i div255 = _mm256_set1_epi16((short)0x8081);
        __m256i q[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i c = h ? _mm256_unpackhi_epi8(C, zero) : _mm256_unpacklo_epi8(C, zero);
            const __m256i b = h ? _mm256_unpackhi_epi8(B, zero) : _mm256_unpacklo_epi8(B, zero);
            __m256i s = _mm256_add_epi16(_mm256_mullo_epi16(h ? amountHi : amountLo, c),
                                         _mm256_mullo_epi16(h ? restHi : restLo, b));
            if (exactMode == ExactBySign) {
                s = _mm256_add_epi16(s, _mm256_cmpgt_epi16(zero, _mm256_sign_epi16(_mm256_sub_epi16(c, b), errorSigns)));
            } else if (exactMode == ExactByErrors) {
                const __m256i below0 = _mm256_cmpgt_epi32(zero, _mm256_madd_epi16(_mm256_unpacklo_epi16(c, b), errors));
                const __m256i below1 = _mm256_cmpgt_epi32(zero, _mm256_madd_epi16(_mm256_unpackhi_epi16(c, b), errors));
                s = _mm256_add_epi16(s, _mm256_packs_epi32(below0, below1));
            }
            q[h] = _mm256_srli_epi16(_mm256_mulhi_epu16(s, div255), 7);
        }
        return _mm256_packus_epi16(q[0], q[1]);
    }

    // 8 lanes to 24 bytes at p; the 8 bytes after them are written too (the next lanes'
    // store follows).
    QM_AVX2_INLINE static void store24Over(uint8_t* p, __m256i v) { _mm256_storeu_si256((__m256i*)p, avxPack24(v)); }

    // Where the base colours of a run come from: one source below, then the 24-bit layers
    // above it that are green in places (lowest first), then layer 7 if it is. Upper layers
    // are numbered 0 (layer 7), 1 (layer 4), 2 (layer 3) and 3 (layer 2).
    enum Source { From24, From1, From0, From1Or0 };
    struct Plan {
        bool copy = false;  // the run is upper layer `source24` as it stands
        Source source = From24;
        int source24 = -1;
        int overlays = 0;
        int overlay[3] = {};  // highest first
        bool top = false;
        uint32_t green1 = 0;
        bool blends = false;
        uint8_t index5 = 0;
        // What was found, for checking the runs that follow against it: the upper layers
        // read (all green together, or each with its cover), and the first pixel from
        // which the set of layers that may be painted changes.
        bool upperAllGreen = true;
        int checked = 0;
        int checkLayer[4] = {};
        Cover checkCover[4] = {};
        int64_t until = INT64_MAX;
    };

    const uint8_t* upperLayer(int n) const { return n == 0 ? S.l7 : n == 1 ? S.l4 : n == 2 ? S.l3 : S.l2; }
    const QM_MergePainted& upperPainted(int n) const { return n == 0 ? S.p7 : n == 1 ? S.p4 : n == 2 ? S.p3 : S.p2; }

    template <Source source, bool blends>
    QM_AVX2_INLINE void lanes(uint8_t* out, int64_t i, const Plan& P) const {
        const int64_t o = i * 3;
        const __m256i green = _mm256_set1_epi32((int)kGreen24);
        const uint8_t* const source24 = source == From24 ? upperLayer(P.source24) + o : nullptr;
        const uint8_t* overlay[3] = {};
        for (int n = 0; n < P.overlays; ++n) overlay[n] = upperLayer(P.overlay[n]) + o;
        const uint8_t* const top = P.top ? S.l7 + o : nullptr;
        for (int k = 0; k < 4; ++k) {
            const int64_t j = i + 8 * k;
            __m256i base;
            if constexpr (source == From24)
                base = avxLoad24(source24 + 24 * k);
            else if constexpr (source == From1)
                base = avxLookup(S.i1, S.i1.pixels + j);
            else if constexpr (source == From0)
                base = avxLookup(S.i0, S.i0.pixels + j);
            else
                base = _mm256_blendv_epi8(avxLookup(S.i1, S.i1.pixels + j), avxLookup(S.i0, S.i0.pixels + j),
                                          laneMask(P.green1, k));
            for (int n = P.overlays - 1; n >= 0; --n) {
                const __m256i v = avxLoad24(overlay[n] + 24 * k);
                base = _mm256_blendv_epi8(v, base, _mm256_cmpeq_epi32(v, green));
            }
            if constexpr (blends) base = blendLanes(avxLookup(S.i6, S.i6.pixels + j), base);
            if (top) {
                const __m256i v = avxLoad24(top + 24 * k);
                base = _mm256_blendv_epi8(v, base, _mm256_cmpeq_epi32(v, green));
            }
            if (k < 3)
                store24Over(out + o + 24 * k, base);
            else
                avxStore24(out + o + 24 * k, base);
        }
    }

    QM_AVX2_INLINE static void copy96(uint8_t* out, const uint8_t* from) {
        for (int k = 0; k < 96; k += 32)
            _mm256_storeu_si256((__m256i*)(out + k), _mm256_loadu_si256((const __m256i*)(from + k)));
    }

    // Works out how to merge the 32 pixels from pixel i as one run; false if they are not one.
    QM_AVX2_INLINE bool plan(int64_t i, Plan& P) {
        const int64_t o = i * 3;
        // Only the upper layers that may be painted here are read, and mostly they are all
        // green together: one test for them first.
        __m256i all = _mm256_set1_epi8(-1);
        for (int n = 0; n < 4; ++n) {
            const QM_MergePainted& p = upperPainted(n);
            if (i + 32 > p.from && i < p.to) {
                all = _mm256_and_si256(all, greenBytes96(upperLayer(n) + o));
                P.checkLayer[P.checked] = n;
                P.checkCover[P.checked++] = AllGreen;
                P.until = std::min(P.until, p.to);
            } else if (i + 32 <= p.from) {
                P.until = std::min(P.until, p.from - 31);
            }
        }
        if (_mm256_movemask_epi8(all) != -1) {
            P.upperAllGreen = false;
            for (int c = 0; c < P.checked && P.source24 < 0; ++c) {
                const int n = P.checkLayer[c];
                const Cover cover = P.checkCover[c] = cover24(upperLayer(n) + o);
                if (cover == NoGreen) P.source24 = n;
                if (cover == Mixed) {
                    if (n == 0) P.top = true;
                    else P.overlay[P.overlays++] = n;
                }
                if (cover == NoGreen && n == 0) {  // layer 7 hides everything: no more to know
                    P.checked = c + 1;
                    P.copy = true;
                    return true;
                }
            }
            // Layers below the source are never read for these pixels.
            for (int c = 0; c < P.checked; ++c)
                if (P.checkLayer[c] == P.source24) P.checked = c + 1;
        }
        if (P.source24 < 0) {
            // Layer 1 where it is not green and layer 0 elsewhere, which must have colours.
            if (!indexedBase(i, P.green1)) return false;
            P.source = P.green1 == 0 ? From1 : P.green1 == 0xFFFFFFFFu ? From0 : From1Or0;
        }
        const uint8_t* p5 = S.i5.pixels + i;
        if (!uniform32(p5)) return false;
        P.index5 = p5[0];
        P.blends = !S.i5.green[P.index5];
        if (P.blends) useAmount(P.index5);
        P.copy = P.source24 >= 0 && !P.overlays && !P.top && !P.blends;
        return true;
    }

    // Green bits of layer 1 over 32 pixels from i; false where a pixel is green in both
    // indexed layers (this way cannot keep it), or a layer has too many green entries.
    QM_AVX2_INLINE bool indexedBase(int64_t i, uint32_t& green1) const {
        uint32_t green0 = 0;
        if (!greenIndices32(t1, S.i1.pixels + i, green1)) return false;
        return green1 == 0 || (greenIndices32(t0, S.i0.pixels + i, green0) && (green0 & green1) == 0);
    }

    QM_AVX2_INLINE static bool fullyMarked(const uint8_t* mask) {
        const __m256i m = _mm256_loadu_si256((const __m256i*)mask);
        return _mm256_movemask_epi8(_mm256_cmpeq_epi8(m, _mm256_setzero_si256())) == 0;
    }

    QM_AVX2_INLINE static bool uniform32(const uint8_t* p) {
        const __m256i v = _mm256_loadu_si256((const __m256i*)p);
        return _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8((char)p[0]))) == -1;
    }

    // Whether the 32 pixels from i follow plan P as the run it was made for did.
    QM_AVX2_INLINE bool follows(int64_t i, Plan& P) const {
        if (i >= P.until) return false;
        const int64_t o = i * 3;
        if (P.upperAllGreen) {
            __m256i all = _mm256_set1_epi8(-1);
            for (int c = 0; c < P.checked; ++c)
                all = _mm256_and_si256(all, greenBytes96(upperLayer(P.checkLayer[c]) + o));
            if (_mm256_movemask_epi8(all) != -1) return false;
        } else {
            for (int c = 0; c < P.checked; ++c)
                if (cover24(upperLayer(P.checkLayer[c]) + o) != P.checkCover[c]) return false;
        }
        if (P.copy && P.source24 == 0) return true;
        if (P.source != From24) {
            uint32_t green1;
            if (!indexedBase(i, green1)) return false;
            const Source source = green1 == 0 ? From1 : green1 == 0xFFFFFFFFu ? From0 : From1Or0;
            if (source != P.source) return false;
            P.green1 = green1;
        }
        const uint8_t* p5 = S.i5.pixels + i;
        return p5[0] == P.index5 && uniform32(p5);
    }

    template <Source source, bool blends>
    QM_AVX2_INLINE int64_t runAs(uint8_t* out, uint8_t* mask, int64_t i, int64_t end, Plan& P) const {
        do {
            if (P.copy)
                copy96(out + i * 3, upperLayer(P.source24) + i * 3);
            else
                lanes<source, blends>(out, i, P);
            _mm256_storeu_si256((__m256i*)(mask + i), _mm256_setzero_si256());
            i += 32;
        } while (i + 32 <= end && fullyMarked(mask + i) && follows(i, P));
        return i;
    }

    // Merges the run at i by plan P and every following run that keeps to it; returns the
    // first pixel after them.
    QM_AVX2_INLINE int64_t run(uint8_t* out, uint8_t* mask, int64_t i, int64_t end, Plan& P) const {
        if (P.copy) return runAs<From24, false>(out, mask, i, end, P);
        switch (P.source) {
            case From24: return P.blends ? runAs<From24, true>(out, mask, i, end, P) : runAs<From24, false>(out, mask, i, end, P);
            case From1: return P.blends ? runAs<From1, true>(out, mask, i, end, P) : runAs<From1, false>(out, mask, i, end, P);
            case From0: return P.blends ? runAs<From0, true>(out, mask, i, end, P) : runAs<From0, false>(out, mask, i, end, P);
            case From1Or0:
                return P.blends ? runAs<From1Or0, true>(out, mask, i, end, P) : runAs<From1Or0, false>(out, mask, i, end, P);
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
                if (stop != i) {
                    b = stop / 8 - 1;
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
