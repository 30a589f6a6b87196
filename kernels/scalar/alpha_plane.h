// Samples moved between packed 4:2:2 (Uyvy, UyvyAlpha) and the 4:4:4 layouts
// (Yuva32, Yuva32Luma, Yuv24Luma) without a matrix: a pair's unit split into
// two pixels or built from two (the even pixel's chroma, never averaged), and
// alpha moved between the alpha byte, the alpha plane and the fill value.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// Whole pairs only: the last pixel of an odd-width line is neither read nor
// written.
KernPackedFillFn kernUyvyToYuva32;
KernPackedFn kernYuva32ToUyvy;
KernFromAlphaPlaneFn kernUyvyAlphaToYuva32;
KernToAlphaPlaneFn kernYuva32ToUyvyAlpha;
KernToAlphaPlaneFn kernYuva32LumaToUyvyAlpha;

// Every pixel; luma-first words (Y, Cb, Cr, A) with the pair's chroma.
KernFromAlphaPlaneFn kernUyvyAlphaToYuva32Luma;
KernPackedFillFn kernUyvyToYuva32Luma;
// Y, Cb, Cr premultiplied about their bases by the fill value or A(x).
KernPackedFillFn kernUyvyToYuva32LumaPremul;
KernFromAlphaPlaneFn kernUyvyAlphaToYuva32LumaPremul;
// Premultiplied UyvyAlpha: Y, Cb, Cr of pixel x un-premultiplied by A(x).
KernFromAlphaPlaneFn kernUyvyAlphaToYuva32LumaUnpremul;

KernPackedFn kernUyvyToYuv24Luma;
KernPackedFn kernYuv24LumaToUyvy;

}  // namespace tlx
