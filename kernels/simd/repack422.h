// Packed 4:2:2 to and from the planar 4:2:2 layouts, and the byte swap
// between UYVY and YUY2, without colour arithmetic: every output byte is a
// copy of one input byte. 16 pixels per step; every plane's rows lie exactly
// one of its pitches apart.
//
// useMmxExt (any non-zero value) takes the integer-SSE copy, which prefetches
// each source plane a step ahead and, but for the Block422 stores, stores
// non-temporally and then fences. Both copies give the same bytes.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// Whole steps of 16 pixels only: the last width mod 16 pixels of every line
// are left as they were.

// Uyvy (2) to Block422 (12): luma into slot 0; per 16 pixels the 8 Cb and
// then the 8 Cr of their pairs into the chroma line of slot 1.
KernToPlanarFlagFn kernUyvyToBlock422Mmx;
// Block422 (12, slots 0 and 1) to Uyvy (2).
KernFromPlanarFlagFn kernBlock422ToUyvyMmx;
// Planar422 (7, slots 0 to 2) to Uyvy (2).
KernFromPlanarFlagFn kernPlanar422ToUyvyMmx;

// Uyvy to Yuy2 and Yuy2 to Uyvy (2 and 11 either way): the two bytes of every
// 16-bit half of every pair word exchanged, for every pair word of the line,
// an odd width's last one included. alphaFill is not used.
KernPackedTwoFlagsFn kernUyvyToYuy2Mmx;

}  // namespace tlx
