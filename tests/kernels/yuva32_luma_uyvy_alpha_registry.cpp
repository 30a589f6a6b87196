// Luma-first YUVA to UYVY with an alpha plane: the scalar twin (whole pairs)
// and the MMX kernel's two loop copies (every pixel).
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/alpha_plane.h"
#include "kernels/simd/yuva32_luma_uyvy_alpha.h"
#include "kernels/simd_yuv422_oracle.h"

namespace tlx::test {
namespace {

void refTwin(const Images& in, Images& out, const KernelRun& r) {
    refYuva32ToUyvy(in[0], out, r.width, r.lines, true, true);
}
void refMmx(const Images& in, Images& out, const KernelRun& r) {
    expectYuva32LumaToUyvyAlpha(in, out, r.width, r.lines);
}

Sides sides(int32_t w, int32_t l) {
    return {{rgb32Plane(w, l)},
            {packed422Plane(w, l), PlaneGeometry::none(), PlaneGeometry::none(), bytePlane(w, l)}};
}

const RegisterKernels kRegistered{
    {"Yuva32LumaToUyvyAlpha", sides, {{kFmtYuva32Luma, kFmtUyvyAlpha}}},
    {
        scalarTwin(TLX_KERNEL(kernYuva32LumaToUyvyAlpha), refTwin),
        loopCopies(TLX_KERNEL(kernYuva32LumaToUyvyAlphaMmx), refMmx),
    }};

}  // namespace
}  // namespace tlx::test
