// RGB32 with a clip range (3, 4) to YUVA32 with the alpha modes keep (0),
// invert (1), premultiply (2) and invert then premultiply (3): the scalar
// alpha-mode transform and the MMX kernels' loop copies (two pixels a step,
// or eight with the extensions), the steps' fixed point and the row tail's
// doubles after them.
#include "engine/engine_format.h"
#include "kernels/alpha_modes_oracle.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/alpha_mode.h"
#include "kernels/simd/rgb32_yuva32_alpha_modes.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

template <int32_t Mode>
void refTwin(const Images& in, Images& out, const KernelRun& r) {
    const Matrix mx = matrixOf(r.coefs);
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x)
            out[0].setUnit(x, y,
                           word(refAlphaMode(bytesOf(in[0].unit(x, y)), r.srcFormat, Mode, mx)));
}

template <int32_t Mode>
void refMmx(const Images& in, Images& out, const KernelRun& r) {
    refRgb32ToYuva32AlphaMode(in[0], out[0], r.width, r.lines, Mode, r.bytes[0] ? 8 : 2, r.coefs);
}

Sides rgb32ToYuva32(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {rgb32Plane(w, l)}}; }

const std::vector<FormatPair> kPairs = {{kFmtRgb32Clip, kFmtYuva32},
                                        {kFmtRgb32StudioClip, kFmtYuva32}};

const RegisterKernels kKeepAlpha{
    {"Rgb32ToYuva32KeepAlpha", rgb32ToYuva32, kPairs, false, kAlphaKeep},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refTwin<kAlphaKeep>),
        loopCopies(TLX_KERNEL(kernRgb32ToYuva32KeepAlphaMmx), refMmx<kAlphaKeep>),
    }};

const RegisterKernels kInvertAlpha{
    {"Rgb32ToYuva32InvertAlpha", rgb32ToYuva32, kPairs, false, kAlphaInvert},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refTwin<kAlphaInvert>),
        loopCopies(TLX_KERNEL(kernRgb32ToYuva32InvertAlphaMmx), refMmx<kAlphaInvert>),
    }};

const RegisterKernels kPremul{
    {"Rgb32ToYuva32Premul", rgb32ToYuva32, kPairs, false, kAlphaPremultiply},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refTwin<kAlphaPremultiply>),
        loopCopies(TLX_KERNEL(kernRgb32ToYuva32PremulMmx), refMmx<kAlphaPremultiply>),
    }};

const RegisterKernels kInvertPremul{
    {"Rgb32ToYuva32InvertPremul", rgb32ToYuva32, kPairs, false, kAlphaInvertPremultiply},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refTwin<kAlphaInvertPremultiply>),
        loopCopies(TLX_KERNEL(kernRgb32ToYuva32InvertPremulMmx), refMmx<kAlphaInvertPremultiply>),
    }};

}  // namespace
}  // namespace tlx::test
