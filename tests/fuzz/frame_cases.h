// Choices shared by the frame targets: a descriptor's shape, the library's
// switches for the case, and crops held to the rectangle they name.
#pragma once

#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/guarded_frame.h"
#include "tlxconv.h"

namespace tlx::fuzz {

// Width, height, pitch, colour space, layout, field order, and the value in
// the third plane word: mostly the library's formats with their field orders
// and pitches as hosts give them (0, the default pitch with some bytes more,
// bottom-up), now and then any codes and any pitch.
FrameDesc frameShape(FuzzInput& in, int32_t maxWidth, int32_t maxHeight);

// A frame of that shape: one block or a block per plane, the guard page after
// or before.
GuardedFrame guardedFrame(FuzzInput& in, const FrameDesc& shape, uint32_t seed);

// The processor class the engine may use, the engine bridge on or off, and
// the calling thread's coefficient set, all set afresh for every case.
void librarySwitches(FuzzInput& in);

// The frame rectangle [x0, x1) x [y0, y1) that a descriptor of `frame`
// addresses.
struct FrameRect {
    int64_t x0, y0, x1, y1;
};

// TlxCropFrame on `d`, a descriptor of the rectangle `current` of `frame`,
// with a rectangle from the input, the frame read-only (a crop touches no
// pixel); fail()s unless the cropped descriptor addresses a rectangle inside
// `current` with every plane pointer moved to that rectangle's first sample.
// The rectangle it addresses (empty for S_CROP_EMPTY).
FrameRect cropChecked(FuzzInput& in, GuardedFrame& frame, FrameDesc* d, const FrameRect& current);

FrameRect wholeFrame(const GuardedFrame& frame);

}  // namespace tlx::fuzz
