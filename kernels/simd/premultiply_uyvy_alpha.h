// UyvyAlpha between straight and premultiplied colour on the SIMD road, about
// the bases (16 for Y, 128 for U and V): U, Y0 and V of a pair's word scale
// with the pair's first alpha, Y1 with its second. The steps cover whole
// groups from the start of each line; the pixels after them go one by one
// (an even pixel writes U, Y0 and V of its word and keeps the word's Y1, an
// odd pixel writes Y1), by the rounding of the scalar premultiply kernel or
// the exact division. After all lines the alpha plane is copied when a
// destination alpha plane is given and it is not the source's; the colour is
// the only thing the steps write. Source and destination may be the same
// planes with the same pitches. Every pitch is stepped as given.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// p = (c - base) x A, q = p + 128, (q + (q >> 8)) >> 8 with sign-propagating
// shifts: the nearest integer to p / 255 except at p = -128, -383, ...,
// where it is one greater. 16 pixels per step on MMX registers with integer
// SSE shuffles, ordinary stores; with useMmxExt 0 the scalar kernel converts
// the picture line by line (writing the alpha plane itself).
KernAlphaPlanesFlagFn kernUyvyAlphaToUyvyAlphaPremulMmx;

// The same rounding, 8 pixels (16 UYVY bytes, 8 alpha bytes) per step;
// aligned UYVY loads and stores where it has tested both UYVY planes and
// pitches. The two copies below are its loops as kernels of their own; the
// aligned one tests the same and takes the unaligned loop where it must.
KernAlphaPlanesFn kernUyvyAlphaToUyvyAlphaPremulSse2;
KernAlphaPlanesFn kernUyvyAlphaToUyvyAlphaPremulAlignedSse2;
KernAlphaPlanesFn kernUyvyAlphaToUyvyAlphaPremulUnalignedSse2;

// ((c - base) x 255) x R in single precision, R the processor's approximate
// reciprocal of max(A, 1), converted in the current rounding mode, base
// added, saturated to 0..255: near halves the result follows the
// processor's reciprocal. 32 pixels per SSE2 step, unaligned.
KernAlphaPlanesFn kernUyvyAlphaToUyvyAlphaUnpremulSse2;
// The same arithmetic with MMX widening and SSE floats, 16 pixels per step.
KernAlphaPlanesFn kernUyvyAlphaToUyvyAlphaUnpremulSse;

}  // namespace tlx
