// What every scalar kernel shares: counts and row addressing, the pixel word,
// the colour transform, the values of samples outside the picture, guarded
// fetches and stores, the packed 4:2:2 byte layouts and the single-buffer
// (Flat) plane tables.
//
// Pixel word: bytes from the least significant c0, c1, c2, A, that is
// (Cb, Y, Cr, A) for YUV and (B, G, R, A) for RGB; row r of the matrix
// produces byte r.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tlx {

// ---------------------------------------------------------------------------
// Counts, rows, words.
namespace scalar {

// The engine holds counts as signed words; a negative one converts nothing.
inline uint32_t countOf(int32_t n) { return n > 0 ? static_cast<uint32_t>(n) : 0u; }

// Byte planes, 24-bit rows and the row copies use the exact byte pitch.
inline ptrdiff_t byteRowOffset(uint32_t y, int32_t pitch) { return (ptrdiff_t)y * pitch; }

// Layouts of 32-bit units (RGB32, packed 4:2:2 pairs) step by the exact
// pitch too: a host's pitch need not be whole units, and lines stepped by the
// pitch rounded to whole units would land on the padding and the line before.
inline ptrdiff_t unitRowOffset(uint32_t y, int32_t pitch) { return (ptrdiff_t)y * pitch; }

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline uint32_t packPixel(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
    return b0 | b1 << 8 | b2 << 16 | b3 << 24;
}

inline uint32_t byteOf(uint32_t word, unsigned index) { return (word >> (8 * index)) & 0xFFu; }

// Limits to 0..255 and truncates toward zero; NaN gives 0.
inline uint32_t clampTruncate(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint32_t>(v);
}

// Every pixel of a picture of 32-bit pixels through fn(word) -> word, line
// by line, each word read before its place is written (in place is safe).
template <class Fn>
void mapPixels32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines, int32_t srcPitch,
                 int32_t dstPitch, Fn&& fn) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* in = src + unitRowOffset(y, srcPitch);
        uint8_t* out = dst + unitRowOffset(y, dstPitch);
        for (uint32_t x = 0; x < w; ++x)
            store32(out + 4 * (ptrdiff_t)x, fn(load32(in + 4 * (ptrdiff_t)x)));
    }
}

// Outside the picture a YUV sample reads as Y 16, Cb and Cr 128; a planar
// pixel fetched as one word gives (Cb 128, Y 16, Cr 128, A 0). An RGB source
// pixel outside the picture is all zero and still goes through the matrix.
constexpr uint8_t kOutsideLuma = 16;
constexpr uint8_t kOutsideChroma = 128;
constexpr uint32_t kOutsideYuvPixel = 0x00801080u;
constexpr uint32_t kOutsideRgbPixel = 0;

inline bool inside(uint32_t width, uint32_t lines, uint32_t x, uint32_t y) {
    return x < width && y < lines;
}

// Guarded fetches of 32-bit and 24-bit pixels (RGB, or Cb Y Cr bytes), every
// byte of a pixel outside the picture being 0; a 24-bit pixel has alpha 0.
inline uint32_t fetchPixel32(const uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch,
                             uint32_t x, uint32_t y) {
    if (!inside(width, lines, x, y)) return kOutsideRgbPixel;
    return load32(plane + unitRowOffset(y, pitch) + 4 * (ptrdiff_t)x);
}

inline uint32_t fetchPixel24(const uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch,
                             uint32_t x, uint32_t y) {
    if (!inside(width, lines, x, y)) return kOutsideRgbPixel;
    const uint8_t* p = plane + byteRowOffset(y, pitch) + 3 * (ptrdiff_t)x;
    return packPixel(p[0], p[1], p[2], 0);
}

// Source layouts of RGB kernels, as template arguments.
struct Rgb32Source {
    static uint32_t fetch(const uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch,
                          uint32_t x, uint32_t y) {
        return fetchPixel32(plane, width, lines, pitch, x, y);
    }
};

struct Rgb24Source {
    static uint32_t fetch(const uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch,
                          uint32_t x, uint32_t y) {
        return fetchPixel24(plane, width, lines, pitch, x, y);
    }
};

// Byte positions of a packed 4:2:2 unit (one 32-bit unit per pixel pair).
struct UyvyLayout {
    static constexpr unsigned cb = 0, y0 = 1, cr = 2, y1 = 3;
};
struct Yuy2Layout {
    static constexpr unsigned y0 = 0, cb = 1, y1 = 2, cr = 3;
};

