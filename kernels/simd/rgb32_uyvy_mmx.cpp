/*
 * Turns lines of 4-byte pixels into UYVY, two pixels to each 4-byte word: whole groups of four in
 * vector registers, up to three last pixels through the shared row tail. The entry point prepares
 * the coefficients and offset words once, and runWideLoopCopy then picks the instruction class
 * that Rgb32ToUyvy::rows hands on as Ops. That class alone decides between the 128-bit loop and
 * the MMX loop, which work from the same words and end each line with the same tail.
 */
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd/rgb32_uyvy_words.h"
#include "kernels/simd/rgb_yuv422_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"

namespace tlx {

namespace simd {
namespace {

// Full width (x86-64): four pixels per register, two steps per iteration,
// a last odd step in half a register.
template <class Ops>
TLX_SIMD_INLINE void convertRowsWide(const uint8_t* src, uint8_t* dst, int32_t width,
                                     uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                     const KernelCoefs& k, const UyvyOffsetWords& words) {
    const Yuv422RowsWide r = wideRows(k.coef, words.pre);
    const __m128i post = wordsTwice(words.post);
    // The post words go in while the values are still signed 16-bit, so the pack saturates the
    // finished sum to 0..255 and the limit to 1..254 comes last.
    const auto bytes = [&](__m128i a, __m128i b) {
        return Ops::limit1To254(_mm_packus_epi16(_mm_add_epi16(uyvyWords(a, r), post),
                                                 _mm_add_epi16(uyvyWords(b, r), post)));
    };
    const int32_t x0 = groupEnd(width, 4);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        // The byte count covers only the vector part at 2 bytes a pixel: x0 = 12 gives 24.
        const LineStoresOf<Ops> stores(out, 2 * size_t(x0));
        int32_t x = 0;
        for (; x0 - x >= 8; x += 8) {
            const uint8_t* pixels = in + 4 * (ptrdiff_t)x;
            stores.put(out + 2 * (ptrdiff_t)x, bytes(load128(pixels), load128(pixels + 16)));
        }
        // Four pixels are left, as with width 15: x0 is 12, one step took eight and the tail gets
        // three. Passing q twice fills both halves, and storing only the low 8 bytes keeps the
        // write inside the group.
        if (x < x0) {
            const __m128i q = load128(in + 4 * (ptrdiff_t)x);
            storeLow64(out + 2 * (ptrdiff_t)x, bytes(q, q));
        }
        tailRowRgb32ToUyvy(in, out, x0, width, k.matrix, k.offsets);
    }
    Ops::fence();
}

template <class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, const KernelCoefs& k,
                                 const UyvyOffsetWords& words) {
    if constexpr (Ops::kWide) {
        convertRowsWide<Ops>(src, dst, width, lines, srcPitch, dstPitch, k, words);
    } else {
        const Yuv422Rows r{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2]),
                           loadWords(words.pre)};
        const __m64 post = loadWords(words.post);
        forEachLine<4>(
            src, dst, width, lines, srcPitch, dstPitch,
            [&](const uint8_t* in, uint8_t* out, int32_t x) {
                const uint8_t* pixels = in + 4 * (ptrdiff_t)x;
                Ops::store(out + 2 * (ptrdiff_t)x,
                           Ops::limit1To254(pairBytes<UyvyWordOrder>(load64(pixels),
                                                                     load64(pixels + 8), r, post)));
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                tailRowRgb32ToUyvy(in, out, x0, width, k.matrix, k.offsets);
            });
        Ops::fence();
        // MMX registers overlay the x87 stack, so they are released before the caller can use x87
        // floating point.
        _mm_empty();
    }
}

struct Rgb32ToUyvy {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Ops>(a...);
    }
};

}  // namespace
}  // namespace simd

void kernRgb32ToUyvyMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                        int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t useMmxExt) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    const UyvyOffsetWords words = uyvyOffsetWords(k);
    runWideLoopCopy<Rgb32ToUyvy>(useMmxExt, src, dst, width, countOf(lines), srcPitch, dstPitch, k,
                                 words);
}

}  // namespace tlx
