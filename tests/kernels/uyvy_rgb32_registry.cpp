// UYVY to RGB32: the scalar twin, the MMX kernel's two loop copies and the
// SSE2 kernel, with the arithmetic each states.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/simd/uyvy_rgb32.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// SSE2 steps: five coefficients, whole-sample pre-offsets; the post words
// when the first is above 8, otherwise a rounding half in their place.
Px refSse2Pixel(const Px& uyv, uint8_t alphaFill, const KernelCoefs& k) {
    const int32_t u = uyv[0] + (k.preOffset[0] >> 7);
    const int32_t y = uyv[1] + (k.preOffset[1] >> 7);
    const int32_t v = uyv[2] + (k.preOffset[2] >> 7);
    const int64_t luma = int64_t(k.coef[0][1]) * y;
    const int32_t s[3] = {wrap32(luma + int64_t(k.coef[0][0]) * u),
                          wrap32(luma + int64_t(k.coef[1][0]) * u + int64_t(k.coef[1][2]) * v),
                          wrap32(luma + int64_t(k.coef[2][2]) * v)};
    const bool post = k.offsetPaired[1][0] > 8;
    Px out;
    for (int r = 0; r < 3; ++r)
        out[r] = post ? satU8(wrap16(sat16(s[r] >> 9) + k.offsetPaired[1][r]) >> 4)
                      : satU8(sat16(wrap32(int64_t(s[r]) + 4096) >> 13));
    out[3] = alphaFill;
    return out;
}

// The pixels of whole steps by the step arithmetic, the rest of each line by
// the double-precision tail.
void expectSteps(const Image& in, Image& out, const KernelRun& r, int32_t step,
                 Px (*stepPixel)(const Px&, uint8_t, const KernelCoefs&)) {
    const int32_t w = r.width, l = r.lines, x0 = w - w % step;
    const uint8_t alphaFill = r.bytes[0];
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const Px uyv = packedAt(in, false, x, y, w, l);  // (Cb, Y, Cr)
            const Px rgb = x >= x0
                               ? refTailColumnOrder({uyv[0], uyv[1], uyv[2], alphaFill}, r.coefs)
                               : stepPixel(uyv, alphaFill, r.coefs);
            out.setUnit(x, y, word(rgb));
        }
    }
}

void refTwin(const Images& in, Images& out, const KernelRun& r) {
    refPackedToRgb(in[0], out[0], r.width, r.lines, false, false, r.bytes[0], matrixOf(r.coefs));
}

// 4 pixels per step in the plain copy, 8 in the integer-SSE copy.
void refMmx(const Images& in, Images& out, const KernelRun& r) {
    expectSteps(in[0], out[0], r, r.bytes[1] ? 8 : 4, refUyvyColourMmx);
}

void refSse2(const Images& in, Images& out, const KernelRun& r) {
    expectSteps(in[0], out[0], r, 16, refSse2Pixel);
}

Sides sides(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {rgb32Plane(w, l)}}; }

const RegisterKernels kRegistered{
    {"UyvyToRgb32",
     sides,
     {{kFmtUyvy, kFmtRgb32},
      {kFmtUyvy, kFmtRgb32Studio},
      {kFmtUyvy, kFmtRgb32Premul},
      {kFmtUyvy709, kFmtRgb32},
      {kFmtUyvy709, kFmtRgb32Studio},
      {kFmtUyvy709, kFmtRgb32Premul}},
     true},
    {
        scalarTwin(TLX_KERNEL(kernUyvyToRgb32), refTwin),
        loopCopies(TLX_KERNEL(kernUyvyToRgb32Mmx), refMmx),
        simdVersion(TLX_KERNEL(kernUyvyToRgb32Sse2), kCpuSse2, refSse2),
    }};

}  // namespace
}  // namespace tlx::test
