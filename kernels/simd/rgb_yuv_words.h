// The MMX arithmetic of the RGB-to-YUV kernels, shared by their families:
// the source pixels as 16-bit lanes, the rounded pair form of the packed and
// block 4:2:2 kernels, and the floored group form of the 4:2:0 and 4:1:1
// kernels.
#pragma once

#include <mmintrin.h>

#include <cstddef>
#include <cstdint>

#include "kernels/simd/mmx_ops.h"

namespace tlx::simd {

// ---------------------------------------------------------------------------
// Source pixels: eight pixels of one line as four quadwords of two pixels,
// each pixel the bytes (B, G, R, A).

struct Rgb32Pixels {
    static constexpr ptrdiff_t bytesPerPixel = 4;

    template <class Ops>
    static TLX_SIMD_INLINE void load8(const uint8_t* p, __m64 q[4]) {
        for (int i = 0; i < 4; ++i) q[i] = load64(p + 8 * i);
    }
};

// 24 bytes, three quadwords, pixel i at byte 3i. Lane 3 of every pixel is
// cleared, so the byte after a pixel never reaches its sums.
struct Rgb24Pixels {
    static constexpr ptrdiff_t bytesPerPixel = 3;

    template <class Ops>
    static TLX_SIMD_INLINE void load8(const uint8_t* p, __m64 q[4]) {
        const __m64 a = load64(p);
        const __m64 b = load64(p + 8);
        const __m64 c = load64(p + 16);
        const __m64 p2 = _mm_or_si64(_mm_srli_si64(a, 48), _mm_slli_si64(b, 16));
        const __m64 p5 = _mm_or_si64(_mm_srli_si64(b, 56), _mm_slli_si64(c, 8));
        q[0] = Ops::clearByte3(_mm_unpacklo_pi32(a, _mm_srli_si64(a, 24)));
        q[1] = Ops::clearByte3(_mm_unpacklo_pi32(p2, _mm_srli_si64(b, 8)));
        q[2] = Ops::clearByte3(_mm_unpacklo_pi32(_mm_srli_si64(b, 32), p5));
        q[3] = Ops::clearByte3(_mm_unpacklo_pi32(_mm_srli_si64(c, 16), _mm_srli_si64(c, 40)));
    }
};

TLX_SIMD_INLINE __m64 lowPixel(__m64 q) { return _mm_unpacklo_pi8(q, _mm_setzero_si64()); }
TLX_SIMD_INLINE __m64 highPixel(__m64 q) { return _mm_unpackhi_pi8(q, _mm_setzero_si64()); }

// ---------------------------------------------------------------------------
// The rounded pair form: the luma of each pixel by the Q13 dot product with
// its pre words, rounded half up; the chroma of a pixel pair from the plain
// sums of its two pixels, the halving folded into the shift and rounded
// once. Each result goes on as its low 16 bits.

struct PairFormRows {
    __m64 cb, y, cr;  // coef rows 0, 1, 2 over (B, G, R, A)
    __m64 pre;        // (P0, P1, P2, P1): the alpha lane takes the G offset
};

// (S + round) >> shift, each 32-bit lane cut to its low 16 bits.
template <int Shift>
TLX_SIMD_INLINE __m64 roundShift(__m64 s) {
    return low16Signed(_mm_srai_pi32(_mm_add_pi32(s, _mm_set1_pi32(1 << (Shift - 1))), Shift));
}

// [Y of the even pixel, Y of the odd pixel] of the pair in q, 32-bit lanes.
TLX_SIMD_INLINE __m64 pairLuma(__m64 q, const PairFormRows& r) {
    return roundShift<13>(addPairSums(_mm_madd_pi16(_mm_add_pi16(lowPixel(q), r.pre), r.y),
                                      _mm_madd_pi16(_mm_add_pi16(highPixel(q), r.pre), r.y)));
}

// [Cb, Cr] of the pair in q, 32-bit lanes; the pre words take no part.
TLX_SIMD_INLINE __m64 pairChroma(__m64 q, const PairFormRows& r) {
    const __m64 t = _mm_add_pi16(lowPixel(q), highPixel(q));
    return roundShift<14>(addPairSums(_mm_madd_pi16(t, r.cb), _mm_madd_pi16(t, r.cr)));
}

// Byte orders of a packed 4:2:2 pair word, as the order of its words.
struct UyvyWords {
    // [Cb, Y0, Cr, Y1] from chroma [Cb, Cr, ...] and luma [Y0, Y1, ...].
    static TLX_SIMD_INLINE __m64 low(__m64 chroma, __m64 luma) {
        return _mm_unpacklo_pi16(chroma, luma);
    }
    static TLX_SIMD_INLINE __m64 high(__m64 chroma, __m64 luma) {
        return _mm_unpackhi_pi16(chroma, luma);
    }
};

struct Yuy2Words {
    // [Y0, Cb, Y1, Cr].
    static TLX_SIMD_INLINE __m64 low(__m64 chroma, __m64 luma) {
        return _mm_unpacklo_pi16(luma, chroma);
    }
    static TLX_SIMD_INLINE __m64 high(__m64 chroma, __m64 luma) {
        return _mm_unpackhi_pi16(luma, chroma);
    }
};

// Two pair words (8 bytes) from the pairs in q0 and q1, in the order of
// Words, with the post words (in that order) added and saturated to 0..255.
template <class Words>
TLX_SIMD_INLINE __m64 pairWords(__m64 q0, __m64 q1, const PairFormRows& r, __m64 post) {
    const __m64 chroma = _mm_packs_pi32(pairChroma(q0, r), pairChroma(q1, r));
    const __m64 luma = _mm_packs_pi32(pairLuma(q0, r), pairLuma(q1, r));
    return _mm_packs_pu16(_mm_add_pi16(Words::low(chroma, luma), post),
                          _mm_add_pi16(Words::high(chroma, luma), post));
}

// ---------------------------------------------------------------------------
// The floored group form: no pre words and no rounding terms; luma floor(s /
// 8192) saturated, then 16 added saturating; the chroma of a group of four
// pixels floor(S / 32768) + 128 from the group's lane sums, the mean and the
// 13 fractional bits going in one shift.

// floor(s / 8192) of both pixels of a quadword, as 32-bit lanes.
TLX_SIMD_INLINE __m64 floorLumaPair(__m64 q, __m64 row) {
    return _mm_srai_pi32(
        addPairSums(_mm_madd_pi16(lowPixel(q), row), _mm_madd_pi16(highPixel(q), row)), 13);
}

// Eight luma bytes: saturated, plus 16 saturating at 255, then 1..254.
template <class Ops>
TLX_SIMD_INLINE __m64 floorLuma8(const __m64 q[4], __m64 row) {
    const __m64 lo = _mm_packs_pi32(floorLumaPair(q[0], row), floorLumaPair(q[1], row));
    const __m64 hi = _mm_packs_pi32(floorLumaPair(q[2], row), floorLumaPair(q[3], row));
    return Ops::limit1To254(_mm_adds_pu8(_mm_packs_pu16(lo, hi), _mm_set1_pi8(16)));
}

// The lanes of both pixels of q added.
TLX_SIMD_INLINE __m64 pixelSum(__m64 q) { return _mm_add_pi16(lowPixel(q), highPixel(q)); }

// floor(S / 32768) + 128 of four groups from their lane sums, as words (not
// yet limited).
TLX_SIMD_INLINE __m64 floorChroma4(const __m64 sums[4], __m64 row) {
    const __m64 c01 =
        _mm_srai_pi32(addPairSums(_mm_madd_pi16(sums[0], row), _mm_madd_pi16(sums[1], row)), 15);
    const __m64 c23 =
        _mm_srai_pi32(addPairSums(_mm_madd_pi16(sums[2], row), _mm_madd_pi16(sums[3], row)), 15);
    return _mm_add_pi16(_mm_packs_pi32(c01, c23), _mm_set1_pi16(128));
}

}  // namespace tlx::simd
