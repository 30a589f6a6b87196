/*
 * Turns UYVY into grey UYVY of the same layout by keeping the luma bytes and setting the chroma
 * bytes to 128. The entry point hands its kernel type to runWideLoopCopy, which picks a policy
 * from the flag byte and the build, and convertRows then takes the SSE2 or the MMX loop for that
 * policy. Both loops work in steps of 16 pixels and give the rest of each line to greyTail.
 */
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/row_copies.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

// The pixels a step leaves, one at a time: an even pixel writes (128, its
// luma, 128) into bytes 0 to 2 of its pair word, an odd pixel its luma into
// byte 3.
void greyTail(const uint8_t* in, uint8_t* out, int32_t x0, int32_t width) {
    for (int32_t x = x0; x < width; ++x) {
        // Two pixels share a 4-byte word, so pixels 4 and 5 both get offset 8. With width 5 the
        // loop ends after pixel 4, and byte 11 of the output keeps its old value.
        const ptrdiff_t at = 4 * (ptrdiff_t)(x >> 1);
        if (x & 1) {
            out[at + 3] = in[at + 3];
        } else {
            out[at] = 128;
            out[at + 1] = in[at + 1];
            out[at + 2] = 128;
        }
    }
}

// Full width (x86-64): a step's 32 bytes in two registers.
template <class Ops>
TLX_SIMD_INLINE void convertRowsWide(const uint8_t* src, uint8_t* dst, int32_t width,
                                     uint32_t lines, int32_t srcPitch, int32_t dstPitch) {
    // In a little-endian word the high byte is luma and the low byte chroma: bytes 0x30, 0x5A load
    // as 0x5A30, the mask leaves 0x5A00 and the OR gives 0x5A80.
    const __m128i luma = _mm_set1_epi16(int16_t(0xFF00));
    const __m128i chroma = _mm_set1_epi16(0x0080);
    const int32_t x0 = groupEnd(width, 16);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        const LineStoresOf<Ops> stores(out, 2 * size_t(x0));
        for (int32_t x = 0; x < x0; x += 16) {
            const uint8_t* pairs = in + 2 * (ptrdiff_t)x;
            Ops::prefetch(prefetchAddress(pairs, 32));
            for (int i = 0; i < 2; ++i)
                stores.put(out + 2 * (ptrdiff_t)x + 16 * i,
                           _mm_or_si128(_mm_and_si128(load128(pairs + 16 * i), luma), chroma));
        }
        greyTail(in, out, x0, width);
    }
    Ops::fence();
}

template <class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t lines,
                                 int32_t srcPitch, int32_t dstPitch) {
    // The full-width branch holds its data in XMM registers and so returns without _mm_empty.
    if constexpr (Ops::kWide) {
        convertRowsWide<Ops>(src, dst, width, lines, srcPitch, dstPitch);
        return;
    } else {
        const __m64 luma = _mm_set1_pi16(int16_t(0xFF00));
        const __m64 chroma = _mm_set1_pi16(0x0080);
        forEachLine<16>(
            src, dst, width, lines, srcPitch, dstPitch,
            [&](const uint8_t* in, uint8_t* out, int32_t x) {
                const uint8_t* pairs = in + 2 * (ptrdiff_t)x;
                uint8_t* to = out + 2 * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(pairs, 32));
                for (int i = 0; i < 4; ++i)
                    Ops::store(to + 8 * i,
                               _mm_or_si64(_mm_and_si64(load64(pairs + 8 * i), luma), chroma));
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) { greyTail(in, out, x0, width); });
        Ops::fence();
        // MMX registers share the x87 register file, so the state is released before a caller does
        // x87 arithmetic.
        _mm_empty();
    }
}

struct UyvyToUyvyGrey {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Ops>(a...);
    }
};

}  // namespace
}  // namespace simd

void kernUyvyToUyvyGreyMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                           int32_t srcPitch, int32_t dstPitch, uint8_t useMmxExt) {
    using namespace simd;
    runWideLoopCopy<UyvyToUyvyGrey>(useMmxExt, src, dst, width, countOf(lines), srcPitch, dstPitch);
}

}  // namespace tlx
