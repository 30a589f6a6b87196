// Work inside the packed 4:2:2 layouts: the byte swap between Uyvy and Yuy2,
// the grey form, the change of colorimetry through the matrix and the packing
// into the dense 10-bit layout.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// Whole pairs only: the last pixel of an odd-width line is left as it was.
KernPackedFn kernUyvyToYuy2;
KernPackedFn kernYuy2ToUyvy;
KernPackedFn kernUyvyToUyvyGrey;
KernPackedMatrixFn kernUyvyToUyvyMatrix;

// 8 pixels (16 bytes) become 20 bytes: a little-endian stream of sixteen
// 10-bit fields, each 4 x the 8-bit sample. Returns -1 without writing when
// the width is not a multiple of 8, else 0.
KernPackedStatusFn kernUyvyToUyvy10;

}  // namespace tlx
