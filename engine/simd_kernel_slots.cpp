// The SIMD road's landed kernels. A kernel joins the road with one line below
// (and the include of its header): the id, then the kernel. Its form follows
// from its type and must be the one its id names, or this file does not
// compile.
#include <array>

#include "engine/simd_kernels.h"
#include "kernels/scalar/copy_rows.h"
#include "kernels/scalar/packed422_planar.h"
#include "kernels/scalar/premultiply_rgb32.h"
#include "kernels/scalar/premultiply_uyvy_alpha.h"
#include "kernels/simd/packed422_rgb.h"
#include "kernels/simd/planar420_rgb32.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd/rgb_planar420.h"
#include "kernels/simd/row_copies.h"
#include "kernels/simd/uyvy_rgb32.h"
#include "kernels/simd/uyvy_uyvy_matrix.h"

namespace tlx {
namespace {

using K = SimdKernel;
using Slots = std::array<RoadKernel, kSimdKernelCount>;

constexpr Slots kLanded = [] {
    Slots s{};
    const auto put = [&s](K id, RoadKernel kernel) { s[size_t(id)] = kernel; };
    put(K::kernPlanar420ToRgb32AltMmx, kernPlanar420ToRgb32AltMmx);
    put(K::kernPlanar420ToRgb32Mmx, kernPlanar420ToRgb32Mmx);
    put(K::kernPlanar420ToRgb32AltFlatMmx, kernPlanar420ToRgb32AltFlatMmx);
    put(K::kernPlanar420ToRgb32FlatMmx, kernPlanar420ToRgb32FlatMmx);
    put(K::kernRgb32ToPlanar420Mmx, kernRgb32ToPlanar420Mmx);
    put(K::kernRgb32ToPlanar420FlatMmx, kernRgb32ToPlanar420FlatMmx);
    put(K::kernRgb24ToPlanar420Mmx, kernRgb24ToPlanar420Mmx);
    put(K::kernRgb32ToUyvySse2, kernRgb32ToUyvySse2);
    put(K::kernRgb32ToUyvyMmx, kernRgb32ToUyvyMmx);
    put(K::kernUyvyToRgb32Sse2, kernUyvyToRgb32Sse2);
    put(K::kernUyvyToRgb32Mmx, kernUyvyToRgb32Mmx);
    put(K::kernYuy2ToRgb32Sse2, kernYuy2ToRgb32Sse2);
    put(K::kernYuy2ToRgb32Mmx, kernYuy2ToRgb32Mmx);
    put(K::kernUyvyToRgb24Sse2, kernUyvyToRgb24Sse2);
    put(K::kernUyvyToRgb24Mmx, kernUyvyToRgb24Mmx);
    put(K::kernYuy2ToRgb24Sse2, kernYuy2ToRgb24Sse2);
    put(K::kernYuy2ToRgb24Mmx, kernYuy2ToRgb24Mmx);
    put(K::kernUyvyToUyvyMatrixSse2, kernUyvyToUyvyMatrixSse2);
    put(K::kernUyvyToUyvyMatrixMmx, kernUyvyToUyvyMatrixMmx);
    put(K::kernPlanar420ToUyvy, kernPlanar420ToUyvy);
    put(K::kernPlanar420ToYuy2, kernPlanar420ToYuy2);
    put(K::kernRgb32ToRgb32Unpremul, kernRgb32ToRgb32Unpremul);
    put(K::kernUyvyAlphaToUyvyAlphaUnpremul, kernUyvyAlphaToUyvyAlphaUnpremul);
    put(K::kernUyvyToUyvyGreyMmx, kernUyvyToUyvyGreyMmx);
    put(K::kernCopyRows32StreamMmx, kernCopyRows32StreamMmx);
    put(K::kernCopyRows32Mmx, kernCopyRows32Mmx);
    put(K::kernCopyRows8, kernCopyRows8);
    put(K::kernFillRows8, kernFillRows8);
    return s;
}();

constexpr bool everyLandedKernelHasItsForm() {
    for (size_t i = 0; i < kSimdKernelCount; ++i)
        if (kLanded[i].present() && kLanded[i].form() != kSimdKernelInfo[i].form) return false;
    return true;
}
static_assert(everyLandedKernelHasItsForm(), "a kernel's type is not the one its id names");

// Stand-ins of the tests; constant-initialised, written only by tests.
struct StandIn {
    bool installed = false;
    RoadKernel kernel;
};
StandIn gStandIns[kSimdKernelCount];

}  // namespace

RoadKernel simdKernel(uint8_t id) {
    if (id >= kSimdKernelCount) return RoadKernel();
    return gStandIns[id].installed ? gStandIns[id].kernel : kLanded[id];
}

void setSimdKernelForTests(SimdKernel id, RoadKernel kernel) {
    gStandIns[size_t(id)] = StandIn{true, kernel};
}

void clearSimdKernelForTests(SimdKernel id) { gStandIns[size_t(id)] = StandIn{}; }

void clearSimdKernelsForTests() {
    for (StandIn& s : gStandIns) s = StandIn{};
}

}  // namespace tlx
