// RGB32 and RGB24 to planar 4:2:2: the scalar twins and the MMX kernels, the
// twin's hand-over without the extensions and the integer-SSE loop with them.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/rgb_planar422.h"
#include "kernels/simd_yuv422_oracle.h"

namespace tlx::test {
namespace {

// The first flag marks an RGB24 source and is the one argument, beside the kernel run itself, in
// which the two twins differ.
void refRgb32Twin(const Images& in, Images& out, const KernelRun& r) {
    refRgbToPlanar422(in[0], out, r.width, r.lines, false, false, matrixOf(r.coefs));
}
void refRgb24Twin(const Images& in, Images& out, const KernelRun& r) {
    refRgbToPlanar422(in[0], out, r.width, r.lines, true, false, matrixOf(r.coefs));
}
// The first byte argument goes on to the reference because the kernel's arithmetic depends on it:
// without the extensions the scalar twin's result is expected, with them that of the loop.
void refRgb32Mmx(const Images& in, Images& out, const KernelRun& r) {
    expectRgbToPlanar422(in, out, r.width, r.lines, false, r.coefs, r.bytes[0]);
}
void refRgb24Mmx(const Images& in, Images& out, const KernelRun& r) {
    expectRgbToPlanar422(in, out, r.width, r.lines, true, r.coefs, r.bytes[0]);
}

// Luma has one byte per pixel and the two chroma planes share one geometry, so both come from the
// same call with the picture's full width and line count.
Sides fromRgb32(int32_t w, int32_t l) {
    return {{rgb32Plane(w, l)}, {bytePlane(w, l), chroma422Plane(w, l), chroma422Plane(w, l)}};
}
Sides fromRgb24(int32_t w, int32_t l) {
    return {{rgb24Plane(w, l)}, {bytePlane(w, l), chroma422Plane(w, l), chroma422Plane(w, l)}};
}

// handOverOrLoop takes the place of loopCopies here, since the two settings of the extension flag
// lead to different arithmetic and not to two copies of one loop.
const RegisterKernels kRgb32{{"Rgb32ToPlanar422", fromRgb32, {{kFmtRgb32, kFmtPlanar422}}},
                             {
                                 scalarTwin(TLX_KERNEL(kernRgb32ToPlanar422), refRgb32Twin),
                                 handOverOrLoop(TLX_KERNEL(kernRgb32ToPlanar422Mmx), refRgb32Mmx),
                             }};

const RegisterKernels kRgb24{{"Rgb24ToPlanar422", fromRgb24, {{kFmtRgb24, kFmtPlanar422}}},
                             {
                                 scalarTwin(TLX_KERNEL(kernRgb24ToPlanar422), refRgb24Twin),
                                 handOverOrLoop(TLX_KERNEL(kernRgb24ToPlanar422Mmx), refRgb24Mmx),
                             }};

}  // namespace
}  // namespace tlx::test
