// Packed 4:2:2 to RGB24 and YUY2 to RGB32: the scalar twins, the MMX
// kernels' two loop copies and the SSE2 kernels, each in its fixed-point
// form, the pixels after the last whole step through the tail. RGB32 and
// RGB24 to packed 4:2:2: the scalar twins and the MMX kernels' loop copies,
// 8-pixel steps and their row tails. UYVY to RGB32, RGB32 to UYVY and the
// RGB repacks are in uyvy_rgb32_registry.cpp, rgb32_uyvy_registry.cpp and
// rgb_repack_registry.cpp.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/simd/packed422_rgb.h"
#include "kernels/simd/rgb_packed422.h"
#include "kernels/simd_packed422_oracle.h"
#include "kernels/simd_step_oracle.h"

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

// A pair's chroma the truncated mean of its two transformed pixels; the
// luma of a cut pair's missing pixel only kernRgb24ToYuy2 writes.
template <bool Rgb24, bool Yuy2>
void refToPacked(const Images& in, Images& out, const KernelRun& r) {
    refRgbToPacked(in[0], out[0], r.width, r.lines, Rgb24, Yuy2, Rgb24 && Yuy2, matrixOf(r.coefs));
}

template <RgbLayout Source, PackedOrder Order>
void refToPackedSteps(const Images& in, Images& out, const KernelRun& r) {
    expectRgbToPacked422(in[0], out[0], r.width, r.lines, Source, Order, r.coefs);
}

Sides rgb32ToPacked(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {packed422Plane(w, l)}}; }
Sides rgb24ToPacked(int32_t w, int32_t l) { return {{rgb24Plane(w, l)}, {packed422Plane(w, l)}}; }

const RegisterKernels kRgb32ToYuy2{
    {"Rgb32ToYuy2", rgb32ToPacked, {{kFmtRgb32, kFmtYuy2}, {kFmtRgb32Studio, kFmtYuy2}}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToYuy2), refToPacked<false, true>),
        loopCopies(TLX_KERNEL(kernRgb32ToYuy2Mmx),
                   refToPackedSteps<RgbLayout::k32, PackedOrder::kYuy2>),
    }};

const RegisterKernels kRgb24ToUyvy{
    {"Rgb24ToUyvy", rgb24ToPacked, {{kFmtRgb24, kFmtUyvy}, {kFmtRgb24, kFmtUyvy709}}},
    {
        scalarTwin(TLX_KERNEL(kernRgb24ToUyvy), refToPacked<true, false>),
        loopCopies(TLX_KERNEL(kernRgb24ToUyvyMmx),
                   refToPackedSteps<RgbLayout::k24, PackedOrder::kUyvy>),
    }};

const RegisterKernels kRgb24ToYuy2{
    {"Rgb24ToYuy2", rgb24ToPacked, {{kFmtRgb24, kFmtYuy2}}},
    {
        scalarTwin(TLX_KERNEL(kernRgb24ToYuy2), refToPacked<true, true>),
        loopCopies(TLX_KERNEL(kernRgb24ToYuy2Mmx),
                   refToPackedSteps<RgbLayout::k24, PackedOrder::kYuy2>),
    }};

}  // namespace
}  // namespace tlx::test
