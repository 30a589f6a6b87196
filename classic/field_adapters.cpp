// Each field of both frames is described as a descriptor of its own (a
// piece) and converted by the table's converter; a change of field dominance
// moves one field by a line and makes the line left over through a one-line
// conversion at the highest quality class.
#include "classic/field_adapters.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "classic/frame_lines.h"
#include "frame/frame.h"

namespace tlx {
namespace {

constexpr int32_t kStripQuality = 10000;

// What a frame carries beyond plane 0 that must follow its fields.
enum class SecondPlanes {
    kNone,
    kChroma,  // Cb and Cr planes (Block422: one chroma plane behind plane1)
    kExtra,   // the one plane a layout of 1 or below keeps: UyvyAlpha's alpha, Block422's chroma
};

// The lines the adapters address by name; where each lies depends on the
// frame's storage.
enum class FieldLine { kF1First, kF1Second, kF2First, kF1Last, kF2BeforeLast, kF2Last };

struct FieldSide {
    FrameDesc frame;  // the caller's descriptor, completed where the storage needs it
    bool separate;
    SecondPlanes planes;
    bool oneChromaPlane;     // Block422: plane2 names nothing of its own
    int32_t verticalFactor;  // 2 for 4:2:0: one chroma line serves two field lines
    int64_t secondPitch;     // bytes from one line of plane1 (and plane2) to the next
    // Separately stored: each field as a frame of height / 2 lines, its
    // planes where the derivation puts them after its luma lines (a UyvyAlpha
    // alpha plane the caller named holds the second field's lines after the
    // first's). Interleaved: fields[0] is the whole frame.
    FrameDesc fields[2];
    uint8_t* alpha[2];  // layout 4: each field's first alpha line (interleaved: the frame's)
};

bool isSeparate(int32_t fieldOrder) {
    return fieldOrder >= TLX_FIELDS_SEPARATE && fieldOrder <= TLX_FIELDS_SEPARATE_BOTTOM_FIRST;
}

SecondPlanes secondPlanesOf(const FrameDesc& f) {
    if (f.colourSpace == TLX_CS_BLOCK422) {
        if (f.layout > TLX_LAYOUT_PACKED) return SecondPlanes::kChroma;
        return f.layout == TLX_LAYOUT_PACKED ? SecondPlanes::kExtra : SecondPlanes::kNone;
    }
    // 4:2:0 with layout 1 is read through three planes by its converter.
    if (f.layout > TLX_LAYOUT_PACKED ||
        (f.colourSpace == TLX_CS_YUV420 && f.layout == TLX_LAYOUT_PACKED))
        return SecondPlanes::kChroma;
    return f.layout == TLX_LAYOUT_UYVY_ALPHA ? SecondPlanes::kExtra : SecondPlanes::kNone;
}

int64_t fieldLines(const FrameDesc& f) { return f.height / 2; }

// A separately stored frame is two blocks of |height x pitch| bytes, the
// second after the first in memory whichever way the lines run; each holds
// its field as a frame of height / 2 lines, whose other planes the
// derivation puts after its luma lines, as it does for any frame. The alpha
// plane of layout 4 follows both blocks, the second field's lines after the
// first's.
void splitSeparateFrame(FieldSide* s) {
    const FrameDesc& f = s->frame;
    const int64_t n = fieldLines(f), p = f.pitch, block = int64_t(absInt32(f.height)) * absInt32(p);
    for (int i = 0; i < 2; ++i) {
        FrameDesc& field = s->fields[i];
        field = f;
        field.height = static_cast<int32_t>(n);
        field.fieldOrder = TLX_FIELDS_PROGRESSIVE;
        field.plane0 = offsetPointer(f.plane0, i * block);
        const bool namedExtra = s->planes == SecondPlanes::kExtra && f.plane1 != nullptr;
        if (s->planes != SecondPlanes::kNone)
            field.plane1 = namedExtra ? offsetPointer(f.plane1, i * n * s->secondPitch) : nullptr;
        // The third plane word of a layout without a third plane is kept: it
        // may carry the alpha value to write.
        if (s->planes == SecondPlanes::kChroma) field.plane2 = nullptr;
        completePlanes(&field);
        s->alpha[i] = offsetPointer(f.plane0, 2 * block + i * n * int64_t(absInt32(p)));
    }
}

FieldSide sideOf(const FrameDesc& f) {
    FieldSide s{};
    s.frame = f;
    s.separate = isSeparate(f.fieldOrder);
    s.planes = secondPlanesOf(f);
    s.oneChromaPlane = f.colourSpace == TLX_CS_BLOCK422;
    s.verticalFactor = PlanarGeometry(f).verticalFactor;
    s.secondPitch = chromaPitchOf(f);
    if (s.separate) {
        splitSeparateFrame(&s);
    } else {
        s.fields[0] = f;
        s.alpha[0] = planarAlphaPlane(f);
    }
    return s;
}

// Completes the descriptor of a side stored interleaved whose other planes
// follow its fields; separately stored sides take those planes from plane0.
void completeInterleavedSide(FrameDesc* f) {
    if (!isSeparate(f->fieldOrder) && secondPlanesOf(*f) != SecondPlanes::kNone) completePlanes(f);
}

int64_t fieldLines(const FieldSide& s) { return fieldLines(s.frame); }

// Where a named line lies: its field (separately stored sides only), its
// plane-0 line (interleaved: a frame line; separate: a line of its field)
// and its line in the other planes, counted likewise.
struct LinePosition {
    int field;
    int64_t line;
    int64_t secondLine;
};

LinePosition positionOf(const FieldSide& s, FieldLine name) {
    const int64_t h = s.frame.height;
    if (s.separate) {
        const int64_t n = fieldLines(s);
        int field = 0;
        int64_t k = 0;
        switch (name) {
        case FieldLine::kF1First: break;
        case FieldLine::kF1Second: k = 1; break;
        case FieldLine::kF2First: field = 1; break;
        case FieldLine::kF1Last: k = n - 1; break;
        case FieldLine::kF2BeforeLast: field = 1, k = n - 2; break;
        case FieldLine::kF2Last: field = 1, k = n - 1; break;
        }
        return {field, k, k / s.verticalFactor};
    }
    // Interlaced 4:2:0 chroma alternates between the fields line by line; a
    // piece that starts on the first field's line 1 keeps chroma line 0.
    int64_t line = 0, chroma420 = 0;
    switch (name) {
    case FieldLine::kF1First: break;
    case FieldLine::kF1Second: line = 2; break;
    case FieldLine::kF2First: line = 1, chroma420 = 1; break;
    case FieldLine::kF1Last: line = h - 2, chroma420 = h / 2 - 2; break;
    case FieldLine::kF2BeforeLast: line = h - 3, chroma420 = h / 2 - 1; break;
    case FieldLine::kF2Last: line = h - 1, chroma420 = h / 2 - 1; break;
    }
    return {0, line, s.verticalFactor == 2 ? chroma420 : line};
}

// A piece and what it addresses beyond its descriptor.
struct Piece {
    FrameDesc desc;
    PieceGeometry geometry;
};

// `lines` lines from the named line on; a strip is one line at the frame's
// own pitch, with 4:2:0 retyped as 4:2:2 so that the line carries its own
// chroma line.
Piece pieceOf(const FieldSide& s, FieldLine first, int32_t lines, bool strip) {
    const FrameDesc& f = s.frame;
    const LinePosition at = positionOf(s, first);
    const FrameDesc& origin = s.fields[at.field];
    const bool doubled = !s.separate && !strip;
    Piece piece{f, {}};
    FrameDesc& d = piece.desc;
    d.height = lines;
    d.fieldOrder = TLX_FIELDS_PROGRESSIVE;
    // Doubled pitches are checked to fit before any piece is made.
    d.pitch = doubled ? int32_t(2 * int64_t(f.pitch)) : f.pitch;
    d.plane0 = offsetPointer(origin.plane0, at.line * f.pitch);
    const int64_t secondOffset = at.secondLine * s.secondPitch;
    switch (s.planes) {
    case SecondPlanes::kNone: break;
    case SecondPlanes::kChroma:
        d.plane1 = offsetPointer(origin.plane1, secondOffset);
        d.plane2 =
            s.separate && s.oneChromaPlane ? d.plane1 : offsetPointer(origin.plane2, secondOffset);
        break;
    case SecondPlanes::kExtra: d.plane1 = offsetPointer(origin.plane1, secondOffset); break;
    }
    if (strip && d.colourSpace == TLX_CS_YUV420) {
        d.colourSpace = TLX_CS_YUV422;
        if (d.layout == TLX_LAYOUT_PACKED) d.layout = TLX_LAYOUT_PLANAR3;  // not Yuy2
    }
    piece.geometry.secondPitch = static_cast<int32_t>(doubled ? 2 * s.secondPitch : s.secondPitch);
    piece.geometry.alphaPlane = offsetPointer(s.alpha[at.field], at.line * f.pitch);
    piece.geometry.lineBytes = absInt32(f.pitch);
    return piece;
}

// Doubling the pitch of an interleaved side must stay a 32-bit pitch.
bool pitchSplits(const FieldSide& s) {
    const int64_t doubled = 2 * int64_t(s.frame.pitch);
    return s.separate || (doubled >= INT32_MIN && doubled <= INT32_MAX);
}

struct PiecePair {
    FieldLine sourceFirst;
    int64_t sourceLines;
    FieldLine destinationFirst;
    int64_t destinationLines;
};

// Runs call(source, destination) on the two pieces, each registered for
// the call.
template <class Call>
int32_t withPieces(Piece& source, Piece& destination, Call call) {
    const PieceScope sourceScope(source.desc, source.geometry);
    const PieceScope destinationScope(destination.desc, destination.geometry);
    if (!sourceScope.registered() || !destinationScope.registered()) return E_FAIL;
    return call(&source.desc, &destination.desc);
}

// Both pairs of field pieces, the first then the second; the first negative
// result stops the work.

int32_t convertPiecePairs(ConverterFn fn, const FieldSide& s, const FieldSide& d,
                          const PiecePair (&pairs)[2]) {
    for (const PiecePair& p : pairs) {
        if (p.sourceLines <= 0 || p.destinationLines <= 0) return E_NOTIMPL;  // too short to split
    }
    if (!pitchSplits(s) || !pitchSplits(d)) return E_NOTIMPL;
    int32_t result = 0;
    for (const PiecePair& p : pairs) {
        Piece source = pieceOf(s, p.sourceFirst, int32_t(p.sourceLines), false);
        Piece destination = pieceOf(d, p.destinationFirst, int32_t(p.destinationLines), false);
        result = withPieces(source, destination, fn);
        if (result < 0) return result;
    }
    return result;
}

// A separately stored 4:2:0 field of n lines holds n / 2 chroma lines: the
// last line of a field of odd length has none of its own.
bool withoutChromaLine(const FieldSide& s, FieldLine line) {
    return s.separate && s.verticalFactor == 2 && s.planes == SecondPlanes::kChroma &&
           positionOf(s, line).secondLine >= fieldLines(s) / 2;
}

int32_t convertStrip(const FieldSide& s, FieldLine sourceLine, const FieldSide& d,
                     FieldLine destinationLine) {
    Piece source = pieceOf(s, sourceLine, 1, true);
    Piece destination = pieceOf(d, destinationLine, 1, true);
    // Such a line reads its field's last chroma line, and its chroma is
    // written to a spare line instead of past the field's chroma planes.
    if (withoutChromaLine(s, sourceLine)) {
        source.desc.plane1 = offsetPointer(source.desc.plane1, -s.secondPitch);
        source.desc.plane2 = offsetPointer(source.desc.plane2, -s.secondPitch);
    }
    std::vector<uint8_t> spare;
    if (withoutChromaLine(d, destinationLine)) {
        const size_t bytes =
            size_t(chromaLineBytes(TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, d.frame.width));
        spare.assign(2 * bytes, 128);
        destination.desc.plane1 = spare.data();
        destination.desc.plane2 = spare.data() + bytes;
    }
    return withPieces(source, destination,
                      [](FrameDesc* a, FrameDesc* b) { return TlxConvert(a, b, kStripQuality); });
}

// Bytes of one plane-0 line as the repair copies it: the packed 4:2:2
// layouts carry two bytes per pixel whatever their component order.
int64_t plane0LineBytes(const FrameDesc& f) {
    const bool packed422 = f.colourSpace == TLX_CS_YUV422 && f.layout < TLX_LAYOUT_NONE;
    return lumaLineBytes(f.colourSpace, packed422 ? TLX_LAYOUT_PACKED : f.layout, f.width);
}

void copyPlaneLine(const uint8_t* from, uint8_t* to, int64_t bytes, int64_t pitch) {
    // Never more than one line of the plane, so the last line cannot reach
    // past the frame.
    bytes = std::min(bytes, pitch < 0 ? -pitch : pitch);
    if (bytes > 0) std::memmove(to, from, size_t(bytes));
}

// Overwrites the destination's line `to` with its line `from` in every plane
// that follows the fields; 4:2:0 chroma was made by the strip already.
void repairLine(const FieldSide& d, FieldLine from, FieldLine to) {
    const Piece pa = pieceOf(d, from, 1, true);
    const Piece pb = pieceOf(d, to, 1, true);
    const FrameDesc &a = pa.desc, &b = pb.desc;
    const FrameDesc& f = d.frame;
    copyPlaneLine(a.plane0, b.plane0, plane0LineBytes(f), f.pitch);
    if (f.layout == TLX_LAYOUT_PLANAR_ALPHA)
        copyPlaneLine(pa.geometry.alphaPlane, pb.geometry.alphaPlane, f.width, f.pitch);
    if (d.verticalFactor == 2 || d.planes == SecondPlanes::kNone) return;
    // Alpha and Block422 chroma lines hold one byte per pixel.
    const int64_t bytes = d.planes == SecondPlanes::kExtra
                              ? f.width
                              : chromaLineBytes(f.colourSpace, f.layout, f.width);
    copyPlaneLine(a.plane1, b.plane1, bytes, d.secondPitch);
    if (d.planes == SecondPlanes::kChroma && !d.oneChromaPlane)
        copyPlaneLine(a.plane2, b.plane2, bytes, d.secondPitch);
}

// The two pairs of field pieces and, with a shift, the strip; the 4:2:0 form
// makes its strip one line earlier and repairs the line after it, since a
// 4:2:0 chroma line serves two field lines.
int32_t convertByFields(ConverterFn fn, const FieldSide& s, const FieldSide& d, int32_t shift,
                        bool form420) {
    const int64_t hs = s.frame.height, hd = d.frame.height;
    const int64_t ns = hs / 2, nd = hd / 2;
    const int64_t cut = form420 ? 4 : 2;  // field lines left to the strip and the repair
    const int64_t ss = (hs - cut) / 2, sd = (hd - cut) / 2;
    using L = FieldLine;
    if (shift == 0) {
        const PiecePair pairs[2] = {{L::kF1First, ns, L::kF1First, nd},
                                    {L::kF2First, ns, L::kF2First, nd}};
        return convertPiecePairs(fn, s, d, pairs);
    }
    if (shift > 0) {
        const PiecePair pairs[2] = {{L::kF1Second, ss, L::kF2First, sd},
                                    {L::kF2First, ns, L::kF1First, nd}};
        int32_t r = convertPiecePairs(fn, s, d, pairs);
        if (r < 0) return r;
        if (!form420) return convertStrip(s, L::kF1Last, d, L::kF2Last);
        r = convertStrip(s, L::kF1Last, d, L::kF2BeforeLast);
        if (r < 0) return r;
        repairLine(d, L::kF2BeforeLast, L::kF2Last);
        return r;
    }
    const PiecePair pairs[2] = {{L::kF1First, ns, L::kF2First, nd},
                                {L::kF2First, ss, L::kF1Second, sd}};
    int32_t r = convertPiecePairs(fn, s, d, pairs);
    if (r < 0) return r;
    if (!form420) return convertStrip(s, L::kF2First, d, L::kF1First);
    r = convertStrip(s, L::kF2Last, d, L::kF1Last);
    if (r < 0) return r;
    // The line one pitch after plane0: the second field's first line when
    // interleaved, the first field's second line when stored separately.
    repairLine(d, d.separate ? L::kF1Second : L::kF2First, L::kF1First);
    return r;
}

// The first source field fills the whole progressive destination.
int32_t convertFirstField(ConverterFn fn, const FieldSide& s, FrameDesc* d) {
    const int64_t n = fieldLines(s);
    if (n <= 0 || !pitchSplits(s)) return E_NOTIMPL;
    Piece field = pieceOf(s, FieldLine::kF1First, int32_t(n), false);
    const PieceScope scope(field.desc, field.geometry);
    if (!scope.registered()) return E_FAIL;
    return fn(&field.desc, d);
}

bool either420(const FrameDesc* s, const FrameDesc* d) {
    return s->colourSpace == TLX_CS_YUV420 || d->colourSpace == TLX_CS_YUV420;
}

}  // namespace

int32_t convertInterleavedFields(ConverterFn fn, FrameDesc* s, FrameDesc* d, int32_t shift) {
    completePlanes(s);
    completePlanes(d);
    if (s->colourSpace == TLX_CS_RGB32 && d->colourSpace == TLX_CS_YUV420) return fn(s, d);
    const FieldSide source = sideOf(*s), destination = sideOf(*d);
    if (shift != 0 && either420(s, d)) return convertByFields(fn, source, destination, shift, true);
    if (d->fieldOrder == TLX_FIELDS_PROGRESSIVE) return convertFirstField(fn, source, d);
    return convertByFields(fn, source, destination, shift, false);
}

int32_t convertSeparateFields(ConverterFn fn, FrameDesc* s, FrameDesc* d, int32_t shift) {
    const bool form420 = shift != 0 && either420(s, d);
    completeInterleavedSide(s);
    completeInterleavedSide(d);
    if (!form420 && d->fieldOrder == TLX_FIELDS_PROGRESSIVE)
        return convertFirstField(fn, sideOf(*s), d);
    // A progressive source is split as an interleaved one: its even lines
    // fill the first field, its odd lines the second.
    return convertByFields(fn, sideOf(*s), sideOf(*d), shift, form420);
}

}  // namespace tlx
