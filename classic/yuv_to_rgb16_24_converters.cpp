// Planar YUV (4:2:0, 4:1:1, 4:2:2) to Rgb565 and Bgr24 in two stages: the
// source resampled into a packed 4:2:2 scratch frame of the destination's
// size, its width rounded up to a multiple of 8, then one MMX row kernel per
// RGB depth. At equal sizes on x86-64 the steps whose samples lie inside a
// line are made from the planes with the rows' arithmetic, and only the rest
// of the line goes through Yuy2 bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "classic/colour_converter_checks.h"
#include "classic/convert.h"
#include "classic/converters.h"
#include "classic/equal_size_paths.h"
#include "classic/frame_lines.h"
#include "classic/planar_to_packed.h"
#include "classic/yuv_to_rgb16_24.h"
#include "classic/yuv_to_rgb_mmx.h"
#include "frame/frame.h"

namespace tlx {
namespace {

using namespace mmx;

// R in bits 11..15, G in 5..10, B in 0..4 of four words.
struct Rgb565Store {
    static constexpr int32_t kBytesPerPixel = 2;
    TLX_TARGET_MMX static void store(uint8_t* out, const RgbBytes& p) {
        const __m64 r = _mm_slli_pi16(_mm_and_si64(widenLow(p.r), _mm_set1_pi16(0xF8)), 8);
        const __m64 g = _mm_slli_pi16(_mm_and_si64(widenLow(p.g), _mm_set1_pi16(0xFC)), 3);
        const __m64 b = _mm_srli_pi16(widenLow(p.b), 3);
        store64(out, _mm_or_si64(_mm_or_si64(r, g), b));
    }
};

// Bytes B, G, R of four pixels.
struct Bgr24Store {
    static constexpr int32_t kBytesPerPixel = 3;
    TLX_TARGET_MMX static void store(uint8_t* out, const RgbBytes& p) {
        const uint32_t b = uint32_t(_mm_cvtsi64_si32(p.b)), g = uint32_t(_mm_cvtsi64_si32(p.g));
        const uint32_t r = uint32_t(_mm_cvtsi64_si32(p.r));
        for (int i = 0; i < 4; ++i) {
            out[3 * i] = uint8_t(b >> (8 * i));
            out[3 * i + 1] = uint8_t(g >> (8 * i));
            out[3 * i + 2] = uint8_t(r >> (8 * i));
        }
    }
};

template <typename Store>
TLX_TARGET_MMX void yuy2Lines(const uint8_t* source, ptrdiff_t sourcePitch, uint8_t* destination,
                              int32_t lines, int32_t pixels, int32_t pitch, bool bottomUp,
                              const CoefSet& set) {
    const IntegerForm form = IntegerForm::of(set, 0);
    const __m64 lumaMask = _mm_set1_pi16(0xFF);
    const uint32_t groups = uint32_t(pixels) / 4, tail = uint32_t(pixels) % 4;
    for (int32_t i = 0; i < lines; ++i) {
        const uint8_t* in = source + i * sourcePitch;
        uint8_t* out = destination + static_cast<ptrdiff_t>(bottomUp ? lines - 1 - i : i) * pitch;
        // The scratch holds whole steps; a line that has no room for them
        // all gets the pixels of the last step that fit.
        for (uint32_t g = 0; g <= groups; ++g, in += 8, out += 4 * Store::kBytesPerPixel) {
            if (g == groups && tail == 0) break;
            const __m64 yuyv = load64(in);  // Y0 Cb0 Y1 Cr0 Y2 Cb1 Y3 Cr1
            const __m64 uv = _mm_sub_pi16(_mm_srli_pi16(yuyv, 8), _mm_set1_pi16(128));
            const RgbBytes p = form.pixels(_mm_and_si64(yuyv, lumaMask), form.chroma(uv));
            if (g < groups) {
                Store::store(out, p);
            } else {
                uint8_t step[4 * Store::kBytesPerPixel];
                Store::store(step, p);
                std::memcpy(out, step, tail * Store::kBytesPerPixel);
            }
        }
    }
    _mm_empty();
}

using RowKernel = int32_t (*)(const uint8_t*, ptrdiff_t, uint8_t*, int32_t, int32_t, int32_t,
                              int32_t, const CoefSet&);

// The equal-size path of one RGB depth: whole steps from the planes, the
// rest of a line from its Yuy2 bytes.
struct Rgb565Path {
    static constexpr int32_t kBytesPerPixel = 2;
    static constexpr auto planes = &planarLinesToRgb565Sse2;
    static constexpr auto row = &yuy2RowToRgb565Sse2;
};
struct Bgr24Path {
    static constexpr int32_t kBytesPerPixel = 3;
    static constexpr auto planes = &planarLinesToBgr24Sse2;
    static constexpr auto row = &yuy2RowToBgr24Sse2;
};

// The pixels each destination line gets: the rounded-up width where every
// line has room for it and the caller learns the new width, else the width
// (what fits of it on lines narrower than that). A field piece's lines own
// the frame's pitch, not the piece's, and its descriptor is the library's own
// copy, as are those made from a host's views.
int32_t pixelsPerLine(const FrameDesc& d, int64_t w8, int32_t bytesPerPixel) {
    const int64_t fit = lineBytesOf(d) / bytesPerPixel;
    if (fit >= w8 && pieceGeometryOf(d) == nullptr && widthReachesCaller()) return int32_t(w8);
    return int32_t(fit < d.width ? fit : d.width);
}

// Each run of lines into its destination lines as it is read; the MMX state
// is left empty, as the MMX rows leave it.
template <class Path>
TLX_TARGET_MMX int32_t planarToRgbByLine(FrameDesc* s, FrameDesc* d, PlanarChromaMode mode,
                                         int32_t pixels, const CoefSet& set) {
    const bool quarter = mode == kChromaMode411;
    const int32_t r = planarToYuy2BySharedChroma(s, mode, pixels, [&](const SharedChromaLines& l) {
        uint8_t* out[2] = {lineAt(d->plane0, d->pitch, l.first), nullptr};
        if (l.count > 1) out[1] = lineAt(d->plane0, d->pitch, l.first + 1);
        const int32_t direct = std::min(l.direct, pixels);
        Path::planes(set, l.luma, out, l.count, l.cb, l.cr, quarter, direct / 16);
        if (direct == pixels) return;
        for (int32_t i = 0; i < l.count; ++i)
            Path::row(set, l.yuy2[i] + 2 * direct, out[i] + Path::kBytesPerPixel * direct,
                      pixels - direct);
    });
    _mm_empty();
    return r;
}

template <class Path>
int32_t planarToRgbThroughYuy2(FrameDesc* s, FrameDesc* d, PlanarChromaMode mode,
                               RowKernel kernel) {
    constexpr int32_t bytesPerPixel = Path::kBytesPerPixel;
    CoefSet set;
    if (const int32_t r = prepareColourConversion(s, *s, *d, &set); r != 0) return r;

    // The scratch is a Yuy2 frame of the rounded-up width and the
    // destination's height, its lines without gaps.
    const int64_t w8 = (int64_t{d->width} + 7) & ~int64_t{7};
    const int64_t scratchPitch = 2 * w8;
    const uint64_t scratchBytes = uint64_t(scratchPitch) * uint64_t(d->height);
    if (scratchPitch > std::numeric_limits<int32_t>::max() ||
        scratchBytes > uint64_t(std::numeric_limits<ptrdiff_t>::max()))
        return E_FAIL;
    // A source of the scratch's size is decimated at a ratio of 1: one line
    // at a time, each converted while it is in cache.
    if (s->width == w8 && s->height == d->height && equalSizePathsEnabled()) {
        const int32_t pixels = pixelsPerLine(*d, w8, bytesPerPixel);
        const PlaneBytes lines{d->plane0, d->pitch, d->height, int64_t{pixels} * bytesPerPixel};
        if (apartFromPlanarSource(s, mode, lines)) {
            const int32_t r = planarToRgbByLine<Path>(s, d, mode, pixels, set);
            if (r < 0) return r;
            if (pixels == w8) d->width = pixels;
            return 0;
        }
    }
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[size_t(scratchBytes)]);
    if (!scratch) return E_FAIL;
    FrameDesc yuy2{};
    yuy2.width = int32_t(w8);
    yuy2.height = d->height;
    yuy2.pitch = int32_t(scratchPitch);
    yuy2.plane0 = scratch.get();
    yuy2.colourSpace = TLX_CS_YUV422;
    yuy2.layout = TLX_LAYOUT_PACKED;
    if (const int32_t r = planarToYuy2(s, &yuy2, mode); r < 0) return r;

