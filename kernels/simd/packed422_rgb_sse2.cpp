/*
 * Converts packed 4:2:2 rows to 24-bit or 32-bit RGB with SSE2, sixteen pixels per step. The entry
 * points fix byte order and pixel size at compile time; convert copies the coefficients, picks the
 * step and the alignment from them, the pointers and the pitches, and starts the matching
 * convertRows. That walks the lines, giving groups of sixteen to packed422ToRgb16 and the rest of
 * a line to tailRowPacked422ToRgb.
 */
#include "kernels/simd/packed422_rgb.h"
#include "kernels/simd/packed422_rgb_sse2_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx {

namespace simd {
namespace {

// The source's byte order, the destination's pixel size, and the loop
// variant chosen once per call: the step (always with the post words) and
// aligned or unaligned memory.
template <bool Yuy2, int PixelBytes, RgbStep Step, bool Aligned>
struct Variant {
    static constexpr bool yuy2 = Yuy2;
    static constexpr int pixelBytes = PixelBytes;
    static constexpr RgbStep step = Step;
    static constexpr bool aligned = Aligned;
};

template <class V>
__attribute__((target("sse2"))) void convertRows(const uint8_t* src, uint8_t* dst, int32_t width,
                                                 uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                                 const KernelCoefs& k, uint8_t alphaFill) {
    const Packed422RgbWords c = packed422RgbWords(k, alphaFill);
    byStores([&](auto streamed) {
        forEachStoredLine<16, decltype(streamed)::value>(
            src, dst, width, lines, srcPitch, dstPitch, V::pixelBytes,
            [&](const uint8_t* in, uint8_t* out, int32_t x, const auto& stores) {
                // x counts pixels: at x = 16 the source is 32 bytes on and the output 48 or 64.
                // Widening x first keeps the products out of 32-bit arithmetic.
                packed422ToRgb16<V>(in + 2 * (ptrdiff_t)x, out + V::pixelBytes * (ptrdiff_t)x, c,
                                    stores);
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                tailRowPacked422ToRgb(in, out, x0, width, V::yuy2, V::pixelBytes, alphaFill,
                                      k.matrix, k.offsets);
            });
    });
    // Non-temporal stores are weakly ordered, so the fence puts them ahead of whatever the caller
    // stores next.
    _mm_sfence();
    _mm_empty();
}

template <bool Yuy2, int PixelBytes>
void convert(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines, int32_t srcPitch,
             int32_t dstPitch, const KernelCoefs& coefs, uint8_t alphaFill) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    // With post true, rgbStepFor yields kFolded or kPost and not kRound, so one bool holds the
    // choice. It matches the default post = true that convertRows leaves to packed422RgbWords.
    const bool folded = rgbStepFor(k, true) == RgbStep::kFolded;
    const bool aligned = planesAligned(src, dst, srcPitch, dstPitch);
    const uint32_t n = countOf(lines);
    // Only the argument's type matters: it carries the choice into the template, so no pixel loop
    // tests it.
    const auto run = [&](auto variant) {
        convertRows<decltype(variant)>(src, dst, width, n, srcPitch, dstPitch, k, alphaFill);
    };
    using F = RgbStep;
    if (folded)
        aligned ? run(Variant<Yuy2, PixelBytes, F::kFolded, true>{})
                : run(Variant<Yuy2, PixelBytes, F::kFolded, false>{});
    else
        aligned ? run(Variant<Yuy2, PixelBytes, F::kPost, true>{})
                : run(Variant<Yuy2, PixelBytes, F::kPost, false>{});
}

}  // namespace
}  // namespace simd

void kernYuy2ToRgb24Sse2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs) {
    // Fill 0 is required for 24-bit output: pack12 and pack48 close pixels up on the condition
    // that byte 3 is zero.
    simd::convert<true, 3>(src, dst, width, lines, srcPitch, dstPitch, coefs, 0);
}

void kernUyvyToRgb24Sse2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs) {
    simd::convert<false, 3>(src, dst, width, lines, srcPitch, dstPitch, coefs, 0);
}

void kernYuy2ToRgb32Sse2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t alphaFill) {
    simd::convert<true, 4>(src, dst, width, lines, srcPitch, dstPitch, coefs, alphaFill);
}

}  // namespace tlx
