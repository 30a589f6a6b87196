// Line addressing shared by the classic converters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/frame.h"
#include "tlxconv.h"

namespace tlx {

// Line `line` of a plane whose line 0 starts at origin; a negative pitch walks
// upwards.
inline uint8_t* lineAt(uint8_t* origin, int32_t pitch, int64_t line) {
    return origin + static_cast<ptrdiff_t>(line) * pitch;
}
inline const uint8_t* lineAt(const uint8_t* origin, int32_t pitch, int64_t line) {
    return origin + static_cast<ptrdiff_t>(line) * pitch;
}

// The signed distance from one plane pointer to another.
inline int64_t bytesFrom(const uint8_t* from, const uint8_t* to) {
    const uintptr_t distance = reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from);
    return static_cast<int64_t>(static_cast<intptr_t>(distance));
}

// The constant alpha of a destination without a third plane: the low byte of
// its plane2 word.
inline uint8_t alphaValueOf(const FrameDesc& destination) {
    return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(destination.plane2));
}

// The alpha plane of a three-plane-plus-alpha frame: plane0 + 2 x height x
// pitch, with the luma pitch (the height's magnitude, as the derived planes).
inline uint8_t* planarAlphaPlane(const FrameDesc& f) {
    return offsetPointer(f.plane0, 2 * int64_t(absInt32(f.height)) * f.pitch);
}

// rowBytes bytes of each of `lines` lines (nothing when either is below 1);
// one run when the lines of both planes follow one another without a gap.
void copyLines(const uint8_t* source, int32_t sourcePitch, uint8_t* destination,
               int32_t destinationPitch, int64_t rowBytes, int32_t lines);

}  // namespace tlx
