// Matrix conversions where one side holds premultiplied colour
// (kernels/scalar/premultiplied.h, kernels/simd/rgb32_uyvy_alpha_unpremul.h):
// RGB32 to luma-first YUVA words, and RGB32 with premultiplied colour to UYVY
// with an alpha plane. UYVY with an alpha plane to RGB32 and straight RGB32
// to it are in uyvy_alpha_rgb32_registry.cpp and rgb32_uyvy_alpha_registry.cpp.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/premultiply_oracle.h"
#include "kernels/scalar/premultiplied.h"
#include "kernels/simd/rgb32_uyvy_alpha_unpremul.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

template <bool Premul>
void refRgb32ToYuva32Luma(const Images& in, Images& out, const KernelRun& r) {
    const Matrix mx = matrixOf(r.coefs);
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            const Px t = refTransform(bytesOf(in[0].unit(x, y)), mx);
            Px q = {t[1], t[0], t[2], t[3]};
            if (Premul)
                q = {refPremulYuv(t[1], kLuma, t[3]), refPremulYuv(t[0], kChroma, t[3]),
                     refPremulYuv(t[2], kChroma, t[3]), t[3]};
            out[0].setUnit(x, y, word(q));
        }
}

void refTwin(const Images& in, Images& out, const KernelRun& r) {
    refRgb32ToUyvyAlphaUnpremulTwin(in, out, r.width, r.lines, r.coefs);
}

// useSse 0 hands the picture to the twin.
void refSse(const Images& in, Images& out, const KernelRun& r) {
    if (r.bytes[0] == 0)
        refTwin(in, out, r);
    else
        refRgb32ToUyvyAlphaUnpremulSse(in, out, r.width, r.lines, r.coefs);
}

Sides toUyvyAlpha(int32_t w, int32_t l) {
    return {{rgb32Plane(w, l)}, {packed422Plane(w, l), {}, {}, bytePlane(w, l)}};
}

const RegisterKernels kRgb32ToYuva32Luma{
    {"Rgb32ToYuva32Luma", wordSides, {}},
    {scalarTwin(TLX_KERNEL(kernRgb32ToYuva32Luma), refRgb32ToYuva32Luma<false>)}};
const RegisterKernels kRgb32ToYuva32LumaPremul{
    {"Rgb32ToYuva32LumaPremul", wordSides, {}},
    {scalarTwin(TLX_KERNEL(kernRgb32ToYuva32LumaPremul), refRgb32ToYuva32Luma<true>)}};

const RegisterKernels kRgb32ToUyvyAlphaUnpremul{
    {"Rgb32ToUyvyAlphaUnpremul",
     toUyvyAlpha,
     {{kFmtRgb32Premul, kFmtUyvyAlpha}, {kFmtRgb32Premul, kFmtUyvyAlpha709}}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToUyvyAlphaUnpremul), refTwin),
        loopCopies(TLX_KERNEL(kernRgb32ToUyvyAlphaUnpremulSse), refSse, kCpuSse),
    }};

}  // namespace
}  // namespace tlx::test
