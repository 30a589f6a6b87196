// RGB32 with alpha to UYVY with an alpha plane through the colour matrix in
// 16-bit fixed point: 8 pixels per step, the luma of each pixel with the
// input offset words added and rounded once, the Cb and Cr of each pair from
// the pair's plain lane sums, the mean taken in the rounded shift, every
// byte of the steps limited to 1..254; the offset words are the doubles of
// KernelCoefs::offsets truncated toward zero. The alpha plane receives the
// source alpha bytes unchanged. The pixels after the last step of a line are
// converted as the scalar twin converts them, in double precision (pairs,
// then an odd last pixel with its own chroma, byte 3 of its pair word kept).
// Ordinary stores, no prefetch.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

// Straight colour: an integer-SSE and a plain-MMX loop copy, the same bytes.
KernToAlphaPlaneCoefsFlagFn kernRgb32ToUyvyAlphaMmx;

// Colour premultiplied about the bases (Cb, Cr 128, Y 16) by the alpha of
// the pair's even pixel (Cb, Y0, Cr) and of its odd pixel (Y1): in the steps
// r = (u + (u >> 8)) >> 8 with u = (value - base) x alpha + 128, between the
// saturation and the limit. Only the integer-SSE loop: with useMmxExt 0 the
// twin converts the whole picture, line by line at the exact pitch.
KernToAlphaPlaneCoefsFlagFn kernRgb32ToUyvyAlphaPremulMmx;

}  // namespace tlx
