/*
 * Converts UYVY to RGB32 16 pixels at a time with SSE2. The entry point settles the arithmetic
 * step and the memory alignment once per call and turns them into a Variant type, so the inner
 * loop carries no such tests. convertRows then packs the coefficients, lets byStores fix the kind
 * of store, and sends the pixels after the last whole step to the double-precision tail.
 */
#include "kernels/simd/packed422_rgb_sse2_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/sse2_ops.h"
#include "kernels/simd/uyvy_rgb32.h"

namespace tlx {

namespace simd {
namespace {

// Loop variants, chosen once per call: the step (post words added for
// studio-range destinations, or a rounding half in their place); aligned or
// unaligned memory.
template <RgbStep Step, bool Aligned>
struct Variant {
    static constexpr bool yuy2 = false;
    static constexpr int pixelBytes = 4;
    static constexpr RgbStep step = Step;
    static constexpr bool aligned = Aligned;
};

template <class V>
__attribute__((target("sse2"))) void convertRows(const uint8_t* src, uint8_t* dst, int32_t width,
                                                 uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                                 const KernelCoefs& k, uint8_t alphaFill,
                                                 bool post) {
    const Packed422RgbWords c = packed422RgbWords(k, alphaFill, post);
    byStores([&](auto streamed) {
        forEachStoredLine<16, decltype(streamed)::value>(
            src, dst, width, lines, srcPitch, dstPitch, 4,
            [&](const uint8_t* in, uint8_t* out, int32_t x, const auto& stores) {
                packed422ToRgb16<V>(in + 2 * (ptrdiff_t)x, out + 4 * (ptrdiff_t)x, c, stores);
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                tailRowUyvyToRgb32(in, out, x0, width, alphaFill, k.matrix, k.offsets);
            });
    });
    // Issued for ordinary stores too, where it changes no result; after streamed stores it orders
    // them before whatever the caller writes next.
    _mm_sfence();
    _mm_empty();
}

}  // namespace
}  // namespace simd

void kernUyvyToRgb32Sse2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t alphaFill) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    // The comparison is strict: a post word of 8 gives false, 9 gives true. The same flag goes to
    // rgbStepFor and to packed422RgbWords, so the step and its packed words agree.
    const bool post = k.offsetPaired[1][0] > 8;
    const RgbStep step = rgbStepFor(k, post);
    const bool aligned = planesAligned(src, dst, srcPitch, dstPitch);
    const uint32_t n = countOf(lines);
    // The argument carries no data; its type alone selects the convertRows instantiation.
    const auto run = [&](auto variant) {
        convertRows<decltype(variant)>(src, dst, width, n, srcPitch, dstPitch, k, alphaFill, post);
    };
    // Three steps times two alignments give six instantiations, and the last branch takes whatever
    // is neither kFolded nor kPost.
    if (step == RgbStep::kFolded)
        aligned ? run(Variant<RgbStep::kFolded, true>{}) : run(Variant<RgbStep::kFolded, false>{});
    else if (step == RgbStep::kPost)
        aligned ? run(Variant<RgbStep::kPost, true>{}) : run(Variant<RgbStep::kPost, false>{});
    else
        aligned ? run(Variant<RgbStep::kRound, true>{}) : run(Variant<RgbStep::kRound, false>{});
}

}  // namespace tlx
