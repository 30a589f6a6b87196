// Matrix conversions between the alpha-carrying layouts (Rgb32, UyvyAlpha,
// Yuva32Luma) where one side holds premultiplied colour or the matrix meets
// an alpha plane or the luma-first layout. In a premultiplied UyvyAlpha
// picture each Y is scaled by its own pixel's alpha and a pair's Cb and Cr by
// the alpha of the pair's even pixel.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// Every pixel transformed and written luma first (Y, Cb, Cr, A); the Premul
// form scales Y, Cb, Cr about their bases by the result's alpha byte.
KernPackedMatrixFn kernRgb32ToYuva32Luma;
KernPackedMatrixFn kernRgb32ToYuva32LumaPremul;

// Every pixel: (Cb, Y, Cr, A(x)) through the matrix. Premul scales B, G, R by
// the result's alpha ((c x a + 128) / 255); Unpremul first un-premultiplies
// the source samples about their bases.
KernFromAlphaPlaneMatrixFn kernUyvyAlphaToRgb32;
KernFromAlphaPlaneMatrixFn kernUyvyAlphaToRgb32Premul;
KernFromAlphaPlaneMatrixFn kernUyvyAlphaToRgb32Unpremul;

// Pairs, then an odd last pixel with its own chroma (byte 3 of its unit kept);
// the source alpha bytes go to the alpha plane. Premul scales Cb, Cr, Y0 by
// the even pixel's source alpha and Y1 by the odd one's; Unpremul first
// un-premultiplies each RGB source pixel.
KernToAlphaPlaneMatrixFn kernRgb32ToUyvyAlpha;
KernToAlphaPlaneMatrixFn kernRgb32ToUyvyAlphaPremul;
KernToAlphaPlaneMatrixFn kernRgb32ToUyvyAlphaUnpremul;

}  // namespace tlx
