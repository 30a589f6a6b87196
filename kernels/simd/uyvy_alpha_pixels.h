// What the UyvyAlpha premultiply and un-premultiply kernels do around their
// steps: the pixels after the steps one by one, and the alpha plane's copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/scalar/copy_rows.h"

namespace tlx::simd {

using BaseRule = uint8_t (*)(uint8_t c, uint8_t base, uint8_t alpha);

// Pixels x0 to width - 1 of one line: an even pixel writes U, Y0 and V of its
// word with its own alpha and keeps the word's Y1; an odd pixel writes Y1.
template <BaseRule Rule>
inline void scaleUyvyAlphaPixels(const uint8_t* in, const uint8_t* inAlpha, uint8_t* out,
                                 int32_t x0, int32_t width) {
    using scalar::kChromaBase;
    using scalar::kLumaBase;
    for (int32_t x = x0; x < width; ++x) {
        const uint8_t a = inAlpha[x];
        const uint8_t* u = in + 2 * (ptrdiff_t)(x & ~1);
        uint8_t* o = out + 2 * (ptrdiff_t)(x & ~1);
        if (x & 1) {
            o[3] = Rule(u[3], kLumaBase, a);
        } else {
            const uint8_t cb = Rule(u[0], kChromaBase, a);
            const uint8_t y0 = Rule(u[1], kLumaBase, a);
            const uint8_t cr = Rule(u[2], kChromaBase, a);
            o[0] = cb;
            o[1] = y0;
            o[2] = cr;
        }
    }
}

// After all lines: the source alpha plane into a destination alpha plane of
// its own; none given, or the same plane, copies nothing.
inline void copyAlphaPlane(const uint8_t* srcAlpha, uint8_t* dstAlpha, int32_t width, int32_t lines,
                           int32_t srcAlphaPitch, int32_t dstAlphaPitch) {
    if (dstAlpha && dstAlpha != srcAlpha)
        kernCopyRows8(srcAlpha, dstAlpha, width, lines, srcAlphaPitch, dstAlphaPitch);
}

}  // namespace tlx::simd
