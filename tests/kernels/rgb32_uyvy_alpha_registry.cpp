// RGB32 to UYVY with an alpha plane, straight and premultiplied: the scalar
// twins and the MMX kernels (two loop copies; the premultiplying one hands
// the picture to its twin without the extensions).
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/premultiplied.h"
#include "kernels/simd/rgb32_uyvy_alpha.h"
#include "kernels/simd_yuv422_oracle.h"

namespace tlx::test {
namespace {

// The twin's oracle takes a matrix built from the run's coefficients and no byte argument, unlike
// the MMX oracles below.
void refStraightTwin(const Images& in, Images& out, const KernelRun& r) {
    refRgb32ToUyvyAlpha(in[0], out, r.width, r.lines, AlphaRule::kStraight, matrixOf(r.coefs));
}
void refPremulTwin(const Images& in, Images& out, const KernelRun& r) {
    refRgb32ToUyvyAlpha(in[0], out, r.width, r.lines, AlphaRule::kPremultiply, matrixOf(r.coefs));
}
// Passes the run's first byte argument on, so the expected bytes are worked out for the same flag
// value the kernel was called with.
void refStraightMmx(const Images& in, Images& out, const KernelRun& r) {
    expectRgb32ToUyvyAlpha(in, out, r.width, r.lines, false, r.coefs, r.bytes[0]);
}
// Differs from the straight oracle just in the true argument, which asks for premultiplied colour.
void refPremulMmx(const Images& in, Images& out, const KernelRun& r) {
    expectRgb32ToUyvyAlpha(in, out, r.width, r.lines, true, r.coefs, r.bytes[0]);
}

// Both families share this layout. Alpha sits in slot 3 at one byte per pixel, and slots 1 and 2
// are held empty so that it keeps that index.
Sides sides(int32_t w, int32_t l) {
    return {{rgb32Plane(w, l)},
            {packed422Plane(w, l), PlaneGeometry::none(), PlaneGeometry::none(), bytePlane(w, l)}};
}

// Two source formats times two destination formats give the four pairs. The registry test looks
// pairs up here when the SIMD road runs the kernel with coefficients, so a pair added to the road
// must be added to this list as well.
const RegisterKernels kStraight{{"Rgb32ToUyvyAlpha",
                                 sides,
                                 {{kFmtRgb32, kFmtUyvyAlpha},
                                  {kFmtRgb32, kFmtUyvyAlpha709},
                                  {kFmtRgb32Studio, kFmtUyvyAlpha},
                                  {kFmtRgb32Studio, kFmtUyvyAlpha709}}},
                                {
                                    scalarTwin(TLX_KERNEL(kernRgb32ToUyvyAlpha), refStraightTwin),
                                    loopCopies(TLX_KERNEL(kernRgb32ToUyvyAlphaMmx), refStraightMmx),
                                }};

// A family of its own, because the registry test demands exactly one scalarTwin per family and
// this conversion has a different twin and oracle.
const RegisterKernels kPremultiplied{
    {"Rgb32ToUyvyAlphaPremul",
     sides,
     {{kFmtRgb32, kFmtUyvyAlphaPremul},
      {kFmtRgb32, kFmtUyvyAlphaPremul709},
      {kFmtRgb32Studio, kFmtUyvyAlphaPremul},
      {kFmtRgb32Studio, kFmtUyvyAlphaPremul709}}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToUyvyAlphaPremul), refPremulTwin),
        handOverOrLoop(TLX_KERNEL(kernRgb32ToUyvyAlphaPremulMmx), refPremulMmx),
    }};

}  // namespace
}  // namespace tlx::test
