// RGB32 with a clip range (3, 4) to YUVA32 with the alpha treatments blend to
// black (4), blend to white (5) and opaque (6): the scalar alpha-mode
// transform and the MMX kernels' loop copies (two pixels a step, or eight
// with the extensions), with the arithmetic each states. Both step lines by
// whole 32-bit units of the pitch.
#include "engine/engine_format.h"
#include "kernels/alpha_modes_oracle.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/alpha_mode.h"
#include "kernels/simd/rgb32_yuva32_blend.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

template <int32_t Mode>
void refMmx(const Images& in, Images& out, const KernelRun& r) {
    refAlphaModeSteps(in[0], out[0], r.width, r.lines, r.srcFormat, Mode, r.bytes[0] ? 8 : 2,
                      r.coefs);
}

Versions wholeUnitPitches(Versions v) {
    for (KernelVersion& k : v) k.anyPitch = false;
    return v;
}

const RegisterKernels kBlendBlack{
    {"Rgb32ToYuva32BlendBlack", wordSides, kClippedRgbToYuva32, false, kAlphaBlendBlack},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refAlphaModeTwin<kAlphaBlendBlack>),
        wholeUnitPitches(
            loopCopies(TLX_KERNEL(kernRgb32ToYuva32BlendBlackMmx), refMmx<kAlphaBlendBlack>)),
    }};

const RegisterKernels kBlendWhite{
    {"Rgb32ToYuva32BlendWhite", wordSides, kClippedRgbToYuva32, false, kAlphaBlendWhite},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refAlphaModeTwin<kAlphaBlendWhite>),
        wholeUnitPitches(
            loopCopies(TLX_KERNEL(kernRgb32ToYuva32BlendWhiteMmx), refMmx<kAlphaBlendWhite>)),
    }};

const RegisterKernels kOpaque{
    {"Rgb32ToYuva32Opaque", wordSides, kClippedRgbToYuva32, false, kAlphaOpaque},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refAlphaModeTwin<kAlphaOpaque>),
        wholeUnitPitches(loopCopies(TLX_KERNEL(kernRgb32ToYuva32OpaqueMmx), refMmx<kAlphaOpaque>)),
    }};

}  // namespace
}  // namespace tlx::test
