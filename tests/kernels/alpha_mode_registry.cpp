// RGB32 / YUVA words through the transform with the context's alpha mode:
// kernPacked32ToPacked32Matrix's family (kernels/scalar/alpha_mode.h).
#include "kernels/kernel_registry.h"
#include "kernels/scalar/alpha_mode.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// The clipped sources (3, 4) take the mode; the others only the transform.
constexpr int32_t kSources[] = {3, 4, 0, 1, 5, 31};

void drawSourceAndMode(KernelRun& r, Rng& rng) {
    r.srcFormat = kSources[rng.below(6)];
    r.alphaMode = int32_t(rng.below(7));
}

void refAlphaMode(const Images& in, Images& out, const KernelRun& r) {
    const Matrix mx = matrixOf(r.coefs);
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x)
            out[0].setUnit(
                x, y,
                word(refAlphaModePixel(bytesOf(in[0].unit(x, y)), r.srcFormat, r.alphaMode, mx)));
}

Sides sides(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {rgb32Plane(w, l)}}; }

const RegisterKernels kRegistered{
    {"Packed32ToPacked32Matrix", sides, {}, false, 5, drawSourceAndMode},
    {scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refAlphaMode)}};

}  // namespace
}  // namespace tlx::test
