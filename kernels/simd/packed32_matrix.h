// Generic 4x4 matrix kernels between 32-bit pixel layouts: byte r of every
// destination pixel from the four bytes of the source pixel through row r of
// the pair's matrix. The loops compute, per pixel,
//   w_j = 128 b_j + preOffset_j (16 bits, wrapping),
//   q_r = (sum_j w_j coef[r][j]) >> 16, r < 3 (the alpha column included),
//   q_3 = w_3 >> 3 (alpha takes its offsets only),
//   byte_r = ((q_r + postOffset_r) >> 4) limited to 0..255,
// every shift flooring, no rounding term of their own. The pixels after a
// line's last whole step go through the double row tail (offset inside the
// first product). Every line lies exactly one pitch after the one before,
// whatever the pitch.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

// 16 pixels per step from 128-bit loads of the paired words. Aligned loads
// when both planes and both pitches are multiples of 16, else unaligned
// loads; both give the same bytes. Stores streamed where the call streams
// (whole cache lines of lines on 16-byte boundaries), then a store fence.
KernPackedCoefsFn kernPacked32ToPacked32MatrixSse2;
// The aligned and the unaligned loop of the kernel above on their own. The
// aligned one still tests its planes and pitches and takes the unaligned loop
// where they are not aligned.
KernPackedCoefsFn kernPacked32ToPacked32MatrixAlignedSse2;
KernPackedCoefsFn kernPacked32ToPacked32MatrixUnalignedSse2;

// 8 pixels per step with non-temporal stores (integer-SSE copy) or 2 pixels
// per step (plain copy); the loops agree byte for byte on the pixels they
// both convert, the tails cover different pixels.
KernPackedCoefsFlagFn kernPacked32ToPacked32MatrixMmx;

}  // namespace tlx
