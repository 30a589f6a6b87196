// The fixed-point steps of the kernels from RGB to 4:2:2 YCbCr (packed,
// planar, Block422, UYVY with alpha): the luma of each pixel from its four
// lanes with the pre words added, rounded once, ((S + 4096) >> 13); the Cb
// and Cr of each pixel pair from the plain lane sums of its two pixels,
// ((S + 8192) >> 14), the pair's mean taken in the shift. Each result keeps
// the low 16 bits of its 32-bit lane as a signed word, which the caller
// offsets, saturates and limits.
#pragma once

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb_pixels.h"
#include "kernels/simd/wide_ops.h"

namespace tlx::simd {

struct Yuv422Rows {
    __m64 cb, y, cr;  // coef rows 0, 1, 2 over (B, G, R, A)
    __m64 pre;        // the words added to each pixel's lanes before its luma
};

// (S + round) >> shift, each 32-bit lane cut to its low 16 bits.
template <int Shift>
TLX_SIMD_INLINE __m64 roundShift(__m64 s) {
    return low16Signed(_mm_srai_pi32(_mm_add_pi32(s, _mm_set1_pi32(1 << (Shift - 1))), Shift));
}

// [Y0, Y1] of two pixels given as their lanes a and b, 32-bit lanes.
TLX_SIMD_INLINE __m64 pairLuma(__m64 a, __m64 b, const Yuv422Rows& r) {
    return roundShift<13>(addPairSums(_mm_madd_pi16(_mm_add_pi16(a, r.pre), r.y),
                                      _mm_madd_pi16(_mm_add_pi16(b, r.pre), r.y)));
}

// [Cb, Cr] of the pair of lanes a and b, 32-bit lanes; the pre words take no
// part.
TLX_SIMD_INLINE __m64 pairChroma(__m64 a, __m64 b, const Yuv422Rows& r) {
    const __m64 t = _mm_add_pi16(a, b);
    return roundShift<14>(addPairSums(_mm_madd_pi16(t, r.cb), _mm_madd_pi16(t, r.cr)));
}

// The same of the two pixels of quadword q.
TLX_SIMD_INLINE __m64 pairLuma(__m64 q, const Yuv422Rows& r) {
    return pairLuma(lowPixel(q), highPixel(q), r);
}
TLX_SIMD_INLINE __m64 pairChroma(__m64 q, const Yuv422Rows& r) {
    return pairChroma(lowPixel(q), highPixel(q), r);
}

// The two pixels of quadword q: their luma (Y0, Y1) and the pair's (Cb, Cr),
// as 32-bit lanes.
TLX_SIMD_INLINE void pairYuv(__m64 q, const Yuv422Rows& r, __m64& luma, __m64& chroma) {
    luma = pairLuma(q, r);
    chroma = pairChroma(q, r);
}

// Byte orders of a packed 4:2:2 pair word, as the order of its words, from
// chroma [Cb, Cr, ...] and luma [Y0, Y1, ...] words of two pairs.
struct UyvyWordOrder {
    // [Cb, Y0, Cr, Y1].
    static TLX_SIMD_INLINE __m64 low(__m64 chroma, __m64 luma) {
        return _mm_unpacklo_pi16(chroma, luma);
    }
    static TLX_SIMD_INLINE __m128i low(__m128i chroma, __m128i luma) {
        return _mm_unpacklo_epi16(chroma, luma);
    }
    static TLX_SIMD_INLINE __m64 high(__m64 chroma, __m64 luma) {
        return _mm_unpackhi_pi16(chroma, luma);
    }
};

struct Yuy2WordOrder {
    // [Y0, Cb, Y1, Cr].
    static TLX_SIMD_INLINE __m64 low(__m64 chroma, __m64 luma) {
        return _mm_unpacklo_pi16(luma, chroma);
    }
    static TLX_SIMD_INLINE __m128i low(__m128i chroma, __m128i luma) {
        return _mm_unpacklo_epi16(luma, chroma);
    }
    static TLX_SIMD_INLINE __m64 high(__m64 chroma, __m64 luma) {
        return _mm_unpackhi_pi16(luma, chroma);
    }
};

// The words of the pixel pairs in q0 and in q1, in the order of Order.
template <class Order>
TLX_SIMD_INLINE void wordsInOrder(__m64 q0, __m64 q1, const Yuv422Rows& r, __m64& pair0,
                                  __m64& pair1) {
    __m64 y0, c0, y1, c1;
    pairYuv(q0, r, y0, c0);
    pairYuv(q1, r, y1, c1);
    const __m64 chroma = _mm_packs_pi32(c0, c1);  // Cb, Cr of pair 0, then of pair 1
    const __m64 luma = _mm_packs_pi32(y0, y1);
    pair0 = Order::low(chroma, luma);
    pair1 = Order::high(chroma, luma);
}

// Two pair words (8 bytes) from the pairs in q0 and q1, in the order of
// Order, with the post words (in that order) added and saturated to 0..255.
template <class Order>
TLX_SIMD_INLINE __m64 pairBytes(__m64 q0, __m64 q1, const Yuv422Rows& r, __m64 post) {
    __m64 pair0, pair1;
    wordsInOrder<Order>(q0, q1, r, pair0, pair1);
    return _mm_packs_pu16(_mm_add_pi16(pair0, post), _mm_add_pi16(pair1, post));
}

// The alpha bytes (byte 3) of the eight pixels in q[0..3], in pixel order.
TLX_SIMD_INLINE __m64 alphaBytes8(const __m64 q[4]) {
    const __m64 lo = _mm_packs_pi32(_mm_srli_pi32(q[0], 24), _mm_srli_pi32(q[1], 24));
    const __m64 hi = _mm_packs_pi32(_mm_srli_pi32(q[2], 24), _mm_srli_pi32(q[3], 24));
    return _mm_packs_pu16(lo, hi);
}

// The full-width steps: four pixels per register, the same sums.

struct Yuv422RowsWide {
    __m128i cb, y, cr;  // coef rows 0, 1, 2, each twice
    __m128i pre;
};

// From the block's coef rows and the pre words.
TLX_SIMD_INLINE Yuv422RowsWide wideRows(const int16_t coef[4][4], const int16_t pre[4]) {
    return {wordsTwice(coef[0]), wordsTwice(coef[1]), wordsTwice(coef[2]), wordsTwice(pre)};
}

// The low 16 bits of (S + round) >> shift are bits shift to shift + 15 of
// the sum: shifted to the top of the lane, then down with their sign.
template <int Shift>
TLX_SIMD_INLINE __m128i roundShift(__m128i s) {
    static_assert(Shift > 0 && Shift <= 16);
    return _mm_srai_epi32(
        _mm_slli_epi32(_mm_add_epi32(s, _mm_set1_epi32(1 << (Shift - 1))), 16 - Shift), 16);
}

// The four pixels of register q: their luma (Y0, Y1, Y2, Y3) and the chroma
// of its two pairs (Cb, Cb', Cr, Cr'), as 32-bit lanes.
TLX_SIMD_INLINE void quadYuv(__m128i q, const Yuv422RowsWide& r, __m128i& luma, __m128i& chroma) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_unpacklo_epi8(q, zero);  // pixels 0 and 1
    const __m128i b = _mm_unpackhi_epi8(q, zero);  // pixels 2 and 3
    luma = roundShift<13>(addPairSums(_mm_madd_epi16(_mm_add_epi16(a, r.pre), r.y),
                                      _mm_madd_epi16(_mm_add_epi16(b, r.pre), r.y)));
    const __m128i t = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    chroma = roundShift<14>(addPairSums(_mm_madd_epi16(t, r.cb), _mm_madd_epi16(t, r.cr)));
}

