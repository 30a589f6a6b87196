// The checks every converter between YUV and RGB makes before it reads the
// thread's coefficients or touches a pixel, the start they share, and the
// byte limit of their double forms.
#pragma once

#include <cstdint>

#include "colour/coef_set.h"
#include "frame/frame.h"
#include "tlxconv.h"

namespace tlx {

// E_POINTER when either frame has no first plane (every other plane is
// derived from it); E_NOTIMPL when either frame has no pixels, which the
// step divisions and the line loops cannot take. 0 otherwise.
inline int32_t checkColourFrames(const FrameDesc& source, const FrameDesc& destination) {
    if (source.plane0 == nullptr || destination.plane0 == nullptr) return E_POINTER;
    if (source.width <= 0 || source.height <= 0 || destination.width <= 0 ||
        destination.height <= 0)
        return E_NOTIMPL;
    return 0;
}

// Converters that read the source at the destination's coordinates.
inline bool sourceCovers(const FrameDesc& source, const FrameDesc& destination) {
    return source.width >= destination.width && source.height >= destination.height;
}

// The start of the table's converters between YUV and RGB: the planes of
// their planar side completed, the checks, then the calling thread's
// coefficients in *set. 0, or the failure to return.
inline int32_t prepareColourConversion(FrameDesc* planarSide, const FrameDesc& source,
                                       const FrameDesc& destination, CoefSet* set) {
    completePlanes(planarSide);
    if (const int32_t r = checkColourFrames(source, destination); r != 0) return r;
    return getThreadCoefSet(set);
}

// A double result as a byte: limited to 0..255, then truncated.
inline uint8_t clampToByte(double v) {
    if (v < 0.0) return 0;
    if (v > 255.0) return 255;
    return static_cast<uint8_t>(v);
}

}  // namespace tlx
