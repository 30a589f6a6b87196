// Packed 4:2:2 to RGB24 and YUY2 to RGB32: the scalar twins, the MMX
// kernels' two loop copies and the SSE2 kernels, each in its fixed-point
// form, the pixels after the last whole step through the tail. Then the
// scalar kernels of kernels/scalar/packed422_rgb.h whose families have no
// SIMD version yet: RGB to packed 4:2:2 and the RGB repacks (UYVY to RGB32
// and RGB32 to UYVY are in uyvy_rgb32_registry.cpp and
// rgb32_uyvy_registry.cpp).
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/simd/packed422_rgb.h"
#include "kernels/simd_packed422_oracle.h"

namespace tlx::test {
namespace {

template <bool Yuy2, int32_t PixelBytes>
void refTwin(const Images& in, Images& out, const KernelRun& r) {
    refPackedToRgb(in[0], out[0], r.width, r.lines, Yuy2, PixelBytes == 3, r.bytes[0],
                   matrixOf(r.coefs));
}

template <bool Yuy2, int32_t PixelBytes, RgbForm Form>
void refSteps(const Images& in, Images& out, const KernelRun& r) {
    const int32_t step = Form == RgbForm::Sse2 ? 16 : 8;
    refPacked422ToRgb(in[0], out[0], r.width, r.lines, {Yuy2, PixelBytes, Form, step},
                      PixelBytes == 4 ? r.bytes[0] : 0, r.coefs);
}

Sides toRgb24(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {rgb24Plane(w, l)}}; }
Sides toRgb32(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {rgb32Plane(w, l)}}; }

// UYVY with an alpha plane converts through its UYVY plane alone.
const RegisterKernels kUyvyToRgb24{
    {"UyvyToRgb24",
     toRgb24,
     {{kFmtUyvy, kFmtRgb24},
      {kFmtUyvyAlpha, kFmtRgb24},
      {kFmtUyvy709, kFmtRgb24},
      {kFmtUyvyAlpha709, kFmtRgb24}}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyToRgb24), refTwin<false, 3>),
        loopCopies(TLX_KERNEL(kernUyvyToRgb24Mmx), refSteps<false, 3, RgbForm::Mmx>),
        simdVersion(TLX_KERNEL(kernUyvyToRgb24Sse2), kCpuSse2, refSteps<false, 3, RgbForm::Sse2>),
    }};

const RegisterKernels kYuy2ToRgb24{
    {"Yuy2ToRgb24", toRgb24, {{kFmtYuy2, kFmtRgb24}}},
    {
        scalarTwin(TLX_KERNEL(kernYuy2ToRgb24), refTwin<true, 3>),
        loopCopies(TLX_KERNEL(kernYuy2ToRgb24Mmx), refSteps<true, 3, RgbForm::Mmx>),
        simdVersion(TLX_KERNEL(kernYuy2ToRgb24Sse2), kCpuSse2, refSteps<true, 3, RgbForm::Sse2>),
    }};

const RegisterKernels kYuy2ToRgb32{
    {"Yuy2ToRgb32", toRgb32, {{kFmtYuy2, kFmtRgb32}, {kFmtYuy2, kFmtRgb32Studio}}, true},
    {
        scalarTwin(TLX_KERNEL(kernYuy2ToRgb32), refTwin<true, 4>),
        loopCopies(TLX_KERNEL(kernYuy2ToRgb32Mmx), refSteps<true, 4, RgbForm::Mmx>),
        simdVersion(TLX_KERNEL(kernYuy2ToRgb32Sse2), kCpuSse2, refSteps<true, 4, RgbForm::Sse2>),
    }};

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

Sides rgb32ToPacked(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {packed422Plane(w, l)}}; }
Sides rgb24ToPacked(int32_t w, int32_t l) { return {{rgb24Plane(w, l)}, {packed422Plane(w, l)}}; }
Sides rgb24ToRgb32(int32_t w, int32_t l) { return {{rgb24Plane(w, l)}, {rgb32Plane(w, l)}}; }
Sides rgb32ToRgb24(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {rgb24Plane(w, l)}}; }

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
