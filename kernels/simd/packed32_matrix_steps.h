// The 128-bit steps of the generic 4x4 matrix kernels between 32-bit pixel
// layouts, two pixels per register: the SSE2 kernel's and the MMX kernel's
// full-width loops on x86-64 (the same arithmetic as the MMX kernel's
// one-pixel-per-register steps).
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace tlx::simd::matrix32 {

struct PairedWords {
    __m128i row[3];  // coefPaired rows 0 to 2: two pixels' weights
    __m128i pre;     // offsetPaired[0]
    __m128i post;    // offsetPaired[1]
};

// The four 32-bit row sums (r0, r1, r2, 0) of one pixel from the pmaddwd
// pairs of rows 0 to 2, for the register's first or second pixel.
template <bool First>
__attribute__((target("sse2"))) inline __m128i rowSums(__m128i m0, __m128i m1, __m128i m2) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = First ? _mm_unpacklo_epi32(m0, m1) : _mm_unpackhi_epi32(m0, m1);
    const __m128i y = First ? _mm_unpacklo_epi32(m2, zero) : _mm_unpackhi_epi32(m2, zero);
    return _mm_add_epi32(_mm_unpacklo_epi64(x, y), _mm_unpackhi_epi64(x, y));
}

// Words (t0, t1, t2, t3) of two pixels whose bytes are widened into the high
// bytes of the eight words.
__attribute__((target("sse2"))) inline __m128i transformTwo(__m128i high, const PairedWords& c) {
    const __m128i w = _mm_add_epi16(_mm_srli_epi16(high, 1), c.pre);
    const __m128i m0 = _mm_madd_epi16(w, c.row[0]);
    const __m128i m1 = _mm_madd_epi16(w, c.row[1]);
    const __m128i m2 = _mm_madd_epi16(w, c.row[2]);
    const __m128i q = _mm_packs_epi32(_mm_srai_epi32(rowSums<true>(m0, m1, m2), 16),
                                      _mm_srai_epi32(rowSums<false>(m0, m1, m2), 16));
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i alpha = _mm_and_si128(_mm_srai_epi16(w, 3), alphaLanes);
    return _mm_srai_epi16(_mm_add_epi16(_mm_or_si128(q, alpha), c.post), 4);
}

__attribute__((target("sse2"))) inline __m128i transformFour(__m128i pixels, const PairedWords& c) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(transformTwo(_mm_unpacklo_epi8(zero, pixels), c),
                            transformTwo(_mm_unpackhi_epi8(zero, pixels), c));
}

// Eight words of the kernel's own, aligned copy of the block.
__attribute__((target("sse2"))) inline __m128i pairedWords(const int16_t w[8]) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(w));
}

}  // namespace tlx::simd::matrix32
