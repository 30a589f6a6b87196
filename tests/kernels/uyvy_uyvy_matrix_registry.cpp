// UYVY between its BT.601 and BT.709 forms: the scalar twin, the MMX
// kernel's two loop copies and the SSE2 kernel.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/packed422_repack.h"
#include "kernels/simd/uyvy_uyvy_matrix.h"
#include "kernels/simd_packed422_oracle.h"

namespace tlx::test {
namespace {

// Whole pairs: both pixels through the transform (alpha 255), the pair's
// chroma the truncated mean of the two.
void refTwin(const Images& in, Images& out, const KernelRun& r) {
    const Matrix mx = matrixOf(r.coefs);
    const int32_t w = r.width, l = r.lines;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x + 2 <= w; x += 2) {
            Px p = packedAt(in[0], false, x, y, w, l);
            Px q = packedAt(in[0], false, x + 1, y, w, l);
            p[3] = q[3] = 255;
            const Px tp = refTransform(p, mx);
            const Px tq = refTransform(q, mx);
            setPackedChroma(out[0], false, x, y, uint8_t((tp[0] + tq[0]) / 2),
                            uint8_t((tp[2] + tq[2]) / 2));
            setPackedLuma(out[0], false, x, y, tp[1]);
            setPackedLuma(out[0], false, x + 1, y, tq[1]);
        }
}

void refMmx(const Images& in, Images& out, const KernelRun& r) {
    refUyvyToUyvyMatrix(in[0], out[0], r.width, r.lines, 4, true, r.coefs);
}

void refSse2(const Images& in, Images& out, const KernelRun& r) {
    refUyvyToUyvyMatrix(in[0], out[0], r.width, r.lines, 16, false, r.coefs);
}

Sides sides(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {packed422Plane(w, l)}}; }

const RegisterKernels kRegistered{
    {"UyvyToUyvyMatrix", sides, {{kFmtUyvy, kFmtUyvy709}, {kFmtUyvy709, kFmtUyvy}}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyToUyvyMatrix), refTwin),
        loopCopies(TLX_KERNEL(kernUyvyToUyvyMatrixMmx), refMmx),
        simdVersion(TLX_KERNEL(kernUyvyToUyvyMatrixSse2), kCpuSse2, refSse2),
    }};

}  // namespace
}  // namespace tlx::test
