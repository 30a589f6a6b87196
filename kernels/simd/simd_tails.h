// The double-precision parts of the SIMD matrix kernels: the per-pixel
// transforms of their row tails, the row tails themselves, and the offset
// words that some kernels derive from the doubles of KernelCoefs.
//
// Two families of kernels sum the products in different orders, and each
// keeps its own: the order decides the last bit of a double and so, rarely,
// a truncated byte. Both take the pixel word (c0, c1, c2, A from the lowest
// byte), the matrix and offsets of KernelCoefs, limit each result to 0..255
// and truncate it toward zero; alpha takes no product, only its two offsets.
//
// These run after the loop's emms, never on MMX registers.
#pragma once

#include <cstdint>

namespace tlx::simd {

// out_r = ((m[r][0] s0 + m[r][1] s1) + m[r][2] s2) + o[1][r], s_c = c + o[0][c]:
// the tails of the 4:2:0 and UYVY-to-RGB kernels.
uint32_t tailPixelColumnOrder(uint32_t pixel, const double m[4][4], const double o[2][4]);

// out_r = ((m[r][2] t2 + o[1][r]) + m[r][1] t1) + m[r][0] t0, t_c = c + o[0][c]:
// the tails of the RGB-to-UYVY kernels.
uint32_t tailPixelOffsetInner(uint32_t pixel, const double m[4][4], const double o[2][4]);

// A kernel's offset word: the double truncated toward zero to 32 bits (what
// the processor's truncating conversion gives, also out of range), low 16
// bits kept: 16.5 gives 16, -16.0 gives -16.
int16_t offsetWord(double v);

// Row tails, pixels x0 to width - 1 of one line; rows are the line starts.

// Planar 4:2:0 to RGB32: pixel x takes luma x and chroma x / 2 (alpha in 0).
void tailRowPlanar420ToRgb32(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr,
                             uint8_t* dst, int32_t x0, int32_t width, const double m[4][4],
                             const double o[2][4]);

// UYVY to RGB32: pixel x takes Y0 (even x) or Y1 (odd x) of pair word x / 2
// and the pair's chroma, with alphaFill as its alpha input.
void tailRowUyvyToRgb32(const uint8_t* src, uint8_t* dst, int32_t x0, int32_t width,
                        uint8_t alphaFill, const double m[4][4], const double o[2][4]);

// Pixel x's transform result yuv (Cb, Y, Cr in bytes 0 to 2) into its UYVY
// pair word: an even pixel writes Cb, Y, Cr (bytes 0 to 2), an odd pixel
// only its Y (byte 3).
void storeUyvyPixel(uint8_t* dst, int32_t x, uint32_t yuv);

// RGB32 to UYVY, each pixel alone: an even pixel writes Cb, Y, Cr (bytes 0
// to 2 of its pair word), an odd pixel only its Y (byte 3), so a pair
// finished here takes its chroma from its even pixel.
void tailRowRgb32ToUyvy(const uint8_t* src, uint8_t* dst, int32_t x0, int32_t width,
                        const double m[4][4], const double o[2][4]);

// 32-bit pixels to 32-bit pixels, each through tailPixelOffsetInner: the
// tails of the generic matrix kernels.
void tailRowPacked32(const uint8_t* src, uint8_t* dst, int32_t x0, int32_t width,
                     const double m[4][4], const double o[2][4]);

// UYVY to UYVY through the matrix, each pixel alone with its own luma, the
// chroma of its pair word and alpha 255, stored as tailRowRgb32ToUyvy stores.
void tailRowUyvyToUyvy(const uint8_t* src, uint8_t* dst, int32_t x0, int32_t width,
                       const double m[4][4], const double o[2][4]);

// Packed 4:2:2 (UYVY, or YUY2 byte order) to RGB24 (B, G, R) or RGB32 (B, G,
// R and the tail's alpha from alphaFill): pixel x takes Y0 (even x) or Y1
// (odd x) of pair word x / 2 and the pair's chroma. Only the pixel's own 3
// or 4 destination bytes are written.
void tailRowPacked422ToRgb(const uint8_t* src, uint8_t* dst, int32_t x0, int32_t width, bool yuy2,
                           int32_t pixelBytes, uint8_t alphaFill, const double m[4][4],
                           const double o[2][4]);

}  // namespace tlx::simd
