// The generic 4x4 matrix between 32-bit layouts: the scalar twin in double
// precision, the MMX kernel's two loop copies and the SSE2 kernel with its
// aligned and unaligned loops on their own, each with the fixed point of its
// steps and the double row tail after them; and the floating-point road's
// SSE kernel.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/repack_oracle.h"
#include "kernels/scalar/alpha_mode.h"
#include "kernels/simd/packed32_matrix.h"
#include "kernels/simd/rgb32_yuva32_sse.h"

namespace tlx::test {
namespace {

// The plain transform (the sources of these pairs have no alpha mode).
void refTwin(const Images& in, Images& out, const KernelRun& r) {
    const Matrix mx = matrixOf(r.coefs);
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x)
            out[0].setUnit(x, y, word(refTransform(bytesOf(in[0].unit(x, y)), mx)));
}

// 8 pixels per step in the integer-SSE copy, 2 in the plain copy.
void refMmx(const Images& in, Images& out, const KernelRun& r) {
    refPacked32Matrix(in, out, r.width, r.lines, r.bytes[0] ? 8 : 2, r.coefs);
}

void refSse2(const Images& in, Images& out, const KernelRun& r) {
    refPacked32Matrix(in, out, r.width, r.lines, 16, r.coefs);
}

// Limited to 0..255 (NaN: 0), truncated.
uint8_t limitedByte(double v) { return !(v > 0.0) ? 0 : v >= 255.0 ? 255 : uint8_t(v); }

// The floating-point kernel: steps of 8 pixels in single precision, every
// coefficient and offset rounded to a float first, the sums in the order
// ((m0 sB + m1 sG) + m2 sR) + post; the rest of each line by the same sums in
// double precision. Both limit and truncate.
void refSseFloat(const Images& in, Images& out, const KernelRun& r) {
    const double(&m)[4][4] = r.coefs.matrix;
    const double(&o)[2][4] = r.coefs.offsets;
    const int32_t stepped = r.width - r.width % 8;
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            const Px p = bytesOf(in[0].unit(x, y));
            Px q;
            if (x < stepped) {
                const float s[3] = {float(p[0]) + float(o[0][0]), float(p[1]) + float(o[0][1]),
                                    float(p[2]) + float(o[0][2])};
                for (int k = 0; k < 3; ++k)
                    q[k] = limitedByte(
                        ((float(m[k][0]) * s[0] + float(m[k][1]) * s[1]) + float(m[k][2]) * s[2]) +
                        float(o[1][k]));
                q[3] = limitedByte((float(p[3]) + float(o[0][3])) + float(o[1][3]));
            } else {
                const double s[3] = {p[0] + o[0][0], p[1] + o[0][1], p[2] + o[0][2]};
                for (int k = 0; k < 3; ++k)
                    q[k] = limitedByte(m[k][0] * s[0] + m[k][1] * s[1] + m[k][2] * s[2] + o[1][k]);
                q[3] = limitedByte(p[3] + o[0][3] + o[1][3]);
            }
            out[0].setUnit(x, y, word(q));
        }
}

// The sources of these pairs have no clip range: the scalar transform takes
// an alpha mode but must leave it unused (the SIMD kernels take none).
void drawAnyMode(KernelRun& r, Rng& rng) { r.alphaMode = int32_t(rng.below(7)); }

// The aligned loop tests its planes and takes the unaligned one where they
// are not on 16 bytes: every placement gives the same bytes.
const RegisterKernels kRegistered{
    {"Packed32Matrix",
     wordSides,
     {{kFmtRgb32, kFmtYuva32},
      {kFmtRgb32, kFmtYuva32_709},
      {kFmtYuva32, kFmtRgb32},
      {kFmtYuva32, kFmtRgb32Studio},
      {kFmtRgb32Studio, kFmtYuva32},
      {kFmtRgb32Studio, kFmtYuva32_709},
      {kFmtYuva32_709, kFmtRgb32},
      {kFmtYuva32_709, kFmtRgb32Studio}},
     false,
     kAlphaKeep,
     5,
     70,
     drawAnyMode},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refTwin),
        loopCopies(TLX_KERNEL(kernPacked32ToPacked32MatrixMmx), refMmx),
        simdVersion(TLX_KERNEL(kernPacked32ToPacked32MatrixSse2), kCpuSse2, refSse2),
        simdVersion(TLX_KERNEL(kernPacked32ToPacked32MatrixAlignedSse2), kCpuSse2, refSse2),
        simdVersion(TLX_KERNEL(kernPacked32ToPacked32MatrixUnalignedSse2), kCpuSse2, refSse2),
        simdVersion(TLX_KERNEL(kernRgb32ToYuva32Sse), kCpuSse, refSseFloat),
    }};

}  // namespace
}  // namespace tlx::test
