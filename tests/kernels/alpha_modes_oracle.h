// Reference arithmetic of the SIMD kernels from clipped Rgb32 to Yuva32
// under alpha modes 0 to 3 (keep, invert, premultiply, invert then
// premultiply): their steps are refAlphaModeStep (simd_oracle.h), their
// row tail stated here.
#pragma once

#include <cstdint>

#include "kernels/kernel_coefs.h"
#include "kernels/oracle.h"

namespace tlx::test {

// The row tail's pixel: the clip, the frame's order of products in doubles,
// the mode's alpha ((255 - (A + o[0][3])) + o[1][3] inverted), the colour
// times a x (1/255) before its limits where the mode premultiplies.
Px refAlphaModeRowTail(const Px& source, int32_t mode, const KernelCoefs& k);
// Whole pictures: steps of `group` pixels from each line's start, the rest
// by the row tail.
void refRgb32ToYuva32AlphaMode(const Image& in, Image& out, int32_t w, int32_t l, int32_t mode,
                               int32_t group, const KernelCoefs& k);

}  // namespace tlx::test
