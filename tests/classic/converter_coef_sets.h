// Coefficient sets for the classic converters' byte tests: the three sets the
// converters build, and raw 16-bit lanes that often sit at their limits.
#pragma once

#include <cstdint>
#include <vector>

#include "colour/coef_set.h"
#include "support/kernel_harness.h"

namespace tlx::test {

inline constexpr int32_t kConverterSelectors[] = {kCoefBt601, kCoefBt601Scaled, kCoefBt709};

// The sets of kConverterSelectors, in that order.
inline std::vector<CoefSet> converterCoefSets() {
    std::vector<CoefSet> sets;
    for (int32_t selector : kConverterSelectors) {
        CoefSet c{};
        buildCoefSet(selector, &c);
        sets.push_back(c);
    }
    return sets;
}

// Four 16-bit lanes, each half the time one of the word's limits (-32768,
// -32767, -1, 0, 1, 32767) and otherwise random.
inline uint64_t extremeLanesWord(Rng& rng) {
    const uint16_t extremes[] = {0x8000, 0x8001, 0xFFFF, 0, 1, 0x7FFF};
    uint64_t w = 0;
    for (int i = 0; i < 4; ++i)
        w |= uint64_t(rng.coin() ? extremes[rng.below(6)] : uint16_t(rng.next() >> 16)) << (16 * i);
    return w;
}

}  // namespace tlx::test
