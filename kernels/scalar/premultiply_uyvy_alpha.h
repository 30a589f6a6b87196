// UyvyAlpha between straight and premultiplied colour, about the bases (16 for
// Y, 128 for U and V): U, Y0 and V of a pair's unit scale with the even
// pixel's alpha, Y1 with the odd pixel's. The alpha plane itself is only
// copied: each unit's alpha bytes go to the destination alpha plane when one
// is given (it may be the source's). Source and destination may be the same
// planes with the same pitches. The last pixel of an odd-width line writes U,
// Y0 and V with its own alpha, keeps the unit's Y1 byte and touches only its
// own alpha byte.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// d x A x (1/255) in doubles, rounded half away from zero.
KernAlphaPlanesFn kernUyvyAlphaToUyvyAlphaPremul;
// d x T[A] >> 18 with the reciprocal table built per call (rounds toward
// minus infinity), limited to the sample range.
KernAlphaPlanesFn kernUyvyAlphaToUyvyAlphaUnpremul;
// d x 255 / A in doubles, rounded half away from zero, limited.
KernAlphaPlanesFn kernUyvyAlphaToUyvyAlphaUnpremulExact;

}  // namespace tlx
