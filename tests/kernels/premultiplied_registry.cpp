// Matrix conversions where one side holds premultiplied colour
// (kernels/scalar/premultiplied.h, kernels/simd/rgb32_uyvy_alpha_unpremul.h).
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/premultiply_oracle.h"
#include "kernels/scalar/premultiplied.h"
#include "kernels/simd/rgb32_uyvy_alpha_unpremul.h"

namespace tlx::test {
namespace {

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
