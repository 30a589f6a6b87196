// Packed 4:2:2 to and from RGB through the transform, and the RGB repacks:
// the scalar kernels of kernels/scalar/packed422_rgb.h whose families have
// no SIMD version yet (UYVY to RGB32 and RGB32 to UYVY are in
// uyvy_rgb32_registry.cpp and rgb32_uyvy_registry.cpp).
#include "kernels/kernel_registry.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

template <bool Yuy2, bool Rgb24>
void refPackedTo(const Images& in, Images& out, const KernelRun& r) {
    refPackedToRgb(in[0], out[0], r.width, r.lines, Yuy2, Rgb24, r.bytes[0], matrixOf(r.coefs));
}

// A pair cut by the end of the line is completed with an all-zero pixel;
// kernRgb24ToYuy2 alone writes that pair's odd luma (of black).
template <bool Rgb24, bool Yuy2>
void refToPacked(const Images& in, Images& out, const KernelRun& r) {
    refRgbToPacked(in[0], out[0], r.width, r.lines, Rgb24, Yuy2, Rgb24 && Yuy2, matrixOf(r.coefs));
}

void refRgb24ToRgb32(const Images& in, Images& out, const KernelRun& r) {
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x)
            out[0].setUnit(x, y,
                           word({in[0].at(3 * x, y), in[0].at(3 * x + 1, y), in[0].at(3 * x + 2, y),
                                 r.bytes[0]}));
}

void refRgb32ToRgb24(const Images& in, Images& out, const KernelRun& r) {
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x)
            for (int i = 0; i < 3; ++i) out[0].at(3 * x + i, y) = in[0].at(4 * x + i, y);
}

Sides packedToRgb32(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {rgb32Plane(w, l)}}; }
Sides packedToRgb24(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {rgb24Plane(w, l)}}; }
Sides rgb32ToPacked(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {packed422Plane(w, l)}}; }
Sides rgb24ToPacked(int32_t w, int32_t l) { return {{rgb24Plane(w, l)}, {packed422Plane(w, l)}}; }
Sides rgb24ToRgb32(int32_t w, int32_t l) { return {{rgb24Plane(w, l)}, {rgb32Plane(w, l)}}; }
Sides rgb32ToRgb24(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {rgb24Plane(w, l)}}; }

const RegisterKernels kYuy2ToRgb32{
    {"Yuy2ToRgb32", packedToRgb32, {}, true},
    {scalarTwin(TLX_KERNEL(kernYuy2ToRgb32), refPackedTo<true, false>)}};
const RegisterKernels kUyvyToRgb24{
    {"UyvyToRgb24", packedToRgb24, {}},
    {scalarTwin(TLX_KERNEL(kernUyvyToRgb24), refPackedTo<false, true>)}};
const RegisterKernels kYuy2ToRgb24{
    {"Yuy2ToRgb24", packedToRgb24, {}},
    {scalarTwin(TLX_KERNEL(kernYuy2ToRgb24), refPackedTo<true, true>)}};
const RegisterKernels kRgb32ToYuy2{
    {"Rgb32ToYuy2", rgb32ToPacked, {}},
    {scalarTwin(TLX_KERNEL(kernRgb32ToYuy2), refToPacked<false, true>)}};
const RegisterKernels kRgb24ToUyvy{
    {"Rgb24ToUyvy", rgb24ToPacked, {}},
    {scalarTwin(TLX_KERNEL(kernRgb24ToUyvy), refToPacked<true, false>)}};
const RegisterKernels kRgb24ToYuy2{
    {"Rgb24ToYuy2", rgb24ToPacked, {}},
    {scalarTwin(TLX_KERNEL(kernRgb24ToYuy2), refToPacked<true, true>)}};
const RegisterKernels kRgb24ToRgb32{{"Rgb24ToRgb32", rgb24ToRgb32, {}, true},
                                    {scalarTwin(TLX_KERNEL(kernRgb24ToRgb32), refRgb24ToRgb32)}};
const RegisterKernels kRgb32ToRgb24{{"Rgb32ToRgb24", rgb32ToRgb24, {}},
                                    {scalarTwin(TLX_KERNEL(kernRgb32ToRgb24), refRgb32ToRgb24)}};

}  // namespace
}  // namespace tlx::test
