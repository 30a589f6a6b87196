// The repackers' loops against the layout rules are in the registry
// (packed422_planar_registry.cpp); here the widths the registry's pictures
// do not reach.
#include <gtest/gtest.h>

#include "kernels/simd/packed422_planar.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// YUY2 into planar 4:2:2 on SSE2: one or two 64-pixel steps, then each count
// of 16-pixel steps after them and every length of the rest (width 96: one
// 64-pixel step and two of 16; 100: the same and four pixels by the twin's
// rule).
TEST(SimdPackedToPlanar, Yuy2Sse2StepsOf64ThenOf16ThenTheRest) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    std::vector<KernelCase> cases;
    for (const KernelCase& c : kernelCases(rng, 200, 2))
        if (c.width >= 64 && (c.width < 128 || c.width >= 192)) cases.push_back(c);
    forCases(cases, [&](const KernelCase& c) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {packed422Plane(w, l)},
            {bytePlane(w, l), chroma422Plane(w, l), chroma422Plane(w, l)},
            [&](const Images& in, Images& out) { refPackedToPlanar422(in, out, true, w, l); },
            [&](TestPicture& s, TestPicture& d) {
                kernYuy2ToPlanar422Sse2(s.plane(0), d.planes(), w, l, s.pitch(0), d.pitches());
            });
    });
}

}  // namespace
}  // namespace tlx::test
