// The classic side of the bridge into the general engine: two frames
// described as pictures over their own memory and converted on the SIMD road.
#pragma once

#include <cstdint>

#include "tlxconv.h"

namespace tlx {

// 0 when the engine converted; E_UNSUPPORTED_PICTURE for a frame it cannot
// describe; E_FAIL when the engine declined. matrix and offsets may be null
// (the pair's defaults).
int32_t convertViaEngine(FrameDesc* source, FrameDesc* destination, const double matrix[4][4],
                         const double offsets[2][4]);

// Table converters: the engine with the calling thread's coefficient matrix
// (E_FAIL when the thread's coefficient set cannot be built).
int32_t yuvToRgbViaEngine(FrameDesc* source, FrameDesc* destination);
int32_t rgbToYuvViaEngine(FrameDesc* source, FrameDesc* destination);

}  // namespace tlx
