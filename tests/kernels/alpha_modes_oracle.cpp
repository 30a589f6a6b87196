/*
 * Works out the expected Yuva32 picture pixel by pixel. The leading whole groups of each line go
 * through refAlphaModeStep and what is left over through refAlphaModeRowTail. Nothing carries over
 * between pixels, and alpha is byte 3 throughout.
 */
#include "kernels/alpha_modes_oracle.h"

#include <algorithm>

#include "kernels/simd_oracle.h"

namespace tlx::test {

namespace {

int32_t clipColour(int32_t c) { return std::max(16, std::min(235, c)); }
bool inverts(int32_t mode) { return mode == 1 || mode == 3; }
bool premultiplies(int32_t mode) { return mode == 2 || mode == 3; }

}  // namespace

// Adds column 2, then the offset, then columns 1 and 0. Double addition depends on its order, so
// another order could change the byte refByte returns.
Px refAlphaModeRowTail(const Px& source, int32_t mode, const KernelCoefs& k) {
    double t[3];
    for (int c = 0; c < 3; ++c) t[c] = double(clipColour(source[c])) + k.offsets[0][c];
    const double alphaIn = double(source[3]) + k.offsets[0][3];
    const double a = (inverts(mode) ? 255.0 - alphaIn : alphaIn) + k.offsets[1][3];
    const double f = a * (1.0 / 255.0);
    Px out;
    for (int r = 0; r < 3; ++r) {
        double v = k.matrix[r][2] * t[2] + k.offsets[1][r];
        v = v + k.matrix[r][1] * t[1];
        v = v + k.matrix[r][0] * t[0];
        if (premultiplies(mode)) v = v * f;
        out[r] = refByte(v);
    }
    out[3] = refByte(a);
    return out;
}

void refRgb32ToYuva32AlphaMode(const Image& in, Image& out, int32_t w, int32_t l, int32_t mode,
                               int32_t group, const KernelCoefs& k) {
    // Width 10 in groups of 4 gives 10 - 2 = 8: pixels 8 and 9 take the row tail.
    const int32_t x0 = w > 0 ? w - w % group : 0;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Px s = bytesOf(in.unit(x, y));
            out.setUnit(
                x, y,
                word(x < x0 ? refAlphaModeStep(s, mode, k) : refAlphaModeRowTail(s, mode, k)));
        }
}

}  // namespace tlx::test
