// Eight RGB source pixels of one line as four quadwords of two pixels, each
// pixel the four bytes (B, G, R, A); a 24-bit pixel takes 0 as its fourth
// byte, so the byte after a pixel never reaches its sums. Each pixel then
// goes on as four 16-bit lanes. The full-width loops take sixteen as four
// registers of four pixels.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels/simd/mmx_ops.h"

namespace tlx::simd {

struct Rgb32Load {
    static constexpr ptrdiff_t bytesPerPixel = 4;
    static constexpr bool kAlphaByte = true;
    static constexpr bool kEveryFourth = false;  // gather16: pixels in order

    template <class Ops>
    static TLX_SIMD_INLINE void load8(const uint8_t* p, __m64 q[4]) {
        for (int i = 0; i < 4; ++i) q[i] = load64(p + 8 * i);
    }

    template <class Ops>
    static TLX_SIMD_INLINE void load16(const uint8_t* p, __m128i q[4]) {
        for (int i = 0; i < 4; ++i)
            q[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    }

    template <class Ops>
    static TLX_SIMD_INLINE void gather16(const uint8_t* p, __m128i q[4]) {
        load16<Ops>(p, q);
    }

    // Eight pixels, two registers.
    template <class Ops>
    static TLX_SIMD_INLINE void load8Wide(const uint8_t* p, __m128i q[2]) {
        for (int i = 0; i < 2; ++i)
            q[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    }
};

// 24 bytes, three quadwords, pixel i at byte 3i.
struct Rgb24Load {
    static constexpr ptrdiff_t bytesPerPixel = 3;
    static constexpr bool kAlphaByte = false;  // the fourth byte is 0
    // gather16 puts pixels j, j + 4, j + 8, j + 12 in register j.
    static constexpr bool kEveryFourth = true;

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

    // 48 bytes: each pixel's dword read where it starts, four gathered per
    // register by unpacks; the shifts and ors of whole registers cost more.
    // The last pixel's dword ends at the group's last byte, so nothing past
    // it is read.
    template <class Ops>
    static TLX_SIMD_INLINE void load16(const uint8_t* p, __m128i q[4]) {
        for (int i = 0; i < 4; ++i) {
            const uint8_t* g = p + 12 * i;
            const __m128i last = i < 3 ? dwordAt(g + 9) : _mm_srli_epi32(dwordAt(g + 8), 8);
            const __m128i p01 = _mm_unpacklo_epi32(dwordAt(g), dwordAt(g + 3));
            const __m128i p23 = _mm_unpacklo_epi32(dwordAt(g + 6), last);
            q[i] = Ops::clearByte3(_mm_unpacklo_epi64(p01, p23));
        }
    }

    // Sixteen pixels, register j holding pixels j, j + 4, j + 8 and j + 12
    // (kEveryFourth), byte 3 of each whatever byte follows the pixel (0
    // after the last), for sums that weigh it by 0 (kAlphaByte). A load at
    // pixel j holds pixel j + 4 in its last dword, so two loads and one
    // shuffle give each register. The last load ends at the group's last
    // byte, one byte early, and is moved up by one.
    template <class Ops>
    static TLX_SIMD_INLINE void gather16(const uint8_t* p, __m128i q[4]) {
        for (int j = 0; j < 4; ++j) {
            const __m128i low = load128At(p + 3 * j);
            const __m128i high =
                j < 3 ? load128At(p + 24 + 3 * j) : _mm_srli_si128(load128At(p + 32), 1);
            q[j] = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(low), _mm_castsi128_ps(high),
                                                   _MM_SHUFFLE(3, 0, 3, 0)));
        }
    }

    static TLX_SIMD_INLINE __m128i load128At(const uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }

    static TLX_SIMD_INLINE __m128i dwordAt(const uint8_t* p) {
        int32_t v;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(v);
    }

    // 24 bytes, two registers, no byte past the eighth pixel read.
    template <class Ops>
    static TLX_SIMD_INLINE void load8Wide(const uint8_t* p, __m128i q[2]) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
        q[0] = spread4<Ops>(a);
        q[1] = spread4<Ops>(_mm_or_si128(_mm_srli_si128(a, 12), _mm_slli_si128(b, 4)));
    }

    // Pixels at bytes 0, 3, 6 and 9 of v to bytes 0, 4, 8 and 12.
    template <class Ops>
    static TLX_SIMD_INLINE __m128i spread4(__m128i v) {
        const __m128i p01 = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
        const __m128i p23 = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
        return Ops::clearByte3(_mm_unpacklo_epi64(p01, p23));
    }
};

// Four pixels' colour bytes closed up into the low 12 bytes (alpha dropped).
TLX_SIMD_INLINE __m128i closeUp12(__m128i p) {
    const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i second = _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0);
    const __m128i t =
        _mm_or_si128(_mm_and_si128(p, first), _mm_srli_epi64(_mm_and_si128(p, second), 8));
    // The high quadword's six bytes moved down two bytes by one byte shift,
    // the low one's kept by a mask: one shuffle, not three.
    const __m128i low = _mm_set_epi32(0, 0, -1, -1), high = _mm_set_epi32(-1, -1, 0, 0);
    return _mm_or_si128(_mm_and_si128(t, low), _mm_srli_si128(_mm_and_si128(t, high), 2));
}

// The lanes of the first (low) or second (high) pixel of a quadword as words.
TLX_SIMD_INLINE __m64 lowPixel(__m64 q) { return _mm_unpacklo_pi8(q, _mm_setzero_si64()); }
TLX_SIMD_INLINE __m64 highPixel(__m64 q) { return _mm_unpackhi_pi8(q, _mm_setzero_si64()); }

// The lanes of both pixels of q added.
TLX_SIMD_INLINE __m64 pixelSum(__m64 q) { return _mm_add_pi16(lowPixel(q), highPixel(q)); }

}  // namespace tlx::simd
