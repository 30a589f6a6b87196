// The planar-to-Yuy2 resampler: an exact-ratio decimator and an 8.8
// fixed-point nearest-neighbour scaler.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "classic/equal_size_paths.h"
#include "classic/frame_lines.h"
#include "classic/packed422_rows.h"
#include "classic/planar_to_packed.h"
#include "frame/frame.h"

namespace tlx {
namespace {

// The sampling rule that the plane bounds and each conversion loop work from, so a mode is
// interpreted in one place.
struct ChromaGeometry {
    int32_t divisor;  // luma samples per chroma sample along a line
    bool halfLines;   // one chroma line per two luma lines
};

// 4:2:0 gives {2, true} and 4:1:1 gives {4, false}; 4:2:2 and unknown values share {2, false}.
ChromaGeometry chromaGeometryOf(int32_t mode) {
    if (mode == kChromaMode411) return {4, false};
    return {2, mode == kChromaMode420};
}

// The planes of the source and the last index of each direction that they
// hold (-1 where they hold nothing).
struct SourcePlanes {
    uint8_t* y;
    uint8_t* cb;
    uint8_t* cr;
    int32_t pitch;
    int32_t chromaPitch;
    ptrdiff_t lastColumn;
    ptrdiff_t lastLine;
    ptrdiff_t lastChromaColumn;
    ptrdiff_t lastChromaLine;

