// The checks every converter between YUV and RGB makes before it reads the
// thread's coefficients or touches a pixel.
#pragma once

#include <cstdint>

#include "tlxconv.h"

namespace tlx {

// E_POINTER when either frame has no first plane (every other plane is
// derived from it); E_NOTIMPL when either frame has no pixels, which the
// step divisions and the line loops cannot take. 0 otherwise.
inline int32_t checkColourFrames(const FrameDesc& source, const FrameDesc& destination) {
    if (source.plane0 == nullptr || destination.plane0 == nullptr) return E_POINTER;
    if (source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0)
        return E_NOTIMPL;
    return 0;
}

// Converters that read the source at the destination's coordinates.
inline bool sourceCovers(const FrameDesc& source, const FrameDesc& destination) {
    return source.width >= destination.width && source.height >= destination.height;
}

}  // namespace tlx
