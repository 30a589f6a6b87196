// The transform both kernel families from clipped Rgb32 into Yuva32 run
// before their alpha treatment (the alpha modes 0 to 3, the blends and
// opaque 4 to 6): the colour words limited to the studio range in Q7, the
// matrix rows over (B, G, R, A), the alpha word passed on without a product;
// in MMX registers (one pixel) and at full width (two pixels per register).
#pragma once

#include <type_traits>

#include "kernels/kernel_coefs.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/packed32_matrix_steps.h"
#include "kernels/simd/wide_ops.h"

namespace tlx::simd {

struct ClippedRgbWords {
    __m64 row[3];  // coef rows 0 to 2 over (B, G, R, A)
    __m64 pre;     // preOffset, 1/128 sample
    __m64 post;    // postOffset, 1/16 sample
};

TLX_SIMD_INLINE ClippedRgbWords clippedRgbWords(const KernelCoefs& k) {
    return {{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2])},
            loadWords(k.preOffset),
            loadWords(k.postOffset)};
}

// Each word limited to its lane's range (the alpha lane's limits enclose
// every value): pmaxsw / pminsw, or compare and select in plain MMX.
template <class Ops>
TLX_SIMD_INLINE __m64 clipColourWords(__m64 v) {
    const __m64 lo = _mm_set_pi16(0, 2048, 2048, 2048);
    const __m64 hi = _mm_set_pi16(32767, 30080, 30080, 30080);
    if constexpr (std::is_same_v<Ops, IntegerSse>) {
        return _mm_min_pi16(_mm_max_pi16(v, lo), hi);
    } else {
        const __m64 below = _mm_cmpgt_pi16(lo, v);
        v = _mm_or_si64(_mm_and_si64(below, lo), _mm_andnot_si64(below, v));
        const __m64 above = _mm_cmpgt_pi16(v, hi);
        return _mm_or_si64(_mm_and_si64(above, hi), _mm_andnot_si64(above, v));
    }
}

// The result words (y0, y1, y2, a) of one pixel's words (128 x byte), in Q0.
template <class Ops>
TLX_SIMD_INLINE __m64 clippedRgbResult(__m64 scaled, const ClippedRgbWords& c) {
    const __m64 w = _mm_add_pi16(clipColourWords<Ops>(scaled), c.pre);
    const __m64 s01 = addPairSums(_mm_madd_pi16(w, c.row[0]), _mm_madd_pi16(w, c.row[1]));
    const __m64 s2 = addPairSums(_mm_madd_pi16(w, c.row[2]), _mm_setzero_si64());
    const __m64 colour = _mm_packs_pi32(_mm_srai_pi32(s01, 16), _mm_srai_pi32(s2, 16));
    // Alpha takes no product: its Q7 word shifted to Q4.
    const __m64 alphaLane = _mm_set_pi16(-1, 0, 0, 0);
    const __m64 t = _mm_or_si64(_mm_andnot_si64(alphaLane, colour),
                                _mm_and_si64(alphaLane, _mm_srai_pi16(w, 3)));
    return _mm_srai_pi16(_mm_add_pi16(t, c.post), 4);
}

struct ClippedRgbWordsWide {
    __m128i row[3];
    __m128i pre, post;
};

TLX_SIMD_INLINE ClippedRgbWordsWide clippedRgbWordsWide(const KernelCoefs& k) {
    return {{wordsTwice(k.coef[0]), wordsTwice(k.coef[1]), wordsTwice(k.coef[2])},
            wordsTwice(k.preOffset),
            wordsTwice(k.postOffset)};
}

template <class Ops>
TLX_SIMD_INLINE __m128i clipColourWords(__m128i v) {
    const __m128i lo = _mm_set_epi16(0, 2048, 2048, 2048, 0, 2048, 2048, 2048);
    const __m128i hi = _mm_set_epi16(32767, 30080, 30080, 30080, 32767, 30080, 30080, 30080);
    if constexpr (Ops::kIntegerSse) {
        return _mm_min_epi16(_mm_max_epi16(v, lo), hi);
    } else {
        const __m128i below = _mm_cmpgt_epi16(lo, v);
        v = _mm_or_si128(_mm_and_si128(below, lo), _mm_andnot_si128(below, v));
        const __m128i above = _mm_cmpgt_epi16(v, hi);
        return _mm_or_si128(_mm_and_si128(above, hi), _mm_andnot_si128(above, v));
    }
}

template <class Ops>
TLX_SIMD_INLINE __m128i clippedRgbResult(__m128i scaled, const ClippedRgbWordsWide& c) {
    using matrix32::rowSums;
    const __m128i w = _mm_add_epi16(clipColourWords<Ops>(scaled), c.pre);
    const __m128i m0 = _mm_madd_epi16(w, c.row[0]);
    const __m128i m1 = _mm_madd_epi16(w, c.row[1]);
    const __m128i m2 = _mm_madd_epi16(w, c.row[2]);
    const __m128i colour = _mm_packs_epi32(_mm_srai_epi32(rowSums<true>(m0, m1, m2), 16),
                                           _mm_srai_epi32(rowSums<false>(m0, m1, m2), 16));
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i t = _mm_or_si128(_mm_andnot_si128(alphaLane, colour),
                                   _mm_and_si128(alphaLane, _mm_srai_epi16(w, 3)));
    return _mm_srai_epi16(_mm_add_epi16(t, c.post), 4);
}

}  // namespace tlx::simd
