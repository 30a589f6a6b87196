// Small descriptor utilities that hosts of the internal API may use: a
// bottom-up view of a frame, a contiguity test and a frame comparison.
#pragma once

#include <cstdint>

#include "tlxconv.h"

namespace tlx {

// Makes f describe the same pixels with the lines in the opposite order;
// a second call restores it. Unset plane pointers stay unset. Returns 0.
int32_t flipFrameDesc(FrameDesc* f);

// True when planes 1 and 2 follow plane 0 in one of the usual back-to-back
// arrangements.
bool planesAreContiguous(const FrameDesc* f);

// Bytes that differ between two frames of the same geometry: per plane
// (Y, Cb, Cr) or, for 32-bit RGB, per byte channel (B, G, R, A).
struct FrameDifferences {
    uint64_t counts[4];
};
FrameDifferences countFrameDifferences(const FrameDesc& a, const FrameDesc& b);

// 0 when both descriptors agree in geometry, format and field order and the
// colour space is 4:2:0, 4:1:1, 4:2:2 or 32-bit RGB (after walking both
// frames); E_FAIL otherwise.
int32_t compareFrames(const FrameDesc* a, const FrameDesc* b);

}  // namespace tlx
