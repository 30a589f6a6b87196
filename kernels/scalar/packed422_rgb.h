// Packed 4:2:2 (Uyvy, Yuy2) to and from packed RGB through the colour matrix,
// and the repacking between 24-bit and 32-bit RGB. Towards RGB both pixels of
// a pair take the pair's chroma; towards 4:2:2 both pixels are transformed and
// their chroma bytes averaged, truncating.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

KernPackedFillMatrixFn kernUyvyToRgb32;
KernPackedFillMatrixFn kernYuy2ToRgb32;
KernPackedMatrixFn kernUyvyToRgb24;
KernPackedMatrixFn kernYuy2ToRgb24;

// A pair cut by the end of the line is completed with an all-zero RGB pixel.
KernPackedMatrixFn kernRgb32ToUyvy;
KernPackedMatrixFn kernRgb32ToYuy2;
KernPackedMatrixFn kernRgb24ToUyvy;
// Writes whole units: the odd luma of a cut pair is that of black.
KernPackedMatrixFn kernRgb24ToYuy2;

KernPackedFillFn kernRgb24ToRgb32;
KernPackedFn kernRgb32ToRgb24;

}  // namespace tlx
