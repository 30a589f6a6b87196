// The generic 4x4 matrix between 32-bit layouts: the scalar twin in double
// precision, the MMX kernel's two loop copies and the SSE2 kernel with its
// aligned and unaligned loops on their own, each with the fixed point of its
// steps and the double row tail after them; and the kernels of alpha modes 0
// to 3, which the road runs for the clipped RGB sources into Yuva32.
#include <algorithm>

#include "engine/engine_format.h"
#include "kernels/alpha_modes_oracle.h"
#include "kernels/kernel_registry.h"
#include "kernels/repack_oracle.h"
#include "kernels/scalar/alpha_mode.h"
#include "kernels/simd/packed32_matrix.h"
#include "kernels/simd/rgb32_yuva32_alpha_modes.h"

namespace tlx::test {
namespace {

// The plain transform; the clipped RGB sources first limit their colour to
// 16..235 (alpha mode 0).
void refTwin(const Images& in, Images& out, const KernelRun& r) {
    const Matrix mx = matrixOf(r.coefs);
    const bool clipped = r.srcFormat == kFmtRgb32Clip || r.srcFormat == kFmtRgb32StudioClip;
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            Px p = bytesOf(in[0].unit(x, y));
            if (clipped)
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(235, std::max(16, int(p[c]))));
            out[0].setUnit(x, y, word(refTransform(p, mx)));
        }
}

// The alpha modes 0 to 3: 8 pixels per step in the integer-SSE copy, 2 in
// the plain copy, the rest by the row tail.
template <int32_t Mode>
void refAlphaMode(const Images& in, Images& out, const KernelRun& r) {
    refRgb32ToYuva32AlphaMode(in[0], out[0], r.width, r.lines, Mode, r.bytes[0] ? 8 : 2, r.coefs);
}

// 8 pixels per step in the integer-SSE copy, 2 in the plain copy.
void refMmx(const Images& in, Images& out, const KernelRun& r) {
    refPacked32Matrix(in, out, r.width, r.lines, r.bytes[0] ? 8 : 2, r.coefs);
}

void refSse2(const Images& in, Images& out, const KernelRun& r) {
    refPacked32Matrix(in, out, r.width, r.lines, 16, r.coefs);
}

Sides sides(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {rgb32Plane(w, l)}}; }

// The aligned loop tests its planes and takes the unaligned one where they
// are not on 16 bytes: every placement gives the same bytes.
const RegisterKernels kRegistered{
    {"Packed32Matrix",
     sides,
     {{kFmtRgb32, kFmtYuva32},
      {kFmtRgb32, kFmtYuva32_709},
      {kFmtYuva32, kFmtRgb32},
      {kFmtYuva32, kFmtRgb32Studio},
      {kFmtRgb32Studio, kFmtYuva32},
      {kFmtRgb32Studio, kFmtYuva32_709},
      {kFmtYuva32_709, kFmtRgb32},
      {kFmtYuva32_709, kFmtRgb32Studio},
      {kFmtRgb32Clip, kFmtYuva32},
      {kFmtRgb32StudioClip, kFmtYuva32}}},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refTwin),
        loopCopies(TLX_KERNEL(kernPacked32ToPacked32MatrixMmx), refMmx),
        simdVersion(TLX_KERNEL(kernPacked32ToPacked32MatrixSse2), kCpuSse2, refSse2),
        simdVersion(TLX_KERNEL(kernPacked32ToPacked32MatrixAlignedSse2), kCpuSse2, refSse2),
        simdVersion(TLX_KERNEL(kernPacked32ToPacked32MatrixUnalignedSse2), kCpuSse2, refSse2),
        loopCopies(TLX_KERNEL(kernRgb32ToYuva32KeepAlphaMmx), refAlphaMode<0>),
        loopCopies(TLX_KERNEL(kernRgb32ToYuva32InvertAlphaMmx), refAlphaMode<1>),
        loopCopies(TLX_KERNEL(kernRgb32ToYuva32PremulMmx), refAlphaMode<2>),
        loopCopies(TLX_KERNEL(kernRgb32ToYuva32InvertPremulMmx), refAlphaMode<3>),
    }};

}  // namespace
}  // namespace tlx::test
