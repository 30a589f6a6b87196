// The arithmetic of the classic YUV/RGB converters, one pixel at a time,
// written from the forms' statements with 64-bit integers and explicit
// floors, saturations and lanes: the reference every converter's bytes are
// compared with.
#pragma once

#include <algorithm>
#include <cstdint>

#include "colour/coef_set.h"

namespace tlx::testing {

inline int64_t lane(uint64_t word, int i) { return static_cast<int16_t>(word >> (16 * i)); }
inline int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int64_t sat16(int64_t v) { return std::clamp<int64_t>(v, -32768, 32767); }
inline uint8_t clampByte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }
inline uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

struct Bgr {
    uint8_t b, g, r;
    bool operator==(const Bgr& o) const { return b == o.b && g == o.g && r == o.r; }
};

// Integer form for pixel `i` (0..3) of a step of four; pixels 0 and 1 use
// the lanes of chroma pair 0, pixels 2 and 3 those of pair 1.
inline Bgr integerForm(const CoefSet& c, int lumaWord, int Y, int Cb, int Cr, int i) {
    const uint64_t* F = c.yuvToRgbFixed;
    const int p = 2 * (i / 2);
    const int64_t u = Cb - 128, v = Cr - 128;
    const int64_t y = floorDiv((Y - 16) * 4 * lane(F[lumaWord], i), 65536);
    const int64_t b = floorDiv(u * 8 * lane(F[1], p), 65536),
                  r = floorDiv(v * 8 * lane(F[1], p + 1), 65536);
    const int64_t g = sat16(floorDiv(u * lane(F[2], p) + v * lane(F[2], p + 1), 32768));
    return {clampByte(sat16(y + b)), clampByte(sat16(y + g)), clampByte(sat16(y + r))};
}

inline Bgr fiveBitForm(const CoefSet& c, int Y, int Cb, int Cr, int i) {
    const uint64_t* F = c.yuvToRgbFixed;
    const int p = 2 * (i / 2);
    const int64_t u = Cb - 128, v = Cr - 128;
    const int64_t y = floorDiv((Y - 16) * 128 * lane(F[0], i), 65536);
    const int64_t b = floorDiv(u * 256 * lane(F[3], p), 65536),
                  r = floorDiv(v * 256 * lane(F[3], p + 1), 65536);
    const int64_t g = sat16(floorDiv(u * lane(F[4], p) + v * lane(F[4], p + 1), 1024));
    const auto channel = [y](int64_t term) {
        return clampByte(floorDiv(sat16(sat16(y + term) + 16), 32));
    };
    return {channel(b), channel(g), channel(r)};
}

inline Bgr doubleForm(const CoefSet& c, int Y, int Cb, int Cr) {
    const double* m = c.yuvToRgb;
    const double y = std::max(Y - 16, 0), u = Cb - 128, v = Cr - 128;
    return {clampByte(m[kBY] * y + m[kBCb] * u + 0.5),
            clampByte(m[kGY] * y + m[kGCb] * u + m[kGCr] * v + 0.5),
            clampByte(m[kRY] * y + m[kRCr] * v + 0.5)};
}

// Table form: the three sums with 8 fractional bits, before the shifts.
struct TableSums {
    int64_t r, g, b;
};
inline TableSums tableSums(const CoefSet& c, int Y, int Cb, int Cr) {
    const double* m = c.yuvToRgb;
    const auto t = [](double x) { return static_cast<int64_t>(x); };
    const int64_t y = t(256 * m[kRY]) * Y;
    return {y + t(256 * m[kRCr]) * Cr - t(256 * (16 * m[kRY] + 128 * m[kRCr])),
            y + t(256 * m[kGCb]) * Cb + t(256 * m[kGCr]) * Cr -
                t(256 * (16 * m[kGY] + 128 * (m[kGCb] + m[kGCr]))),
            y + t(256 * m[kBCb]) * Cb - t(256 * (16 * m[kBY] + 128 * m[kBCb]))};
}
inline Bgr tableForm(const CoefSet& c, int Y, int Cb, int Cr) {
    const TableSums s = tableSums(c, Y, Cb, Cr);
    return {clampByte(floorDiv(s.b, 256)), clampByte(floorDiv(s.g, 256)),
            clampByte(floorDiv(s.r, 256))};
}

inline Bgr fixedForm(const CoefSet& c, int Y, int Cb, int Cr) {
    const double* m = c.yuvToRgb;
    const auto t = [](double x) { return static_cast<int64_t>(x); };
    const int64_t u = Cb - 128, v = Cr - 128;
    const int64_t yt = floorDiv(t(16384 * m[kBY]) * std::max(Y - 16, 0) * 128, 65536);
    const int64_t gv = static_cast<int16_t>(t(32768 * m[kGCr])),
                  gu = static_cast<int16_t>(t(32768 * m[kGCb]));
    const auto channel = [yt](int64_t term) { return clampByte(floorDiv(term + yt + 16, 32)); };
    return {channel(floorDiv(t(8192 * m[kBCb]) * u * 256, 65536)),
            channel(floorDiv(gv * v + gu * u, 1024)),
            channel(floorDiv(t(8192 * m[kRCr]) * v * 256, 65536))};
}

// RGB to YUV, double precision: Y of one pixel, and one chroma row's value
// before the block's mean (offset included).
inline double lumaValue(const CoefSet& c, int R, int G, int B) {
    const double* k = c.rgbToYuv;
    return k[kYR] * R + k[kYG] * G + k[kYB] * B + 16.5;
}
inline double cbValue(const CoefSet& c, int R, int G, int B) {
    const double* k = c.rgbToYuv;
    return k[kCbR] * R + k[kCbG] * G + k[kCbB] * B + 128.5;
}
inline double crValue(const CoefSet& c, int R, int G, int B) {
    const double* k = c.rgbToYuv;
    return k[kCrR] * R + k[kCrG] * G + k[kCrB] * B + 128.5;
}

// RGB to YUV in 16-bit fixed point: the row's four lanes times (B, G, R, A),
// floored by 2^15.
inline int64_t fixedRow(uint64_t row, int64_t B, int64_t G, int64_t R, int64_t A) {
    return floorDiv(lane(row, 0) * B + lane(row, 1) * G + lane(row, 2) * R + lane(row, 3) * A,
                    32768);
}

}  // namespace tlx::testing
