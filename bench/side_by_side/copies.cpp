#include <emmintrin.h>

#include <cstring>

#include "side_by_side.h"

namespace tlx::bench {

void copyBytes(uint8_t* to, const uint8_t* from, size_t n) { std::memcpy(to, from, n); }

// Whole cache lines with streaming stores (the buffers are 64-byte aligned),
// the rest with memcpy; the fence makes the stores visible before the next
// batch, as a converter that streams must.
__attribute__((target("sse2"))) void streamBytes(uint8_t* to, const uint8_t* from, size_t n) {
    const size_t lines = n / 64;
    for (size_t i = 0; i < lines; ++i) {
        const __m128i* s = reinterpret_cast<const __m128i*>(from + 64 * i);
        __m128i* d = reinterpret_cast<__m128i*>(to + 64 * i);
        const __m128i a = _mm_load_si128(s), b = _mm_load_si128(s + 1), c = _mm_load_si128(s + 2),
                      e = _mm_load_si128(s + 3);
        _mm_stream_si128(d, a);
        _mm_stream_si128(d + 1, b);
        _mm_stream_si128(d + 2, c);
        _mm_stream_si128(d + 3, e);
    }
    _mm_sfence();
    std::memcpy(to + 64 * lines, from + 64 * lines, n - 64 * lines);
}

}  // namespace tlx::bench
