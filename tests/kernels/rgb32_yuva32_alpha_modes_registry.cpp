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
void refMmx(const Images& in, Images& out, const KernelRun& r) {
    refRgb32ToYuva32AlphaMode(in[0], out[0], r.width, r.lines, Mode, r.bytes[0] ? 8 : 2, r.coefs);
}

const RegisterKernels kKeepAlpha{
    {"Rgb32ToYuva32KeepAlpha", wordSides, kClippedRgbToYuva32, false, kAlphaKeep},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refAlphaModeTwin<kAlphaKeep>),
        loopCopies(TLX_KERNEL(kernRgb32ToYuva32KeepAlphaMmx), refMmx<kAlphaKeep>),
    }};

const RegisterKernels kInvertAlpha{
    {"Rgb32ToYuva32InvertAlpha", wordSides, kClippedRgbToYuva32, false, kAlphaInvert},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refAlphaModeTwin<kAlphaInvert>),
        loopCopies(TLX_KERNEL(kernRgb32ToYuva32InvertAlphaMmx), refMmx<kAlphaInvert>),
    }};

const RegisterKernels kPremul{
    {"Rgb32ToYuva32Premul", wordSides, kClippedRgbToYuva32, false, kAlphaPremultiply},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refAlphaModeTwin<kAlphaPremultiply>),
        loopCopies(TLX_KERNEL(kernRgb32ToYuva32PremulMmx), refMmx<kAlphaPremultiply>),
    }};

const RegisterKernels kInvertPremul{
    {"Rgb32ToYuva32InvertPremul", wordSides, kClippedRgbToYuva32, false, kAlphaInvertPremultiply},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix),
                   refAlphaModeTwin<kAlphaInvertPremultiply>),
        loopCopies(TLX_KERNEL(kernRgb32ToYuva32InvertPremulMmx), refMmx<kAlphaInvertPremultiply>),
    }};

}  // namespace
}  // namespace tlx::test
