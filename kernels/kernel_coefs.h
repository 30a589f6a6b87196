// The coefficient block every SIMD matrix kernel is handed BY VALUE: the
// transform as 16-bit fixed-point words for the SIMD loops, then as doubles
// for the kernels' row tails and scalar hand-overs. Words and doubles always
// describe the same transform. The engine builds it (engine/kernel_coefs.h);
// the kernels only read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tlx {

// 16-byte aligned so that the paired rows, at offsets 48 and 112, can be read
// with aligned 128-bit loads from a kernel's own copy.
struct alignas(16) KernelCoefs {
    // Matrix words, 13 fractional bits: [r][c] weighs input c in output r.
    // Transposed for the planar sources into RGB (isTransposedCoefPair).
    int16_t coef[4][4];
    // Offsets row 0 times the pair's pre scale word, truncated.
    int16_t preOffset[4];
    // Offsets row 1 times the pair's post scale word, truncated.
    int16_t postOffset[4];
    // Each row of coef twice, so one 128-bit load covers two pixels.
    int16_t coefPaired[4][8];
    // preOffset twice, then postOffset twice.
    int16_t offsetPaired[2][8];
    // The transform the words were made from, never transposed; offsets in
    // 8-bit sample units (row 0 before the product, row 1 after).
    double matrix[4][4];
    double offsets[2][4];
};

static_assert(offsetof(KernelCoefs, coef) == 0);
static_assert(offsetof(KernelCoefs, preOffset) == 32);
static_assert(offsetof(KernelCoefs, postOffset) == 40);
static_assert(offsetof(KernelCoefs, coefPaired) == 48);
static_assert(offsetof(KernelCoefs, offsetPaired) == 112);
static_assert(offsetof(KernelCoefs, matrix) == 144);
static_assert(offsetof(KernelCoefs, offsets) == 272);
static_assert(sizeof(KernelCoefs) == 336);
static_assert(alignof(KernelCoefs) == 16);
static_assert(std::is_trivially_copyable_v<KernelCoefs>);
static_assert(std::is_standard_layout_v<KernelCoefs>);

// Matrix words carry 13 fractional bits.
inline constexpr double kCoefWordScale = 8192.0;

}  // namespace tlx
