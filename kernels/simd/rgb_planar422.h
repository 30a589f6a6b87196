// RGB32 and RGB24 to planar 4:2:2 through the colour matrix in 16-bit fixed
// point: 16 pixels of one line per step, the luma of each pixel with the
// input offset words added to its lanes and rounded once, the Cb and Cr of
// each pixel pair from the pair's plain lane sums (the offsets left out),
// the mean taken in the rounded shift; every byte limited to 1..254. The
// offset words are the doubles of KernelCoefs::offsets truncated toward
// zero. The pixels after the last step of a line are converted as the
// scalar twin converts them, their pairs starting at the step's end.
//
// There is only an integer-SSE loop (byte limits, prefetches 64 bytes
// ahead, ordinary stores): with useMmxExt 0 the twin converts the whole
// picture, line by line at the exact pitch.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

// Rgb32 (0) to Planar422 (7): lanes (B, G, R, A).
KernToPlanarCoefsFlagFn kernRgb32ToPlanar422Mmx;
// Rgb24 (10) to Planar422 (7): lanes (B, G, R, 0).
KernToPlanarCoefsFlagFn kernRgb24ToPlanar422Mmx;

}  // namespace tlx
