// When the packed 4:2:2 to RGB kernels may fold their post words into the
// 32-bit sums: plain integer bounds, checked once per call.
#pragma once

#include <cstdint>

#include "kernels/kernel_coefs.h"
#include "kernels/simd/byte_sum_bounds.h"

namespace tlx::simd {

// True when (sat16(S >> 9) + post) >> 4, the 16-bit add not wrapping, equals
// (S + 512 post) >> 13 for every sum the coefficients can reach from bytes
// 0..255: S >> 9 and S >> 9 plus the post word stay inside 16 bits. Caller
// transforms can hold any words; those the bounds do not clear keep kPost.
inline bool postFoldsIntoSums(const KernelCoefs& k) {
    const int64_t q[3] = {k.preOffset[0] >> 7, k.preOffset[1] >> 7, k.preOffset[2] >> 7};
    const int64_t y = k.coef[0][1];
    const int64_t w[3][3] = {
        {k.coef[0][0], y, 0}, {k.coef[1][0], y, k.coef[1][2]}, {0, y, k.coef[2][2]}};
    for (int r = 0; r < 3; ++r) {
        const SumBounds s = byteSumBounds(w[r], q, 3);
        const int64_t post = k.offsetPaired[1][r];
        // Arithmetic shifts floor, so the bounds of S bound S >> 9.
        const int64_t lo = s.lo >> 9, hi = s.hi >> 9;
        if (lo < -32768 || hi > 32767 || lo + post < -32768 || hi + post > 32767) return false;
    }
    return true;
}

}  // namespace tlx::simd
