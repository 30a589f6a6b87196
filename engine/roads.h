// The engine's roads, one per ConversionPath. Each runs on a context that
// EngineContext::convert (or a caller of the convert... members) has filled
// and answers an EngineResult.
#pragma once

#include <cstdint>

#include "engine/engine_context.h"

namespace tlx {

int32_t runSimdRoad(EngineContext& c);
int32_t runScalarRoad(EngineContext& c);
int32_t runPlainRoad(EngineContext& c);
int32_t runSseFloatRoad(EngineContext& c);
int32_t runPerPixelRoad(EngineContext& c);
// The SIMD road, then the scalar road, then the per-pixel converter, each
// only when the one before answers 4.
int32_t runCombinedRoad(EngineContext& c);

// The road of a path value; every value without a road of its own takes the
// SIMD road.
using RoadFn = int32_t (*)(EngineContext&);
RoadFn roadForPath(int32_t path);

// The checks every road makes first, in this order: 1 when plane slot 0 of
// either side is missing, 3 when the width or the line count is negative;
// 0 when both pass.
int32_t checkRoadBasics(const EngineContext& c);

// The kind's matrix and offsets (buildMatrixForKind), each stored into the
// context only where the caller gave none.
void storeKindTransform(EngineContext& c, int32_t kind, bool noQuantise);

// Whether the road converts the pair with a single-buffer kernel when
// EngineContext::singleBuffer is set.
bool scalarRoadHasFlatKernel(int32_t srcFormat, int32_t dstFormat);
bool simdRoadHasFlatKernel(int32_t srcFormat, int32_t dstFormat);

// What the SIMD road does after each kernel: the MMX state left, and a store
// fence on processors with non-temporal stores.
void afterSimdKernel();

// Test seam, never exported: the store fence the SIMD road issues after each
// kernel on processors that have non-temporal stores (null restores it).
void setStoreFenceForTests(void (*fence)());

}  // namespace tlx
