// Planar YUV (4:2:0, 4:1:1, 4:2:2, 4:2:2 with alpha) to 32-bit BGRA: the
// table's converters and their MMX forms.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "classic/colour_converter_checks.h"
#include "classic/converters.h"
#include "classic/engine_bridge.h"
#include "classic/equal_size_paths.h"
#include "classic/frame_lines.h"
#include "classic/scaler_chroma.h"
#include "classic/yuv_to_bgra.h"
#include "classic/yuv_to_rgb_mmx.h"
#include "frame/frame.h"

namespace tlx {
namespace {

using namespace mmx;

// One line of planar 4:2:2, `groups` steps of eight pixels; alpha from its
// plane, or 0 when there is none.
TLX_TARGET_MMX void planar422LineToBgra(const IntegerForm& form, const uint8_t* y,
                                        const uint8_t* cb, const uint8_t* cr, const uint8_t* alpha,
                                        uint8_t* out, int32_t groups) {
    for (int32_t g = 0; g < groups; ++g, y += 8, cb += 4, cr += 4, out += 32) {
        const __m64 luma = load64(y);
        const __m64 chroma = _mm_unpacklo_pi8(load32(cb), load32(cr));  // Cb0 Cr0 Cb1 Cr1 ...
        const __m64 a = alpha != nullptr ? load64(alpha + 8 * g) : _mm_setzero_si64();
        const ChromaTerms first = form.chroma(centredChroma(chroma));
        const ChromaTerms second = form.chroma(centredChroma(_mm_srli_si64(chroma, 32)));
        storeBgra(out, form.pixels(widenLow(luma), first), a);
        storeBgra(out + 16, form.pixels(widenLow(_mm_srli_si64(luma, 32)), second),
                  _mm_srli_si64(a, 32));
    }
}

// Source lines converted; destination lines per source line (2 doubles each
// line); source lines per converted line (2 skips every second one).
struct Planar422Geometry {
    int32_t lines, copies, step;
};

// The SSE2 line loop where the destination lies apart from the source's
// planes (and alpha plane).
bool planar422InSse2(const FrameDesc& s, ptrdiff_t chromaPitch, const uint8_t* alpha,
                     const FrameDesc& d, int64_t lines) {
    if (!equalSizePathsEnabled()) return false;
    const int64_t w = s.width, h = s.height;
    const PlaneBytes alphaSpan{alpha, s.pitch, alpha != nullptr ? h : 0, w};
    return destinationApart({d.plane0, d.pitch, lines, 4 * w}, {{s.plane0, s.pitch, h, w},
                                                                {s.plane1, chromaPitch, h, w / 2},
                                                                {s.plane2, chromaPitch, h, w / 2},
                                                                alphaSpan});
}

TLX_TARGET_MMX void planar422ToBgraLines(const FrameDesc& s, const FrameDesc& d, const CoefSet& set,
                                         const Planar422Geometry& g) {
    const IntegerForm form = IntegerForm::of(set, 5);
    const ptrdiff_t lumaPitch = ptrdiff_t{s.pitch} * g.step,
                    chromaPitch = ptrdiff_t{chromaPitchOf(s)} * g.step;
    const size_t lineBytes = size_t(4) * size_t(s.width);
    const bool sse2 =
        planar422InSse2(s, chromaPitch / g.step, nullptr, d, int64_t{g.lines} * g.copies);
    for (int32_t k = 0; k < g.lines; ++k) {
        uint8_t* out = d.plane0 + static_cast<ptrdiff_t>(k) * g.copies * d.pitch;
        if (sse2)
            planar422LineToBgraSse2(set, s.plane0 + k * lumaPitch, s.plane1 + k * chromaPitch,
                                    s.plane2 + k * chromaPitch, nullptr, out, s.width);
        else
            planar422LineToBgra(form, s.plane0 + k * lumaPitch, s.plane1 + k * chromaPitch,
                                s.plane2 + k * chromaPitch, nullptr, out, s.width / 8);
        if (g.copies == 2) std::memcpy(out + d.pitch, out, lineBytes);
    }
    _mm_empty();
}

}  // namespace

int32_t convPlanar422ToBgraMmx(FrameDesc* s, FrameDesc* d, const CoefSet& set) {
    completePlanes(s);
    if (s->width <= 0 || s->width % 8 != 0 || s->height <= 0 || d->height <= 0) return E_NOTIMPL;
    Planar422Geometry g{s->height, 1, 1};
    if (!sameSize(s, d)) {
        if (s->width != d->width) return E_NOTIMPL;
        if (s->height == d->height / 2) {
            g.copies = 2;
        } else if (int64_t{s->height} == 2 * int64_t{d->height}) {
            g = {d->height, 1, 2};
        } else {
            return E_NOTIMPL;
        }
    }
    planar422ToBgraLines(*s, *d, set, g);
    return 0;
}

namespace {

// The luma column of pixel x and the scaled index of step k, with every
// index an enlargement carries past the source held at its edge.
struct ScaledColumns {
    int64_t hstep;
    const PlanarExtent& extent;
    int64_t luma(int64_t x) const { return std::min((x * hstep) >> 16, extent.lastColumn); }
    int64_t group(int64_t k) const { return (k * hstep) >> 16; }
};

TLX_TARGET_MMX inline __m64 gatherLuma(const uint8_t* line, const ScaledColumns& cols, int64_t x) {
    return _mm_setr_pi16(line[cols.luma(x)], line[cols.luma(x + 1)], line[cols.luma(x + 2)],
                         line[cols.luma(x + 3)]);
}

TLX_TARGET_MMX inline __m64 pairedLuma(const uint8_t* line, const ScaledColumns& cols, int64_t x) {
    int16_t v[4];
    for (int i = 0; i < 4; ++i) {
        const int64_t c = cols.luma(x + i);
        v[i] = static_cast<int16_t>((line[c] + line[std::min(c + 1, cols.extent.lastColumn)]) >> 1);
    }
    return _mm_setr_pi16(v[0], v[1], v[2], v[3]);
}

TLX_TARGET_MMX inline __m64 chromaWords(int u0, int v0, int u1, int v1) {
    return _mm_setr_pi16(static_cast<int16_t>(u0 - 128), static_cast<int16_t>(v0 - 128),
                         static_cast<int16_t>(u1 - 128), static_cast<int16_t>(v1 - 128));
}

// Pixels past the last whole step of four are written as 0.
void clearTail(uint8_t* line, int32_t width) {
    const int32_t whole = width & ~3;
    std::memset(line + size_t(4) * whole, 0, size_t(4) * (width - whole));
}

// What both scaling loops step by: the 16.16 line step, the columns, the
// source pitches and the steps of four destination pixels per line.
struct ScaledGeometry {
    int64_t vstep;
    ScaledColumns cols;
    ptrdiff_t pitch, chromaPitch;
    int32_t groups;
};

TLX_TARGET_MMX void scale420Lines(const FrameDesc* s, const FrameDesc* d, const ScaledGeometry g,
                                  const CoefSet& set) {
    const auto& [vstep, cols, pitch, chromaPitch, groups] = g;
    const PlanarExtent& extent = cols.extent;
    const FiveBitForm form = FiveBitForm::of(set);
    for (int32_t j = 0; j < d->height / 2; ++j) {
        const int64_t line = (2 * int64_t{j} * vstep) >> 16;
        const uint8_t* upper = s->plane0 + static_cast<ptrdiff_t>(line) * pitch;
        const uint8_t* lower =
            s->plane0 + static_cast<ptrdiff_t>(std::min(line + 1, extent.lastLine)) * pitch;
        const ptrdiff_t chromaLine =
            static_cast<ptrdiff_t>(std::min(line / 2, extent.lastChromaLine)) * chromaPitch;
        const uint8_t* cb = s->plane1 + chromaLine;
        const uint8_t* cr = s->plane2 + chromaLine;
        uint8_t* outUpper = d->plane0 + static_cast<ptrdiff_t>(2 * j) * d->pitch;
        uint8_t* outLower = outUpper + d->pitch;
        for (int32_t k = 0; k < groups; ++k) {
            const int64_t c0 = std::min(2 * cols.group(k), extent.lastChromaColumn);
            const int64_t c1 = std::min(c0 + 1, extent.lastChromaColumn);
            const ChromaTerms chroma = form.chroma(chromaWords(cb[c0], cr[c0], cb[c1], cr[c1]));
            const int64_t x = 4 * int64_t{k};
            storeBgra(outUpper + 16 * k, form.pixels(gatherLuma(upper, cols, x), chroma),
                      _mm_setzero_si64());
            storeBgra(outLower + 16 * k, form.pixels(gatherLuma(lower, cols, x), chroma),
                      _mm_setzero_si64());
        }
        clearTail(outUpper, d->width);
        clearTail(outLower, d->width);
    }
    _mm_empty();
}

TLX_TARGET_MMX void scale411Lines(const FrameDesc* s, const FrameDesc* d, const ScaledGeometry g,
                                  const CoefSet& set) {
    const auto& [vstep, cols, pitch, chromaPitch, groups] = g;
    const PlanarExtent& extent = cols.extent;
    const FiveBitForm form = FiveBitForm::of(set);
    for (int32_t j = 0; j < d->height; ++j) {
        const int64_t line = (int64_t{j} * vstep) >> 16;
        const uint8_t* luma = s->plane0 + static_cast<ptrdiff_t>(line) * pitch;
        const uint8_t* cb = s->plane1 + static_cast<ptrdiff_t>(line) * chromaPitch;
        const uint8_t* cr = s->plane2 + static_cast<ptrdiff_t>(line) * chromaPitch;
        uint8_t* out = d->plane0 + static_cast<ptrdiff_t>(j) * d->pitch;
        for (int32_t k = 0; k < groups; ++k) {
            // One chroma sample serves the whole step.
            const int64_t c = std::min(cols.group(k), extent.lastChromaColumn);
            const ChromaTerms chroma = form.chroma(chromaWords(cb[c], cr[c], cb[c], cr[c]));
            storeBgra(out + 16 * k, form.pixels(pairedLuma(luma, cols, 4 * int64_t{k}), chroma),
                      _mm_setzero_si64());
        }
        clearTail(out, d->width);
    }
    _mm_empty();
}

// Equal sizes: each line pair from its own two luma lines and chroma line.
// The MMX state is left empty, as the resampler leaves it.
TLX_TARGET_MMX void equal420Lines(const FrameDesc* s, const FrameDesc* d, const ScaledGeometry g,
                                  const CoefSet& set) {
    const FiveBitShortcut shortcut = fiveBitShortcutOf(set);
    for (int32_t j = 0; j < d->height / 2; ++j) {
        const uint8_t* upper = s->plane0 + static_cast<ptrdiff_t>(2 * j) * g.pitch;
        const ptrdiff_t chromaLine = static_cast<ptrdiff_t>(j) * g.chromaPitch;
        uint8_t* outUpper = d->plane0 + static_cast<ptrdiff_t>(2 * j) * d->pitch;
        uint8_t* outLower = outUpper + d->pitch;
        planar420PairToBgraSse2(set, shortcut, upper, upper + g.pitch, s->plane1 + chromaLine,
                                s->plane2 + chromaLine, outUpper, outLower, g.groups,
                                g.cols.extent.lastChromaColumn);
        clearTail(outUpper, d->width);
        clearTail(outLower, d->width);
    }
    _mm_empty();
}

TLX_TARGET_MMX void equal411Lines(const FrameDesc* s, const FrameDesc* d, const ScaledGeometry g,
                                  const CoefSet& set) {
    const PlanarExtent& extent = g.cols.extent;
    for (int32_t j = 0; j < d->height; ++j) {
        const ptrdiff_t chromaLine = static_cast<ptrdiff_t>(j) * g.chromaPitch;
        uint8_t* out = d->plane0 + static_cast<ptrdiff_t>(j) * d->pitch;
        planar411LineToBgraSse2(set, s->plane0 + static_cast<ptrdiff_t>(j) * g.pitch,
                                s->plane1 + chromaLine, s->plane2 + chromaLine, out, g.groups,
                                extent.lastColumn, extent.lastChromaColumn);
        clearTail(out, d->width);
    }
    _mm_empty();
}

using ScaleLines = void (*)(const FrameDesc*, const FrameDesc*, ScaledGeometry, const CoefSet&);

// The equal-size lines where the paths are on and the destination's lines
// lie apart from the source's planes.
bool scaledInSse2(const FrameDesc& s, const FrameDesc& d, const ScaledGeometry& g,
                  ChromaMode mode) {
    if (!sameSize(&s, &d) || !equalSizePathsEnabled()) return false;
    const PlanarExtent& e = g.cols.extent;
    const int64_t lines = mode == kChroma420 ? d.height / 2 * 2 : d.height;
    const PlaneBytes cb{s.plane1, g.chromaPitch, e.lastChromaLine + 1, e.lastChromaColumn + 1};
    PlaneBytes cr = cb;
    cr.origin = s.plane2;
    return destinationApart({d.plane0, d.pitch, lines, 4 * int64_t{d.width}},
                            {{s.plane0, g.pitch, s.height, s.width}, cb, cr});
}

int32_t scaleToBgra(FrameDesc* s, FrameDesc* d, const CoefSet& set, ChromaMode mode,
                    ScaleLines lines, ScaleLines equalLines) {
    completePlanes(s);
    if (const int32_t r = checkColourFrames(*s, *d); r != 0) return r;
    // Every line at its own pitch, the chroma lines at the frame's chroma
    // pitch: a pitch rounded to a multiple of 4 read other lines than the
    // frame's.
    const ptrdiff_t pitch = s->pitch, chromaPitch = chromaPitchOf(*s);
    const PlanarExtent extent(s->width, s->height, static_cast<int32_t>(chromaPitch), mode);
    if (extent.empty()) return E_NOTIMPL;
    const ScaledGeometry g{int64_t{s->height} * 65536 / d->height,
                           ScaledColumns{int64_t{s->width} * 65536 / d->width, extent}, pitch,
                           chromaPitch, d->width / 4};
    (scaledInSse2(*s, *d, g, mode) ? equalLines : lines)(s, d, g, set);
    return 0;
}

}  // namespace

int32_t scalePlanar420ToBgra(FrameDesc* s, FrameDesc* d, const CoefSet& set) {
    return scaleToBgra(s, d, set, kChroma420, &scale420Lines, &equal420Lines);
}
int32_t scalePlanar411ToBgra(FrameDesc* s, FrameDesc* d, const CoefSet& set) {
    return scaleToBgra(s, d, set, kChroma411, &scale411Lines, &equal411Lines);
}

namespace {

using ScaleFn = int32_t (*)(FrameDesc*, FrameDesc*, const CoefSet&);

int32_t scaleWithThreadCoefs(FrameDesc* s, FrameDesc* d, ScaleFn scale) {
    CoefSet set;
    if (const int32_t r = prepareColourConversion(s, *s, *d, &set); r != 0) return r;
    return scale(s, d, set);
}

// Vertical chroma doubling through the image-scaler library into the
// thread's scratch (Cb at its start, Cr half way), then the 4:2:2 converter on
// a copy of the source with those planes. kNoScalerRoad when no scratch of
// pitch x height bytes is to be had; a scaler failure as it comes.
int32_t planar420ToBgraThroughScaler(FrameDesc* s, FrameDesc* d) {
    // A bottom-up source has no scratch of its size to ask for.
    if (s->pitch < 0) return kNoScalerRoad;
    // The 4:2:2 converters take pixel x's chroma from sample x / 2, one past
    // the width / 2 scaled samples at an odd width.
    FrameDesc as422;
    const int32_t r = doublePlanar420Chroma(*s, s->width / 2 + s->width % 2, &as422);
    if (r != 0) return r;
    return convPlanar422ToBgra(&as422, d);
}

}  // namespace

int32_t convPlanar420ToBgra(FrameDesc* s, FrameDesc* d) {
    return scaleWithThreadCoefs(s, d, &scalePlanar420ToBgra);
}

int32_t convPlanar420TwinToBgra(FrameDesc* s, FrameDesc* d) { return convPlanar420ToBgra(s, d); }

int32_t convPlanar411ToBgra(FrameDesc* s, FrameDesc* d) {
    return scaleWithThreadCoefs(s, d, &scalePlanar411ToBgra);
}

int32_t convPlanar420ToBgraHq(FrameDesc* s, FrameDesc* d) {
    completePlanes(s);
    if (sameSize(s, d)) {
        if (const int32_t r = checkColourFrames(*s, *d); r != 0) return r;
        const int32_t r = planar420ToBgraThroughScaler(s, d);
        if (r != kNoScalerRoad) return r;
    }
    return convPlanar420ToBgra(s, d);
}

int32_t convPlanar422ToBgra(FrameDesc* s, FrameDesc* d) {
    CoefSet set;
    if (const int32_t r = prepareColourConversion(s, *s, *d, &set); r != 0) return r;
    int32_t r = yuvToRgbViaEngine(s, d);
    if (r >= 0) return r;
    r = convPlanar422ToBgraMmx(s, d, set);
    if (r >= 0) return r;
    return convPlanarToBgra(s, d, kChroma422, set);
}

namespace {

TLX_TARGET_MMX void planar422AlphaToBgraLines(const FrameDesc* s, const FrameDesc* d,
                                              const CoefSet& set) {
    const IntegerForm form = IntegerForm::of(set, 5);
    const ptrdiff_t pitch = s->pitch, chromaPitch = chromaPitchOf(*s);
    const uint8_t* alpha = planarAlphaPlane(*s);
    const bool sse2 = planar422InSse2(*s, chromaPitch, alpha, *d, s->height);
    for (int32_t y = 0; y < s->height; ++y) {
        uint8_t* out = d->plane0 + static_cast<ptrdiff_t>(y) * d->pitch;
        if (sse2)
            planar422LineToBgraSse2(set, s->plane0 + y * pitch, s->plane1 + y * chromaPitch,
                                    s->plane2 + y * chromaPitch, alpha + y * pitch, out,
                                    s->width / 8 * 8);
        else
            planar422LineToBgra(form, s->plane0 + y * pitch, s->plane1 + y * chromaPitch,
                                s->plane2 + y * chromaPitch, alpha + y * pitch, out, s->width / 8);
    }
    _mm_empty();
}

}  // namespace

int32_t convPlanar422AlphaToBgra(FrameDesc* s, FrameDesc* d) {
    CoefSet set;
    if (const int32_t r = prepareColourConversion(s, *s, *d, &set); r != 0) return r;
    // It converts the source's size; a destination of another size would
    // be written past its edges.
    if (!sameSize(s, d)) return E_NOTIMPL;
    planar422AlphaToBgraLines(s, d, set);
    return 0;
}

}  // namespace tlx
