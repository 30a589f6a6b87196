// YUV layout converters into packed 4:2:2 and the alpha layouts: from packed
// Y, Cb, Cr, A (also into planar 4:2:2, and into 4:2:0 with the chroma
// halved by the image scaler), from planar 4:1:1 and 4:2:2, and the
// alpha-plane forms that convert the colour through another converter.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "classic/converters.h"
#include "classic/equal_size_paths.h"
#include "classic/frame_lines.h"
#include "classic/packed422_rows.h"
#include "classic/planar_to_packed.h"
#include "classic/scaler_chroma.h"
#include "frame/fill.h"
#include "frame/frame.h"

namespace tlx {
namespace {

inline uint8_t roundingAverage(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a + b + 1) >> 1);
}

// Packed Y, Cb, Cr, A pairs into packed 4:2:2: both lumas, the pair's chroma
// averaged with rounding, alpha dropped.
template <PackedOrder Order>
int32_t yuv444ToPacked(const FrameDesc* s, const FrameDesc* d) {
    if (!sameSize(s, d)) return E_NOTIMPL;
    const ptrdiff_t pairs = d->width / 2;
    const int64_t lines = d->height;
    const ptrdiff_t stepped = equalSizeSteps(pairs, 8, {d->plane0, d->pitch, lines, 4 * pairs},
                                             {{s->plane0, s->pitch, lines, 8 * pairs}});
    for (int32_t line = 0; line < d->height; ++line) {
        const uint8_t* in = lineAt(s->plane0, s->pitch, line);
        uint8_t* out = lineAt(d->plane0, d->pitch, line);
        if (stepped > 0) yuvaLineToPackedSse2(in, out, stepped, Order == PackedOrder::kUyvy);
        for (ptrdiff_t k = stepped; k < pairs; ++k) {
            const uint8_t* p = in + 8 * k;
            storePackedPair<Order>(out + 4 * k, p[0], roundingAverage(p[1], p[5]), p[4],
                                   roundingAverage(p[2], p[6]));
        }
    }
    return 0;
}

// Planar 4:2:2 of equal size into packed 4:2:2, 8 pixels per step.
template <PackedOrder Order>
int32_t planar422ToPacked(FrameDesc* s, const FrameDesc* d) {
    if (!sameSize(s, d)) return E_NOTIMPL;
    completePlanes(s);
    const ptrdiff_t pairs = 4 * ptrdiff_t(s->width / 8);
    const int32_t chromaPitch = chromaPitchOf(*s);
    const int64_t lines = s->height;
    const ptrdiff_t stepped = equalSizeSteps(pairs, 8, {d->plane0, d->pitch, lines, 4 * pairs},
                                             {{s->plane0, s->pitch, lines, 2 * pairs},
                                              {s->plane1, chromaPitch, lines, pairs},
                                              {s->plane2, chromaPitch, lines, pairs}});
    for (int32_t line = 0; line < s->height; ++line) {
        const uint8_t* y = lineAt(s->plane0, s->pitch, line);
        const uint8_t* cb = lineAt(s->plane1, chromaPitch, line);
        const uint8_t* cr = lineAt(s->plane2, chromaPitch, line);
        uint8_t* out = lineAt(d->plane0, d->pitch, line);
        if (stepped > 0) packLineSse2(y, cb, cr, out, stepped, Order == PackedOrder::kUyvy, false);
        packPairs<Order>(y + 2 * stepped, cb + stepped, cr + stepped, out + 4 * stepped,
                         pairs - stepped);
    }
    return 0;
}

// Planar 4:1:1 of equal size into packed 4:2:2, whole groups of 4 pixels
// (one Cb and one Cr each); the pixels of a last partial group are left
// alone, so no write passes the line.
template <PackedOrder Order>
int32_t planar411ToPacked(FrameDesc* s, FrameDesc* d) {
    if (!sameSize(s, d)) return E_NOTIMPL;
    completePlanes(s);
    const ptrdiff_t groups = s->width / 4;
    const int32_t chromaPitch = chromaPitchOf(*s);
    const int64_t lines = s->height;
    // Pairs in steps of 8, so whole groups.
    const ptrdiff_t stepped =
        equalSizeSteps(2 * groups, 8, {d->plane0, d->pitch, lines, 8 * groups},
                       {{s->plane0, s->pitch, lines, 4 * groups},
                        {s->plane1, chromaPitch, lines, groups},
                        {s->plane2, chromaPitch, lines, groups}});
    for (int32_t line = 0; line < s->height; ++line) {
        const uint8_t* y = lineAt(s->plane0, s->pitch, line);
        const uint8_t* cb = lineAt(s->plane1, chromaPitch, line);
        const uint8_t* cr = lineAt(s->plane2, chromaPitch, line);
        uint8_t* out = lineAt(d->plane0, d->pitch, line);
        if (stepped > 0) packLineSse2(y, cb, cr, out, stepped, Order == PackedOrder::kUyvy, true);
        packGroups411<Order>(y + 2 * stepped, cb + stepped / 2, cr + stepped / 2, out + 4 * stepped,
                             groups - stepped / 2);
    }
    return 0;
}

