// RGB to RGB converters between 32-bit (B, G, R, A) and 24-bit (B, G, R)
// layouts: copies and nearest-neighbour resampling within a layout, repacks
// across layouts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "classic/converters.h"
#include "classic/equal_size_paths.h"
#include "classic/frame_lines.h"
#include "frame/frame.h"
#include "platform/numeric.h"

namespace tlx {
namespace {

// Equal sizes: each line's pixels only (one run when the lines have no gap
// between them). The bytes between a line's pixels and the next line may
// belong to pixels outside a cropped frame or to the other field of a field
// piece, and past the last line there is nothing of the frame at all.
int32_t copyPackedFrame(const FrameDesc* s, const FrameDesc* d, uint32_t bytesPerPixel) {
    copyLines(s->plane0, s->pitch, d->plane0, d->pitch, int64_t(s->width) * bytesPerPixel,
              d->height);
    return 0;
}

// Little-endian 32-bit words: byte 0 is the lowest.
inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

// trunc(i x ratio + 0.5), held at the source's last line or column.
inline ptrdiff_t nearestIndex(int32_t i, double ratio, int32_t sourceCount) {
    const int32_t n = platform::truncToInt32(double(i) * ratio + 0.5);
    return std::clamp<ptrdiff_t>(n, 0, sourceCount - 1);
}

// Nearest-neighbour resampling of BytesPerPixel-byte pixels; Ratio is the
// precision the ratios are kept in (float for Bgra32, double for Bgr24).
template <size_t BytesPerPixel, class Ratio>
int32_t resamplePacked(const FrameDesc* s, FrameDesc* d) {
    // The ratios divide by the destination's size.
    if (d->width == 0 || d->height == 0) return E_NOTIMPL;
    if (d->width < 0 || d->height < 0) return 0;
    if (s->width < 1 || s->height < 1) return E_NOTIMPL;
    const double vr = static_cast<Ratio>(double(s->height) / double(d->height));
    const double hr = static_cast<Ratio>(double(s->width) / double(d->width));
    for (int32_t y = 0; y < d->height; ++y) {
        const uint8_t* in = lineAt(s->plane0, s->pitch, nearestIndex(y, vr, s->height));
        uint8_t* out = lineAt(d->plane0, d->pitch, y);
        for (int32_t x = 0; x < d->width; ++x)
            std::memcpy(out + BytesPerPixel * x, in + BytesPerPixel * nearestIndex(x, hr, s->width),
                        BytesPerPixel);
    }
    return 0;
}

// The pixels of each line the SSE2 steps take at equal sizes (a multiple of
// 16), 0 where the paths are off or a destination line overlaps another or
// the source: the steps read and write in another order than the word loop.
int32_t inSteps(const FrameDesc& s, const FrameDesc& d, int64_t inBytes, int64_t outBytes) {
    const int32_t pixels = d.width & ~15;
    if (pixels <= 0 || d.height <= 0 || !equalSizePathsEnabled()) return 0;
    const int64_t w = d.width, h = d.height;
    if (!destinationApart({d.plane0, d.pitch, h, outBytes * w},
                          {{s.plane0, s.pitch, h, inBytes * w}}))
        return 0;
    return pixels;
}

}  // namespace

int32_t convBgraToBgra(FrameDesc* s, FrameDesc* d) {
    if (sameSize(s, d)) return copyPackedFrame(s, d, 4);
    return resamplePacked<4, float>(s, d);
}

int32_t convBgr24ToBgr24(FrameDesc* s, FrameDesc* d) {
    if (sameSize(s, d)) return copyPackedFrame(s, d, 3);
    return resamplePacked<3, double>(s, d);
}

int32_t convBgraToBgr24(FrameDesc* s, FrameDesc* d) {
    if (!sameSize(s, d)) return E_FAIL;
    const int32_t steps = inSteps(*s, *d, 4, 3);
    for (int32_t y = 0; y < d->height; ++y) {
        const uint8_t* in = lineAt(s->plane0, s->pitch, y);
        uint8_t* out = lineAt(d->plane0, d->pitch, y);
        ptrdiff_t x = steps;
        if (steps > 0) bgraLineToBgr24Sse2(in, out, steps);
        for (; x + 4 <= d->width; x += 4) {  // 16 bytes in, 12 out
            const uint32_t p0 = load32(in + 4 * x), p1 = load32(in + 4 * x + 4);
            const uint32_t p2 = load32(in + 4 * x + 8), p3 = load32(in + 4 * x + 12);
            store32(out + 3 * x, (p0 & 0xFFFFFFu) | p1 << 24);
            store32(out + 3 * x + 4, (p1 >> 8 & 0xFFFFu) | p2 << 16);
            store32(out + 3 * x + 8, (p2 >> 16 & 0xFFu) | p3 << 8);
        }
        for (; x < d->width; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
    }
    return 0;
}

int32_t convBgr24ToBgra(FrameDesc* s, FrameDesc* d) {
    if (!sameSize(s, d)) return E_FAIL;
    constexpr uint32_t kOpaque = 0xFF000000u;
    const int32_t steps = inSteps(*s, *d, 3, 4);
    for (int32_t y = 0; y < d->height; ++y) {
        const uint8_t* in = lineAt(s->plane0, s->pitch, y);
        uint8_t* out = lineAt(d->plane0, d->pitch, y);
        ptrdiff_t x = steps;
        if (steps > 0) bgr24LineToBgraSse2(in, out, steps);
        for (; x + 4 <= d->width; x += 4) {  // 12 bytes in, 16 out
            const uint32_t w0 = load32(in + 3 * x), w1 = load32(in + 3 * x + 4),
                           w2 = load32(in + 3 * x + 8);
            store32(out + 4 * x, (w0 & 0xFFFFFFu) | kOpaque);
            store32(out + 4 * x + 4, ((w0 >> 24 | w1 << 8) & 0xFFFFFFu) | kOpaque);
            store32(out + 4 * x + 8, ((w1 >> 16 | w2 << 16) & 0xFFFFFFu) | kOpaque);
            store32(out + 4 * x + 12, w2 >> 8 | kOpaque);
        }
        for (; x < d->width; ++x) {
            std::memcpy(out + 4 * x, in + 3 * x, 3);
            out[4 * x + 3] = 255;
        }
    }
    return 0;
}

}  // namespace tlx
