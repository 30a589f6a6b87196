// RGB32 to planar 4:1:1 through the colour matrix in fixed point: the
// block's input offsets (truncated to whole samples) added to each pixel's
// four bytes, and the kernels' own output offsets (luma 16, chroma 128,
// whatever the block's): luma floor(s / 8192) saturated, 16 added
// saturating; one Cb and one Cr per four pixels of a line,
// floor(S / 32768) + 128 of the group's offset component sums; every byte
// limited to 1..254. Steps of 32 pixels,
// then of 8; the last width mod 8 pixels of a line and their chroma are
// left as they were. Ordinary stores and no prefetch in both loop copies.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

KernToPlanarCoefsFlagFn kernRgb32ToPlanar411Mmx;
// The single-buffer destination: Cb width x lines bytes after the origin, Cr
// a quarter of that further, both chroma pitches a quarter of the given one.
KernPackedCoefsFlagFn kernRgb32ToPlanar411FlatMmx;

}  // namespace tlx
