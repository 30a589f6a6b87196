// Premultiplying and un-premultiplying in the same layout: the scalar twins
// (kernels/scalar/premultiply_rgb32.h, premultiply_uyvy_alpha.h) and the
// SIMD kernels (kernels/simd/premultiply_rgb32.h, premultiply_uyvy_alpha.h),
// each with the rule of its steps and of its line ends. Every version runs
// from a separate source and in place (the road's in-place steps and the
// picture-wide operations hand it one picture), the UYVY ones also without a
// destination alpha plane.
#include "kernels/kernel_registry.h"
#include "kernels/premultiply_oracle.h"
#include "kernels/scalar/premultiply_rgb32.h"
#include "kernels/scalar/premultiply_uyvy_alpha.h"
#include "kernels/simd/premultiply_rgb32.h"
#include "kernels/simd/premultiply_uyvy_alpha.h"

namespace tlx::test {
namespace {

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

// The versions, then the same in place (the twin's in-place form is another
// scalar form of the family).
Versions alsoInPlace(Versions v) {
    Versions all = v;
    for (KernelVersion& k : inPlace(v)) {
        k.scalarTwin = false;
        all.push_back(k);
    }
    return all;
}

// And, for UyvyAlpha, without a destination alpha plane.
Versions everyHandover(Versions v) {
    Versions all = alsoInPlace(v);
    for (KernelVersion& k : withoutDestinationAlpha(v)) {
        k.scalarTwin = false;
        all.push_back(k);
    }
    return all;
}

Sides uyvyAlpha(int32_t w, int32_t l) {
    return {{packed422Plane(w, l), {}, {}, bytePlane(w, l)},
            {packed422Plane(w, l), {}, {}, bytePlane(w, l)}};
}

const RegisterKernels kRgb32ToRgb32Premul{
    {"Rgb32ToRgb32Premul", wordSides, {}},
    {
        alsoInPlace(scalarTwin(TLX_KERNEL(kernRgb32ToRgb32Premul),
                               refRgb32<1, refPremulRgbNearest, refPremulRgbNearest>)),
        alsoInPlace(loopCopies(TLX_KERNEL(kernRgb32ToRgb32PremulMmx),
                               refRgb32<1, refPremulRgbNearest, refPremulRgbNearest>)),
        alsoInPlace(simdVersion(TLX_KERNEL(kernRgb32ToRgb32PremulSse2), kCpuSse2,
                                refRgb32<16, refPremulRgbNearest, refPremulRgbBiased>)),
    }};

const RegisterKernels kRgb32ToRgb32PremulExact{
    {"Rgb32ToRgb32PremulExact", wordSides, {}},
    {
        alsoInPlace(scalarTwin(TLX_KERNEL(kernRgb32ToRgb32PremulExact),
                               refRgb32<1, refPremulRgbBiased, refPremulRgbBiased>)),
    }};

const RegisterKernels kRgb32ToRgb32Unpremul{
    {"Rgb32ToRgb32Unpremul", wordSides, {}},
    {
        alsoInPlace(scalarTwin(TLX_KERNEL(kernRgb32ToRgb32Unpremul),
                               refRgb32<1, refUnpremulRgbTable, refUnpremulRgbTable>)),
        alsoInPlace(simdVersion(TLX_KERNEL(kernRgb32ToRgb32UnpremulSse2), kCpuSse2,
                                refRgb32<16, refUnpremulRgbWord, refUnpremulRgb>)),
    }};

const RegisterKernels kRgb32ToRgb32UnpremulExact{
    {"Rgb32ToRgb32UnpremulExact", wordSides, {}},
    {
        alsoInPlace(scalarTwin(TLX_KERNEL(kernRgb32ToRgb32UnpremulExact),
                               refRgb32<1, refUnpremulRgb, refUnpremulRgb>)),
    }};

const RegisterKernels kUyvyAlphaToUyvyAlphaPremul{
    {"UyvyAlphaToUyvyAlphaPremul", uyvyAlpha, {}},
    {
        everyHandover(scalarTwin(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremul),
                                 refUyvyAlpha<1, refPremulYuv, refPremulYuv>)),
        everyHandover(
            loopCopies(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremulMmx), refUyvyAlphaPremulMmx)),
        everyHandover(simdVersion(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremulSse2), kCpuSse2,
                                  refUyvyAlpha<8, refPremulYuvShifts, refPremulYuv>)),
        everyHandover(simdVersion(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremulAlignedSse2), kCpuSse2,
                                  refUyvyAlpha<8, refPremulYuvShifts, refPremulYuv>)),
        everyHandover(simdVersion(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremulUnalignedSse2), kCpuSse2,
                                  refUyvyAlpha<8, refPremulYuvShifts, refPremulYuv>)),
    }};

// The SIMD steps follow this processor's approximate reciprocal, which the
// oracle takes from the same instruction.
const RegisterKernels kUyvyAlphaToUyvyAlphaUnpremul{
    {"UyvyAlphaToUyvyAlphaUnpremul", uyvyAlpha, {}},
    {
        everyHandover(scalarTwin(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremul),
                                 refUyvyAlpha<1, refUnpremulYuvTable, refUnpremulYuvTable>)),
        everyHandover(simdVersion(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremulSse2), kCpuSse2,
                                  refUyvyAlpha<32, refUnpremulYuvReciprocal, refUnpremulYuv>)),
        everyHandover(simdVersion(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremulSse), kCpuSse,
                                  refUyvyAlpha<16, refUnpremulYuvReciprocal, refUnpremulYuv>)),
    }};

const RegisterKernels kUyvyAlphaToUyvyAlphaUnpremulExact{
    {"UyvyAlphaToUyvyAlphaUnpremulExact", uyvyAlpha, {}},
    {
        everyHandover(scalarTwin(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremulExact),
                                 refUyvyAlpha<1, refUnpremulYuv, refUnpremulYuv>)),
    }};

}  // namespace
}  // namespace tlx::test
