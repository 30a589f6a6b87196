// Rgb32 between straight and premultiplied alpha on the SIMD road: B, G and R
// change, alpha passes unchanged. Source and destination may be the same
// plane with the same pitch (every group is read before it is written).
// Lines lie exactly one pitch apart.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// c x A / 255 rounded to nearest, in 16-bit lanes. useMmxExt picks 8 pixels
// per step with prefetches and non-temporal stores (then a fence), or 2
// pixels per step with ordinary stores; the pixels after the steps one by
// one by the same rounding, so both copies give the same bytes.
KernPackedFlagFn kernRgb32ToRgb32PremulMmx;

// 16 pixels per step by the same rounding, aligned loads and stores where it
// has tested both planes and both pitches; the rest of each line by
// (c x A + 128) / 255 truncated, one higher at 128 of the 65,536 pairs.
KernPackedFn kernRgb32ToRgb32PremulSse2;

// 16 pixels per step: c x 256 times the 16-bit reciprocal 65280 / A (rounded,
// built per call), high word kept (never above the exact rounding, one below
// it for about half the pairs), limited to 255; the rest of each line by
// c x 255 / A + 0.5, at most 255, truncated. Alpha 0 gives colour 0.
KernPackedFn kernRgb32ToRgb32UnpremulSse2;

}  // namespace tlx
