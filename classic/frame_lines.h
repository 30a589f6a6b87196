// Line addressing shared by the classic converters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "classic/field_pieces.h"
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

// The one rule for the pitch of plane1 (and plane2) lines: half the pitch
// for 4:2:0 (layout 1 too, which is read as planar), 4:2:2 and the UyvyAlpha
// alpha plane, a quarter for 4:1:1, the pitch for Block422, truncated toward
// zero with the pitch's sign; a field piece's own pitch for its field's
// lines.
inline int32_t chromaPitchOf(const FrameDesc& f) {
    if (const PieceGeometry* g = pieceGeometryOf(f)) return g->secondPitch;
    const bool yuv420Layout1 = f.colourSpace == TLX_CS_YUV420 && f.layout == TLX_LAYOUT_PACKED;
    return chromaPitch(f.colourSpace, yuv420Layout1 ? TLX_LAYOUT_PLANAR3 : f.layout, f.pitch);
}

// The alpha plane of a three-plane-plus-alpha frame, with the luma pitch:
// after the colour planes, its top line at plane0 + 2 x |height| x |pitch|
// (a bottom-up frame's top line is its last in memory, so the offset is the
// same both ways); a field piece's own alpha line.
inline uint8_t* planarAlphaPlane(const FrameDesc& f) {
    if (const PieceGeometry* g = pieceGeometryOf(f)) return g->alphaPlane;
    return offsetPointer(f.plane0, 2 * int64_t(absInt32(f.height)) * absInt32(f.pitch));
}

// The bytes each line of plane 0 owns: |pitch|, or for a field piece, whose
// pitch spans lines of the other field, the frame's.
inline int64_t lineBytesOf(const FrameDesc& f) {
    if (const PieceGeometry* g = pieceGeometryOf(f)) return g->lineBytes;
    return absInt32(f.pitch);
}

// rowBytes bytes of each of `lines` lines (nothing when either is below 1);
// one run when the lines of both planes follow one another without a gap.
void copyLines(const uint8_t* source, int32_t sourcePitch, uint8_t* destination,
               int32_t destinationPitch, int64_t rowBytes, int32_t lines);

}  // namespace tlx