    // A plane can be empty although the frame is not: a 4:2:0 source one line high has 1 / 2 = 0
    // chroma lines, so lastChromaLine is -1. Clamping an index to -1 would read before the plane,
    // so callers test this before sampling.
    bool hasSamples() const {
        return lastColumn >= 0 && lastLine >= 0 && lastChromaColumn >= 0 && lastChromaLine >= 0;
    }
};

SourcePlanes sourcePlanesOf(FrameDesc* s, ChromaGeometry g) {
    // Has to come before the plane pointers are read below.
    completePlanes(s);
    SourcePlanes p{};
    p.y = s->plane0;
    p.cb = s->plane1;
    p.cr = s->plane2;
    p.pitch = s->pitch;
    p.chromaPitch = chromaPitchOf(*s);
    // Negative sizes count as empty, so the last index becomes -1 and hasSamples() fails.
    const int64_t width = std::max(s->width, 0);
    const int64_t height = std::max(s->height, 0);
    // The chroma a line holds is width / 2 (width / 4) samples, as the fill
    // and crop count it, never more than one chroma pitch.
    const int64_t chromaColumns = std::min<int64_t>(width / g.divisor, absInt32(p.chromaPitch));
    const int64_t chromaLines = g.halfLines ? height / 2 : height;
    p.lastColumn = static_cast<ptrdiff_t>(width - 1);
    p.lastLine = static_cast<ptrdiff_t>(height - 1);
    p.lastChromaColumn = static_cast<ptrdiff_t>(chromaColumns - 1);
    p.lastChromaLine = static_cast<ptrdiff_t>(chromaLines - 1);
    return p;
}

// 1, 2 or 4 when source is that many times destination, else 0.
int32_t ratioOf(int32_t source, int32_t destination) {
    // The product is taken in 64 bits, as four times a large destination size would overflow
    // int32_t.
    for (int32_t r : {1, 2, 4})
        if (int64_t(source) == int64_t(r) * destination) return r;
    return 0;
}

// Every pair the resampler writes is in Yuy2 order.
inline void storePair(uint8_t* out, uint8_t y0, uint8_t cb, uint8_t y1, uint8_t cr) {
    storePackedPair<PackedOrder::kYuy2>(out, y0, cb, y1, cr);
}

// Rounds down: 10, 11, 11, 11 sum to 43 and give 10.
template <int N>
inline uint8_t truncatedMean(const uint8_t* p) {
    unsigned sum = 0;
    for (int i = 0; i < N; ++i) sum += p[i];
    return static_cast<uint8_t>(sum / N);
}

inline uint8_t atLeast16(uint8_t v) { return v < 16 ? uint8_t{16} : v; }

// One destination line of the decimator: N luma samples per pixel, chroma
// column k x N (or (k / 2) x N for 4:1:1), held at the source's last column.
template <int N, bool Quarter>
void decimateLine(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                  ptrdiff_t pairs, ptrdiff_t lastChroma) {
    // Pairs whose chroma column lies inside the line run without a clamp.
    const ptrdiff_t inside =
        std::min(pairs, Quarter ? 2 * (lastChroma / N) + 2 : lastChroma / N + 1);
    // Luma needs no clamp in either loop: the ratio is exact, so N x 2 x pairs never exceeds the
    // source width.
    for (ptrdiff_t k = 0; k < inside; ++k) {
        const ptrdiff_t c = Quarter ? (k / 2) * N : k * N;
        storePair(out + 4 * k, atLeast16(truncatedMean<N>(y + 2 * k * N)), cb[c],
                  atLeast16(truncatedMean<N>(y + (2 * k + 1) * N)), cr[c]);
    }
    // Reached, for example, by 4:1:1 of width 6 at a ratio of 1: one chroma sample serves pairs 0
    // and 1, and pair 2 repeats it.
    for (ptrdiff_t k = inside; k < pairs; ++k) {
        storePair(out + 4 * k, atLeast16(truncatedMean<N>(y + 2 * k * N)), cb[lastChroma],
                  atLeast16(truncatedMean<N>(y + (2 * k + 1) * N)), cr[lastChroma]);
    }
}

using DecimateLineFn = void (*)(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, ptrdiff_t,
                                ptrdiff_t);

// The ratio is resolved once per frame, so N is a constant inside the pixel loops. Callers have
// already excluded ratios other than 1, 2 and 4.
template <bool Quarter>
DecimateLineFn decimateLineFor(int32_t ratio) {
    if (ratio == 4) return &decimateLine<4, Quarter>;
    if (ratio == 2) return &decimateLine<2, Quarter>;
    return &decimateLine<1, Quarter>;
}

}  // namespace

int32_t planarToYuy2Decimate(FrameDesc* s, FrameDesc* d, int32_t mode) {
    const ChromaGeometry g = chromaGeometryOf(mode);
    const SourcePlanes src = sourcePlanesOf(s, g);
    const int32_t vd = ratioOf(s->height, d->height);
    const int32_t hd = ratioOf(s->width, d->width);
    // The two directions are tested separately, so 1 with 4 is accepted here, though planarToYuy2
    // sends such a mix to the scaler.
    if (vd == 0 || hd == 0) return E_FAIL;
    const ptrdiff_t pairs = d->width / 2;
    if (d->height < 1 || pairs < 1) return 0;
    if (!src.hasSamples()) return E_NOTIMPL;
    const DecimateLineFn line =
        g.divisor == 4 ? decimateLineFor<true>(hd) : decimateLineFor<false>(hd);
    for (int32_t y = 0; y < d->height; ++y) {
        const ptrdiff_t chromaLine = std::min<ptrdiff_t>(
            g.halfLines ? ptrdiff_t(y / 2) * vd : ptrdiff_t(y) * vd, src.lastChromaLine);
        line(lineAt(src.y, src.pitch, ptrdiff_t(y) * vd),
             lineAt(src.cb, src.chromaPitch, chromaLine),
             lineAt(src.cr, src.chromaPitch, chromaLine), lineAt(d->plane0, d->pitch, y), pairs,
             src.lastChromaColumn);
    }
    return 0;
}

int32_t planarToYuy2Scale(FrameDesc* s, FrameDesc* d, int32_t mode) {
    if (d->width == 0 || d->height == 0) return E_NOTIMPL;
    const ChromaGeometry g = chromaGeometryOf(mode);
    const SourcePlanes src = sourcePlanesOf(s, g);
    // Source columns per destination pixel, times 256: 640 to 480 gives 341, the fraction being
    // dropped. Zero divisors were turned away above.
    const int64_t hstep = int64_t(s->width) * 256 / d->width;
    const int64_t vstep = int64_t(s->height) * 256 / d->height;
    const ptrdiff_t pairs = d->width / 2;
    if (d->height < 1 || pairs < 1) return 0;
    if (!src.hasSamples()) return E_NOTIMPL;
    // Reducing by more than 2 averages 4 luma samples, by more than 1 two.
    const int taps = hstep > 512 ? 4 : hstep > 256 ? 2 : 1;
    for (int32_t y = 0; y < d->height; ++y) {
        const uint8_t* yLine =
            lineAt(src.y, src.pitch, std::min<int64_t>(y * vstep / 256, src.lastLine));
        const int64_t c = g.halfLines ? y / 2 : y;
        const int64_t chromaLine = std::min<int64_t>(c * vstep / 256, src.lastChromaLine);
        const uint8_t* cbLine = lineAt(src.cb, src.chromaPitch, chromaLine);
        const uint8_t* crLine = lineAt(src.cr, src.chromaPitch, chromaLine);
        uint8_t* out = lineAt(d->plane0, d->pitch, y);
        // Each tap is clamped separately, so a window crossing the right edge repeats the last
        // sample. Reducing 5 columns to 2 uses 4 taps, and the second pixel averages columns 2, 3,
        // 4 and 4.
        auto luma = [&](int64_t column) {
            unsigned sum = 0;
            for (int i = 0; i < taps; ++i)
                sum += yLine[std::min<int64_t>(column + i, src.lastColumn)];
            return static_cast<uint8_t>(sum / unsigned(taps));
        };
        for (ptrdiff_t k = 0; k < pairs; ++k) {
            // Position of the pair's first pixel in 1/256 columns. With hstep 341, pair 3 starts
            // at 2046: its luma windows begin at columns 7 and 9, and its 4:2:0 chroma comes from
            // column 3.
            const int64_t p = 2 * int64_t(k) * hstep;
            const int64_t chromaColumn =
                std::min<int64_t>(p / g.divisor / 256, src.lastChromaColumn);
            storePair(out + 4 * k, luma(p / 256), cbLine[chromaColumn], luma((p + hstep) / 256),
                      crLine[chromaColumn]);
        }
    }
    return 0;
}

int32_t planarToYuy2BySharedChroma(FrameDesc* s, int32_t mode, int64_t maxDirect,
                                   const std::function<void(const SharedChromaLines&)>& rows) {
    if (s->width == 0 || s->height == 0) return E_NOTIMPL;
    const ChromaGeometry g = chromaGeometryOf(mode);
    const SourcePlanes src = sourcePlanesOf(s, g);
    const ptrdiff_t pairs = s->width / 2;
    if (s->height < 1 || pairs < 1) return 0;
    if (!src.hasSamples()) return E_NOTIMPL;
    // The extra 32 bytes keep the promise in SharedChromaLines that a line can be read past its
    // end.
    const size_t lineBytes = size_t(4) * size_t(pairs) + 32;
    std::unique_ptr<uint8_t[]> buffers(new (std::nothrow) uint8_t[2 * lineBytes]);
    if (!buffers) return E_FAIL;
    // Steps of 8 pairs whose chroma lies inside the line; the rest as the
    // decimator holds it.
    const bool quarter = g.divisor == 4;
    const ptrdiff_t last = src.lastChromaColumn;
    // Width 70 in 4:2:0 has 35 pairs: 4 steps cover 32 of them and the decimator takes the last 3.
    const ptrdiff_t steps = std::min(pairs, quarter ? 2 * last + 2 : last + 1) / 8;
    const ptrdiff_t done = 8 * steps, chromaDone = quarter ? done / 2 : done;
    // Pixels, not pairs, rounded down to whole steps. With width 70 and maxDirect 50 this is 48,
    // leaving one step from byte 96 of the buffer and the 3 tail pairs from byte 128.
    const ptrdiff_t direct = std::min<int64_t>(2 * done, std::max<int64_t>(maxDirect, 0) & ~15);
    const ptrdiff_t chromaDirect = quarter ? direct / 4 : direct / 2;
    const DecimateLineFn rest = quarter ? &decimateLine<1, true> : &decimateLine<1, false>;
    for (int32_t y = 0; y < s->height;) {
        SharedChromaLines l{};
        l.first = y;
        // An odd last line of 4:2:0 forms a run of its own.
        l.count = g.halfLines && y + 1 < s->height ? 2 : 1;
        const ptrdiff_t chromaLine =
            std::min<ptrdiff_t>(g.halfLines ? y / 2 : y, src.lastChromaLine);
        l.cb = lineAt(src.cb, src.chromaPitch, chromaLine);
        l.cr = lineAt(src.cr, src.chromaPitch, chromaLine);
        l.direct = int32_t(direct);
        for (int32_t i = 0; i < l.count; ++i) {
            const uint8_t* yLine = lineAt(src.y, src.pitch, y + i);
            uint8_t* line = buffers.get() + size_t(i) * lineBytes;
            l.luma[i] = yLine;
            l.yuy2[i] = line;
            // The planes cover every pair, so the buffer is left unwritten and yuy2 holds nothing
            // to read.
            if (direct == 2 * pairs) continue;
            planarLineToYuy2Sse2(yLine + direct, l.cb + chromaDirect, l.cr + chromaDirect,
                                 line + 2 * direct, steps - direct / 16, quarter);
            // The last chroma index is relative to the advanced pointers and can be -1. In 4:1:1
            // of width 34 the steps use all 8 chroma samples, so the remaining pair reads index -1
            // from sample 8, which is sample 7, the line's last.
            rest(yLine + 2 * done, l.cb + chromaDone, l.cr + chromaDone, line + 4 * done,
                 pairs - done, last - chromaDone);
        }
        // The callback must finish with the lines before it returns, because the next run
        // overwrites the same buffers.
        rows(l);
        y += l.count;
    }
    return 0;
}

bool apartFromPlanarSource(FrameDesc* s, int32_t mode, const PlaneBytes& destination) {
    const ChromaGeometry g = chromaGeometryOf(mode);
    const SourcePlanes src = sourcePlanesOf(s, g);
    // Last index plus one gives the count back, so an empty plane is passed with an extent of 0.
    const int64_t chromaLines = src.lastChromaLine + 1, chromaBytes = src.lastChromaColumn + 1;
    return destinationApart(destination, {{src.y, src.pitch, src.lastLine + 1, src.lastColumn + 1},
                                          {src.cb, src.chromaPitch, chromaLines, chromaBytes},
                                          {src.cr, src.chromaPitch, chromaLines, chromaBytes}});
}

int32_t planarToYuy2(FrameDesc* s, FrameDesc* d, int32_t mode) {
    if (d->width == 0 || d->height == 0) return E_NOTIMPL;
    const int32_t vr = ratioOf(s->height, d->height);
    const int32_t hr = ratioOf(s->width, d->width);
    // Both directions must reduce. 640 x 480 to 320 x 480 has ratios 2 and 1 and goes to the
    // scaler, where hstep 512 selects two taps and luma is not raised to 16.
    const bool reduces = (vr == 2 || vr == 4) && (hr == 2 || hr == 4);
    if (reduces || sameSize(s, d)) return planarToYuy2Decimate(s, d, mode);
    return planarToYuy2Scale(s, d, mode);
}

}  // namespace tlx
