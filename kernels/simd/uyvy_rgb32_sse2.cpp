#include "kernels/simd/packed422_rgb_sse2_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/sse2_ops.h"
#include "kernels/simd/uyvy_rgb32.h"

namespace tlx {

namespace simd {
namespace {

// Loop variants, chosen once per call: post words added (studio-range
// destinations) or a rounding half in their place; aligned or unaligned
// memory.
template <bool Post, bool Aligned>
struct Variant {
    static constexpr bool yuy2 = false;
    static constexpr int pixelBytes = 4;
    static constexpr bool post = Post;
    static constexpr bool aligned = Aligned;
};

template <class V>
__attribute__((target("sse2"))) void convertRows(const uint8_t* src, uint8_t* dst, int32_t width,
                                                 uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                                 const KernelCoefs& k, uint8_t alphaFill) {
    const Packed422RgbWords c = packed422RgbWords(k, alphaFill);
    byStores([&](auto streamed) {
        forEachStoredLine<16, decltype(streamed)::value>(
            src, dst, width, lines, srcPitch, dstPitch, 4,
            [&](const uint8_t* in, uint8_t* out, int32_t x, const auto& stores) {
                const uint8_t* pairs = in + 2 * (ptrdiff_t)x;
                uint8_t* pixels = out + 4 * (ptrdiff_t)x;
                for (int i = 0; i < 2; ++i) {
                    __m128i lo, hi;
                    packed422ToRgb8<V>(load16<V::aligned>(pairs + 16 * i), c, lo, hi);
                    stores.put(pixels + 32 * i, lo);
                    stores.put(pixels + 32 * i + 16, hi);
                }
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                tailRowUyvyToRgb32(in, out, x0, width, alphaFill, k.matrix, k.offsets);
            });
    });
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
    const bool post = k.offsetPaired[1][0] > 8;
    const bool aligned = planesAligned(src, dst, srcPitch, dstPitch);
    const uint32_t n = countOf(lines);
    if (post && aligned)
        convertRows<Variant<true, true>>(src, dst, width, n, srcPitch, dstPitch, k, alphaFill);
    else if (post)
        convertRows<Variant<true, false>>(src, dst, width, n, srcPitch, dstPitch, k, alphaFill);
    else if (aligned)
        convertRows<Variant<false, true>>(src, dst, width, n, srcPitch, dstPitch, k, alphaFill);
    else
        convertRows<Variant<false, false>>(src, dst, width, n, srcPitch, dstPitch, k, alphaFill);
}

}  // namespace tlx
