// Cropping a frame in place: the descriptor is narrowed to an aligned
// rectangle by moving its plane pointers; no pixel is touched.
#pragma once

#include <cstdint>

#include "tlxconv.h"

namespace tlx {

// Clamps (xy[0], xy[1], wh[0], wh[1]) to the frame and aligns it to
// multiples of hAlign and vAlign, writing it back: 0, S_CROP_EMPTY, or
// S_CROP_WHOLE_FRAME when it covers the whole frame.
int32_t clampCropRect(const FrameDesc* f, int32_t* xy, int32_t* wh, int32_t hAlign, int32_t vAlign);

// Moves plane 0 to (x, y) for `bytesPerPixel` bytes per pixel and sets the
// width and height; the other planes stay.
void cropPlane0(FrameDesc* f, int32_t x, int32_t y, int32_t w, int32_t h, int32_t bytesPerPixel);

// The crop of a completed frame to a clamped rectangle, by its FormatIndex:
// 0, or E_NOTIMPL (descriptor unchanged) for a format without a routine.
int32_t cropByFormat(FrameDesc* f, int32_t x, int32_t y, int32_t w, int32_t h);

}  // namespace tlx
