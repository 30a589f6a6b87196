// RGB32 to Block422 through the colour matrix in fixed point: the luma of
// every pixel into slot 0, and per 16 pixels of a line the Cb of their 8
// pairs then their 8 Cr into the chroma line of slot 1 (slots 2 and 3 are
// not used). The arithmetic of the packed 4:2:2 kernels: the luma by the Q13
// dot product with the pre words, rounded half up, the chroma of a pair from
// its plain component sums, rounded once, the bytes only saturated. Whole
// groups of 16 pixels only: the rest of a line is left as it was in both
// planes. Ordinary stores in both loop copies; the integer-SSE copy
// prefetches its source.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

KernToPlanarCoefsFlagFn kernRgb32ToBlock422Mmx;

}  // namespace tlx