    // The rounded-up width goes back to the caller when every line has room
    // for it; otherwise each line gets only the pixels that fit.
    const int32_t pixels = pixelsPerLine(*d, w8, bytesPerPixel);
    if (pixels == w8) d->width = pixels;
    kernel(scratch.get(), scratchPitch, d->plane0, d->height, pixels, d->pitch, 0, set);
    return 0;
}

int32_t planarToRgb565(FrameDesc* s, FrameDesc* d, PlanarChromaMode mode) {
    return planarToRgbThroughYuy2<Rgb565Path>(s, d, mode, &yuy2ToRgb565);
}
int32_t planarToBgr24(FrameDesc* s, FrameDesc* d, PlanarChromaMode mode) {
    return planarToRgbThroughYuy2<Bgr24Path>(s, d, mode, &yuy2ToBgr24);
}

}  // namespace

int32_t yuy2ToRgb565(const uint8_t* source, ptrdiff_t sourcePitch, uint8_t* destination,
                     int32_t lines, int32_t pixels, int32_t pitch, int32_t bottomUp,
                     const CoefSet& set) {
    yuy2Lines<Rgb565Store>(source, sourcePitch, destination, lines, pixels, pitch, bottomUp != 0,
                           set);
    return 1;
}

int32_t yuy2ToBgr24(const uint8_t* source, ptrdiff_t sourcePitch, uint8_t* destination,
                    int32_t lines, int32_t pixels, int32_t pitch, int32_t bottomUp,
                    const CoefSet& set) {
    yuy2Lines<Bgr24Store>(source, sourcePitch, destination, lines, pixels, pitch, bottomUp != 0,
                          set);
    return 1;
}

int32_t convPlanar420ToBgr24(FrameDesc* s, FrameDesc* d) {
    return planarToBgr24(s, d, kChromaMode420);
}
int32_t convPlanar420TwinToBgr24(FrameDesc* s, FrameDesc* d) { return convPlanar420ToBgr24(s, d); }
int32_t convPlanar420ToRgb565(FrameDesc* s, FrameDesc* d) {
    return planarToRgb565(s, d, kChromaMode420);
}
int32_t convPlanar411ToBgr24(FrameDesc* s, FrameDesc* d) {
    return planarToBgr24(s, d, kChromaMode411);
}
int32_t convPlanar411ToRgb565(FrameDesc* s, FrameDesc* d) {
    return planarToRgb565(s, d, kChromaMode411);
}
int32_t convPlanar422ToBgr24(FrameDesc* s, FrameDesc* d) {
    return planarToBgr24(s, d, kChromaMode422);
}

}  // namespace tlx
