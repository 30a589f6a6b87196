// Premultiplying and un-premultiplying in the same layout: the scalar twins
// (kernels/scalar/premultiply_rgb32.h, premultiply_uyvy_alpha.h) and the
// SIMD kernels (kernels/simd/premultiply_rgb32.h, premultiply_uyvy_alpha.h),
// each with the rule of its steps and of its line ends.
#include "kernels/kernel_registry.h"
#include "kernels/premultiply_oracle.h"
#include "kernels/scalar/premultiply_rgb32.h"
#include "kernels/scalar/premultiply_uyvy_alpha.h"
#include "kernels/simd/premultiply_rgb32.h"
#include "kernels/simd/premultiply_uyvy_alpha.h"

namespace tlx::test {
namespace {

uint8_t refUnpremulRgbTable(int32_t c, int32_t a) {
    const uint32_t t = a == 0 ? 0u : uint32_t(66846720.0 / a + 0.5);
    const uint64_t v = (uint64_t(c) * t + 131072u) >> 18;
    return uint8_t(v > 255 ? 255 : v);
}

uint8_t refUnpremulYuvTable(int32_t c, int32_t base, int32_t a) {
    const int64_t t = a == 0 ? 0 : int64_t(66846720.0 / a + 0.5);
    const int64_t p = int64_t(c - base) * t;
    int64_t r = p / 262144;
    if (p % 262144 != 0 && p < 0) --r;  // toward minus infinity
    r = std::max<int64_t>(-base, std::min<int64_t>(255 - base, r));
    return uint8_t(r + base);
}

// The steps of `Group` pixels by one rule, the rest of each line by another.
template <int32_t Group, RgbRule Steps, RgbRule Rest>
void refRgb32(const Images& in, Images& out, const KernelRun& r) {
    refScaleRgb32(in[0], out[0], r.width, r.lines, Group, Steps, Rest);
}

// The same for UyvyAlpha; the alpha plane copied where the destination has
// one.
template <int32_t Group, YuvRule Steps, YuvRule Rest>
void refUyvyAlpha(const Images& in, Images& out, const KernelRun& r) {
    refScaleUyvyAlpha(in, out, r.width, r.lines, Group, Steps, Rest, !out[3].bytes.empty());
}

// The MMX kernel with useMmxExt 0 is the scalar kernel.
void refUyvyAlphaPremulMmx(const Images& in, Images& out, const KernelRun& r) {
    if (r.bytes[0] == 0)
        refUyvyAlpha<1, refPremulYuv, refPremulYuv>(in, out, r);
    else
        refUyvyAlpha<16, refPremulYuvShifts, refPremulYuv>(in, out, r);
}

Sides rgb32(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {rgb32Plane(w, l)}}; }
Sides uyvyAlpha(int32_t w, int32_t l) {
    return {{packed422Plane(w, l), {}, {}, bytePlane(w, l)},
            {packed422Plane(w, l), {}, {}, bytePlane(w, l)}};
}

const RegisterKernels kRgb32ToRgb32Premul{
    {"Rgb32ToRgb32Premul", rgb32, {}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToRgb32Premul),
                   refRgb32<1, refPremulRgbNearest, refPremulRgbNearest>),
        loopCopies(TLX_KERNEL(kernRgb32ToRgb32PremulMmx),
                   refRgb32<1, refPremulRgbNearest, refPremulRgbNearest>),
        simdVersion(TLX_KERNEL(kernRgb32ToRgb32PremulSse2), kCpuSse2,
                    refRgb32<16, refPremulRgbNearest, refPremulRgbBiased>),
    }};

const RegisterKernels kRgb32ToRgb32Unpremul{
    {"Rgb32ToRgb32Unpremul", rgb32, {}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToRgb32Unpremul),
                   refRgb32<1, refUnpremulRgbTable, refUnpremulRgbTable>),
        simdVersion(TLX_KERNEL(kernRgb32ToRgb32UnpremulSse2), kCpuSse2,
                    refRgb32<16, refUnpremulRgbWord, refUnpremulRgb>),
    }};

const RegisterKernels kUyvyAlphaToUyvyAlphaPremul{
    {"UyvyAlphaToUyvyAlphaPremul", uyvyAlpha, {}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremul),
                   refUyvyAlpha<1, refPremulYuv, refPremulYuv>),
        loopCopies(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremulMmx), refUyvyAlphaPremulMmx),
        simdVersion(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremulSse2), kCpuSse2,
                    refUyvyAlpha<8, refPremulYuvShifts, refPremulYuv>),
        simdVersion(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremulAlignedSse2), kCpuSse2,
                    refUyvyAlpha<8, refPremulYuvShifts, refPremulYuv>),
        simdVersion(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremulUnalignedSse2), kCpuSse2,
                    refUyvyAlpha<8, refPremulYuvShifts, refPremulYuv>),
    }};

// The SIMD steps follow this processor's approximate reciprocal, which the
// oracle takes from the same instruction.
const RegisterKernels kUyvyAlphaToUyvyAlphaUnpremul{
    {"UyvyAlphaToUyvyAlphaUnpremul", uyvyAlpha, {}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremul),
                   refUyvyAlpha<1, refUnpremulYuvTable, refUnpremulYuvTable>),
        simdVersion(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremulSse2), kCpuSse2,
                    refUyvyAlpha<32, refUnpremulYuvReciprocal, refUnpremulYuv>),
        simdVersion(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremulSse), kCpuSse,
                    refUyvyAlpha<16, refUnpremulYuvReciprocal, refUnpremulYuv>),
    }};

}  // namespace
}  // namespace tlx::test
