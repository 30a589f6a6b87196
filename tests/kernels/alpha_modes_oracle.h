// Reference arithmetic of the SIMD kernels from clipped Rgb32 to Yuva32
// under alpha modes 0 to 3 (keep, invert, premultiply, invert then
// premultiply), from their stated steps.
#pragma once

#include <cstdint>

#include "kernels/kernel_coefs.h"
#include "kernels/oracle.h"

namespace tlx::test {

// A step's pixel: colour bytes limited to 16..235, w = 128 c + preOffset in
// 16-bit words, ((S >> 16) + postOffset) >> 4 saturated to a byte for the
// colour, ((w3 >> 3) + postOffset[3]) >> 4 for alpha; then the mode (the
// colour times alpha / 255 rounded to nearest).
Px refAlphaModeStep(const Px& source, int32_t mode, const KernelCoefs& k);
// The row tail's pixel: the clip, the frame's order of products in doubles,
// the mode's alpha ((255 - (A + o[0][3])) + o[1][3] inverted), the colour
// times a x (1/255) before its limits where the mode premultiplies.
Px refAlphaModeTail(const Px& source, int32_t mode, const KernelCoefs& k);
// Whole pictures: steps of `group` pixels from each line's start, the rest
// by the row tail.
void refRgb32ToYuva32AlphaMode(const Image& in, Image& out, int32_t w, int32_t l, int32_t mode,
                               int32_t group, const KernelCoefs& k);

}  // namespace tlx::test
