// UYVY between its BT.601 and BT.709 forms through the colour matrix. The
// loops are built for the engine's own matrices of these pairs: each chroma
// output from Cb and Cr alone, luma kept and corrected by the Cb and Cr
// weights of its row, output offsets that undo the input offsets. So they
// read only columns 0 and 2 of coef rows 0 to 2 and the input offsets
// (truncated from the doubles), and round toward minus infinity. The pixels
// after the last whole step of a line go through the double tail with the
// full matrix and offsets: a pair finished there takes its chroma from its
// even pixel, and with an odd width byte 3 of the last pair word keeps its
// value.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// 16 pixels per step, bytes only saturated (0..255). Aligned loads and
// streaming stores where both planes and both pitches are multiples of 16,
// unaligned loads and ordinary stores otherwise.
KernPackedCoefsFn kernUyvyToUyvyMatrixSse2;

// 4 pixels per step, bytes limited to 1..254; the integer-SSE copy streams
// its stores.
KernPackedCoefsFlagFn kernUyvyToUyvyMatrixMmx;

}  // namespace tlx
