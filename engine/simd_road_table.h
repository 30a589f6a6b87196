// The SIMD road's table: one row per group of (source, destination)
// EngineFormat pairs that convert alike, giving per processor class the
// kernel step, the single-buffer variant and the steps that follow on the
// destination. Kernels are named by id (engine/simd_kernels.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/road_step.h"

namespace tlx {

// The kernel of each processor class: class 4 takes sse2; classes 1 to 3
// take sse where the row names one and useSse is 1, else base.
struct SimdChoice {
    RoadStep sse2;
    RoadStep base;
    RoadStep sse;
};

enum class SimdRowKind : uint8_t {
    kPlain,
    // Rgb32 (3 or 4) into Yuva32: the kernel follows the context's AlphaMode
    // (simdAlphaModeStep); the row's choice is unused.
    kAlphaMode,
    // UyvyAlpha into Uyvy: a premultiplied destination takes
    // simdPremultiplyIntoDestinationStep instead of the row's copy.
    kPremultipliedDestination,
};

// When a step after the first runs.
enum class StepWhen : uint8_t { kAlways, kAlphaFillNot255 };

struct SimdPair {
    int8_t src;
    int8_t dst;
};

inline constexpr size_t kMaxSimdRowPairs = 9;

struct SimdRow {
    SimdPair pairs[kMaxSimdRowPairs] = {};
    uint8_t pairCount = 0;
    SimdRowKind kind = SimdRowKind::kPlain;
    SimdChoice main;
    SimdChoice flat;  // the single-buffer variant; base.kernel 0: none
    RoadStep after[2];
    StepWhen when[2] = {StepWhen::kAlways, StepWhen::kAlways};
};

// The row that holds the pair, or null.
const SimdRow* findSimdRow(int32_t srcFormat, int32_t dstFormat);

// Every row, for tests that walk the table.
const SimdRow* simdRows();
size_t simdRowCount();

// The kernel step of AlphaMode 0..6 (callers test the range first).
const RoadStep& simdAlphaModeStep(int32_t alphaMode);
const RoadStep& simdPremultiplyIntoDestinationStep();

}  // namespace tlx
