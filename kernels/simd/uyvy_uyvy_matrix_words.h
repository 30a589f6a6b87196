// The working words both UYVY matrix kernels build once per call, before any
// MMX instruction.
#pragma once

#include <cstdint>

#include "kernels/kernel_coefs.h"
#include "kernels/simd/simd_tails.h"

namespace tlx::simd {

struct UyvyMatrixWords {
    // (P0, P2) twice: the input offsets of Cb and Cr, in chroma word order.
    int16_t chromaPre[4];
    // Rows 0 to 2 as (Cb weight, Cr weight) twice, so that one pmaddwd
    // applies a row to the (Cb, Cr) words of two pairs.
    int16_t rows[3][4];
};

inline UyvyMatrixWords uyvyMatrixWords(const KernelCoefs& k) {
    const int16_t p0 = offsetWord(k.offsets[0][0]);
    const int16_t p2 = offsetWord(k.offsets[0][2]);
    UyvyMatrixWords w{{p0, p2, p0, p2}, {}};
    for (int r = 0; r < 3; ++r) {
        w.rows[r][0] = w.rows[r][2] = k.coef[r][0];
        w.rows[r][1] = w.rows[r][3] = k.coef[r][2];
    }
    return w;
}

}  // namespace tlx::simd
