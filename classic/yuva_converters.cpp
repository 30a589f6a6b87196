// Converters to packed Y, Cb, Cr, A: packed 4:2:2 repacked, 4:2:0 chroma
// repeated (or, in quality class 2, doubled in height by the image scaler),
// 4:2:2 and 4:1:1 chroma interpolated along the line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "classic/converters.h"
#include "classic/equal_size_paths.h"
#include "classic/frame_lines.h"
#include "classic/packed422_rows.h"
#include "classic/scaler_chroma.h"
#include "frame/frame.h"

namespace tlx {
namespace {

// The interpolating converters keep one expanded chroma line on the stack.
constexpr int32_t kMaxInterpolatedWidth = 1920;

// One pixel as one little-endian word (bytes Y, Cb, Cr, A), which the
// compiler widens and stores a vector at a time.
inline void storeYuva(uint8_t* out, uint8_t y, uint8_t cb, uint8_t cr, uint8_t a) {
    const uint32_t v = uint32_t(y) | uint32_t(cb) << 8 | uint32_t(cr) << 16 | uint32_t(a) << 24;
    std::memcpy(out, &v, sizeof v);
}

// Packed 4:2:2 pairs to two Yuva pixels each; lines by the signed height.
template <PackedOrder Order>
int32_t unpackPackedToYuva(const FrameDesc* s, const FrameDesc* d) {
    if (!sameSize(s, d)) return E_NOTIMPL;
    // Byte offsets of Y0, Cb, Y1, Cr within a pair.
    constexpr int y0 = Order == PackedOrder::kYuy2 ? 0 : 1;
    constexpr int cb = Order == PackedOrder::kYuy2 ? 1 : 0;
    constexpr int y1 = Order == PackedOrder::kYuy2 ? 2 : 3;
    constexpr int cr = Order == PackedOrder::kYuy2 ? 3 : 2;
    const uint8_t a = alphaValueOf(*d);
    const ptrdiff_t pairs = d->width / 2;
    const int64_t lines = d->height;
    const ptrdiff_t stepped =
        equalSizeSteps(pairs, 4, {d->plane0, d->pitch, lines, 8 * int64_t{pairs}},
                       {{s->plane0, s->pitch, lines, 4 * int64_t{pairs}}});
    for (int32_t line = 0; line < d->height; ++line) {
        const uint8_t* in = lineAt(s->plane0, s->pitch, line);
        uint8_t* out = lineAt(d->plane0, d->pitch, line);
        if (stepped > 0) packedLineToYuvaSse2(in, out, a, stepped, Order == PackedOrder::kUyvy);
        for (ptrdiff_t k = stepped; k < pairs; ++k) {
            const uint8_t* p = in + 4 * k;
            storeYuva(out + 8 * k, p[y0], p[cb], p[cr], a);
            storeYuva(out + 8 * k + 4, p[y1], p[cb], p[cr], a);
        }
    }
    return 0;
}

// Pixels begin..end-1 of luma with chroma lines already expanded to one
// sample per pixel; whole steps of 16 from `begin` in SSE2 where `steps`.
void mergeYuva(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t a, uint8_t* out,
               ptrdiff_t begin, ptrdiff_t end, bool steps) {
    ptrdiff_t x = begin;
    if (steps && end - begin >= 16) {
        const ptrdiff_t whole = (end - begin) & ~ptrdiff_t{15};
        yuvaLineSse2(y + x, cb + x, cr + x, a, out + 4 * x, whole);
        x += whole;
    }
    for (; x < end; ++x) storeYuva(out + 4 * x, y[x], cb[x], cr[x], a);
}

// The tap sum of four samples around a position between c[m] and c[m + 1],
// floored by 32 and clamped to a byte. The sum lies in -1020..9180, so the
// bias of 1024 keeps the shift on non-negative values.
template <int T0, int T1, int T2, int T3>
inline uint8_t interpolate(const uint8_t* c, ptrdiff_t m) {
    const int sum = T0 * c[m - 1] + T1 * c[m] + T2 * c[m + 1] + T3 * c[m + 2];
    return static_cast<uint8_t>(std::clamp(((sum + 1024) >> 5) - 32, 0, 255));
}

// The samples at each end of a line that are repeated, not interpolated.
constexpr ptrdiff_t kRepeated422 = 4, kRepeated411 = 2;

// The interpolated samples of a line: those from `head` up to `tail`.
struct Interpolated {
    ptrdiff_t head, tail;
};
Interpolated interpolatedOf(ptrdiff_t samples, ptrdiff_t repeated) {
    const ptrdiff_t head = std::min(repeated, samples);
    return {head, std::max(head, samples - repeated)};
}

// 4:2:2 samples c[0..samples) to two per sample: the first and last four
// samples repeated, the others followed by their half-position value; the
// samples skipFrom..skipTo-1 left to the caller, the rest in SSE2 steps
// where `steps`.
void expand422(const uint8_t* c, uint8_t* out, ptrdiff_t samples, bool steps, ptrdiff_t skipFrom,
               ptrdiff_t skipTo) {
    const Interpolated r = interpolatedOf(samples, kRepeated422);
    for (ptrdiff_t m = 0; m < r.head; ++m) out[2 * m] = out[2 * m + 1] = c[m];
    ptrdiff_t m = r.head;
    const auto upTo = [&](ptrdiff_t end) {
        if (steps) m = expand422StepsSse2(c, out, m, end);
        for (; m < end; ++m) {
            out[2 * m] = c[m];
            out[2 * m + 1] = interpolate<-2, 18, 18, -2>(c, m);
        }
    };
    upTo(skipFrom);
    m = std::max(m, skipTo);
    upTo(r.tail);
    for (ptrdiff_t m = r.tail; m < samples; ++m) out[2 * m] = out[2 * m + 1] = c[m];
}

// 4:1:1 samples to four per sample: the first and last two samples repeated,
// the others followed by their quarter, half and three-quarter values.
void expand411(const uint8_t* c, uint8_t* out, ptrdiff_t samples, bool steps, ptrdiff_t skipFrom,
               ptrdiff_t skipTo) {
    const Interpolated r = interpolatedOf(samples, kRepeated411);
    auto repeat = [&](ptrdiff_t m) {
        out[4 * m] = out[4 * m + 1] = out[4 * m + 2] = out[4 * m + 3] = c[m];
    };
    for (ptrdiff_t m = 0; m < r.head; ++m) repeat(m);
    ptrdiff_t m = r.head;
    const auto upTo = [&](ptrdiff_t end) {
        if (steps) m = expand411StepsSse2(c, out, m, end);
        for (; m < end; ++m) {
            out[4 * m] = c[m];
            out[4 * m + 1] = interpolate<-2, 27, 8, -1>(c, m);
            out[4 * m + 2] = interpolate<-2, 18, 18, -2>(c, m);
            out[4 * m + 3] = interpolate<-1, 8, 27, -2>(c, m);
        }
    };
    upTo(skipFrom);
    m = std::max(m, skipTo);
    upTo(r.tail);
    for (ptrdiff_t m = r.tail; m < samples; ++m) repeat(m);
}

using ExpandFn = void (*)(const uint8_t*, uint8_t*, ptrdiff_t, bool, ptrdiff_t, ptrdiff_t);
using FusedFn = ptrdiff_t (*)(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t, uint8_t*,
                              ptrdiff_t, ptrdiff_t);

// Groups of GroupPixels pixels, each group's chroma samples expanded along
// the line; lines by the magnitude of the source height.
template <int32_t ChromaDivisor, int32_t GroupPixels>
int32_t interpolateToYuva(FrameDesc* s, const FrameDesc* d, ExpandFn expand, FusedFn fused,
                          ptrdiff_t repeated) {
    if (s->width > kMaxInterpolatedWidth || !sameSize(s, d)) return E_FAIL;
    completePlanes(s);
    const uint32_t lines = absInt32(s->height);
    const ptrdiff_t pixels = GroupPixels * ptrdiff_t(s->width / GroupPixels);
    if (pixels <= 0) return 0;
    const ptrdiff_t samples = pixels / ChromaDivisor;
    const int32_t chromaPitch = chromaPitchOf(*s);
    const uint8_t a = alphaValueOf(*d);
    alignas(64) uint8_t cb[kMaxInterpolatedWidth];
    alignas(64) uint8_t cr[kMaxInterpolatedWidth];
    const bool steps = equalSizePathsEnabled();
    const int64_t chromaLines = lines, chromaBytes = samples;
    const ptrdiff_t stepped =
        equalSizeSteps(pixels, 16, {d->plane0, d->pitch, lines, 4 * int64_t{pixels}},
                       {{s->plane0, s->pitch, lines, pixels},
                        {s->plane1, chromaPitch, chromaLines, chromaBytes},
                        {s->plane2, chromaPitch, chromaLines, chromaBytes}});
    // The interpolated samples, where they span a step of 8 (the last step
    // ends at the tail), go straight from the planes to the destination.
    const Interpolated r = interpolatedOf(samples, repeated);
    ptrdiff_t from = r.head, to = r.head;
    if (stepped > 0 && r.tail - r.head >= 8) to = r.tail;
    for (uint32_t line = 0; line < lines; ++line) {
        const uint8_t* y = lineAt(s->plane0, s->pitch, line);
        const uint8_t* cbLine = lineAt(s->plane1, chromaPitch, line);
        const uint8_t* crLine = lineAt(s->plane2, chromaPitch, line);
        uint8_t* out = lineAt(d->plane0, d->pitch, line);
        expand(cbLine, cb, samples, steps, from, to);
        expand(crLine, cr, samples, steps, from, to);
        if (to > from) fused(y, cbLine, crLine, a, out, from, to);
        mergeYuva(y, cb, cr, a, out, 0, ChromaDivisor * from, stepped > 0);
        mergeYuva(y, cb, cr, a, out, ChromaDivisor * to, pixels, stepped > 0);
    }
    return 0;
}

}  // namespace

int32_t convUyvyToYuva(FrameDesc* s, FrameDesc* d) {
    return unpackPackedToYuva<PackedOrder::kUyvy>(s, d);
}
int32_t convYuy2ToYuva(FrameDesc* s, FrameDesc* d) {
    return unpackPackedToYuva<PackedOrder::kYuy2>(s, d);
}

int32_t convPlanar420ToYuva(FrameDesc* s, FrameDesc* d) {
    if (!sameSize(s, d)) return E_NOTIMPL;
    completePlanes(s);
    const uint8_t a = alphaValueOf(*d);
    const ptrdiff_t pixels = 8 * ptrdiff_t(s->width / 8);
    const int32_t chromaPitch = chromaPitchOf(*s);
    const int64_t lines = 2 * int64_t{s->height / 2};
    const ptrdiff_t stepped =
        equalSizeSteps(pixels, 16, {d->plane0, d->pitch, lines, 4 * int64_t{pixels}},
                       {{s->plane0, s->pitch, lines, pixels},
                        {s->plane1, chromaPitch, lines / 2, pixels / 2},
                        {s->plane2, chromaPitch, lines / 2, pixels / 2}});
    for (int32_t k = 0; k < s->height / 2; ++k) {
        const uint8_t* cb = lineAt(s->plane1, chromaPitch, k);
        const uint8_t* cr = lineAt(s->plane2, chromaPitch, k);
        for (int32_t line = 2 * k; line <= 2 * k + 1; ++line) {
            const uint8_t* y = lineAt(s->plane0, s->pitch, line);
            uint8_t* out = lineAt(d->plane0, d->pitch, line);
            if (stepped > 0) yuvaLineFromPairsSse2(y, cb, cr, a, out, stepped);
            for (ptrdiff_t k = stepped / 2; k < pixels / 2; ++k) {
                storeYuva(out + 8 * k, y[2 * k], cb[k], cr[k], a);
                storeYuva(out + 8 * k + 4, y[2 * k + 1], cb[k], cr[k], a);
            }
        }
    }
    return 0;
}

int32_t convPlanar422ToYuva(FrameDesc* s, FrameDesc* d) {
    return interpolateToYuva<2, 8>(s, d, &expand422, &yuvaFrom422StepsSse2, kRepeated422);
}
int32_t convPlanar411ToYuva(FrameDesc* s, FrameDesc* d) {
    return interpolateToYuva<4, 16>(s, d, &expand411, &yuvaFrom411StepsSse2, kRepeated411);
}

int32_t convPlanar420ToYuvaHq(FrameDesc* s, FrameDesc* d) {
    if (!sameSize(s, d)) return convPlanar420ToYuva(s, d);
    completePlanes(s);
    FrameDesc as422;
    const int32_t r = doublePlanar420Chroma(*s, s->width / 2, &as422);
    if (r == kNoScalerRoad) return convPlanar420ToYuva(s, d);
    if (r < 0) return r;
    return convPlanar422ToYuva(&as422, d);
}

}  // namespace tlx
