// RGB32 to RGB24 and back: the scalar twins and the MMX kernels' two loop
// copies, which move every pixel's colour bytes unchanged.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/repack_oracle.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/simd/rgb_repack.h"

namespace tlx::test {
namespace {

void refToRgb24(const Images& in, Images& out, const KernelRun& r) {
    refRgb32ToRgb24(in, out, r.width, r.lines);
}

// The fill is the first byte argument of the twin and of both loop copies.
void refToRgb32(const Images& in, Images& out, const KernelRun& r) {
    refRgb24ToRgb32(in, out, r.width, r.lines, r.bytes[0]);
}

Sides toRgb24(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {rgb24Plane(w, l)}}; }
Sides toRgb32(int32_t w, int32_t l) { return {{rgb24Plane(w, l)}, {rgb32Plane(w, l)}}; }

const RegisterKernels kRgb32ToRgb24{{"Rgb32ToRgb24", toRgb24, {{kFmtRgb32, kFmtRgb24}}},
                                    {
                                        scalarTwin(TLX_KERNEL(kernRgb32ToRgb24), refToRgb24),
                                        loopCopies(TLX_KERNEL(kernRgb32ToRgb24Mmx), refToRgb24),
                                    }};

const RegisterKernels kRgb24ToRgb32{
    {"Rgb24ToRgb32",
     toRgb32,
     {{kFmtRgb24, kFmtRgb32}, {kFmtRgb24, kFmtRgb32Premul}, {kFmtRgb24, kFmtRgb32PremulUsage2}},
     true},
    {
        scalarTwin(TLX_KERNEL(kernRgb24ToRgb32), refToRgb32),
        loopCopies(TLX_KERNEL(kernRgb24ToRgb32Mmx), refToRgb32),
    }};

}  // namespace
}  // namespace tlx::test