// The quality-2 4:1:1 line: 180 chroma samples to 360 pairs, every other
// pair taken between two samples with the taps -1, 9, 9, -1 (sixteenths).
constexpr int32_t kHqWidth = 720;
constexpr ptrdiff_t kHqSamples = kHqWidth / 4;
constexpr ptrdiff_t kHqPairs = kHqWidth / 2;

void expandHq411(const uint8_t* c, uint8_t* out) {
    out[0] = out[1] = c[0];
    out[2] = out[3] = c[1];
    for (ptrdiff_t k = 2; k < kHqSamples - 2; ++k) {
        const int sum = -c[k - 1] + 9 * c[k] + 9 * c[k + 1] - c[k + 2];
        out[2 * k] = c[k];
        out[2 * k + 1] = static_cast<uint8_t>(sum < 0 ? 0 : std::min(sum >> 4, 255));
    }
    out[kHqPairs - 4] = out[kHqPairs - 3] = c[kHqSamples - 2];
    out[kHqPairs - 2] = out[kHqPairs - 1] = c[kHqSamples - 1];
}

template <PackedOrder Order>
int32_t planar411ToPackedHq(FrameDesc* s, FrameDesc* d, ConverterFn ordinary) {
    if (s->width != kHqWidth || d->width != kHqWidth || s->height != d->height)
        return ordinary(s, d);
    completePlanes(s);
    const int32_t chromaPitch = chromaPitchOf(*s);
    alignas(64) uint8_t cb[kHqPairs];
    alignas(64) uint8_t cr[kHqPairs];
    for (int32_t line = 0; line < s->height; ++line) {
        expandHq411(lineAt(s->plane1, chromaPitch, line), cb);
        expandHq411(lineAt(s->plane2, chromaPitch, line), cr);
        packPairs<Order>(lineAt(s->plane0, s->pitch, line), cb, cr,
                         lineAt(d->plane0, d->pitch, line), kHqPairs);
    }
    return 0;
}

// `frame` read with another layout: the same planes, another FormatIndex.
FrameDesc withLayout(const FrameDesc& frame, int32_t layout) {
    FrameDesc f = frame;
    f.layout = layout;
    return f;
}

}  // namespace

int32_t convYuv444ToUyvy(FrameDesc* s, FrameDesc* d) {
    return yuv444ToPacked<PackedOrder::kUyvy>(s, d);
}
int32_t convYuv444ToYuy2(FrameDesc* s, FrameDesc* d) {
    return yuv444ToPacked<PackedOrder::kYuy2>(s, d);
}

int32_t convYuv444ToPlanar422(FrameDesc* s, FrameDesc* d) {
    if (!sameSize(s, d)) return E_NOTIMPL;
    completePlanes(d);
    const ptrdiff_t pairs = 4 * ptrdiff_t(s->width / 8);
    const int32_t chromaPitch = chromaPitchOf(*d);
    const int64_t lines = s->height;
    const ptrdiff_t stepped = pairs >= 8 && equalSizePathsEnabled() &&
                                      destinationsApart({{d->plane0, d->pitch, lines, 2 * pairs},
                                                         {d->plane1, chromaPitch, lines, pairs},
                                                         {d->plane2, chromaPitch, lines, pairs}},
                                                        {{s->plane0, s->pitch, lines, 8 * pairs}})
                                  ? pairs & ~ptrdiff_t{7}
                                  : 0;
    for (int32_t line = 0; line < s->height; ++line) {
        const uint8_t* in = lineAt(s->plane0, s->pitch, line);
        uint8_t* y = lineAt(d->plane0, d->pitch, line);
        uint8_t* cb = lineAt(d->plane1, chromaPitch, line);
        uint8_t* cr = lineAt(d->plane2, chromaPitch, line);
        if (stepped > 0) yuvaLineToPlanar422Sse2(in, y, cb, cr, stepped);
        for (ptrdiff_t k = stepped; k < pairs; ++k) {
            const uint8_t* p = in + 8 * k;
            y[2 * k] = p[0];
            y[2 * k + 1] = p[4];
            cb[k] = roundingAverage(p[1], p[5]);
            cr[k] = roundingAverage(p[2], p[6]);
        }
    }
    return 0;
}

int32_t convYuv444ToPlanar420(FrameDesc* s, FrameDesc* d) {
    if (!sameSize(s, d)) return E_NOTIMPL;
    completePlanes(d);
    // The 4:2:2 step writes the chroma of whole steps of 8 pixels; the scaler
    // halves just those samples, so none it reads is left from before.
    const int32_t samples = 4 * (d->width / 8);
    ScratchChroma scratch;
    if (!takeScratchChroma(d->pitch, d->height, samples, &scratch)) return E_FAIL;
    FrameDesc as422 = *d;
    as422.colourSpace = TLX_CS_YUV422;
    as422.plane1 = scratch.cb;
    as422.plane2 = scratch.cr;
    convYuv444ToPlanar422(s, &as422);
    const int32_t chromaLines = d->height / 2;
    if (samples == 0 || chromaLines <= 0) return 0;
    const int32_t chromaPitch = chromaPitchOf(*d);
    const int32_t r = scaleChromaLines(scratch.cb, d->height, scratch.pitch, d->plane1, chromaLines,
                                       chromaPitch, samples, d->fieldOrder);
    if (r < 0) return r;
    return scaleChromaLines(scratch.cr, d->height, scratch.pitch, d->plane2, chromaLines,
                            chromaPitch, samples, d->fieldOrder);
}

