// Planar 4:1:1 to RGB32 through the colour matrix in 16-bit fixed point, the
// arithmetic of the 4:2:0 kernels with each chroma sample serving four
// pixels of its own line. Steps of 32 pixels, then at most one of 16 (which
// reads 4 bytes of each chroma line); the last width mod 16 pixels of a line
// are left as they were. The integer-SSE copy prefetches in its 32-pixel
// steps and stores non-temporally, then fences; the plain-MMX copy writes
// the same bytes.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

KernFromPlanarCoefsFlagFn kernPlanar411ToRgb32Mmx;

}  // namespace tlx
