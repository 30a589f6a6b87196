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
#include "kernels/simd/packed422_planar.h"
#include "kernels/simd/packed32_matrix.h"
#include "kernels/simd/packed422_rgb.h"
#include "kernels/simd/planar411_rgb32.h"
#include "kernels/simd/planar420_interlaced_rgb32.h"
#include "kernels/simd/planar420_rgb32.h"
#include "kernels/simd/premultiply_rgb32.h"
#include "kernels/simd/premultiply_uyvy_alpha.h"
#include "kernels/simd/repack422.h"
#include "kernels/simd/rgb32_block422.h"
#include "kernels/simd/rgb32_planar411.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd/rgb32_uyvy_alpha_unpremul.h"
#include "kernels/simd/rgb32_yuva32_alpha_modes.h"
#include "kernels/simd/rgb32_uyvy_alpha.h"
#include "kernels/simd/rgb32_yuva32_blend.h"
#include "kernels/simd/rgb_packed422.h"
#include "kernels/simd/rgb_planar420.h"
#include "kernels/simd/rgb_planar422.h"
#include "kernels/simd/rgb_repack.h"
#include "kernels/simd/row_copies.h"
#include "kernels/simd/uyvy_alpha_rgb32.h"
#include "kernels/simd/uyvy_rgb32.h"
#include "kernels/simd/uyvy_uyvy_matrix.h"
#include "kernels/simd/yuva32_luma_uyvy_alpha.h"
#include "kernels/simd/yuva32_uyvy.h"

