// Building blocks of the SSE2 loops: 16-byte loads in the variant the kernel
// chose once per call after testing the alignment itself, and non-temporal
// stores that need no alignment.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "kernels/simd/mmx_ops.h"

namespace tlx::simd {

constexpr bool multipleOf16(uintptr_t v) { return (v & 15) == 0; }

inline bool alignedTo16(const void* p) { return multipleOf16(reinterpret_cast<uintptr_t>(p)); }

template <bool Aligned>
TLX_SIMD_INLINE __m128i load16(const uint8_t* p) {
    if constexpr (Aligned)
        return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    else
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Two non-temporal 8-byte stores through MMX registers (the line's loop is
// followed by emms).
TLX_SIMD_INLINE void streamUnaligned16(uint8_t* p, __m128i v) {
    IntegerSse::store(p, _mm_movepi64_pi64(v));
    IntegerSse::store(p + 8, _mm_movepi64_pi64(_mm_unpackhi_epi64(v, v)));
}

}  // namespace tlx::simd
