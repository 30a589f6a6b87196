// Rgb32 between straight and premultiplied alpha: only B, G and R change.
// Source and destination may be the same plane with the same pitch.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// c x A / 255 rounded to nearest (shifts and adds).
KernPackedFn kernRgb32ToRgb32Premul;
// (c x A + 128) / 255 truncated: one higher for 128 of the 65,536 pairs.
KernPackedFn kernRgb32ToRgb32PremulExact;
// (c x T[A] + 2^17) >> 18 with the reciprocal table built per call; a
// midpoint goes to the lower value.
KernPackedFn kernRgb32ToRgb32Unpremul;
// c x 255 / A + 0.5 in doubles, at most 255, truncated.
KernPackedFn kernRgb32ToRgb32UnpremulExact;

}  // namespace tlx
