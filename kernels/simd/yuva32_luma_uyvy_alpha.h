// Luma-first 4:4:4:4 (Y, Cb, Cr, A per pixel) to UYVY with an alpha plane by
// moving bytes: each pair word takes Cb, Y, Cr of the pair's even pixel and
// the Y of its odd pixel, whose chroma is dropped; every pixel's A goes to
// the alpha plane. 8 pixels per step, then one pixel at a time to the end of
// the line, so with an odd width the last pixel writes bytes 0 to 2 of its
// pair word (byte 3 keeps its value) and its alpha byte.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// The integer-SSE copy prefetches the source and stores the steps
// non-temporally, then fences; the plain-MMX copy gives the same bytes.
KernToAlphaPlaneFlagFn kernYuva32LumaToUyvyAlphaMmx;

}  // namespace tlx