namespace tlx {
namespace {

using K = SimdKernel;
using Slots = std::array<RoadKernel, kSimdKernelCount>;

// Built by a lambda that runs at compile time, so the table is ready before any start-up code
// could ask for a kernel. The order of the lines has no effect, as each kernel goes to the slot of
// its id; a second line for one id would replace the first.
constexpr Slots kLanded = [] {
    // Starts with every slot absent. An id without a line below stays that way, and simdKernel
    // then answers a kernel whose present() is false.
    Slots s{};
    // Enumerator and function share one name: the K:: prefix selects the id, the bare name the
    // function. Passing the function as a RoadKernel is what records the form that is checked
    // further down.
    const auto put = [&s](K id, RoadKernel kernel) { s[size_t(id)] = kernel; };
    // Variants of one conversion, such as the Alt, Flat, Mmx and Sse2 kernels, each have an id of
    // their own. This table only makes them available; it does not choose between them.
    put(K::kernPlanar420ToRgb32AltMmx, kernPlanar420ToRgb32AltMmx);
    put(K::kernPlanar420ToRgb32Mmx, kernPlanar420ToRgb32Mmx);
    put(K::kernPlanar420ToRgb32AltFlatMmx, kernPlanar420ToRgb32AltFlatMmx);
    put(K::kernPlanar420ToRgb32FlatMmx, kernPlanar420ToRgb32FlatMmx);
    put(K::kernPlanar420InterlacedToRgb32Mmx, kernPlanar420InterlacedToRgb32Mmx);
    put(K::kernPlanar420InterlacedToRgb32FlatMmx, kernPlanar420InterlacedToRgb32FlatMmx);
    put(K::kernPlanar411ToRgb32Mmx, kernPlanar411ToRgb32Mmx);
    put(K::kernRgb32ToPlanar420Mmx, kernRgb32ToPlanar420Mmx);
    put(K::kernRgb32ToPlanar420FlatMmx, kernRgb32ToPlanar420FlatMmx);
    put(K::kernRgb32ToPlanar411Mmx, kernRgb32ToPlanar411Mmx);
    put(K::kernRgb32ToPlanar411FlatMmx, kernRgb32ToPlanar411FlatMmx);
    put(K::kernRgb32ToBlock422Mmx, kernRgb32ToBlock422Mmx);
    put(K::kernRgb24ToPlanar420Mmx, kernRgb24ToPlanar420Mmx);
    put(K::kernRgb32ToPlanar422Mmx, kernRgb32ToPlanar422Mmx);
    put(K::kernRgb24ToPlanar422Mmx, kernRgb24ToPlanar422Mmx);
    put(K::kernRgb32ToPlanar420InterlacedMmx, kernRgb32ToPlanar420InterlacedMmx);
    put(K::kernRgb32ToPlanar420InterlacedFlatMmx, kernRgb32ToPlanar420InterlacedFlatMmx);
    put(K::kernRgb32ToYuva32BlendBlackMmx, kernRgb32ToYuva32BlendBlackMmx);
    put(K::kernRgb32ToYuva32BlendWhiteMmx, kernRgb32ToYuva32BlendWhiteMmx);
    put(K::kernRgb32ToYuva32OpaqueMmx, kernRgb32ToYuva32OpaqueMmx);
    put(K::kernRgb32ToUyvySse2, kernRgb32ToUyvySse2);
    put(K::kernRgb32ToUyvyMmx, kernRgb32ToUyvyMmx);
    put(K::kernRgb32ToYuy2Mmx, kernRgb32ToYuy2Mmx);
    put(K::kernRgb24ToUyvyMmx, kernRgb24ToUyvyMmx);
    put(K::kernRgb24ToYuy2Mmx, kernRgb24ToYuy2Mmx);
    put(K::kernUyvyToRgb32Sse2, kernUyvyToRgb32Sse2);
    put(K::kernUyvyToRgb32Mmx, kernUyvyToRgb32Mmx);
    put(K::kernUyvyAlphaToRgb32UnpremulSse, kernUyvyAlphaToRgb32UnpremulSse);
    put(K::kernUyvyAlphaToRgb32Mmx, kernUyvyAlphaToRgb32Mmx);
    put(K::kernUyvyAlphaToRgb32PremulMmx, kernUyvyAlphaToRgb32PremulMmx);
    put(K::kernRgb32ToUyvyAlphaMmx, kernRgb32ToUyvyAlphaMmx);
    put(K::kernRgb32ToUyvyAlphaPremulMmx, kernRgb32ToUyvyAlphaPremulMmx);
    put(K::kernYuva32LumaToUyvyAlphaMmx, kernYuva32LumaToUyvyAlphaMmx);
    put(K::kernPlanar420ToUyvySse2, kernPlanar420ToUyvySse2);
    put(K::kernPacked32ToPacked32MatrixSse2, kernPacked32ToPacked32MatrixSse2);
    put(K::kernPacked32ToPacked32MatrixMmx, kernPacked32ToPacked32MatrixMmx);
    put(K::kernUyvyToBlock422Mmx, kernUyvyToBlock422Mmx);
    put(K::kernBlock422ToUyvyMmx, kernBlock422ToUyvyMmx);
    put(K::kernPlanar422ToUyvyMmx, kernPlanar422ToUyvyMmx);
    put(K::kernUyvyToYuy2Mmx, kernUyvyToYuy2Mmx);
    put(K::kernYuva32ToUyvyMmx, kernYuva32ToUyvyMmx);
    put(K::kernUyvyToYuva32Mmx, kernUyvyToYuva32Mmx);
    put(K::kernUyvyAlphaToYuva32Mmx, kernUyvyAlphaToYuva32Mmx);
    put(K::kernYuva32ToUyvyAlphaMmx, kernYuva32ToUyvyAlphaMmx);
    put(K::kernUyvyAlphaToYuva32LumaSse2, kernUyvyAlphaToYuva32LumaSse2);
    put(K::kernRgb32ToRgb24Mmx, kernRgb32ToRgb24Mmx);
    put(K::kernRgb24ToRgb32Mmx, kernRgb24ToRgb32Mmx);
    put(K::kernYuy2ToRgb32Sse2, kernYuy2ToRgb32Sse2);
    put(K::kernYuy2ToRgb32Mmx, kernYuy2ToRgb32Mmx);
    put(K::kernUyvyToRgb24Sse2, kernUyvyToRgb24Sse2);
    put(K::kernUyvyToRgb24Mmx, kernUyvyToRgb24Mmx);
    put(K::kernYuy2ToRgb24Sse2, kernYuy2ToRgb24Sse2);
    put(K::kernYuy2ToRgb24Mmx, kernYuy2ToRgb24Mmx);
    put(K::kernUyvyToUyvyMatrixSse2, kernUyvyToUyvyMatrixSse2);
    put(K::kernUyvyToUyvyMatrixMmx, kernUyvyToUyvyMatrixMmx);
    // The names without an instruction-set suffix, here and further down, are the very functions
    // that the scalar road lists in its own table. A change to one of them therefore changes the
    // output of both roads.
    put(K::kernPlanar420ToUyvy, kernPlanar420ToUyvy);
    put(K::kernPlanar420ToYuy2Sse2, kernPlanar420ToYuy2Sse2);
    put(K::kernPlanar420ToYuy2, kernPlanar420ToYuy2);
    put(K::kernRgb32ToYuva32KeepAlphaMmx, kernRgb32ToYuva32KeepAlphaMmx);
    put(K::kernRgb32ToYuva32InvertAlphaMmx, kernRgb32ToYuva32InvertAlphaMmx);
    put(K::kernRgb32ToYuva32PremulMmx, kernRgb32ToYuva32PremulMmx);
    put(K::kernRgb32ToYuva32InvertPremulMmx, kernRgb32ToYuva32InvertPremulMmx);
    put(K::kernRgb32ToUyvyAlphaUnpremulSse, kernRgb32ToUyvyAlphaUnpremulSse);
    put(K::kernRgb32ToRgb32PremulMmx, kernRgb32ToRgb32PremulMmx);
    put(K::kernRgb32ToRgb32PremulSse2, kernRgb32ToRgb32PremulSse2);
    put(K::kernRgb32ToRgb32UnpremulSse2, kernRgb32ToRgb32UnpremulSse2);
    put(K::kernYuy2ToPlanar420Mmx, kernYuy2ToPlanar420Mmx);
    put(K::kernYuy2ToPlanar422Sse2, kernYuy2ToPlanar422Sse2);
    put(K::kernYuy2ToPlanar422Mmx, kernYuy2ToPlanar422Mmx);
    put(K::kernUyvyToPlanar420Mmx, kernUyvyToPlanar420Mmx);
    put(K::kernUyvyToPlanar420FlatMmx, kernUyvyToPlanar420FlatMmx);
    put(K::kernUyvyToPlanar422Mmx, kernUyvyToPlanar422Mmx);
    put(K::kernUyvyToPlanar422FlatMmx, kernUyvyToPlanar422FlatMmx);
    put(K::kernRgb32ToRgb32Unpremul, kernRgb32ToRgb32Unpremul);
    put(K::kernUyvyAlphaToUyvyAlphaPremulMmx, kernUyvyAlphaToUyvyAlphaPremulMmx);
    put(K::kernUyvyAlphaToUyvyAlphaPremulSse2, kernUyvyAlphaToUyvyAlphaPremulSse2);
    put(K::kernUyvyAlphaToUyvyAlphaUnpremulSse2, kernUyvyAlphaToUyvyAlphaUnpremulSse2);
    put(K::kernUyvyAlphaToUyvyAlphaUnpremulSse, kernUyvyAlphaToUyvyAlphaUnpremulSse);
    put(K::kernUyvyAlphaToUyvyAlphaUnpremul, kernUyvyAlphaToUyvyAlphaUnpremul);
    put(K::kernUyvyToUyvyGreyMmx, kernUyvyToUyvyGreyMmx);
    put(K::kernCopyRows32StreamMmx, kernCopyRows32StreamMmx);
    put(K::kernCopyRows32Mmx, kernCopyRows32Mmx);
    put(K::kernCopyRows8, kernCopyRows8);
    put(K::kernFillRows8, kernFillRows8);
    return s;
}();

// Compares the form taken from each function's type with the one kSimdKernelInfo declares for the
// id. Empty slots are skipped, so an id may exist before its kernel does. Two kernels of the same
// form put under each other's ids would still pass, so keep both names on a line equal.
constexpr bool everyLandedKernelHasItsForm() {
    for (size_t i = 0; i < kSimdKernelCount; ++i)
        if (kLanded[i].present() && kLanded[i].form() != kSimdKernelInfo[i].form) return false;
    return true;
}
static_assert(everyLandedKernelHasItsForm(), "a kernel's type is not the one its id names");

// Stand-ins of the tests; constant-initialised, written only by tests.
struct StandIn {
    // Separate from the kernel's own present(), so that a test can install an absent kernel and
    // make a landed id look as if it had none.
    bool installed = false;
    // Read only while installed is true; it may be absent.
    RoadKernel kernel;
};
// One entry per id, shared by the whole process and without a lock, so tests must not change it
// while another thread converts. An entry stays in force until it is cleared.
StandIn gStandIns[kSimdKernelCount];

}  // namespace

RoadKernel simdKernel(uint8_t id) {
    // Must come before the two lookups, since both arrays have exactly kSimdKernelCount entries
    // and a uint8_t can hold larger values.
    if (id >= kSimdKernelCount) return RoadKernel();
    return gStandIns[id].installed ? gStandIns[id].kernel : kLanded[id];
}

void setSimdKernelForTests(SimdKernel id, RoadKernel kernel) {
    gStandIns[size_t(id)] = StandIn{true, kernel};
}

void clearSimdKernelForTests(SimdKernel id) { gStandIns[size_t(id)] = StandIn{}; }

// Resets every id, so a test can restore the landed table without remembering which entries it
// replaced.
void clearSimdKernelsForTests() {
    for (StandIn& s : gStandIns) s = StandIn{};
}

}  // namespace tlx
