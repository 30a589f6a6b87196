// The least and greatest value of a weighted sum of bytes: the per-call range
// checks that clear a cheaper exact form for the coefficients at hand.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tlx::simd {

struct SumBounds {
    int64_t lo, hi;
};

// Bounds of the sum over i < n of weight[i] * (x_i + offset[i]) for every
// choice of bytes x_i in 0..255, each term at its own extreme.
inline SumBounds byteSumBounds(const int64_t* weight, const int64_t* offset, int n) {
    SumBounds s{0, 0};
    for (int i = 0; i < n; ++i) {
        const int64_t a = weight[i] * offset[i], b = weight[i] * (255 + offset[i]);
        s.lo += std::min(a, b);
        s.hi += std::max(a, b);
    }
    return s;
}

}  // namespace tlx::simd
