// Eight RGB source pixels of one line as four quadwords of two pixels, each
// pixel the four bytes (B, G, R, A); a 24-bit pixel takes 0 as its fourth
// byte, so the byte after a pixel never reaches its sums. Each pixel then
// goes on as four 16-bit lanes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/simd/mmx_ops.h"

namespace tlx::simd {

struct Rgb32Load {
    static constexpr ptrdiff_t bytesPerPixel = 4;

    template <class Ops>
    static TLX_SIMD_INLINE void load8(const uint8_t* p, __m64 q[4]) {
        for (int i = 0; i < 4; ++i) q[i] = load64(p + 8 * i);
    }
};

// 24 bytes, three quadwords, pixel i at byte 3i.
struct Rgb24Load {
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

// The lanes of the first (low) or second (high) pixel of a quadword as words.
TLX_SIMD_INLINE __m64 lowPixel(__m64 q) { return _mm_unpacklo_pi8(q, _mm_setzero_si64()); }
TLX_SIMD_INLINE __m64 highPixel(__m64 q) { return _mm_unpackhi_pi8(q, _mm_setzero_si64()); }

// The lanes of both pixels of q added.
TLX_SIMD_INLINE __m64 pixelSum(__m64 q) { return _mm_add_pi16(lowPixel(q), highPixel(q)); }

}  // namespace tlx::simd
