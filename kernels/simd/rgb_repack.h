// RGB32 and RGB24 repacks without colour arithmetic: the three colour bytes of
// every pixel pass unchanged. Each line runs groups of 8 pixels on 64-bit
// words while 8 remain, then the rest pixel by pixel in integer code, so every
// pixel of the line is written once and nothing past its last pixel is read
// or written. Rows lie exactly one pitch apart on both sides.
//
// useMmxExt (any non-zero value) takes the integer-SSE copy: it prefetches
// the next group and stores the groups non-temporally, then fences. Both
// copies give the same bytes.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// Rgb32 (0) to Rgb24 (10): bytes 0 to 2 of each pixel, the alpha byte dropped.
KernPackedFlagFn kernRgb32ToRgb24Mmx;
// Rgb24 (10) to Rgb32 (0, 14, 20): byte 3 of each pixel is alphaFill.
KernPackedTwoFlagsFn kernRgb24ToRgb32Mmx;

}  // namespace tlx
