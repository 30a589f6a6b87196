// What a field piece addresses beyond what its descriptor can say. A piece
// describes one field of a frame: an interleaved field's pitch spans two
// frame lines, so the pitches that converters would derive from it (half of
// it for chroma) drift from the frame's own when the frame pitch is odd, the
// alpha plane of layout 4 does not follow a piece's luma, and each of its
// lines owns only the frame's pitch. The field adapters record these for the
// calling thread while a converter works on the piece; any copy of the
// piece's descriptor (the same plane pointers and pitch) finds them.
#pragma once

#include <cstdint>

#include "tlxconv.h"

namespace tlx {

struct PieceGeometry {
    int32_t secondPitch;  // between two lines of plane1 (and plane2)
    uint8_t* alphaPlane;  // layout 4: the piece's first alpha line
    int64_t lineBytes;    // bytes each line owns: the frame's |pitch|
};

// Registers `piece` for the calling thread until the scope ends.
class PieceScope {
public:
    PieceScope(const FrameDesc& piece, const PieceGeometry& geometry);
    ~PieceScope();
    PieceScope(const PieceScope&) = delete;
    PieceScope& operator=(const PieceScope&) = delete;
    // False when the thread holds too many pieces to record another.
    bool registered() const { return registered_; }

private:
    bool registered_;
};

// The geometry of a registered piece with f's plane pointers and pitch; null
// for any other descriptor.
const PieceGeometry* pieceGeometryOf(const FrameDesc& f);

}  // namespace tlx
