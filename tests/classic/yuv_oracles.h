// Reference arithmetic for the YUV re-layout converters, written from their
// rules pixel by pixel, for the converter tests to compare with.
#pragma once

#include <algorithm>
#include <cstdint>

#include "classic_frame.h"

namespace tlx::test {

// Computes expected YUV samples one at a time, for tests to hold against the converters' output.
// Byte order within a packed pair is settled in putPair, through which the planar resampler also
// writes, so sampling rules and layout stay apart. The byte lookup checks no range, so callers
// must keep their coordinates inside the image.
inline const uint8_t* bytesAt(const Image& image, int32_t x, int32_t y) {
    return &image.bytes[size_t(y) * size_t(image.rowBytes) + size_t(x)];
}

enum class Order { kYuy2, kUyvy };

inline void putPair(Image& out, int32_t pair, int32_t y, Order order, uint8_t y0, uint8_t cb,
                    uint8_t y1, uint8_t cr) {
    uint8_t* p = &out.at(4 * pair, y);
    if (order == Order::kYuy2) {
        p[0] = y0, p[1] = cb, p[2] = y1, p[3] = cr;
    } else {
        p[0] = cb, p[1] = y0, p[2] = cr, p[3] = y1;
    }
}

// The 16-bit byte swap of `pairs` pixel pairs of every line.
inline void swapPairs(Image& frame, int32_t pairs) {
    // Bytes 0 1 2 3 become 1 0 3 2, which turns either packed order into the other. It covers all
    // lines of the image, and 4 x pairs must fit in a line.
    for (int32_t y = 0; y < frame.lines; ++y)
        for (int32_t b = 0; b < 4 * pairs; b += 2) std::swap(frame.at(b, y), frame.at(b + 1, y));
}

// The planar-to-Yuy2 resampler: chroma mode 1 (4:2:2), 2 (4:1:1), 3 (4:2:0).
// Returns the expected result code.
inline int32_t planarToYuy2Reference(const Planes& in, Image& out, int32_t sw, int32_t sh,
                                     int32_t dw, int32_t dh, int mode) {
    // This comes first because the sizes are divisors further down. A negative size or a width of
    // 1 passes here and returns 0 below, with nothing written.
    if (dw == 0 || dh == 0) return E_NOTIMPL;
    const int32_t div = mode == 2 ? 4 : 2;
    const bool halfLines = mode == 3;
    auto ratio = [](int32_t s, int32_t d) {
        for (int32_t r : {1, 2, 4})
            if (s == r * d) return r;
        return 0;
    };
    const int32_t vr = ratio(sh, dh), hr = ratio(sw, dw);
    // Mixed ratios do not count: 16 x 8 into 8 x 8 halves only the width and takes the stepping
    // branch.
    const bool decimate = (sw == dw && sh == dh) || ((vr == 2 || vr == 4) && (hr == 2 || hr == 4));
    const int32_t pairs = dw / 2;
    if (dh < 1 || pairs < 1) return 0;
    const int32_t lastChromaColumn = in[1].rowBytes - 1, lastChromaLine = in[1].lines - 1;
    if (sw < 1 || sh < 1 || lastChromaColumn < 0 || lastChromaLine < 0) return E_NOTIMPL;
    const Image& Y = in[0];
    const Image& Cb = in[1];
    const Image& Cr = in[2];
    for (int32_t y = 0; y < dh; ++y) {
        for (int32_t k = 0; k < pairs; ++k) {
            int lumaLine, chromaLine, chromaColumn, y0, y1;
            if (decimate) {
                lumaLine = y * vr;
                chromaLine = halfLines ? (y / 2) * vr : y * vr;
                chromaColumn = div == 4 ? (k / 2) * hr : k * hr;
                int s0 = 0, s1 = 0;
                for (int i = 0; i < hr; ++i) {
                    s0 += Y.at(2 * k * hr + i, lumaLine);
                    s1 += Y.at((2 * k + 1) * hr + i, lumaLine);
                }
                // Only this branch raises luma to at least 16, even at equal sizes where nothing
                // is averaged.
                y0 = std::max(s0 / hr, 16);
                y1 = std::max(s1 / hr, 16);
            } else {
                // Steps are in 1/256 of a sample, rounded down: 16 into 12 gives 341, which
                // selects 2 taps below.
                const int64_t hstep = int64_t(sw) * 256 / dw, vstep = int64_t(sh) * 256 / dh;
                lumaLine = int(y * vstep / 256);
                chromaLine = int((halfLines ? y / 2 : y) * vstep / 256);
                const int64_t p = int64_t(2 * k) * hstep;
                chromaColumn = int(p / div / 256);
                const int taps = hstep > 512 ? 4 : hstep > 256 ? 2 : 1;
                auto luma = [&](int64_t column) {
                    int sum = 0;
                    for (int i = 0; i < taps; ++i)
                        sum += Y.at(int32_t(std::min<int64_t>(column + i, sw - 1)),
                                    std::min(lumaLine, sh - 1));
                    return sum / taps;
                };
                y0 = luma(p / 256);
                y1 = luma((p + hstep) / 256);
            }
            // Odd source sizes can carry the index past the chroma plane, so it is held at the
            // last sample.
            chromaLine = std::min(chromaLine, lastChromaLine);
            chromaColumn = std::min(chromaColumn, lastChromaColumn);
            putPair(out, k, y, Order::kYuy2, uint8_t(y0), Cb.at(chromaColumn, chromaLine),
                    uint8_t(y1), Cr.at(chromaColumn, chromaLine));
        }
    }
    return 0;
}

}  // namespace tlx::test
