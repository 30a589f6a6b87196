// RGB32 and RGB24 to packed 4:2:2 (YUY2, UYVY) through the colour matrix in
// fixed point, 8 pixels per step: the luma of every pixel by the Q13 dot
// product with the pre words, rounded half up; one Cb and one Cr per pixel
// pair from the pair's plain component sums (no pre words), rounded once.
// The bytes are only saturated to 0..255. Offset words are truncated from
// the block's doubles; the pixels after the last whole step of a line go
// through the double-precision row tail:
// - kernRgb32ToYuy2Mmx: one pixel at a time; an even pixel writes its pair
//   word whole as (Y, Cb, 0, Cr), an odd one its Y into byte 2;
// - kernRgb24ToUyvyMmx: one pixel at a time; an even pixel writes bytes 0 to
//   2 (Cb, Y, Cr), an odd one its Y into byte 3;
// - kernRgb24ToYuy2Mmx: one pair at a time, the pair's chroma the truncating
//   mean of its two pixels' chroma bytes; the last pixel of an odd width is
//   left unconverted.
// A 24-bit pixel is exactly its three bytes. The integer-SSE copies
// prefetch the next step and store non-temporally, then fence.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

KernPackedCoefsFlagFn kernRgb32ToYuy2Mmx;
KernPackedCoefsFlagFn kernRgb24ToUyvyMmx;
KernPackedCoefsFlagFn kernRgb24ToYuy2Mmx;

}  // namespace tlx
