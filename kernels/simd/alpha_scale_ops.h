// Colour words scaled by their pixel's alpha / 255 in MMX registers, in both
// loop copies: each pixel's words (c0, c1, c2, A) times (A, A, A, 255), then
// divided by 255 to the nearest integer (no product of two bytes is a tie).
// The alpha lane's 255 gives A back. The copies' forms agree on every
// product and never overflow a 16-bit lane.
#pragma once

#include <type_traits>

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/wide_ops.h"

namespace tlx::simd {

// (A, A, A, 255) from one pixel's words: a shuffle in the integer-SSE copy,
// shifts and ORs in the plain one.
template <class Ops>
TLX_SIMD_INLINE __m64 alphaMultiplierOf(__m64 px) {
    const __m64 alphaLane = _mm_set_pi16(255, 0, 0, 0);
    if constexpr (std::is_same_v<Ops, IntegerSse>) {
        return _mm_or_si64(_mm_shuffle_pi16(px, _MM_SHUFFLE(3, 3, 3, 3)), alphaLane);
    } else {
        const __m64 a = _mm_srli_si64(px, 48);
        const __m64 aa = _mm_or_si64(a, _mm_slli_si64(a, 16));
        return _mm_or_si64(_mm_or_si64(aa, _mm_slli_si64(a, 32)), alphaLane);
    }
}

// t / 255 to the nearest integer for t <= 65025 in unsigned 16-bit lanes:
// (u + (u >> 8)) >> 8 with u = t + 128 (integer SSE), or
// (t + (t >> 8) + (t >> 15) + 128) >> 8 (plain MMX).
template <class Ops>
TLX_SIMD_INLINE __m64 divideBy255(__m64 t) {
    if constexpr (std::is_same_v<Ops, IntegerSse>) {
        const __m64 u = _mm_add_pi16(t, _mm_set1_pi16(128));
        return _mm_srli_pi16(_mm_add_pi16(u, _mm_srli_pi16(u, 8)), 8);
    } else {
        const __m64 s = _mm_add_pi16(_mm_add_pi16(t, _mm_srli_pi16(t, 8)), _mm_srli_pi16(t, 15));
        return _mm_srli_pi16(_mm_add_pi16(s, _mm_set1_pi16(128)), 8);
    }
}

// One pixel's words with the colour scaled by its alpha.
template <class Ops>
TLX_SIMD_INLINE __m64 scaleByAlpha(__m64 px) {
    return divideBy255<Ops>(_mm_mullo_pi16(px, alphaMultiplierOf<Ops>(px)));
}

// Two pixels' bytes (8 bytes) with their colour scaled by their alpha.
template <class Ops>
TLX_SIMD_INLINE __m64 scaleTwoByAlpha(__m64 q) {
    const __m64 zero = _mm_setzero_si64();
    return _mm_packs_pu16(scaleByAlpha<Ops>(_mm_unpacklo_pi8(q, zero)),
                          scaleByAlpha<Ops>(_mm_unpackhi_pi8(q, zero)));
}

// The same at full width (x86-64): two pixels' words per register, each
// copy with its own division.
template <class Ops>
TLX_SIMD_INLINE __m128i divideBy255(__m128i t) {
    if constexpr (Ops::kIntegerSse) {
        const __m128i u = _mm_add_epi16(t, _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), 8);
    } else {
        const __m128i s =
            _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_srli_epi16(t, 15));
        return _mm_srli_epi16(_mm_add_epi16(s, _mm_set1_epi16(128)), 8);
    }
}

template <class Ops>
TLX_SIMD_INLINE __m128i scaleByAlpha(__m128i px) {
    const __m128i alphas = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)),
                                               _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i multiplier =
        _mm_or_si128(_mm_and_si128(alphas, _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1)),
                     _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    return divideBy255<Ops>(_mm_mullo_epi16(px, multiplier));
}

// Four pixels' bytes (16 bytes) with their colour scaled by their alpha.
template <class Ops>
TLX_SIMD_INLINE __m128i scaleFourByAlpha(__m128i q) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(scaleByAlpha<Ops>(_mm_unpacklo_epi8(q, zero)),
                            scaleByAlpha<Ops>(_mm_unpackhi_epi8(q, zero)));
}

}  // namespace tlx::simd
