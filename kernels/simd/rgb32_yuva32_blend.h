// Rgb32 with a narrower clip range (formats 3 and 4) to Yuva32 through the
// colour matrix in fixed point, each kernel with one alpha treatment: blended
// towards black or white by the pixel's transparency, or made opaque. Colour
// bytes are first limited to 16..235 (in 1/128 steps), the matrix words take
// the pixel in Q7 and give Q4, floored twice; the blend subtracts
// K x (255 - alpha) / 255 rounded to an integer. The pixels after the last
// whole step of a line are converted one by one exactly as the scalar alpha
// treatments convert them, with KernelCoefs' matrix and offsets.
//
// Lines lie pitch / 4 (toward zero) 32-bit words apart. Plain MMX: two
// pixels per step; integer SSE (any non-zero flag): eight, stored
// non-temporally, then a fence. Both copies give the same bytes.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

// colour -= (128, 16, 128) x (255 - alpha) / 255, alpha kept.
KernPackedCoefsFlagFn kernRgb32ToYuva32BlendBlackMmx;
// colour -= (128, 235, 128) x (255 - alpha) / 255, alpha kept.
KernPackedCoefsFlagFn kernRgb32ToYuva32BlendWhiteMmx;
// alpha := 255.
KernPackedCoefsFlagFn kernRgb32ToYuva32OpaqueMmx;

}  // namespace tlx
