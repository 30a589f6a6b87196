// RGB32 to UYVY through the colour matrix in fixed point: the luma of every
// pixel by the Q13 dot product rounded half up, one Cb and one Cr per pixel
// pair from the pair's component sums rounded once (the halving folded into
// the shift). The loops take the coefficient words of KernelCoefs and offset
// words truncated from its doubles; the pixels after the last whole step of
// a line go through the row tail one by one (a pair finished there takes its
// chroma from its even pixel, and with an odd width byte 3 of the last pair
// word keeps its value).
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

// 16 pixels per step; the pre words enter each pixel of the chroma sums, the
// bytes are only saturated (0..255). Aligned loads where it has tested the
// source plane and pitch; stores streamed where the call streams, then a
// fence.
KernPackedCoefsFn kernRgb32ToUyvySse2;

// 4 pixels per step; the chroma sums take no pre words, the bytes are limited
// to 1..254. The integer-SSE copy stores non-temporally, then fences.
KernPackedCoefsFlagFn kernRgb32ToUyvyMmx;

}  // namespace tlx
