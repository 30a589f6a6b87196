// The offset words both RGB32-to-UYVY kernels derive from the doubles of
// KernelCoefs once per call, before any MMX instruction.
#pragma once

#include <cstdint>

#include "kernels/kernel_coefs.h"
#include "kernels/simd/simd_tails.h"

namespace tlx::simd {

struct UyvyOffsetWords {
    // In source order (B, G, R, A); the alpha lane takes the G offset.
    int16_t pre[4];
    // In destination byte order (Cb, Y, Cr, Y).
    int16_t post[4];
};

inline UyvyOffsetWords uyvyOffsetWords(const KernelCoefs& k) {
    const int16_t p1 = offsetWord(k.offsets[0][1]);
    const int16_t q1 = offsetWord(k.offsets[1][1]);
    return {{offsetWord(k.offsets[0][0]), p1, offsetWord(k.offsets[0][2]), p1},
            {offsetWord(k.offsets[1][0]), q1, offsetWord(k.offsets[1][2]), q1}};
}

}  // namespace tlx::simd
