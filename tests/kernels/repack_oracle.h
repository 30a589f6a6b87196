// Reference arithmetic of the repacks (RGB32 and RGB24, the 4:2:2 layouts,
// the alpha-plane joins and splits) and of the generic 32-bit matrices,
// SIMD kernels and scalar twins alike, written from their rules: each oracle
// edits the expected destination images of a picture of w x l pixels,
// leaving every byte the kernel must not write as it was.
#pragma once

#include <cstdint>

#include "kernels/simd_oracle.h"

namespace tlx::test {

// Rgb32 to Rgb24: bytes 0 to 2 of every pixel. Rgb24 to Rgb32: the three
// bytes and alphaFill.
void refRgb32ToRgb24(const Images& in, Images& out, int32_t w, int32_t l);
void refRgb24ToRgb32(const Images& in, Images& out, int32_t w, int32_t l, uint8_t alphaFill);

// The SIMD repacks between packed and planar 4:2:2 convert whole groups of
// 16 pixels; slot 1 of Block422 is the chroma line (8 Cb then 8 Cr per
// group), Planar422 has Cb and Cr in slots 1 and 2.
void refUyvyToBlock422(const Images& in, Images& out, int32_t w, int32_t l);
void refBlock422ToUyvy(const Images& in, Images& out, int32_t w, int32_t l);
void refPlanar422ToUyvy(const Images& in, Images& out, int32_t w, int32_t l);
// Their scalar twins convert every pixel: a pair cut by the end of the line
// takes the neutral chroma, a Block422 Cr whose place falls past the line is
// neither read nor written.
void refUyvyToBlock422Twin(const Images& in, Images& out, int32_t w, int32_t l);
void refBlock422ToUyvyTwin(const Images& in, Images& out, int32_t w, int32_t l);
void refPlanar422ToUyvyTwin(const Images& in, Images& out, int32_t w, int32_t l);

// Which pixels a conversion between 4:2:2 and 4:4:4 covers: every pixel
// (the SIMD kernels), or whole pairs only (the scalar twins, which neither
// read nor write an odd width's last pixel).
enum class Pairs { kEveryPixel, kWholePairs };

// The two bytes of every 16-bit half exchanged in the pair words: all
// (w + 1) / 2 of them, or the whole pairs.
void refSwapPairBytes(const Images& in, Images& out, int32_t w, int32_t l, Pairs pairs);

// Yuva32 to Uyvy: pair word k from Cb, Y, Cr of pixel 2k and Y of pixel
// 2k + 1 (an odd width's last pixel writes bytes 0 to 2 of its word); with
// alphaPlane every pixel's alpha into slot 3.
void refYuva32ToUyvy(const Images& in, Images& out, int32_t w, int32_t l, bool alphaPlane,
                     Pairs pairs);

// Uyvy to Yuva32: every pixel (Cb, Y0 or Y1, Cr, alpha) from its pair word,
// alpha the fill or, from a UyvyAlpha source, byte x of slot 3.
struct AlphaFrom {
    bool plane;
    uint8_t fill;
};
void refUyvyToYuva32(const Images& in, Images& out, int32_t w, int32_t l, AlphaFrom alpha,
                     Pairs pairs);
// UyvyAlpha to Yuva32Luma: every pixel (Y, Cb, Cr, A).
void refUyvyAlphaToYuva32Luma(const Images& in, Images& out, int32_t w, int32_t l);

// The fixed-point transform of the generic matrix kernels' loops for one
// pixel: w_j = 128 b_j + pre_j (16 bits), q_r = (sum w_j c[r][j]) >> 16
// saturated, q_3 = w_3 >> 3, byte_r = ((q_r + post_r) >> 4) limited to 0..255.
Px refPacked32MatrixPixel(const Px& in, const KernelCoefs& k);
// A line: pixels below w - w mod step by the loops, the rest by the row tail.
void refPacked32Matrix(const Images& in, Images& out, int32_t w, int32_t l, int32_t step,
                       const KernelCoefs& k);

}  // namespace tlx::test
