// UYVY with an alpha plane to RGB32 through the colour matrix in 16-bit
// fixed point, the arithmetic of the UYVY-to-RGB32 MMX kernel (lanes
// 128 x (U, Y, V, 0) plus preOffset, Q13 rows, the upper 16 bits, postOffset
// in 1/16, saturated bytes), byte 3 of every pixel from the alpha plane.
// 8 pixels per step; the pixels after the last step of a line are converted
// as the scalar twin converts them, in double precision.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

// Straight: the colour converted, the alpha byte copied. The integer-SSE
// copy prefetches the next step's pair words and stores non-temporally, then
// fences; the plain-MMX copy gives the same bytes.
KernFromAlphaPlaneCoefsFlagFn kernUyvyAlphaToRgb32Mmx;

// Premultiplied output: in the steps each colour byte becomes the integer
// nearest to c x A / 255 (the twin and the tails take (c x A + 128) / 255,
// one higher for 128 of the 65,536 pairs). Both copies store as above,
// neither prefetches.
KernFromAlphaPlaneCoefsFlagFn kernUyvyAlphaToRgb32PremulMmx;

// Premultiplied UYVY with alpha to straight RGB32: with useSse the steps
// un-premultiply each sample about its base in single precision with the
// processor's reciprocal estimate of max(A, 1) (chroma by the alpha of the
// pair's even pixel), round to nearest even, limit to 0..255 and then
// convert; non-temporal stores, then a fence. With useSse 0 the twin
// converts the whole picture, line by line at the exact pitch.
KernFromAlphaPlaneCoefsFlagFn kernUyvyAlphaToRgb32UnpremulSse;

}  // namespace tlx
