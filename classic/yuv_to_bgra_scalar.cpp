// The scalar YUV to RGB forms of the planar converters: the double form for
// equal sizes, the fixed scalar form, and the table-driven resampler.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "classic/colour_converter_checks.h"
#include "classic/frame_lines.h"
#include "classic/yuv_to_bgra.h"
#include "frame/frame.h"

namespace tlx {
namespace {

int32_t clampTo(int32_t v, int32_t high) { return std::min(std::max(v, 0), high); }

// Truncation toward zero of a coefficient product that always fits.
int32_t trunc32(double v) { return static_cast<int32_t>(v); }
// Arithmetic right shift: a floor division by a power of two.
int32_t floorShift(int64_t v, int n) { return static_cast<int32_t>(v >> n); }

// Where the chroma of luma pixel (x, y) lies, the sample held at the
// source's last one: an odd width has no chroma column of its own for its
// last pixel, an odd 4:2:0 height no chroma line for its last line.
struct ChromaAddressing {
    int32_t pitch;
    int columnShift;
    int rowShift;
    PlanarExtent extent;

    ChromaAddressing(const FrameDesc& s, ChromaMode mode)
        : pitch(chromaPitchForMode(s, mode)),
          columnShift(mode == kChroma411 ? 2 : 1),
          rowShift(mode == kChroma420 ? 1 : 0),
          extent(s.width, s.height, pitch, mode) {}
    ptrdiff_t offset(int32_t x, int32_t y) const {
        const int64_t row = std::min<int64_t>(y >> rowShift, extent.lastChromaLine);
        const int64_t column = std::min<int64_t>(x >> columnShift, extent.lastChromaColumn);
        return static_cast<ptrdiff_t>(row) * pitch + static_cast<ptrdiff_t>(column);
    }
};

// Pixel (x, y) of a source read at the destination's coordinates, passed to
// `convert` as (Y, Cb, Cr) and written as B, G, R, 0.
template <typename Convert>
int32_t convertAtDestinationCoordinates(FrameDesc* s, FrameDesc* d, ChromaMode chromaOf,
                                        Convert convert) {
    completePlanes(s);
    if (const int32_t r = checkColourFrames(*s, *d); r != 0) return r;
    if (!sourceCovers(*s, *d)) return E_NOTIMPL;
    const ChromaAddressing chroma(*s, chromaOf);
    if (chroma.extent.empty()) return E_NOTIMPL;
    for (int32_t y = 0; y < d->height; ++y) {
        const uint8_t* luma = s->plane0 + static_cast<ptrdiff_t>(y) * s->pitch;
        uint8_t* out = d->plane0 + static_cast<ptrdiff_t>(y) * d->pitch;
        for (int32_t x = 0; x < d->width; ++x, out += 4) {
            const ptrdiff_t c = chroma.offset(x, y);
            convert(luma[x], s->plane1[c], s->plane2[c], out);
            out[3] = 0;
        }
    }
    return 0;
}

}  // namespace

int32_t convPlanarToBgraScalar(FrameDesc* s, FrameDesc* d, ChromaMode mode, const CoefSet& set) {
    const double* m = set.yuvToRgb;
    return convertAtDestinationCoordinates(s, d, mode, [m](int Y, int Cb, int Cr, uint8_t* out) {
        // Luma below black counts as black here.
        const double y = std::max(Y - 16, 0), u = Cb - 128, v = Cr - 128;
        out[2] = clampToByte(m[kRY] * y + m[kRCr] * v + 0.5);
        out[1] = clampToByte(m[kGY] * y + m[kGCb] * u + m[kGCr] * v + 0.5);
        out[0] = clampToByte(m[kBY] * y + m[kBCb] * u + 0.5);
    });
}

int32_t convPlanarToBgraFixed(FrameDesc* s, FrameDesc* d, ChromaMode mode, const CoefSet& set) {
    const double* m = set.yuvToRgb;
    const int64_t luma = trunc32(16384 * m[kBY]);
    const int64_t redV = trunc32(8192 * m[kRCr]), blueU = trunc32(8192 * m[kBCb]);
    // The green factors are 16-bit words.
    const int64_t greenV = static_cast<int16_t>(trunc32(32768 * m[kGCr]));
    const int64_t greenU = static_cast<int16_t>(trunc32(32768 * m[kGCb]));
    const ChromaMode chromaOf = mode == kChroma420 ? kChroma420 : kChroma411;
    return convertAtDestinationCoordinates(
        s, d, chromaOf, [=](int Y, int Cb, int Cr, uint8_t* out) {
            const int64_t u = Cb - 128, v = Cr - 128;
            const int64_t yt = floorShift(luma * std::max(Y - 16, 0) * 128, 16);
            const auto channel = [yt](int64_t term) {
                return static_cast<uint8_t>(clampTo(floorShift(term + yt + 16, 5), 255));
            };
            out[2] = channel(floorShift(redV * v * 256, 16));
            out[1] = channel(floorShift(greenV * v + greenU * u, 10));
            out[0] = channel(floorShift(blueU * u * 256, 16));
        });
}

void buildYuvRgbTables(const CoefSet& set, YuvRgbTables* t) {
    const double* m = set.yuvToRgb;
    const int32_t luma = trunc32(256 * m[kRY]), redV = trunc32(256 * m[kRCr]);
    const int32_t greenU = trunc32(256 * m[kGCb]), greenV = trunc32(256 * m[kGCr]);
    const int32_t blueU = trunc32(256 * m[kBCb]);
    for (int32_t i = 0; i < 256; ++i) {
        t->luma[i] = luma * i;
        t->redV[i] = redV * i;
        t->greenU[i] = greenU * i;
        t->greenV[i] = greenV * i;
        t->blueU[i] = blueU * i;
    }
}

int32_t scalePlanarToBgraScalar(const PlanarSource& s, const PackedTarget& d, const CoefSet& set) {
    if (s.width <= 0 || s.height <= 0 || d.width <= 0 || d.height <= 0) return E_NOTIMPL;
    const int32_t bytesPerPixel = d.bitsPerPixel == 32 ? 4 : d.bitsPerPixel == 24 ? 3 : 2;
    if (d.bitsPerPixel != 32 && d.bitsPerPixel != 24 && d.bitsPerPixel != 16 &&
        d.bitsPerPixel != 15)
        return 0;

    const int64_t hstep = int64_t{s.width} * 65536 / d.width;
    const int64_t vstep = int64_t{s.height} * 65536 / d.height;
    YuvRgbTables t;
    buildYuvRgbTables(set, &t);
    const double* m = set.yuvToRgb;
    const int32_t offsetR = trunc32(256 * (16 * m[kRY] + 128 * m[kRCr]));
    const int32_t offsetG = trunc32(256 * (16 * m[kGY] + 128 * (m[kGCb] + m[kGCr])));
    const int32_t offsetB = trunc32(256 * (16 * m[kBY] + 128 * m[kBCb]));

    // Chroma line of source line s: s / 2 for 4:2:0, else s, at the
    // source's chroma pitch.
    const int columnShift = s.mode == kChroma420 ? 1 : s.mode;
    const int rowShift = s.mode == kChroma420 ? 1 : 0;
    const PlanarExtent extent(s.width, s.height, s.chromaPitch, s.mode);
    if (extent.empty()) return E_NOTIMPL;

    int64_t sourceRow = 0;
    for (int32_t j = 0; j < d.height; ++j, sourceRow += vstep) {
        const int64_t line = sourceRow >> 16;
        const uint8_t* luma = s.y + static_cast<ptrdiff_t>(line) * s.pitch;
        const ptrdiff_t chromaLine =
            static_cast<ptrdiff_t>(std::min(line >> rowShift, extent.lastChromaLine)) *
            s.chromaPitch;
        const uint8_t* cb = s.cb + chromaLine;
        const uint8_t* cr = s.cr + chromaLine;
        // The caller's pitch as given: rounding it up would move every line
        // and push the last ones past the frame.
        uint8_t* out = d.pixels + static_cast<ptrdiff_t>(j) * d.pitch;
        int64_t sourceColumn = 0;
        for (int32_t i = 0; i < d.width; ++i, sourceColumn += hstep, out += bytesPerPixel) {
            const int64_t c = sourceColumn >> 16;
            const int64_t cc = std::min(c >> columnShift, extent.lastChromaColumn);
            const int32_t yv = t.luma[luma[c]];
            const int32_t sr = yv + t.redV[cr[cc]] - offsetR;
            const int32_t sg = yv + t.greenU[cb[cc]] + t.greenV[cr[cc]] - offsetG;
            const int32_t sb = yv + t.blueU[cb[cc]] - offsetB;
            if (bytesPerPixel >= 3) {
                out[0] = static_cast<uint8_t>(clampTo(sb >> 8, 255));
                out[1] = static_cast<uint8_t>(clampTo(sg >> 8, 255));
                out[2] = static_cast<uint8_t>(clampTo(sr >> 8, 255));
                if (bytesPerPixel == 4) out[3] = 0;
                continue;
            }
            const int32_t r5 = clampTo(sr >> 11, 31), b5 = clampTo(sb >> 11, 31);
            const uint32_t w =
                d.bitsPerPixel == 16
                    ? (uint32_t(r5) << 11) | (uint32_t(clampTo(sg >> 10, 63)) << 5) | uint32_t(b5)
                    : (uint32_t(r5) << 10) | (uint32_t(clampTo(sg >> 11, 31)) << 5) | uint32_t(b5);
            out[0] = static_cast<uint8_t>(w);
            out[1] = static_cast<uint8_t>(w >> 8);
        }
    }
    return 0;
}

int32_t convPlanarToBgra(FrameDesc* s, FrameDesc* d, ChromaMode mode, const CoefSet& set) {
    completePlanes(s);
    if (sameSize(s, d)) return convPlanarToBgraScalar(s, d, mode, set);
    const PlanarSource source{s->width,  s->height, s->pitch,  mode,
                              s->plane0, s->plane1, s->plane2, chromaPitchForMode(*s, mode)};
    return scalePlanarToBgraScalar(source,
                                   PackedTarget{d->width, d->height, 32, d->pitch, d->plane0}, set);
}

}  // namespace tlx
