// What the SIMD road works out once per conversion, before it picks a kernel:
// the flag bytes handed to the MMX kernels and whether the SSE2 twins run.
// Kernels never test the processor themselves; a loop copy is chosen from
// these values once per call, never inside a row loop.
#pragma once

#include <cstdint>

namespace tlx::simd {

struct SimdChoice {
    // 1: the integer-SSE loop copies may run (class 2 or more, not switched off).
    uint8_t useMmxExt;
    // 1: the kernels that name it may use SSE (class 3 or more, not switched off).
    uint8_t useSse;
    // Class 4: the SSE2 twin, or the second MMX version, of the pairs that have
    // one. Switching the MMX extensions off does not affect it.
    bool sse2;
};

// cpuClass is the engine record's class (1 MMX ... 4 SSE2); disableMmxExt is
// the context's byte of that name.
constexpr SimdChoice simdChoice(int32_t cpuClass, uint8_t disableMmxExt)
{
    return SimdChoice{uint8_t(cpuClass >= 2 && disableMmxExt == 0 ? 1 : 0),
                      uint8_t(cpuClass >= 3 && disableMmxExt == 0 ? 1 : 0), cpuClass >= 4};
}

}  // namespace tlx::simd
