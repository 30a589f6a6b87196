#include <gtest/gtest.h>

#include <functional>

#include "kernels/repack_oracle.h"
#include "kernels/simd/packed32_matrix.h"

namespace tlx::test {
namespace {

using Sse2Kernel = KernPackedCoefsFn;

struct Sse2Version {
    const char* name;
    Sse2Kernel* kernel;
};
const Sse2Version kSse2Versions[] = {
    {"path chosen by alignment", kernPacked32ToPacked32MatrixSse2},
    {"aligned loop, tested", kernPacked32ToPacked32MatrixAlignedSse2},
    {"unaligned loop", kernPacked32ToPacked32MatrixUnalignedSse2},
};

KernelCoefs pickPairCoefs(Rng& rng) {
    const MatrixPair p = kPacked32MatrixPairs[rng.below(8)];
    return pickCoefs(rng, p.src, p.dst);
}

void checkMatrix(const KernelCase& c, Rng& rng, int32_t step,
                 const std::function<void(TestPicture&, TestPicture&, const KernelCoefs&)>& run) {
    const KernelCoefs k = pickPairCoefs(rng);
    const int32_t w = c.width, l = c.lines;
    checkKernel(
        c, rng, {pixels32Bytes(w, l)}, {pixels32Bytes(w, l)},
        [&](const Images& in, Images& out) { refPacked32Matrix(in, out, w, l, step, k); },
        [&](TestPicture& s, TestPicture& d) { run(s, d, k); });
}

// The loops' fixed point for each whole step, the double row tail for the
// rest: 8 pixels per step in the integer-SSE copy, 2 in the plain one. Lines
// lie exactly one pitch apart, also where the pitch is not a multiple of 4.
TEST(SimdPacked32Matrix, MmxStepsThenTheTail) {
    for (uint8_t flag : flagValues()) {
        SCOPED_TRACE("useMmxExt " + std::to_string(flag));
        forEachKernelCase([&](const KernelCase& c, Rng& rng) {
            checkMatrix(
                c, rng, flag ? 8 : 2, [&](TestPicture& s, TestPicture& d, const KernelCoefs& k) {
                    kernPacked32ToPacked32MatrixMmx(s.plane(0), d.plane(0), c.width, c.lines,
                                                    s.pitch(0), d.pitch(0), k, flag);
                });
        });
    }
}

// At any placement, the aligned copy included (it tests its planes and takes
// the unaligned loop where they are not aligned).
TEST(SimdPacked32Matrix, Sse2StepsThenTheTail) {
    for (const Sse2Version& v : kSse2Versions) {
        SCOPED_TRACE(v.name);
        forEachKernelCase([&](const KernelCase& c, Rng& rng) {
            checkMatrix(c, rng, 16, [&](TestPicture& s, TestPicture& d, const KernelCoefs& k) {
                v.kernel(s.plane(0), d.plane(0), c.width, c.lines, s.pitch(0), d.pitch(0), k);
            });
        });
    }
}

// Planes and pitches on 16 bytes: the aligned loads and 16-byte stores give
// the same bytes.
TEST(SimdPacked32Matrix, Sse2AlignedPlacements) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    std::vector<KernelCase> cases;
    for (int32_t w = 4; w <= 68; w += 4)
        for (int32_t l = 1; l <= 3; ++l)
            for (bool bottomUp : {false, true})
                cases.push_back({w, l, Placement{bottomUp, Anchor::Start, 0, 16}});
    for (const Sse2Version& v : kSse2Versions) {
        SCOPED_TRACE(v.name);
        forCases(cases, [&](const KernelCase& c) {
            checkMatrix(c, rng, 16, [&](TestPicture& s, TestPicture& d, const KernelCoefs& k) {
                v.kernel(s.plane(0), d.plane(0), c.width, c.lines, s.pitch(0), d.pitch(0), k);
            });
        });
    }
}

}  // namespace
}  // namespace tlx::test