// Guarded fetch of pixel (x, y) of a packed 4:2:2 plane: its luma and its
// pair's chroma; Y 16, Cb and Cr 128 outside the picture.
template <class Layout>
inline void fetchPacked422(const uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch,
                           uint32_t x, uint32_t y, uint8_t* luma, uint8_t* cb, uint8_t* cr) {
    if (!inside(width, lines, x, y)) {
        *luma = kOutsideLuma;
        *cb = kOutsideChroma;
        *cr = kOutsideChroma;
        return;
    }
    const uint8_t* unit = plane + unitRowOffset(y, pitch) + 4 * (ptrdiff_t)(x >> 1);
    *luma = unit[(x & 1) ? Layout::y1 : Layout::y0];
    *cb = unit[Layout::cb];
    *cr = unit[Layout::cr];
}

// Guarded store of pixel (x, y) into a packed 4:2:2 plane: an even pixel
// writes the chroma and its luma byte, an odd pixel its luma byte only.
template <class Layout>
inline void putPacked422(uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                         uint32_t y, uint8_t luma, uint8_t cb, uint8_t cr) {
    if (!inside(width, lines, x, y)) return;
    uint8_t* unit = plane + unitRowOffset(y, pitch) + 4 * (ptrdiff_t)(x >> 1);
    if (x & 1) {
        unit[Layout::y1] = luma;
        return;
    }
    unit[Layout::cb] = cb;
    unit[Layout::y0] = luma;
    unit[Layout::cr] = cr;
}

// Block422 chroma: each group of 16 pixels owns 16 bytes of a chroma line,
// the Cb of its 8 pairs and then their Cr; slot 1 addresses Cb, slot 2 Cr.
// A chroma line holds as many bytes as the luma line, so the Cr of a group
// cut by the end of the line can fall past it: such a byte counts as outside
// the picture (not written, read as 128).
inline uint32_t block422CbColumn(uint32_t x) { return 16 * (x / 16) + (x / 2) % 8; }
inline uint32_t block422CrColumn(uint32_t x) { return block422CbColumn(x) + 8; }

// Chroma line of luma line y in an interlaced 4:2:0 picture: each field has
// its own chroma lines, interleaved like the luma lines. Its chroma planes
// have the 4:2:0 line count, (lines + 1) / 2, so with lines mod 4 = 2 the
// last luma line maps past them: that chroma counts as outside the picture.
inline uint32_t interlacedChromaLine(uint32_t y) { return 2 * (y / 4) + (y % 2); }
inline uint32_t chromaLines420(uint32_t lines) { return lines / 2 + (lines & 1); }

// Single-buffer (Flat) layouts: luma line y at y x pitch, then the two chroma
// planes, whose origins and pitch differ between the variants (they coincide
// when the pitch equals the width).
enum class FlatLayout {
    Planar420Store,            // Cb at W*H, Cr W*H/4 later, chroma pitch W/2
    Planar420Read,             // Cb at W*H, Cr W*H/4 later, chroma pitch P/2
    Planar420InterlacedStore,  // Cb at P*H, Cr P*H/4 later, chroma pitch P/2
    Planar422,                 // Cb at W*H, Cr W*H/2 later, chroma pitch P/2
    Planar411Store,            // Cb at P*H, Cr P*H/4 later, chroma pitch P/4
    Planar411Read,             // Cb at W*H, Cr W*H/4 later, chroma pitch P/4
};

template <class Byte>
struct FlatPlanes {
    Byte* planes[4];
    int32_t pitches[4];
};

FlatPlanes<uint8_t> flatPlanes(FlatLayout layout, uint8_t* base, uint32_t width, uint32_t lines,
                               int32_t pitch);
FlatPlanes<const uint8_t> flatPlanes(FlatLayout layout, const uint8_t* base, uint32_t width,
                                     uint32_t lines, int32_t pitch);

// A single-buffer form: the planar kernel on the planes the Flat layout finds
// in the one destination buffer (intoFlat) or source buffer (fromFlat); the
// other arguments pass through.
template <class PlanarKernel, class... Rest>
inline void intoFlat(FlatLayout layout, PlanarKernel* kernel, const uint8_t* src, uint8_t* dst,
                     int32_t width, int32_t lines, int32_t srcPitch, int32_t dstPitch,
                     Rest... rest) {
    const auto flat = flatPlanes(layout, dst, countOf(width), countOf(lines), dstPitch);
    kernel(src, flat.planes, width, lines, srcPitch, flat.pitches, rest...);
}

template <class PlanarKernel, class... Rest>
inline void fromFlat(FlatLayout layout, PlanarKernel* kernel, const uint8_t* src, uint8_t* dst,
                     int32_t width, int32_t lines, int32_t srcPitch, int32_t dstPitch,
                     Rest... rest) {
    const auto flat = flatPlanes(layout, src, countOf(width), countOf(lines), srcPitch);
    kernel(flat.planes, dst, width, lines, flat.pitches, dstPitch, rest...);
}

}  // namespace scalar

