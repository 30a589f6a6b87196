// Layout conversions between packed 4:2:2 (Uyvy, Yuy2), packed 4:4:4 Yuv24
// and the planar layouts, without colour arithmetic: luma copied, chroma
// copied, averaged between two lines or two pixels (truncating) or repeated.
// Every sample is fetched through coordinate tests (Y 16, Cb and Cr 128
// outside the picture; a Yuv24 pixel outside is 0, 0, 0).
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// Whole pairs only: the last pixel of an odd-width line is left as it was.
KernToPlanarFn kernUyvyToPlanar422;
KernPackedFn kernUyvyToPlanar422Flat;
KernToPlanarFn kernYuy2ToPlanar422;
KernToPlanarFn kernUyvyToPlanar420;
KernPackedFn kernUyvyToPlanar420Flat;
KernToPlanarFn kernYuy2ToPlanar420;

// Each field on its own; chroma is the mean of lines y and y + 2 of a field.
KernToPlanarFn kernYuy2ToPlanar420Interlaced;
KernToPlanarFn kernUyvyToPlanar420Interlaced;

KernFromPlanarFn kernPlanar420ToUyvy;
KernFromPlanarFn kernPlanar420ToYuy2;
// The reference of the SIMD interleave of planar 4:2:2 (no road calls it):
// every pixel, a pair cut by the end of the line with the neutral chroma.
KernFromPlanarFn kernPlanar422ToUyvy;
KernPackedFn kernYuv24ToUyvy;
KernToPlanarFn kernUyvyToBlock422;
KernFromPlanarFn kernBlock422ToUyvy;

}  // namespace tlx
