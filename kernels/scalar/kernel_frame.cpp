/*
 * Finds the planes of single-buffer pictures and reads or writes single samples with bounds
 * checks. The Flat stores build a plane table from the picture size and pitch, then use the same
 * planar stores as separate planes do. Coordinates are unsigned, so a negative value converted by
 * a caller becomes huge and fails the bounds test. Stores outside the picture do nothing, and
 * fetches return fixed values.
 */
#include "kernels/scalar/kernel_frame.h"

namespace tlx {

namespace scalar {

namespace {

// Byte offsets are counted from the start of the buffer, where luma begins; both chroma planes
// share one pitch.
struct FlatChroma {
    ptrdiff_t cbOffset;
    ptrdiff_t crOffset;
    int32_t chromaPitch;
};

// Plane sizes are unsigned 32-bit products in the layouts; size_t keeps them
// exact on x86-64 and modular on 32-bit x86, as the address space is.
FlatChroma flatChroma(FlatLayout layout, uint32_t width, uint32_t lines, int32_t pitch) {
    const ptrdiff_t lumaByWidth = ptrdiff_t(size_t(width) * lines);
    // Computed in 64 bits with the pitch's sign kept, so a negative pitch gives a negative offset.
    const ptrdiff_t lumaByPitch = ptrdiff_t(int64_t(lines) * pitch);
    // For 640 x 480 with pitch 704, Planar420Store puts Cb at 307200 and Cr at 384000 with chroma
    // pitch 320. Planar420Read keeps those offsets but steps by 352, and Planar420InterlacedStore
    // starts at 337920 and 422400. A picture must therefore be addressed with the variant its
    // other user expects.
    switch (layout) {
    case FlatLayout::Planar420Store:
        return {lumaByWidth, lumaByWidth + lumaByWidth / 4, int32_t(width >> 1)};
    case FlatLayout::Planar420Read: return {lumaByWidth, lumaByWidth + lumaByWidth / 4, pitch / 2};
    case FlatLayout::Planar420InterlacedStore:
        return {lumaByPitch, lumaByPitch + lumaByPitch / 4, pitch / 2};
    case FlatLayout::Planar422: return {lumaByWidth, lumaByWidth + lumaByWidth / 2, pitch / 2};
    case FlatLayout::Planar411Store: return {lumaByPitch, lumaByPitch + lumaByPitch / 4, pitch / 4};
    case FlatLayout::Planar411Read: return {lumaByWidth, lumaByWidth + lumaByWidth / 4, pitch / 4};
    }
    // Reached only by a value that is not one of the enumerators; both chroma planes then fall on
    // the base with pitch 0.
    return {0, 0, 0};
}

// Byte is deduced with or without const, so one body serves both public overloads. The fourth
// plane is unused: null with pitch 0.
template <class Byte>
FlatPlanes<Byte> flatPlanesOf(FlatLayout layout, Byte* base, uint32_t width, uint32_t lines,
                              int32_t pitch) {
    const FlatChroma c = flatChroma(layout, width, lines, pitch);
    return {{base, base + c.cbOffset, base + c.crOffset, nullptr},
            {pitch, c.chromaPitch, c.chromaPitch, 0}};
}

}  // namespace

FlatPlanes<uint8_t> flatPlanes(FlatLayout layout, uint8_t* base, uint32_t width, uint32_t lines,
                               int32_t pitch) {
    return flatPlanesOf(layout, base, width, lines, pitch);
}

FlatPlanes<const uint8_t> flatPlanes(FlatLayout layout, const uint8_t* base, uint32_t width,
                                     uint32_t lines, int32_t pitch) {
    return flatPlanesOf(layout, base, width, lines, pitch);
}

}  // namespace scalar

using scalar::byteRowOffset;
using scalar::inside;

namespace {

// Chroma subsampled by 2^xShift across and 2^yShift down, written with the
// pixel at the sample's top-left corner.
template <unsigned xShift, unsigned yShift>
void putPixelPlanar(uint8_t* const planes[4], uint32_t width, uint32_t lines,
                    const int32_t pitches[4], uint32_t x, uint32_t y, uint8_t luma, uint8_t cb,
                    uint8_t cr) {
    if (!inside(width, lines, x, y)) return;
    planes[0][byteRowOffset(y, pitches[0]) + (ptrdiff_t)x] = luma;
    // The masks keep only pixels at the corner of a chroma cell. With xShift 2, x = 4 passes while
    // 5, 6 and 7 stop after their luma; a yShift of 0 makes the mask 0, so every line passes.
    if ((x & ((1u << xShift) - 1)) != 0 || (y & ((1u << yShift) - 1)) != 0) return;
    planes[1][byteRowOffset(y >> yShift, pitches[1]) + (ptrdiff_t)(x >> xShift)] = cb;
    planes[2][byteRowOffset(y >> yShift, pitches[2]) + (ptrdiff_t)(x >> xShift)] = cr;
}

}  // namespace

void putPixelPlanar420(uint8_t* const planes[4], uint32_t width, uint32_t lines,
                       const int32_t pitches[4], uint32_t x, uint32_t y, uint8_t luma, uint8_t cb,
                       uint8_t cr) {
    putPixelPlanar<1, 1>(planes, width, lines, pitches, x, y, luma, cb, cr);
}

void putPixelPlanar422(uint8_t* const planes[4], uint32_t width, uint32_t lines,
                       const int32_t pitches[4], uint32_t x, uint32_t y, uint8_t luma, uint8_t cb,
                       uint8_t cr) {
    // Chroma is halved across only, so every line has its own chroma line.
    putPixelPlanar<1, 0>(planes, width, lines, pitches, x, y, luma, cb, cr);
}

void putPixelPlanar411(uint8_t* const planes[4], uint32_t width, uint32_t lines,
                       const int32_t pitches[4], uint32_t x, uint32_t y, uint8_t luma, uint8_t cb,
                       uint8_t cr) {
    putPixelPlanar<2, 0>(planes, width, lines, pitches, x, y, luma, cb, cr);
}

void putPixelPlanar420Flat(uint8_t* base, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                           uint32_t y, uint8_t luma, uint8_t cb, uint8_t cr) {
    // The table is rebuilt for each pixel, and width and lines decide where chroma starts. They
    // must describe the whole picture, not a part of it.
    const auto flat =
        scalar::flatPlanes(scalar::FlatLayout::Planar420Store, base, width, lines, pitch);
    putPixelPlanar420(flat.planes, width, lines, flat.pitches, x, y, luma, cb, cr);
}

void putPixelPlanar411Flat(uint8_t* base, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                           uint32_t y, uint8_t luma, uint8_t cb, uint8_t cr) {
    const auto flat =
        scalar::flatPlanes(scalar::FlatLayout::Planar411Store, base, width, lines, pitch);
    putPixelPlanar411(flat.planes, width, lines, flat.pitches, x, y, luma, cb, cr);
}

void putPixelUyvy(uint8_t* base, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                  uint32_t y, uint8_t luma, uint8_t cb, uint8_t cr) {
    scalar::putPacked422<scalar::UyvyLayout>(base, width, lines, pitch, x, y, luma, cb, cr);
}

void putBlockPlanar420Interlaced(uint8_t* lumaPlane, uint8_t* cbPlane, uint8_t* crPlane,
                                 uint32_t width, uint32_t lines, const int32_t pitches[4],
                                 uint32_t x, uint32_t y, const uint8_t luma[4], uint8_t cb,
                                 uint8_t cr, uint32_t chromaLines) {
    // Each luma store is tested on its own: a block may reach past the last
    // column or the last line of its field.
    for (unsigned i = 0; i < 4; ++i) {
        const uint32_t px = x + (i & 1);
        // i & 2 is 0, 0, 2, 2, so the second row of the block is two lines down, skipping the line
        // of the other field. A block at (6, 4) ends at (7, 6).
        const uint32_t py = y + (i & 2);
        if (inside(width, lines, px, py))
            lumaPlane[byteRowOffset(py, pitches[0]) + (ptrdiff_t)px] = luma[i];
    }
    if (!inside(width, lines, x, y) || (y >> 1) >= chromaLines) return;
    cbPlane[byteRowOffset(y >> 1, pitches[1]) + (ptrdiff_t)(x >> 1)] = cb;
    crPlane[byteRowOffset(y >> 1, pitches[2]) + (ptrdiff_t)(x >> 1)] = cr;
}

void putPixel32(uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                uint32_t y, uint32_t pixel) {
    // store32 copies bytes, so neither the plane nor the pitch has to be aligned to 4.
    if (inside(width, lines, x, y))
        scalar::store32(plane + scalar::unitRowOffset(y, pitch) + 4 * (ptrdiff_t)x, pixel);
}

uint8_t fetchSample8(const uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch,
                     uint32_t x, uint32_t y) {
    // Outside reads give 0 whatever the plane holds, so a caller wanting neutral chroma must
    // supply 128 itself.
    return inside(width, lines, x, y) ? plane[byteRowOffset(y, pitch) + (ptrdiff_t)x] : 0;
}

void putSample8(uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                uint32_t y, uint8_t value) {
    if (inside(width, lines, x, y)) plane[byteRowOffset(y, pitch) + (ptrdiff_t)x] = value;
}

void fetchPixelUyvy(const uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                    uint32_t y, uint8_t* luma, uint8_t* cb, uint8_t* cr) {
    // Outside the picture this yields Y 16 and chroma 128, unlike the 0 of fetchSample8. Inside,
    // both pixels of a pair get the same Cb and Cr.
    scalar::fetchPacked422<scalar::UyvyLayout>(plane, width, lines, pitch, x, y, luma, cb, cr);
}

}  // namespace tlx