// ---------------------------------------------------------------------------
// The colour transform: p = bytes + offsets row 0; for r = 0..2
// out_r = ((p2 m[r][2] + p1 m[r][1]) + p0 m[r][0]) + offsets[1][r] in double
// precision, in this order of additions; alpha = p3 + offsets[1][3] with no
// matrix term; each limited to 0..255 and truncated.
namespace scalar {

// Row r of the transform on offset inputs p0, p1, p2, in the one order of
// additions every scalar kernel uses.
inline double matrixRow(const double matrix[4][4], const double offsets[2][4], unsigned r,
                        double p0, double p1, double p2) {
    return ((p2 * matrix[r][2] + p1 * matrix[r][1]) + p0 * matrix[r][0]) + offsets[1][r];
}

}  // namespace scalar

inline uint32_t transformPixel32(uint32_t pixel, const double matrix[4][4],
                                 const double offsets[2][4]) {
    const double p0 = double(pixel & 0xFFu) + offsets[0][0];
    const double p1 = double((pixel >> 8) & 0xFFu) + offsets[0][1];
    const double p2 = double((pixel >> 16) & 0xFFu) + offsets[0][2];
    const double p3 = double(pixel >> 24) + offsets[0][3];
    uint32_t out = 0;
    for (unsigned r = 0; r < 3; ++r)
        out |= scalar::clampTruncate(scalar::matrixRow(matrix, offsets, r, p0, p1, p2)) << (8 * r);
    return out | scalar::clampTruncate(p3 + offsets[1][3]) << 24;
}

// Guarded stores: nothing is written unless x < width and y < lines.
// Planar stores write the chroma with the pixel that owns the sample.
void putPixelPlanar420(uint8_t* const planes[4], uint32_t width, uint32_t lines,
                       const int32_t pitches[4], uint32_t x, uint32_t y, uint8_t luma, uint8_t cb,
                       uint8_t cr);
void putPixelPlanar422(uint8_t* const planes[4], uint32_t width, uint32_t lines,
                       const int32_t pitches[4], uint32_t x, uint32_t y, uint8_t luma, uint8_t cb,
                       uint8_t cr);
void putPixelPlanar411(uint8_t* const planes[4], uint32_t width, uint32_t lines,
                       const int32_t pitches[4], uint32_t x, uint32_t y, uint8_t luma, uint8_t cb,
                       uint8_t cr);
void putPixelPlanar420Flat(uint8_t* base, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                           uint32_t y, uint8_t luma, uint8_t cb, uint8_t cr);
void putPixelPlanar411Flat(uint8_t* base, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                           uint32_t y, uint8_t luma, uint8_t cb, uint8_t cr);
void putPixelUyvy(uint8_t* base, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                  uint32_t y, uint8_t luma, uint8_t cb, uint8_t cr);

// One 2 x 2 block of one field of an interlaced 4:2:0 picture: luma in the
// order (x, y), (x + 1, y), (x, y + 2), (x + 1, y + 2), each stored only when
// inside the picture; Cb and Cr at chroma line y / 2, column x / 2, stored
// when the block's origin is inside and that line is below chromaLines. The
// second field passes the planes advanced by one line and the line counts
// one lower.
void putBlockPlanar420Interlaced(uint8_t* lumaPlane, uint8_t* cbPlane, uint8_t* crPlane,
                                 uint32_t width, uint32_t lines, const int32_t pitches[4],
                                 uint32_t x, uint32_t y, const uint8_t luma[4], uint8_t cb,
                                 uint8_t cr, uint32_t chromaLines);

namespace scalar {

// One field of an interlaced 4:2:0 destination: the second field is seen
// through planes advanced by one line, with its line counts one lower.
struct InterlacedField {
    uint8_t* luma;
    uint8_t* cb;
    uint8_t* cr;
    uint32_t lines;
    uint32_t chromaLines;

    void putBlock(uint32_t width, const int32_t pitches[4], uint32_t x, uint32_t y,
                  const uint8_t lumaBytes[4], uint8_t cbByte, uint8_t crByte) const {
        putBlockPlanar420Interlaced(luma, cb, cr, width, lines, pitches, x, y, lumaBytes, cbByte,
                                    crByte, chromaLines);
    }
};

// field < lines.
inline InterlacedField interlacedField(uint8_t* const planes[4], const int32_t pitches[4],
                                       uint32_t lines, uint32_t field) {
    return {
        planes[0] + byteRowOffset(field, pitches[0]), planes[1] + byteRowOffset(field, pitches[1]),
        planes[2] + byteRowOffset(field, pitches[2]), lines - field, chromaLines420(lines) - field};
}

}  // namespace scalar

// 32-bit pixel store and 8-bit sample fetch and store, guarded the same way;
// an 8-bit sample outside the picture reads as 0.
void putPixel32(uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                uint32_t y, uint32_t pixel);
uint8_t fetchSample8(const uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch,
                     uint32_t x, uint32_t y);
void putSample8(uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                uint32_t y, uint8_t value);
void fetchPixelUyvy(const uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                    uint32_t y, uint8_t* luma, uint8_t* cb, uint8_t* cr);

}  // namespace tlx
