// Packed 4:2:2 (UYVY, YUY2) to 24-bit and 32-bit RGB through the colour
// matrix; both pixels of a pair take the pair's chroma, and the pixels after
// the last whole step of a line go through the double tail. The twins
// compute in two fixed-point forms that give the same bytes for the engine's
// YCbCr-to-RGB matrices:
// - MMX: samples x 128 plus preOffset, every coefficient of rows 0 to 2
//   (the alpha lane holds preOffset[3]), (S >> 16) saturated, + postOffset,
//   >> 4;
// - SSE2: whole samples plus preOffset >> 7, five coefficients (the luma
//   weight coef[0][1] for all rows, coef[0][0], coef[1][0], coef[1][2],
//   coef[2][2]), (S >> 9) saturated, + the post word, >> 4. The post words
//   are always added: they carry the rounding half that full-range
//   destinations need, so studio white is 255 on every class.
// 24-bit pixels are written three bytes each, nothing past the last.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// 16 pixels per step; aligned loads where both planes and both pitches are
// multiples of 16, else unaligned loads; stores streamed where the call
// streams (whole cache lines of lines on 16-byte boundaries); then a fence.
KernPackedCoefsFn kernYuy2ToRgb24Sse2;
KernPackedCoefsFn kernUyvyToRgb24Sse2;
// (..., coefs, alphaFill): byte 3 of every pixel alphaFill (in the tail the
// double transform of it).
KernPackedCoefsFlagFn kernYuy2ToRgb32Sse2;

// 8 pixels per step in either loop copy; the integer-SSE copy streams its
// stores, then fences.
KernPackedCoefsFlagFn kernYuy2ToRgb24Mmx;
KernPackedCoefsFlagFn kernUyvyToRgb24Mmx;
// (..., coefs, alphaFill, useMmxExt).
KernPackedCoefsFillFlagFn kernYuy2ToRgb32Mmx;

}  // namespace tlx
