// Packed 4:4:4:4 (one word per pixel) to and from packed 4:2:2 with or
// without an alpha plane, without colour arithmetic: a pair's chroma is the
// even pixel's own (never averaged) one way and is repeated for both pixels
// the other way. Every plane's rows lie exactly one of its pitches apart;
// nothing past a line's last pixel is read or written.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// Yuva32 (1, 31) to Uyvy (2, 26): 8 pixels per step, then pixel by pixel (an
// even pixel writes Cb, Y, Cr, an odd one its Y); with an odd width byte 3 of
// the last pair word keeps its value. Both loop copies give the same bytes.
KernPackedFlagFn kernYuva32ToUyvyMmx;
// The same into UyvyAlpha (17, 27, 16), every pixel's alpha byte into the
// alpha plane.
KernToAlphaPlaneFlagFn kernYuva32ToUyvyAlphaMmx;

// Uyvy (2, 26) to Yuva32 (1, 31) with alphaFill as every alpha byte. The
// integer-SSE loop takes 16 pixels per step, then pixel by pixel; an odd
// width's last pixel takes Y0 and the chroma of its pair word. useMmxExt 0
// hands each line to the scalar kernUyvyToYuva32 and converts an odd last
// pixel as the integer-SSE loop does, so both give the same bytes.
KernPackedTwoFlagsFn kernUyvyToYuva32Mmx;
// The same from UyvyAlpha (17, 27, 16), pixel x's alpha from byte x of the
// alpha line; useMmxExt 0 hands each line to kernUyvyAlphaToYuva32.
KernFromAlphaPlaneFlagFn kernUyvyAlphaToYuva32Mmx;

// UyvyAlpha (17, 16) to Yuva32Luma (13, 23): pixel words (Y, Cb, Cr, A). With
// useSse2 set (processors of class 4), 16-byte aligned Uyvy and destination
// planes and pitches, and a Uyvy pitch that holds the line rounded up to 8
// pixels, whole steps of 8 pixels run in SSE2 (aligned loads and stores);
// every other pixel goes pair by pair in integer code. Both give the same
// bytes.
KernFromAlphaPlaneFlagFn kernUyvyAlphaToYuva32LumaSse2;

}  // namespace tlx