// The words of the two pixel pairs of register q in the order of Order.
template <class Order>
TLX_SIMD_INLINE __m128i wordsInOrder(__m128i q, const Yuv422RowsWide& r) {
    __m128i luma, chroma;
    quadYuv(q, r, luma, chroma);
    // Chroma words (Cb, Cr, Cb', Cr') below, luma words (Y0, Y1, Y2, Y3) above.
    const __m128i p = _mm_packs_epi32(_mm_shuffle_epi32(chroma, _MM_SHUFFLE(3, 1, 2, 0)), luma);
    return Order::low(p, _mm_srli_si128(p, 8));
}

// (Cb, Y0, Cr, Y1) words.
TLX_SIMD_INLINE __m128i uyvyWords(__m128i q, const Yuv422RowsWide& r) {
    return wordsInOrder<UyvyWordOrder>(q, r);
}

// Four pair words (16 bytes) from the pairs of q0 and q1, as pairBytes.
template <class Order>
TLX_SIMD_INLINE __m128i pairBytes(__m128i q0, __m128i q1, const Yuv422RowsWide& r, __m128i post) {
    return _mm_packus_epi16(_mm_add_epi16(wordsInOrder<Order>(q0, r), post),
                            _mm_add_epi16(wordsInOrder<Order>(q1, r), post));
}

// The alpha bytes (byte 3) of the sixteen pixels in q[0..3], in pixel order.
TLX_SIMD_INLINE __m128i alphaBytes16(const __m128i q[4]) {
    const __m128i lo = _mm_packs_epi32(_mm_srli_epi32(q[0], 24), _mm_srli_epi32(q[1], 24));
    const __m128i hi = _mm_packs_epi32(_mm_srli_epi32(q[2], 24), _mm_srli_epi32(q[3], 24));
    return _mm_packus_epi16(lo, hi);
}

}  // namespace tlx::simd
