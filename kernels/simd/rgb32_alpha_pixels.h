// The pixel-by-pixel ends of the Rgb32 premultiply and un-premultiply lines:
// each colour byte through one rule with the pixel's alpha, alpha kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/scalar/kernel_frame.h"

namespace tlx::simd {

using AlphaRule = uint8_t (*)(uint8_t c, uint8_t alpha);

// Pixels x0 to width - 1 of one line.
template <AlphaRule Rule>
inline void scaleRgb32Pixels(const uint8_t* in, uint8_t* out, int32_t x0, int32_t width) {
    using scalar::byteOf;
    for (int32_t x = x0; x < width; ++x) {
        const uint32_t p = scalar::load32(in + 4 * (ptrdiff_t)x);
        const uint8_t a = uint8_t(byteOf(p, 3));
        scalar::store32(
            out + 4 * (ptrdiff_t)x,
            scalar::packPixel(Rule(uint8_t(byteOf(p, 0)), a), Rule(uint8_t(byteOf(p, 1)), a),
                              Rule(uint8_t(byteOf(p, 2)), a), a));
    }
}

}  // namespace tlx::simd
