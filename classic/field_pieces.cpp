#include "classic/field_pieces.h"

namespace tlx {
namespace {

struct PieceEntry {
    const uint8_t* planes[3];
    int32_t pitch;
    PieceGeometry geometry;
};

// The adapters register a source and a destination piece per call, and a
// converter working on a piece never splits it again, so a few entries are
// all a thread ever holds.
constexpr int kMaxPieces = 8;

struct PieceStack {
    PieceEntry entries[kMaxPieces];
    int count;
};

thread_local PieceStack gPieces{};

bool samePiece(const PieceEntry& e, const FrameDesc& f) {
    return e.pitch == f.pitch && e.planes[0] == f.plane0 && e.planes[1] == f.plane1 &&
           e.planes[2] == f.plane2;
}

}  // namespace

PieceScope::PieceScope(const FrameDesc& piece, const PieceGeometry& geometry)
    : registered_(gPieces.count < kMaxPieces) {
    if (!registered_) return;
    gPieces.entries[gPieces.count++] = {
        {piece.plane0, piece.plane1, piece.plane2}, piece.pitch, geometry};
}

PieceScope::~PieceScope() {
    if (registered_) --gPieces.count;
}

const PieceGeometry* pieceGeometryOf(const FrameDesc& f) {
    // The latest registration wins: a strip may share its first line with a
    // piece of the same call.
    for (int i = gPieces.count - 1; i >= 0; --i)
        if (samePiece(gPieces.entries[i], f)) return &gPieces.entries[i].geometry;
    return nullptr;
}

}  // namespace tlx
