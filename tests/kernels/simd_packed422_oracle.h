// Reference arithmetic of the SIMD kernels whose sources are packed 4:2:2
// lines (UYVY, YUY2): the matrix change between the UYVY forms, the grey
// form, and the two fixed-point forms into RGB. Each whole-picture oracle
// writes every pixel the kernel writes into `out` (the destination's prior
// bytes), the steps' pixels by the loop arithmetic, the rest by the tail.
#pragma once

#include <cstdint>

#include "kernels/simd_oracle.h"

namespace tlx::test {

// UYVY to UYVY, one pair word (Cb, Y0, Cr, Y1) through the loop arithmetic:
// u = Cb + P0, v = Cr + P2 (P the truncated input offsets); each chroma
// sat16((u k0 + v k2) >> 13) minus its input offset, each luma Y + d with
// d = sat16((u k0 + v k2) >> 13) of the luma row; saturated bytes, then
// limited to 1..254 when `limit`.
Px refUyvyMatrixPair(const Px& pair, const KernelCoefs& k, bool limit);

// The whole picture of a UYVY matrix kernel with the given step.
void refUyvyToUyvyMatrix(const Image& in, Image& out, int32_t w, int32_t l, int32_t step,
                         bool limit, const KernelCoefs& k);

// The grey form: every whole pair (128, Y0, 128, Y1); with an odd width the
// last pair word becomes (128, Y, 128, its old byte 3).
void refUyvyToUyvyGrey(const Image& in, Image& out, int32_t w, int32_t l);

// Packed 4:2:2 into RGB. The MMX form: lanes 128 x sample + preOffset (alpha
// lane preOffset[3]), the four-column dot product of each row, >> 16
// saturated, + postOffset, >> 4, saturated. The SSE2 form: whole samples
// plus preOffset >> 7, the luma weight coef[0][1] for all rows and the
// chroma weights coef[0][0], coef[1][0], coef[1][2], coef[2][2], (S >> 9)
// saturated, + the post word of offsetPaired, >> 4, saturated. Input
// (Cb, Y, Cr); output (B, G, R, 0).
Px refPacked422MmxForm(const Px& cyc, const KernelCoefs& k);
Px refPacked422Sse2Form(const Px& cyc, const KernelCoefs& k);

enum class RgbForm { Mmx, Sse2 };

struct Packed422ToRgb {
    bool yuy2;           // the source's byte order
    int32_t pixelBytes;  // 3 or 4
    RgbForm form;
    int32_t step;  // pixels per loop step; the rest of a line through the tail
};

// The whole picture: the steps write B, G, R (and alphaFill as byte 3 of a
// 32-bit pixel), the tail writes the offset-inner double transform of (Cb, Y,
// Cr, alphaFill), its alpha as byte 3 of a 32-bit pixel.
void refPacked422ToRgb(const Image& in, Image& out, int32_t w, int32_t l,
                       const Packed422ToRgb& kernel, uint8_t alphaFill, const KernelCoefs& k);

}  // namespace tlx::test
