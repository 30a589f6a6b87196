// Reference arithmetic of the SIMD kernels between RGB32 or RGB24, UYVY with
// an alpha plane, luma-first YUVA and planar 4:2:2, written from their stated
// rules: the fixed-point bytes of their steps, and for every other pixel the
// scalar twin's bytes. Each oracle edits the destination images of one
// picture as the kernel must leave them (slot 3 holds an alpha plane).
#pragma once

#include <cstdint>

#include "kernels/simd_oracle.h"

namespace tlx::test {

// Luma-first (Y, Cb, Cr, A) to UYVY with alpha, every pixel: an even pixel
// writes Cb, Y, Cr of its pair word, an odd one the word's byte 3; alpha
// byte x is pixel x's A. Both loop copies.
void expectYuva32LumaToUyvyAlpha(const Images& in, Images& out, int32_t w, int32_t l);

// RGB to planar 4:2:2: with useMmxExt, 16-pixel steps in fixed point (luma
// with the truncated input offsets and a rounding 4096 >> 13, chroma from
// the pair's raw lane sums with 8192 >> 14, truncated output offsets, bytes
// limited to 1..254); the rest of each line, or with useMmxExt 0 the whole
// picture, as the scalar twin converts it.
void expectRgbToPlanar422(const Images& in, Images& out, int32_t w, int32_t l, bool rgb24,
                          const KernelCoefs& k, uint8_t useMmxExt);

// RGB32 to UYVY with alpha: 8-pixel steps in the fixed point of the planar
// 4:2:2 kernels into pair words; premultiplied, each word about its base by
// the step rounding of refPremulYuvStep between the saturation and the
// limit. The rest of each line as the scalar twin converts it, also the
// whole picture for the premultiplying kernel with useMmxExt 0. The alpha
// plane is the source alpha.
void expectRgb32ToUyvyAlpha(const Images& in, Images& out, int32_t w, int32_t l, bool premultiply,
                            const KernelCoefs& k, uint8_t useMmxExt);
// (v - base) x a / 255 + base as the steps round it: u = t + 128,
// (u + (u >> 8)) >> 8 with t = (v - base) x a, then saturated and limited.
uint8_t refPremulYuvStep(int32_t v, int32_t base, int32_t a);

// UYVY with alpha to RGB32: 8-pixel steps in the MMX fixed point with the
// alpha byte copied, premultiplied to the integer nearest c x A / 255; the
// rest of each line as the scalar twin converts it. Both loop copies.
void expectUyvyAlphaToRgb32(const Images& in, Images& out, int32_t w, int32_t l, bool premultiply,
                            const KernelCoefs& k);

// Premultiplied UYVY with alpha to RGB32: with useSse, 8-pixel steps whose
// samples are un-premultiplied as refUnpremulYuvEstimate gives them, then
// the MMX fixed point, byte 3 the alpha byte; the rest of each line, or with
// useSse 0 the whole picture, as the scalar twin converts it.
void expectUyvyAlphaToRgb32Unpremul(const Images& in, Images& out, int32_t w, int32_t l,
                                    const KernelCoefs& k, uint8_t useSse);
// base + [((c - base) x 255) x r] in single precision, r the processor's
// reciprocal estimate of max(a, 1), [ ] the current rounding mode, the
// integer held in a signed word, the sum limited to 0..255.
uint8_t refUnpremulYuvEstimate(int32_t c, int32_t base, int32_t a);

}  // namespace tlx::test
