// The bridge between frame descriptors and the general engine, both ways:
// frames described as pictures over their own memory and converted on the
// SIMD road, and pictures described as frames for the classic road.
#pragma once

#include <cstdint>

#include "tlxconv.h"
#include "tlxconv_picture.h"

namespace tlx {

// A picture over the frame's own memory (caller deletes it), or null for a
// field order outside 0..6 or when no object can be made. A bottom-up frame
// becomes a bottom-up picture whose planes start at their lowest lines. A
// picture whose construction failed is returned with a null format.
Picture* pictureFromFrame(const FrameDesc* frame);

// 0 when the engine converted; E_UNSUPPORTED_PICTURE for a frame it cannot
// describe; E_FAIL when the engine declined or the frame's size is one the
// picture builder would change. matrix and offsets may be null (the pair's
// defaults).
int32_t convertViaEngine(FrameDesc* source, FrameDesc* destination, const double matrix[4][4],
                         const double offsets[2][4]);

// Table converters: the engine with the calling thread's coefficient matrix
// (E_FAIL when the thread's coefficient set cannot be built).
int32_t yuvToRgbViaEngine(FrameDesc* source, FrameDesc* destination);
int32_t rgbToYuvViaEngine(FrameDesc* source, FrameDesc* destination);

// The whole picture of the view as a descriptor: 0, or E_UNSUPPORTED_PICTURE
// (no picture, or one the frame codes cannot express; `out` may then be
// partly written). A bottom-up picture gets a negative pitch and plane
// pointers at its top lines.
int32_t frameFromPictureView(const PictureView* view, FrameDesc* out);

// Test seam, never exported: with the bridge off, convertViaEngine declines
// (E_FAIL) at once, so the classic converters run their own code.
void setEngineBridgeEnabledForTests(bool enabled);

}  // namespace tlx
