// Unaligned SSE2 loads and stores of 16, 8, 4 and 2 bytes for the classic
// converters' equal-size paths: frames come at any address and pitch.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace tlx::sse2 {

inline __m128i load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i load8(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
inline __m128i load4(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return _mm_cvtsi32_si128(v);
}
inline void store4(uint8_t* p, __m128i v) {
    const int32_t w = _mm_cvtsi128_si32(v);
    std::memcpy(p, &w, sizeof w);
}
inline void store2(uint8_t* p, __m128i v) {
    const uint16_t w = static_cast<uint16_t>(_mm_cvtsi128_si32(v));
    std::memcpy(p, &w, sizeof w);
}

// Stores the 32-bit units of a, b and c interleaved, a0 b0 c0 a1 b1 c1 ...,
// as 48 bytes: the last step of packing 24-bit pixels.
inline void storeUnitsInterleaved3(uint8_t* out, __m128i a, __m128i b, __m128i c) {
    const __m128 cf = _mm_castsi128_ps(c);
    const __m128 ab0 = _mm_castsi128_ps(_mm_unpacklo_epi32(a, b));  // a0 b0 a1 b1
    const __m128 ab2 = _mm_castsi128_ps(_mm_unpackhi_epi32(a, b));  // a2 b2 a3 b3
    const __m128 c0a1 = _mm_shuffle_ps(cf, ab0, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 b1c1 = _mm_shuffle_ps(ab0, cf, _MM_SHUFFLE(1, 1, 3, 3));
    const __m128 c2a3 = _mm_shuffle_ps(cf, ab2, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 b3c3 = _mm_shuffle_ps(ab2, cf, _MM_SHUFFLE(3, 3, 3, 3));
    store16(out, _mm_castps_si128(_mm_shuffle_ps(ab0, c0a1, _MM_SHUFFLE(2, 0, 1, 0))));
    store16(out + 16, _mm_castps_si128(_mm_shuffle_ps(b1c1, ab2, _MM_SHUFFLE(1, 0, 2, 0))));
    store16(out + 32, _mm_castps_si128(_mm_shuffle_ps(c2a3, b3c3, _MM_SHUFFLE(2, 0, 2, 0))));
}

}  // namespace tlx::sse2
