// One axis of a resampling: for each output sample, the input samples it
// reads and their fixed-point weights.
#pragma once

#include <cstdint>
#include <vector>

namespace tlx::morfa {

inline constexpr int kWeightBits = 14;
inline constexpr int32_t kWeightOne = 1 << kWeightBits;

enum class Interpolation { Linear, CatmullRom, Lanczos3 };

struct FilterTable {
    int32_t inCount = 0;
    int32_t outCount = 0;
    int32_t taps = 0;       // per output sample; shorter footprints pad with zero weights
    bool identity = false;  // equal counts: a copy
    bool holdBetweenNeighbours = false;
    std::vector<int32_t> index;   // outCount * taps input samples, inside 0..inCount-1
    std::vector<int32_t> weight;  // outCount * taps, each output's weights summing to kWeightOne
    std::vector<int32_t> neighbours;  // outCount * 2: the inputs an output lies between
};

// Throws std::bad_alloc only. Counts are 1..65536.
FilterTable buildFilterTable(int32_t inCount, int32_t outCount, Interpolation interpolation);

// Rounds a sum of weighted 8-bit samples to a sample, saturating.
inline uint8_t roundWeighted(int32_t sum) {
    if (sum < 0) return 0;
    int32_t v = (sum + (kWeightOne >> 1)) >> kWeightBits;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// roundWeighted, then held between two neighbouring input samples.
inline uint8_t roundBetween(int32_t sum, uint8_t a, uint8_t b) {
    uint8_t v = roundWeighted(sum);
    uint8_t lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace tlx::morfa
