// Repacking between packed 4:2:2 (Uyvy, Yuy2) and planar 4:2:2 or 4:2:0
// without colour arithmetic: luma copied, chroma copied (4:2:2), averaged
// over a line pair with a truncating mean (into 4:2:0) or repeated over a
// line pair (out of 4:2:0). The steps cover whole groups of pixels; the rest
// of each line, and the last line of an odd count into 4:2:0, are converted
// exactly as the scalar twin converts them, at the lines' own addresses.
//
// Where a kernel has two loop copies they give the same bytes; the flag
// (any non-zero value) picks the integer-SSE one. A kernel whose fast loop
// needs the flag hands the whole picture to its twin when it is 0.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// Uyvy (2) to Planar422 (7), 16 pixels per step.
KernToPlanarFlagFn kernUyvyToPlanar422Mmx;
// The same into one buffer: Cb width x lines bytes after the origin, Cr half
// that product further, both chroma pitches half the given pitch.
KernPackedFlagFn kernUyvyToPlanar422FlatMmx;
// Yuy2 (11) to Planar422 (7): integer-SSE loop only, 16 pixels per step.
KernToPlanarFlagFn kernYuy2ToPlanar422Mmx;
// The same with 64 pixels per SSE2 step (luma streamed where the call
// streams, then a fence), then the 16-pixel steps.
KernToPlanarFn kernYuy2ToPlanar422Sse2;

// Yuy2 (11) to Planar420 (6): integer-SSE loop only (the flag is useSse),
// 16 pixels of two lines per step.
KernToPlanarFlagFn kernYuy2ToPlanar420Mmx;
// Uyvy (2) to Planar420 (6), 16 pixels of two lines per step.
KernToPlanarFlagFn kernUyvyToPlanar420Mmx;
// The same into one buffer: Cb width x lines bytes after the origin, Cr a
// quarter of that product further, both chroma pitches half the given pitch.
KernPackedFlagFn kernUyvyToPlanar420FlatMmx;

// Planar420 (6) to Uyvy (2) and to Yuy2 (11), 32 pixels of two lines per
// SSE2 step; no alignment needed.
KernFromPlanarFn kernPlanar420ToUyvySse2;
KernFromPlanarFn kernPlanar420ToYuy2Sse2;

}  // namespace tlx