// The 16-pixel forms and the 4-pixel form share one body: it steps by whole
// groups of 4, which covers every multiple of 16 as well.
int32_t convPlanar411ToYuy2Mmx(FrameDesc* s, FrameDesc* d) {
    return planar411ToPacked<PackedOrder::kYuy2>(s, d);
}
int32_t convPlanar411ToUyvyMmx(FrameDesc* s, FrameDesc* d) {
    return planar411ToPacked<PackedOrder::kUyvy>(s, d);
}
int32_t convPlanar411ToYuy2Scalar(FrameDesc* s, FrameDesc* d) {
    return planar411ToPacked<PackedOrder::kYuy2>(s, d);
}

int32_t convPlanar411ToYuy2(FrameDesc* s, FrameDesc* d) {
    const ConverterFn sameSizeBody =
        s->width % 16 == 0 ? &convPlanar411ToYuy2Mmx : &convPlanar411ToYuy2Scalar;
    return planarToPacked<PackedOrder::kYuy2>(s, d, kChromaMode411, sameSizeBody);
}

// Widths off the 16-pixel step are written in Uyvy order directly rather
// than as Yuy2 swapped afterwards: the swap would also turn the untouched
// last pair of a width of 4k + 2.
int32_t convPlanar411ToUyvy(FrameDesc* s, FrameDesc* d) {
    const ConverterFn sameSizeBody =
        s->width % 16 == 0 ? &convPlanar411ToUyvyMmx : &planar411ToPacked<PackedOrder::kUyvy>;
    return planarToPacked<PackedOrder::kUyvy>(s, d, kChromaMode411, sameSizeBody);
}

int32_t convPlanar411ToYuy2Hq(FrameDesc* s, FrameDesc* d) {
    return planar411ToPackedHq<PackedOrder::kYuy2>(s, d, &convPlanar411ToYuy2);
}

int32_t convPlanar411ToUyvyHq(FrameDesc* s, FrameDesc* d) {
    return planar411ToPackedHq<PackedOrder::kUyvy>(s, d, &convPlanar411ToUyvy);
}

int32_t convPlanar422ToYuy2(FrameDesc* s, FrameDesc* d) {
    return planar422ToPacked<PackedOrder::kYuy2>(s, d);
}
int32_t convPlanar422ToUyvy(FrameDesc* s, FrameDesc* d) {
    return planar422ToPacked<PackedOrder::kUyvy>(s, d);
}

int32_t convPlanar422AlphaToUyvy(FrameDesc* s, FrameDesc* d) {
    FrameDesc colour = withLayout(*s, TLX_LAYOUT_PLANAR3);
    return convPlanar422ToUyvy(&colour, d);
}

int32_t convPlanar422AlphaToUyvyAlpha(FrameDesc* s, FrameDesc* d) {
    FrameDesc colourSource = withLayout(*s, TLX_LAYOUT_PLANAR3);
    FrameDesc colourDestination = withLayout(*d, TLX_LAYOUT_UYVY);
    const int32_t r = convPlanar422ToUyvy(&colourSource, &colourDestination);
    if (r < 0) return r;
    completePlanes(d);
    copyLines(planarAlphaPlane(*s), s->pitch, d->plane1, chromaPitchOf(*d), d->width, d->height);
    return 0;
}

int32_t convPlanar422AlphaToPlanar422(FrameDesc* s, FrameDesc* d) {
    FrameDesc colour = withLayout(*s, TLX_LAYOUT_PLANAR3);
    return copyPlanar422(&colour, d);
}

int32_t convToUyvyAlpha(FrameDesc* s, FrameDesc* d) {
    FrameDesc colour = withLayout(*d, TLX_LAYOUT_UYVY);
    const int32_t r = TlxConvert(s, &colour, 10000);
    if (r < 0) return r;
    completePlanes(d);
    fillPlaneBytes(255, PlaneSpan{d->width, d->height, chromaPitchOf(*d), d->plane1});
    return 0;
}

int32_t convToPlanar422Alpha(FrameDesc* s, FrameDesc* d) {
    completePlanes(d);
    FrameDesc colour = withLayout(*d, TLX_LAYOUT_PLANAR3);
    const int32_t r = TlxConvert(s, &colour, 10000);
    if (r < 0) return r;
    // Where every reader of the layout finds it, wherever the chroma lies.
    fillPlaneBytes(255, PlaneSpan{d->width, d->height, d->pitch, planarAlphaPlane(*d)});
    return 0;
}

}  // namespace tlx
