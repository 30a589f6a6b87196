// Interlaced planar 4:2:0 to RGB32 through the colour matrix in 16-bit fixed
// point (the arithmetic of the progressive 4:2:0 kernels: products rounded
// down to 1/16, post words, shift by 4, saturation). Field by field: the
// first field's lines 4k and 4k + 2 from chroma line 2k, then the second
// field's lines 4k + 1 and 4k + 3 from chroma line 2k + 1, two lines and 16
// pixels per step. Whole 16-pixel groups only: the last width mod 16 pixels
// of every line are left as they were. A line whose partner lies below the
// picture is converted alone by the same steps, and one whose chroma line
// lies past the chroma planes (the last line of 4k + 2) takes neutral
// chroma; nothing outside the picture is read or written. The integer-SSE
// copy prefetches and stores non-temporally, then fences.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

KernFromPlanarCoefsFlagFn kernPlanar420InterlacedToRgb32Mmx;
// The single-buffer source: Cb width x lines bytes after the origin, Cr a
// quarter of that further, both chroma pitches half the given pitch.
KernPackedCoefsFlagFn kernPlanar420InterlacedToRgb32FlatMmx;

}  // namespace tlx
