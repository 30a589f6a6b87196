// UYVY with an alpha plane to RGB32, straight, premultiplying and
// un-premultiplying: the scalar twins, the MMX kernels' two loop copies and
// the SSE kernel, which hands the picture to its twin without SSE.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/premultiplied.h"
#include "kernels/simd/uyvy_alpha_rgb32.h"
#include "kernels/simd_yuv422_oracle.h"

namespace tlx::test {
namespace {

void refTwin(const Images& in, Images& out, const KernelRun& r, AlphaRule rule) {
    refUyvyAlphaToRgb32(in, out[0], r.width, r.lines, rule, matrixOf(r.coefs));
}
void refStraightTwin(const Images& in, Images& out, const KernelRun& r) {
    refTwin(in, out, r, AlphaRule::kStraight);
}
void refPremulTwin(const Images& in, Images& out, const KernelRun& r) {
    refTwin(in, out, r, AlphaRule::kPremultiply);
}
void refUnpremulTwin(const Images& in, Images& out, const KernelRun& r) {
    refTwin(in, out, r, AlphaRule::kUnpremultiply);
}
void refStraightMmx(const Images& in, Images& out, const KernelRun& r) {
    expectUyvyAlphaToRgb32(in, out, r.width, r.lines, false, r.coefs);
}
void refPremulMmx(const Images& in, Images& out, const KernelRun& r) {
    expectUyvyAlphaToRgb32(in, out, r.width, r.lines, true, r.coefs);
}
void refUnpremulSse(const Images& in, Images& out, const KernelRun& r) {
    expectUyvyAlphaToRgb32Unpremul(in, out, r.width, r.lines, r.coefs, r.bytes[0]);
}

Sides sides(int32_t w, int32_t l) {
    return {{packed422Plane(w, l), PlaneGeometry::none(), PlaneGeometry::none(), bytePlane(w, l)},
            {rgb32Plane(w, l)}};
}

const RegisterKernels kStraight{{"UyvyAlphaToRgb32",
                                 sides,
                                 {{kFmtUyvyAlphaPremul, kFmtRgb32Premul},
                                  {kFmtUyvyAlpha, kFmtRgb32},
                                  {kFmtUyvyAlpha, kFmtRgb32Studio},
                                  {kFmtUyvyAlpha709, kFmtRgb32},
                                  {kFmtUyvyAlpha709, kFmtRgb32Studio}}},
                                {
                                    scalarTwin(TLX_KERNEL(kernUyvyAlphaToRgb32), refStraightTwin),
                                    loopCopies(TLX_KERNEL(kernUyvyAlphaToRgb32Mmx), refStraightMmx),
                                }};

const RegisterKernels kPremultiplying{
    {"UyvyAlphaToRgb32Premul", sides, {{kFmtUyvyAlpha, kFmtRgb32Premul}}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyAlphaToRgb32Premul), refPremulTwin),
        loopCopies(TLX_KERNEL(kernUyvyAlphaToRgb32PremulMmx), refPremulMmx),
    }};

// The steps' oracle takes the processor's own reciprocal estimate, so their
// bytes are exact on this machine; how far the estimate may move a quotient
// is a hand test of its own.
const RegisterKernels kUnpremultiplying{
    {"UyvyAlphaToRgb32Unpremul",
     sides,
     {{kFmtUyvyAlphaPremul, kFmtRgb32},
      {kFmtUyvyAlphaPremul, kFmtRgb32Studio},
      {kFmtUyvyAlphaPremul709, kFmtRgb32},
      {kFmtUyvyAlphaPremul709, kFmtRgb32Studio}}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyAlphaToRgb32Unpremul), refUnpremulTwin),
        handOverOrLoop(TLX_KERNEL(kernUyvyAlphaToRgb32UnpremulSse), refUnpremulSse, kCpuSse),
    }};

}  // namespace
}  // namespace tlx::test
