// The engine's scalar road calls each kernel with one argument shape; these
// are the shapes it uses, so a kernel whose signature drifts stops compiling
// here before the road's table does.
#include <type_traits>

#include "kernels/scalar/scalar_kernels.h"

namespace tlx {
namespace {

// Fn is given by the caller and the kernels' types are deduced. Binding by reference keeps each
// argument a function type; passed by value it would decay to a pointer and no longer equal Fn.
template <class Fn, class... Kernels>
constexpr bool allOfShape(Kernels&... kernels) {
    // The reference is stripped before the comparison, and the fold requires every kernel to
    // match. The match is exact: a different integer type, return type or parameter order fails
    // even where a call would still convert its arguments.
    return (std::is_same_v<Fn, std::remove_reference_t<decltype(kernels)>> && ...);
}

// P
static_assert(allOfShape<KernPackedFn>(kernCopyRows32, kernCopyRows8, kernRgb32ToRgb24,
                                       kernRgb32ToRgb32Premul, kernYuva32ToUyvy, kernUyvyToYuy2,
                                       kernUyvyToUyvyGrey, kernUyvyToYuv24Luma, kernYuy2ToUyvy,
                                       kernRgb32ToRgb32Unpremul, kernYuv24ToUyvy,
                                       kernYuv24LumaToUyvy, kernUyvyToPlanar420Flat,
                                       kernUyvyToPlanar422Flat));
// decltype of a function's name is already a plain function type, so a shape with a single kernel
// is compared directly, without the helper.
static_assert(std::is_same_v<decltype(kernUyvyToUyvy10), KernPackedStatusFn>);
static_assert(std::is_same_v<decltype(kernPacked32ToPacked32Matrix), KernPackedModeMatrixFn>);
static_assert(std::is_same_v<decltype(kernRgb32ToYuva32Fixed601), KernPackedFormatsFn>);
// A fill takes a shape of its own, apart from the kernels that convert or copy.
static_assert(std::is_same_v<decltype(kernFillRows8), KernFillRowsFn>);
// P + M, and the single-buffer forms of the planar kernels that take M.
static_assert(allOfShape<KernPackedMatrixFn>(
    kernRgb32ToUyvy, kernRgb32ToYuy2, kernRgb32ToYuva32Luma, kernRgb32ToYuva32LumaPremul,
    kernUyvyToRgb24, kernUyvyToUyvyMatrix, kernRgb24ToUyvy, kernRgb24ToYuy2, kernYuy2ToRgb24,
    kernRgb32ToPlanar420Flat, kernRgb32ToPlanar420InterlacedFlat, kernRgb32ToPlanar411Flat,
    kernPlanar420ToRgb32Flat, kernPlanar420InterlacedToRgb32Flat));
// P + F, P + F + M.
static_assert(allOfShape<KernPackedFillFn>(kernUyvyToYuva32, kernUyvyToYuva32Luma,
                                           kernUyvyToYuva32LumaPremul, kernRgb24ToRgb32));
// kernRgb24ToRgb32 is missing from this group because it takes a fill but no matrix; it is checked
// with the fill-only shape above.
static_assert(allOfShape<KernPackedFillMatrixFn>(kernUyvyToRgb32, kernYuy2ToRgb32));
// PD, PD + M.
static_assert(allOfShape<KernToPlanarFn>(kernUyvyToPlanar420, kernUyvyToPlanar422,
                                         kernUyvyToPlanar420Interlaced, kernUyvyToBlock422,
                                         kernYuy2ToPlanar420, kernYuy2ToPlanar422,
                                         kernYuy2ToPlanar420Interlaced));
// The flat forms of the 4:2:0, interlaced and 4:1:1 kernels do not belong here. They are held to
// KernPackedMatrixFn, so a new planar kernel and its flat form need entries in two different
// lists.
static_assert(allOfShape<KernToPlanarMatrixFn>(kernRgb32ToPlanar420, kernRgb32ToPlanar422,
                                               kernRgb32ToPlanar420Interlaced, kernRgb32ToPlanar411,
                                               kernRgb32ToBlock422, kernRgb24ToPlanar420,
                                               kernRgb24ToPlanar422));
// PS, PS + M.
static_assert(allOfShape<KernFromPlanarFn>(kernPlanar420ToUyvy, kernPlanar420ToYuy2,
                                           kernBlock422ToUyvy));
// The same split holds in this direction: the flat 4:2:0 sources are checked with the packed
// matrix shape.
static_assert(allOfShape<KernFromPlanarMatrixFn>(kernPlanar420ToRgb32,
                                                 kernPlanar420InterlacedToRgb32,
                                                 kernPlanar411ToRgb32));
// AD, AD + M.
static_assert(allOfShape<KernToAlphaPlaneFn>(kernYuva32ToUyvyAlpha, kernYuva32LumaToUyvyAlpha));
// The premultiply and unpremultiply variants share the plain kernel's shape, so a table can swap
// one for another without a change to the call.
static_assert(allOfShape<KernToAlphaPlaneMatrixFn>(kernRgb32ToUyvyAlpha, kernRgb32ToUyvyAlphaPremul,
                                                   kernRgb32ToUyvyAlphaUnpremul));
// AS, AS + M.
static_assert(allOfShape<KernFromAlphaPlaneFn>(kernUyvyAlphaToYuva32LumaUnpremul,
                                               kernUyvyAlphaToYuva32, kernUyvyAlphaToYuva32Luma,
                                               kernUyvyAlphaToYuva32LumaPremul));
// Only the RGB32 results need a matrix; the YUVA32 results from the same source are in the list
// without one.
static_assert(allOfShape<KernFromAlphaPlaneMatrixFn>(kernUyvyAlphaToRgb32Unpremul,
                                                     kernUyvyAlphaToRgb32,
                                                     kernUyvyAlphaToRgb32Premul));
// AA.
static_assert(allOfShape<KernAlphaPlanesFn>(kernUyvyAlphaToUyvyAlphaUnpremul,
                                            kernUyvyAlphaToUyvyAlphaPremul));

}  // namespace
}  // namespace tlx
