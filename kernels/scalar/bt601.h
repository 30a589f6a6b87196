// Fixed BT.601 arithmetic that needs no matrix: the plain path's 32-bit RGB to
// Yuva32 kernel and two per-pixel double-precision routines.
#pragma once

#include <cstdint>

#include "kernels/kernel_signatures.h"

namespace tlx {

// Converts only when the formats are 0 (Rgb32) and 1 (Yuva32); the last word
// is not read. No clamp: for 8-bit inputs Y stays in 16..235 and Cb, Cr in
// 16..239.
KernPackedFormatsFn kernRgb32ToYuva32Fixed601;

// (B, G, R, A) to (Cb, Y, Cr, A) and back, alpha copied; truncated toward
// zero, then limited to 0..255.
uint32_t rgbToYuv601Pixel(uint32_t pixel);
uint32_t yuvToRgb601Pixel(uint32_t pixel);

}  // namespace tlx
