// What the MMX kernels between RGB and packed 4:2:2, Block422, planar 4:1:1
// and interlaced planar 4:2:0 leave in their destinations, stated from their
// arithmetic: which pixels the steps cover, each fixed-point step with its
// wrap-around and saturation, the row tails, and the bytes left alone.
#pragma once

#include <cstdint>

#include "kernels/simd_oracle.h"

namespace tlx::test {

enum class RgbLayout { k32, k24 };
enum class PackedOrder { kUyvy, kYuy2 };

// RGB32 or RGB24 to UYVY or YUY2: 8-pixel steps of the rounded pair form
// (only saturated), then the row tail of the kernel for that pair of
// layouts (RGB32 to YUY2, RGB24 to UYVY pixel by pixel; RGB24 to YUY2 pair
// by pair, an odd last pixel left alone).
void expectRgbToPacked422(const Image& in, Image& out, int32_t w, int32_t l, RgbLayout source,
                          PackedOrder order, const KernelCoefs& k);

// RGB32 to Block422: whole groups of 16 pixels into the luma plane and the
// group's 16 chroma bytes.
void expectRgb32ToBlock422(const Image& in, Image& luma, Image& chroma, int32_t w, int32_t l,
                           const KernelCoefs& k);

// RGB32 to planar 4:1:1 (slots 0 to 2 of out): whole groups of 8 pixels,
// each pixel's lanes with the truncated input offsets added (16-bit).
void expectRgb32ToPlanar411(const Image& in, Images& out, int32_t w, int32_t l,
                            const KernelCoefs& k);

// One pixel of the planar YUV to RGB32 steps.
Px refPlanarStepPixel(uint8_t cb, uint8_t y, uint8_t cr, const KernelCoefs& k);

// Interlaced planar 4:2:0 (slots 0 to 2 of in) to RGB32: whole groups of 16
// pixels of every line, each line from its field's chroma line, neutral
// where that lies past the chroma planes.
void expectPlanar420InterlacedToRgb32(const Images& in, Image& out, int32_t w, int32_t l,
                                      const KernelCoefs& k);

// Planar 4:1:1 to RGB32: whole groups of 16 pixels of every line.
void expectPlanar411ToRgb32(const Images& in, Image& out, int32_t w, int32_t l,
                            const KernelCoefs& k);

}  // namespace tlx::test
