// The generic 4x4 matrix between 32-bit layouts: the scalar twin in double
// precision, the MMX kernel's two loop copies and the SSE2 kernel with its
// aligned and unaligned loops on their own, each with the fixed point of its
// steps and the double row tail after them.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/repack_oracle.h"
#include "kernels/scalar/alpha_mode.h"
#include "kernels/simd/packed32_matrix.h"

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
      {kFmtYuva32_709, kFmtRgb32Studio}}},
    {
        scalarTwin(TLX_KERNEL(kernPacked32ToPacked32Matrix), refTwin),
        loopCopies(TLX_KERNEL(kernPacked32ToPacked32MatrixMmx), refMmx),
        simdVersion(TLX_KERNEL(kernPacked32ToPacked32MatrixSse2), kCpuSse2, refSse2),
        simdVersion(TLX_KERNEL(kernPacked32ToPacked32MatrixAlignedSse2), kCpuSse2, refSse2),
        simdVersion(TLX_KERNEL(kernPacked32ToPacked32MatrixUnalignedSse2), kCpuSse2, refSse2),
    }};

}  // namespace
}  // namespace tlx::test
