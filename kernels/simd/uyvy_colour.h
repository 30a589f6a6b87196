// The fixed-point colour of the kernels from UYVY (with or without an alpha
// plane) to RGB32: a pixel's lanes are 128 x (U, Y, V, 0) plus preOffset, the
// Q13 rows are applied by pmaddwd, each sum is cut to its upper 16 bits with
// saturation, postOffset (1/16 sample) is added with wrap-around and the
// word is shifted down by 4 before the bytes are saturated. No rounding term:
// a rounding half, where wanted, comes with postOffset.
#pragma once

#include <type_traits>

#include "kernels/kernel_coefs.h"
#include "kernels/simd/mmx_ops.h"

namespace tlx::simd {

struct UyvyColourCoefs {
    __m64 row[3];  // coef rows 0 to 2 over (U, Y, V, A)
    __m64 pre;     // preOffset, 1/128 sample
    __m64 post;    // postOffset, 1/16 sample
};

TLX_SIMD_INLINE UyvyColourCoefs uyvyColourCoefs(const KernelCoefs& k) {
    return {{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2])},
            loadWords(k.preOffset),
            loadWords(k.postOffset)};
}

// The lanes of the two pixels of a widened pair word: (U, Y0, V, 0) and
// (U, Y1, V, 0); the integer-SSE copy shuffles Y1 into place.
TLX_SIMD_INLINE __m64 evenPixel(__m64 w) { return _mm_and_si64(w, _mm_set_pi16(0, -1, -1, -1)); }

template <class Ops>
TLX_SIMD_INLINE __m64 oddPixel(__m64 w) {
    if constexpr (std::is_same_v<Ops, IntegerSse>)
        return _mm_and_si64(_mm_shuffle_pi16(w, _MM_SHUFFLE(3, 2, 3, 0)),
                            _mm_set_pi16(0, -1, -1, -1));
    const __m64 chroma = _mm_and_si64(w, _mm_set_pi16(0, -1, 0, -1));
    return _mm_or_si64(chroma, _mm_srli_si64(_mm_and_si64(w, _mm_set_pi16(-1, 0, 0, 0)), 32));
}

// Words (u0, u1, u2, *) of one pixel: S_r = (w0 k0 + w1 k1) + (w2 k2 + w3 k3),
// t_r = S_r >> 16, u_r = (t_r + post_r) >> 4, all 16-bit additions wrapping.
TLX_SIMD_INLINE __m64 colourWords(__m64 lanes, const UyvyColourCoefs& c) {
    const __m64 w = _mm_add_pi16(lanes, c.pre);
    const __m64 s01 = addPairSums(_mm_madd_pi16(w, c.row[0]), _mm_madd_pi16(w, c.row[1]));
    const __m64 s2 = addPairSums(_mm_madd_pi16(w, c.row[2]), _mm_setzero_si64());
    const __m64 t = _mm_packs_pi32(_mm_srai_pi32(s01, 16), _mm_srai_pi32(s2, 16));
    return _mm_srai_pi16(_mm_add_pi16(t, c.post), 4);
}

// The two pixels of a widened pair word as 8 bytes (B, G, R, byte 3 of the
// saturation, twice): byte 3 is for the caller to replace.
template <class Ops>
TLX_SIMD_INLINE __m64 colourPair(__m64 w, const UyvyColourCoefs& c) {
    return _mm_packs_pu16(colourWords(evenPixel(w), c), colourWords(oddPixel<Ops>(w), c));
}

// The alpha bytes of four pixel pairs (8 bytes a, pixel order) as byte 3 of
// each pixel of a pair's two destination pixels: pair[k] holds a[2k] in byte
// 3 and a[2k + 1] in byte 7, every other byte 0.
TLX_SIMD_INLINE void pairAlphas(__m64 a, __m64 pair[4]) {
    const __m64 zero = _mm_setzero_si64();
    const __m64 lo = _mm_unpacklo_pi8(zero, a);
    const __m64 hi = _mm_unpackhi_pi8(zero, a);
    pair[0] = _mm_unpacklo_pi16(zero, lo);
    pair[1] = _mm_unpackhi_pi16(zero, lo);
    pair[2] = _mm_unpacklo_pi16(zero, hi);
    pair[3] = _mm_unpackhi_pi16(zero, hi);
}

}  // namespace tlx::simd
