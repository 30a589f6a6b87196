// Building blocks of the SSE2 loops: 16-byte loads in the variant the kernel
// chose once per call after testing the alignment itself, and non-temporal
// stores that need no alignment.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kernels/simd/call_settings.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/simd_frame.h"

namespace tlx::simd {

constexpr bool multipleOf16(uintptr_t v) { return (v & 15) == 0; }

inline bool alignedTo16(const void* p) { return multipleOf16(reinterpret_cast<uintptr_t>(p)); }

// Both planes start on 16 bytes and every line of both does: the aligned
// loop's condition.
inline bool planesAligned(const uint8_t* src, const uint8_t* dst, int32_t srcPitch,
                          int32_t dstPitch) {
    return alignedTo16(src) && alignedTo16(dst) && multipleOf16(uint32_t(srcPitch)) &&
           multipleOf16(uint32_t(dstPitch));
}

template <bool Aligned>
TLX_SIMD_INLINE __m128i load16(const uint8_t* p) {
    if constexpr (Aligned)
        return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    else
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

template <bool Aligned>
TLX_SIMD_INLINE void store16(uint8_t* p, __m128i v) {
    if constexpr (Aligned)
        _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Two non-temporal 8-byte stores through MMX registers (the line's loop is
// followed by emms).
TLX_SIMD_INLINE void streamUnaligned16(uint8_t* p, __m128i v) {
    IntegerSse::store(p, _mm_movepi64_pi64(v));
    IntegerSse::store(p + 8, _mm_movepi64_pi64(_mm_unpackhi_epi64(v, v)));
}

// The 16-byte stores of one destination line, chosen once per call:
// LineStores<false> through the caches; LineStores<true> streamed, but only
// into the line's whole 64-byte cache lines and only where the line starts
// on a 16-byte boundary: a cache line written partly by streamed and partly
// by ordinary stores (the ends of the line, its tail) costs more than
// either, and an unaligned line would need two 8-byte streamed stores per
// register. The bytes are the same either way. The choice is a type, not a
// flag, so that the cached loops keep plain stores.
template <bool Streamed>
class LineStores;

template <>
class LineStores<false> {
public:
    LineStores() = default;
    TLX_SIMD_INLINE LineStores(uint8_t*, size_t) {}
    TLX_SIMD_INLINE void put(uint8_t* p, __m128i v) const {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
};

template <>
class LineStores<true> {
public:
    LineStores() = default;
    // The line's bytes [begin, begin + bytes), which its loop writes whole.
    TLX_SIMD_INLINE LineStores(uint8_t* begin, size_t bytes) {
        const uintptr_t b = reinterpret_cast<uintptr_t>(begin);
        if (multipleOf16(b)) {
            lo_ = (b + 63) & ~uintptr_t(63);
            hi_ = (b + bytes) & ~uintptr_t(63);
        }
    }

    // Sixteen bytes at p, a multiple of 16 bytes after begin.
    TLX_SIMD_INLINE void put(uint8_t* p, __m128i v) const {
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        if (a >= lo_ && a + 16 <= hi_ && multipleOf16(a))
            _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }

private:
    uintptr_t lo_ = 0;
    uintptr_t hi_ = 0;
};

// run(std::true_type) where this call streams, else run(std::false_type).
template <class Run>
TLX_SIMD_INLINE void byStores(Run&& run) {
    if (streamsThisCall())
        run(std::true_type{});
    else
        run(std::false_type{});
}

// forEachLine (simd_frame.h) with each destination line's stores: the steps
// write dstPixelBytes bytes per pixel, step(in, out, x, stores).
template <int32_t G, bool Streamed, class Step, class Tail>
TLX_SIMD_INLINE void forEachStoredLine(const uint8_t* src, uint8_t* dst, int32_t width,
                                       uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                       size_t dstPixelBytes, Step&& step, Tail&& tail) {
    const int32_t x0 = groupEnd(width, G);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        const LineStores<Streamed> stores(out, dstPixelBytes * size_t(x0));
        for (int32_t x = 0; x < x0; x += G) step(in, out, x, stores);
        _mm_empty();
        tail(in, out, x0);
    }
}

}  // namespace tlx::simd
