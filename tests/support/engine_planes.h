// The planes of a picture of each EngineFormat code as the engine addresses
// them (slots Y or packed, Cb, Cr, alpha), exactly as large as its layout:
// for the guarded pictures of the engine's tests, and contexts on them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "support/kernel_harness.h"

namespace tlx::test {

using EngineSlots = std::array<PlaneGeometry, 4>;

// Codes without planes (no layout) get none.
inline EngineSlots enginePlanes(int32_t format, int32_t w, int32_t l) {
    const PlaneGeometry none = PlaneGeometry::none();
    const int32_t pairsPerLine = (w + 1) / 2;
    switch (format) {
    case kFmtRgb32:
    case kFmtYuva32:
    case kFmtRgb32Clip:
    case kFmtRgb32StudioClip:
    case kFmtRgb32Studio:
    case kFmtYuva32Luma:
    case kFmtRgb32Premul:
    case kFmtYuva32Premul:
    case kFmtRgb32PremulUsage2:
    case kFmtYuva32LumaPremul:
    case kFmtYuva32_709: return {PlaneGeometry::units(w, l), none, none, none};
    case kFmtUyvy:
    case kFmtYuy2:
    case kFmtUyvyGrey:
    case kFmtUyvy709:
    case kFmtUyvyGrey709: return {PlaneGeometry::units(pairsPerLine, l), none, none, none};
    case kFmtUyvyAlphaPremul:
    case kFmtUyvyAlpha:
    case kFmtUyvyAlphaGrey:
    case kFmtUyvyAlphaGreyPremul:
    case kFmtUyvyAlpha709:
    case kFmtUyvyAlphaPremul709:
    case kFmtUyvyAlphaGrey709:
    case kFmtUyvyAlphaGreyPremul709:
        return {PlaneGeometry::units(pairsPerLine, l), none, none, PlaneGeometry::bytes(w, l)};
    case kFmtRgb24:
    case kFmtYuv24:
    case kFmtYuv24Luma: return {PlaneGeometry::bytes(3 * w, l), none, none, none};
    case kFmtPlanar420:
    case kFmtPlanar420Interlaced: {
        const PlaneGeometry chroma = PlaneGeometry::bytes(pairsPerLine, (l + 1) / 2);
        return {PlaneGeometry::bytes(w, l), chroma, chroma, none};
    }
    case kFmtPlanar422:
        return {PlaneGeometry::bytes(w, l), PlaneGeometry::bytes(pairsPerLine, l),
                PlaneGeometry::bytes(pairsPerLine, l), none};
    case kFmtPlanar411:
        return {PlaneGeometry::bytes(w, l), PlaneGeometry::bytes((w + 3) / 4, l),
                PlaneGeometry::bytes((w + 3) / 4, l), none};
    case kFmtBlock422:  // one chroma line as long as the luma line, behind slots 1 and 2
        return {PlaneGeometry::bytes(w, l), PlaneGeometry::bytes(w, l), PlaneGeometry::alias(1),
                none};
    case kFmtAlphaOnly: return {PlaneGeometry::bytes(w, l), none, none, none};
    case kFmtUyvy10:
    case kFmtUyvy10_601:  // 20 bytes per 8 pixels
        return {PlaneGeometry::bytes((w + 7) / 8 * 20, l), none, none, none};
    }
    return {none, none, none, none};
}

// A guarded picture of these slots, random contents.
inline std::unique_ptr<TestPicture> slotPicture(const char* name, const EngineSlots& s,
                                                const Placement& where, Rng& rng) {
    auto out = std::make_unique<TestPicture>(
        name, std::initializer_list<PlaneGeometry>{s[0], s[1], s[2], s[3]}, where, rng);
    out->randomize(rng);
    return out;
}

inline std::unique_ptr<TestPicture> enginePicture(const char* name, int32_t format, int32_t w,
                                                  int32_t l, const Placement& where, Rng& rng) {
    return slotPicture(name, enginePlanes(format, w, l), where, rng);
}

// One side of a context on the picture's slots.
inline void usePlanes(uint8_t* planes[4], int32_t pitches[4], const TestPicture& pic) {
    for (int i = 0; i < 4; ++i) {
        planes[i] = pic.plane(i);
        pitches[i] = pic.pitch(i);
    }
}

// A context from src to dst of w x l pixels and the two codes; every other
// field as a new context holds it.
inline EngineContext contextOn(const TestPicture& src, const TestPicture& dst, int32_t srcFormat,
                               int32_t dstFormat, int32_t w, int32_t l) {
    EngineContext c;
    usePlanes(c.srcPlanes, c.srcPitches, src);
    usePlanes(c.dstPlanes, c.dstPitches, dst);
    c.width = w;
    c.lines = l;
    c.srcFormat = srcFormat;
    c.dstFormat = dstFormat;
    return c;
}

}  // namespace tlx::test
