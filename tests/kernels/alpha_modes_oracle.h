// Reference arithmetic of the SIMD kernels from clipped Rgb32 to Yuva32
// under alpha modes 0 to 3 (keep, invert, premultiply, invert then
// premultiply): their steps are refAlphaModeStep (simd_oracle.h), their
// row tail stated here. With the pairs and the scalar twin's oracle of every
// mode, which the registries of modes 0 to 3 and 4 to 6 share.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine_format.h"
#include "kernels/kernel_coefs.h"
#include "kernels/kernel_registry.h"
#include "kernels/oracle.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {

inline const std::vector<FormatPair> kClippedRgbToYuva32 = {{kFmtRgb32Clip, kFmtYuva32},
                                                            {kFmtRgb32StudioClip, kFmtYuva32}};

// The scalar transform under the mode: refAlphaMode on every pixel.
template <int32_t Mode>
void refAlphaModeTwin(const Images& in, Images& out, const KernelRun& r) {
    const Matrix mx = matrixOf(r.coefs);
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x)
            out[0].setUnit(x, y,
                           word(refAlphaMode(bytesOf(in[0].unit(x, y)), r.srcFormat, Mode, mx)));
}

// The row tail's pixel: the clip, the frame's order of products in doubles,
// the mode's alpha ((255 - (A + o[0][3])) + o[1][3] inverted), the colour
// times a x (1/255) before its limits where the mode premultiplies.
Px refAlphaModeRowTail(const Px& source, int32_t mode, const KernelCoefs& k);
// Whole pictures: steps of `group` pixels from each line's start, the rest
// by the row tail.
void refRgb32ToYuva32AlphaMode(const Image& in, Image& out, int32_t w, int32_t l, int32_t mode,
                               int32_t group, const KernelCoefs& k);

}  // namespace tlx::test
