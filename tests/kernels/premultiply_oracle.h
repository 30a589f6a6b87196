// Reference arithmetic of the SIMD premultiply and un-premultiply kernels,
// from their stated forms: the per-sample rules of the SIMD loops, and the
// whole-picture oracles that say which pixels of a line take the loop's rule
// and which the one-by-one rule of the line's end.
#pragma once

#include <cstdint>

#include "kernels/kernel_coefs.h"
#include "kernels/oracle.h"

namespace tlx::test {

using Images = std::array<Image, 4>;

using RgbRule = uint8_t (*)(int32_t c, int32_t a);
using YuvRule = uint8_t (*)(int32_t c, int32_t base, int32_t a);

// 65280 / A rounded to nearest (0 for A = 0), and the 16-bit table rule: the
// high word of c x 256 x W[A], limited to 255.
uint16_t refReciprocalWord(int32_t a);
uint8_t refUnpremulRgbWord(int32_t c, int32_t a);

// About the base: p = (c - base) x A, q = p + 128, r = (q + (q >> 8)) >> 8
// with sign-propagating shifts, base + r saturated to 0..255.
uint8_t refPremulYuvShifts(int32_t c, int32_t base, int32_t a);
// About the base with this processor's approximate reciprocal R of
// max(A, 1) in single precision: v = ((c - base) x 255) x R converted in the
// current rounding mode, base + v saturated to 16 bits, then to 0..255.
uint8_t refUnpremulYuvReciprocal(int32_t c, int32_t base, int32_t a);
// The processor's approximate reciprocal of a float (RCPSS).
float refReciprocal(float v);
// A float converted in the current rounding mode, INT32_MIN when it does
// not fit (CVTSS2SI).
int32_t refConvert(float v);

// Rgb32 pictures: the first groupEnd(width, group) pixels of each line by
// groupRule, the rest by restRule; alpha kept.
void refScaleRgb32(const Image& in, Image& out, int32_t w, int32_t l, int32_t group,
                   RgbRule groupRule, RgbRule restRule);

// UyvyAlpha pictures (in[0], in[3]; out[0], out[3]): the pairs of the first
// groupEnd(width, group) pixels by groupRule (U, Y0, V with the pair's first
// alpha, Y1 with its second), the rest pixel by pixel by restRule (an even
// pixel U, Y0, V with its alpha, an odd pixel Y1); the source alpha plane
// copied into out[3] when copyAlpha.
void refScaleUyvyAlpha(const Images& in, Images& out, int32_t w, int32_t l, int32_t group,
                       YuvRule groupRule, YuvRule restRule, bool copyAlpha);

int32_t refGroupEnd(int32_t width, int32_t group);

// Premultiplied Rgb32 (in[0]) to straight UyvyAlpha (out[0], out[3]).
// The SSE kernel: steps of 8 pixels, each un-premultiplied with the
// approximate reciprocal ((c x 255) x R(A), (A x 1) x R(1), converted, then
// saturated to words and bytes), then luma with the offset words, rounded
// half up, chroma from the pair's plain sums shifted by 14, the post words,
// the limit to 1..254; the rest of each line in pairs and an odd last pixel,
// exactly un-premultiplied and through the row tail's order.
void refRgb32ToUyvyAlphaUnpremulSse(const Images& in, Images& out, int32_t w, int32_t l,
                                    const KernelCoefs& k);
// The scalar kernel: every pixel exactly un-premultiplied and transformed,
// pairs with the truncated mean of their chroma, an odd last pixel alone.
void refRgb32ToUyvyAlphaUnpremulTwin(const Images& in, Images& out, int32_t w, int32_t l,
                                     const KernelCoefs& k);

}  // namespace tlx::test
