/*
 * Computes, one pixel at a time in plain double and integer arithmetic, the bytes a picture
 * conversion must leave. A reader fetches a pixel as four channels (Cb, Y, Cr or B, G, R, then
 * alpha) and gives black beyond the right or bottom edge; refTransform or refAlphaMode applies a
 * Matrix; the result is then stored in the layout of the destination. Bytes outside a conversion's
 * reach are left alone, so callers pass images that already hold the destination's earlier
 * contents. Matrix builders, alpha arithmetic and plane shapes supply the rest, and
 * expectFlatEqualsPlanar compares two callbacks instead of computing pixels.
 */
#include "kernels/oracle.h"

#include <algorithm>
#include <cmath>

namespace tlx::test {

Matrix identityMatrix() {
    Matrix mx{};
    for (int i = 0; i < 4; ++i) mx.m[i][i] = 1.0;
    return mx;
}

// Rows are the outputs Cb, Y, Cr. The fourth value of each row lands in column 3, which
// refTransform does not read, and row 3 stays that of the identity.
Matrix rowsMatrix(const double cb[4], const double y[4], const double cr[4]) {
    Matrix mx = identityMatrix();
    for (int c = 0; c < 4; ++c) {
        mx.m[0][c] = cb[c];
        mx.m[1][c] = y[c];
        mx.m[2][c] = cr[c];
    }
    return mx;
}

// o[0] is added before the matrix and o[1] after it. The extra 0.5 turns the truncation in refByte
// into rounding: a luma sum of 0.7 gives 16.5 + 0.7 = 17.2, stored as 17. The alpha entry of o[0]
// is left as it came.
Matrix withYcbcrOffsets(Matrix mx, double pre) {
    for (int c = 0; c < 3; ++c) mx.o[0][c] = pre;
    const double post[4] = {128.5, 16.5, 128.5, 0.5};
    for (int c = 0; c < 4; ++c) mx.o[1][c] = post[c];
    return mx;
}

Matrix yuvToRgbMatrix() {
    // Rows B, G, R over columns Cb, Y, Cr.
    Matrix mx{};
    // Coefficients are in units of 1/4096. For Y 235 with neutral chroma each colour is 219 * 4769
    // / 4096 = 254.98, and the offset of 0.5 takes it to 255; Y 16 gives 0.5, stored as 0.
    const double rows[3][3] = {{8263, 4769, 0}, {-1605, 4769, -3330}, {0, 4769, 6537}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) mx.m[r][c] = rows[r][c] / 4096.0;
    mx.m[3][3] = 1.0;
    const double pre[4] = {-128, -16, -128, 0};
    for (int i = 0; i < 4; ++i) {
        mx.o[0][i] = pre[i];
        mx.o[1][i] = 0.5;
    }
    return mx;
}

Matrix rgbToYuvMatrix() {
    // Rows Cb, Y, Cr over columns B, G, R.
    Matrix mx{};
    // The Cb and Cr rows each sum to 0, so any grey gets chroma of exactly 128.5, stored as 128.
    // The Y row sums to 3518, so white gives 255 * 3518 / 4096 + 16.5 = 235.5, stored as 235.
    const double rows[3][3] = {{1799, -1192, -607}, {401, 2065, 1052}, {-293, -1506, 1799}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) mx.m[r][c] = rows[r][c] / 4096.0;
    mx.m[3][3] = 1.0;
    return withYcbcrOffsets(mx, 0);
}

Matrix pickMatrix(Rng& rng) {
    Matrix mx;
    switch (rng.below(5)) {
    case 0: mx = identityMatrix(); break;
    case 1: mx = yuvToRgbMatrix(); break;
    case 2: mx = rgbToYuvMatrix(); break;
    default:
        mx = identityMatrix();
        // Draws 3 and 4 both end here. Coefficients run from -1 to 1 in steps of 1/4096, offsets
        // before the matrix from -32 to 32 and those after it from -32 to 96, both in halves. The
        // casts keep the subtractions signed.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) mx.m[r][c] = (int32_t(rng.below(8193)) - 4096) / 4096.0;
        for (int i = 0; i < 3; ++i) {
            mx.o[0][i] = (int32_t(rng.below(129)) - 64) / 2.0;
            mx.o[1][i] = (int32_t(rng.below(257)) - 64) / 2.0;
        }
        break;
    }
    // Never read for colour: row 3 and column 3 of the matrix.
    for (int i = 0; i < 4; ++i) {
        // Values from -10 to 10 go into the entries that must not matter, so code that does read
        // them gives visibly different bytes.
        mx.m[3][i] = (int32_t(rng.below(2001)) - 1000) / 100.0;
        mx.m[i][3] = (int32_t(rng.below(2001)) - 1000) / 100.0;
    }
    // The two fractions add up to 0.75, which tells truncation from rounding: alpha 100 with -9.75
    // and 5.5 makes 95.75 and must be stored as 95.
    if (rng.below(3) == 0) {
        mx.o[0][3] = (int32_t(rng.below(81)) - 40) + 0.25;
        mx.o[1][3] = (int32_t(rng.below(81)) - 40) + 0.5;
    }
    return mx;
}

// Clamps before converting, because a double outside the range of uint8_t has no defined
// conversion. It truncates, so 254.99 gives 254; rounding has to come from the offsets.
uint8_t refByte(double v) {
    if (v <= 0.0) return 0;
    if (v >= 255.0) return 255;
    return uint8_t(std::trunc(v));
}

// Alpha bypasses the matrix and takes only its two offsets.
Px refTransform(const Px& in, const Matrix& mx) {
    double p[4];
    for (int i = 0; i < 4; ++i) p[i] = double(in[i]) + mx.o[0][i];
    Px out;
    for (int r = 0; r < 3; ++r) {
        // The order of the sum, column 2, 1, 0 and then the offset, is part of the result: double
        // addition is not associative, and another order could carry a sum across a whole number
        // and change the truncated byte.
        double v = p[2] * mx.m[r][2] + p[1] * mx.m[r][1];
        v = v + p[0] * mx.m[r][0];
        v = v + mx.o[1][r];
        out[r] = refByte(v);
    }
    out[3] = refByte(p[3] + mx.o[1][3]);
    return out;
}

// Only source formats 3 and 4 take the alpha mode; others go through refTransform whatever the
// mode. Here all three colour channels, chroma included, are first limited to 16..235.
Px refAlphaMode(const Px& in, int32_t srcFormat, int32_t mode, const Matrix& mx) {
    if (srcFormat != 3 && srcFormat != 4) return refTransform(in, mx);
    double s[3];
    for (int i = 0; i < 3; ++i) s[i] = std::min(235, std::max(16, int32_t(in[i]))) + mx.o[0][i];
    double colour[3];
    for (int r = 0; r < 3; ++r)
        colour[r] = ((s[2] * mx.m[r][2] + s[1] * mx.m[r][1]) + s[0] * mx.m[r][0]) + mx.o[1][r];
    // This alpha stays unrounded and unclamped while it scales the colour. With a total offset of
    // 0.5, alpha 255 scales by 255.5 / 255.
    double a = (in[3] + mx.o[0][3]) + mx.o[1][3];
    const double k = 1.0 / 255.0;
    const double black[3] = {128, 16, 128};
    const double white[3] = {128, 235, 128};
    switch (mode) {
    case 0: break;
    case 1: a = 255 - a; break;
    case 2:
        for (double& c : colour) c = c * (a * k);
        break;
    case 3:
        for (double& c : colour) c = c * ((255 - a) * k);
        a = 255 - a;
        break;
    case 4:
    case 5:
        // Takes away the share of a black or white background that shows through. At a = 51 the
        // share is 204 / 255 = 0.8, so mode 4 lowers luma by 12.8 and mode 5 by 188. The colour is
        // not multiplied by alpha here.
        for (int r = 0; r < 3; ++r)
            colour[r] = colour[r] - (mode == 4 ? black : white)[r] * ((255 - a) * k);
        break;
    case 6: a = 255; break;
    }
    return {refByte(colour[0]), refByte(colour[1]), refByte(colour[2]), refByte(a)};
}

// Channel 0 goes into the low byte. The casts come before the shifts because a byte promotes to
// int, where a shift by 24 could reach the sign bit.
uint32_t word(const Px& p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

Px bytesOf(uint32_t w) { return {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)}; }

// Only the right and bottom edges are tested, so x and y must not be negative. Zeros beyond them
// let averages at an odd edge take in black.
Px rgb32At(const Image& img, int32_t x, int32_t y, int32_t w, int32_t l) {
    if (x >= w || y >= l) return {0, 0, 0, 0};
    return bytesOf(img.unit(x, y));
}

Px rgb24At(const Image& img, int32_t x, int32_t y, int32_t w, int32_t l) {
    if (x >= w || y >= l) return {0, 0, 0, 0};
    return {img.at(3 * x, y), img.at(3 * x + 1, y), img.at(3 * x + 2, y), 0};
}

// Two pixels share one four-byte unit. For x = 5 the unit starts at byte 8, with luma at byte 11,
// or at byte 10 when yuy2 is set. Beyond the edge the pixel is black in video range, with neutral
// chroma.
Px packedAt(const Image& img, bool yuy2, int32_t x, int32_t y, int32_t w, int32_t l) {
    if (x >= w || y >= l) return {128, 16, 128, 0};
    const int32_t base = 4 * (x / 2);
    const int32_t lumaByte = yuy2 ? (x % 2 ? 2 : 0) : (x % 2 ? 3 : 1);
    const int32_t cbByte = yuy2 ? 1 : 0;
    const int32_t crByte = yuy2 ? 3 : 2;
    return {img.at(base + cbByte, y), img.at(base + lumaByte, y), img.at(base + crByte, y), 0};
}

void setPackedLuma(Image& img, bool yuy2, int32_t x, int32_t y, uint8_t luma) {
    img.at(4 * (x / 2) + (yuy2 ? (x % 2 ? 2 : 0) : (x % 2 ? 3 : 1)), y) = luma;
}

void setPackedChroma(Image& img, bool yuy2, int32_t x, int32_t y, uint8_t cb, uint8_t cr) {
    img.at(4 * (x / 2) + (yuy2 ? 1 : 0), y) = cb;
    img.at(4 * (x / 2) + (yuy2 ? 3 : 2), y) = cr;
}

int32_t refInterlacedChromaLine(int32_t y) { return (y / 4) * 2 + y % 2; }

// In each run of 16 bytes the first 8 hold Cb and the next 8 Cr. For x = 18, Cb is at 16 + 1 = 17
// and Cr at 25.
int32_t refBlockCb(int32_t x) { return (x - x % 16) + (x % 16) / 2; }
int32_t refBlockCr(int32_t x) { return refBlockCb(x) + 8; }

void refPlanar420ToRgb32(const std::array<Image, 4>& in, Image& out, int32_t w, int32_t l,
                         bool interlaced, const Matrix& mx) {
    const int32_t chromaLines = (l + 1) / 2;
    for (int32_t y = 0; y < l; ++y) {
        const int32_t cy = interlaced ? refInterlacedChromaLine(y) : y / 2;
        for (int32_t x = 0; x < w; ++x) {
            const bool has = cy < chromaLines;
            const Px px = {has ? in[1].at(x / 2, cy) : uint8_t(kChroma), in[0].at(x, y),
                           has ? in[2].at(x / 2, cy) : uint8_t(kChroma), 0};
            out.setUnit(x, y, word(refTransform(px, mx)));
        }
    }
}

void refRgbToPlanar420(const Image& in, std::array<Image, 4>& out, int32_t w, int32_t l, bool rgb24,
                       const Matrix& mx) {
    const auto at = rgb24 ? rgb24At : rgb32At;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) out[0].at(x, y) = refTransform(at(in, x, y, w, l), mx)[1];
    for (int32_t cy = 0; 2 * cy < l; ++cy) {
        for (int32_t cx = 0; 2 * cx < w; ++cx) {
            int32_t cb = 0, cr = 0;
            // Visits the 2 x 2 block row by row. Every pixel is transformed and cut to a byte
            // before averaging, and the average rounds down: 129, 128, 128, 128 sum to 513 and
            // give 128. At an odd edge the missing pixels count as transformed black.
            for (int32_t i = 0; i < 4; ++i) {
                const Px t = refTransform(at(in, 2 * cx + i % 2, 2 * cy + i / 2, w, l), mx);
                cb += t[0];
                cr += t[2];
            }
            out[1].at(cx, cy) = uint8_t(cb / 4);
            out[2].at(cx, cy) = uint8_t(cr / 4);
        }
    }
}

void refRgb32ToPlanar420Interlaced(const Image& in, std::array<Image, 4>& out, int32_t w, int32_t l,
                                   const Matrix& mx) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x)
            out[0].at(x, y) = refTransform(rgb32At(in, x, y, w, l), mx)[1];
    for (int32_t cl = 0; 2 * cl < l; ++cl) {
        const int32_t o = (cl / 2) * 4 + cl % 2;
        for (int32_t cx = 0; 2 * cx < w; ++cx) {
            int32_t cb = 0, cr = 0;
            for (int32_t i = 0; i < 4; ++i) {
                const Px t = refTransform(rgb32At(in, 2 * cx + i % 2, o + 2 * (i / 2), w, l), mx);
                cb += t[0];
                cr += t[2];
            }
            out[1].at(cx, cl) = uint8_t(cb / 4);
            out[2].at(cx, cl) = uint8_t(cr / 4);
        }
    }
}

void refPackedToRgb(const Image& in, Image& out, int32_t w, int32_t l, bool yuy2, bool rgb24,
                    uint8_t fill, const Matrix& mx) {
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            Px p = packedAt(in, yuy2, x, y, w, l);
            // The fill enters as source alpha, so the alpha offsets of the matrix act on it too.
            p[3] = rgb24 ? 0 : fill;
            const Px t = refTransform(p, mx);
            if (rgb24) {
                for (int i = 0; i < 3; ++i) out.at(3 * x + i, y) = t[i];
            } else {
                out.setUnit(x, y, word(t));
            }
        }
    }
}

void refRgbToPacked(const Image& in, Image& out, int32_t w, int32_t l, bool rgb24, bool yuy2,
                    bool wholeUnits, const Matrix& mx) {
    const auto at = rgb24 ? rgb24At : rgb32At;
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; x += 2) {
            const Px p = refTransform(at(in, x, y, w, l), mx);
            const Px q = refTransform(at(in, x + 1, y, w, l), mx);
            setPackedChroma(out, yuy2, x, y, uint8_t((p[0] + q[0]) / 2),
                            uint8_t((p[2] + q[2]) / 2));
            setPackedLuma(out, yuy2, x, y, p[1]);
            // At an odd width the last unit has one luma byte beyond the picture. wholeUnits
            // decides whether it gets the luma of transformed black or keeps its old value; the
            // unit's chroma is averaged with black either way.
            if (x + 1 < w || wholeUnits) setPackedLuma(out, yuy2, x + 1, y, q[1]);
        }
    }
}

void refRgbToPlanar422(const Image& in, std::array<Image, 4>& out, int32_t w, int32_t l, bool rgb24,
                       bool block, const Matrix& mx) {
    const auto at = rgb24 ? rgb24At : rgb32At;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; x += 2) {
            const Px p = refTransform(at(in, x, y, w, l), mx);
            const Px q = refTransform(at(in, x + 1, y, w, l), mx);
            out[0].at(x, y) = p[1];
            if (x + 1 < w) out[0].at(x + 1, y) = q[1];
            const uint8_t cb = uint8_t((p[0] + q[0]) / 2);
            const uint8_t cr = uint8_t((p[2] + q[2]) / 2);
            if (block) {
                out[1].at(refBlockCb(x), y) = cb;
                // Cr lies 8 bytes after Cb and can fall outside the picture. With w = 10, pairs 0
                // and 2 store Cr at 8 and 9, while pair 4 would need byte 10 and stores only Cb.
                if (refBlockCr(x) < w) out[1].at(refBlockCr(x), y) = cr;
            } else {
                out[1].at(x / 2, y) = cb;
                out[2].at(x / 2, y) = cr;
            }
        }
}

void refUyvyAlphaToRgb32(const std::array<Image, 4>& in, Image& out, int32_t w, int32_t l,
                         AlphaRule rule, const Matrix& mx) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            Px p = packedAt(in[0], false, x, y, w, l);
            p[3] = in[3].at(x, y);
            if (rule == AlphaRule::kUnpremultiply) {
                // Chroma was scaled by the even pixel's alpha.
                const int32_t chromaAlpha = in[3].at(x - x % 2, y);
                p = {refUnpremulYuv(p[0], kChroma, chromaAlpha), refUnpremulYuv(p[1], kLuma, p[3]),
                     refUnpremulYuv(p[2], kChroma, chromaAlpha), p[3]};
            }
            // Unpremultiplying happens before the matrix, on YCbCr around its black level, and
            // premultiplying after it, on RGB, with the alpha that already carries the offsets.
            Px t = refTransform(p, mx);
            if (rule == AlphaRule::kPremultiply)
                t = {refPremulRgbBiased(t[0], t[3]), refPremulRgbBiased(t[1], t[3]),
                     refPremulRgbBiased(t[2], t[3]), t[3]};
            out.setUnit(x, y, word(t));
        }
}

void refRgb32ToUyvyAlpha(const Image& in, std::array<Image, 4>& out, int32_t w, int32_t l,
                         AlphaRule rule, const Matrix& mx) {
    const auto source = [&](int32_t x, int32_t y) {
        Px p = bytesOf(in.unit(x, y));
        if (rule == AlphaRule::kUnpremultiply)
            p = {refUnpremulRgb(p[0], p[3]), refUnpremulRgb(p[1], p[3]), refUnpremulRgb(p[2], p[3]),
                 p[3]};
        return p;
    };
    const auto premul = [&](uint8_t v, int32_t base, int32_t a) {
        return rule == AlphaRule::kPremultiply ? refPremulYuv(v, base, a) : v;
    };
    for (int32_t y = 0; y < l; ++y) {
        int32_t x = 0;
        for (; x + 2 <= w; x += 2) {
            const Px tp = refTransform(source(x, y), mx), tq = refTransform(source(x + 1, y), mx);
            // Alpha is copied straight from the source, past the matrix offsets. Chroma is
            // averaged first and then scaled by a0 alone, matching the even pixel's alpha that
            // refUyvyAlphaToRgb32 divides by.
            const int32_t a0 = in.at(4 * x + 3, y), a1 = in.at(4 * x + 7, y);
            out[0].setUnit(
                x / 2, y,
                word({premul(uint8_t((tp[0] + tq[0]) / 2), kChroma, a0), premul(tp[1], kLuma, a0),
                      premul(uint8_t((tp[2] + tq[2]) / 2), kChroma, a0),
                      premul(tq[1], kLuma, a1)}));
            out[3].at(x, y) = uint8_t(a0);
            out[3].at(x + 1, y) = uint8_t(a1);
        }
        if (x < w) {  // the last pixel alone, its unit's byte 3 kept
            const Px t = refTransform(source(x, y), mx);
            const int32_t a = in.at(4 * x + 3, y);
            // x is even here, so 2 * x is the first byte of the unit. The chroma is this pixel's
            // own, not averaged with black as in refRgbToPacked.
            out[0].at(2 * x, y) = premul(t[0], kChroma, a);
            out[0].at(2 * x + 1, y) = premul(t[1], kLuma, a);
            out[0].at(2 * x + 2, y) = premul(t[2], kChroma, a);
            out[3].at(x, y) = uint8_t(a);
        }
    }
}

void refYuva32ToUyvy(const Image& in, std::array<Image, 4>& out, int32_t w, int32_t l,
                     bool lumaFirst, bool alphaPlane) {
    const int cb = lumaFirst ? 1 : 0, luma = lumaFirst ? 0 : 1;
    // Whole pairs only: at width 5 the fifth pixel is not written. Chroma comes from the even
    // pixel without averaging, and Cr is byte 2 in either order.
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x + 2 <= w; x += 2) {
            const Px p = bytesOf(in.unit(x, y));
            const Px q = bytesOf(in.unit(x + 1, y));
            out[0].setUnit(x / 2, y, word({p[cb], p[luma], p[2], q[luma]}));
            if (alphaPlane) {
                out[3].at(x, y) = p[3];
                out[3].at(x + 1, y) = q[3];
            }
        }
}

PlaneGeometry rgb32Plane(int32_t w, int32_t l) { return PlaneGeometry::units(w, l); }
PlaneGeometry rgb24Plane(int32_t w, int32_t l) { return PlaneGeometry::bytes(3 * w, l); }
PlaneGeometry packed422Plane(int32_t w, int32_t l) { return PlaneGeometry::units((w + 1) / 2, l); }
PlaneGeometry bytePlane(int32_t w, int32_t l) { return PlaneGeometry::bytes(w, l); }
// Halves round up, so a 5 x 3 picture has 3 x 2 chroma samples and the odd last column and line
// keep chroma of their own.
PlaneGeometry chroma420Plane(int32_t w, int32_t l) {
    return PlaneGeometry::bytes((w + 1) / 2, (l + 1) / 2);
}
PlaneGeometry chroma422Plane(int32_t w, int32_t l) { return PlaneGeometry::bytes((w + 1) / 2, l); }
PlaneGeometry chroma411Plane(int32_t w, int32_t l) { return PlaneGeometry::bytes((w + 3) / 4, l); }

// Treats both signs alike: 2.5 gives 3 and -2.5 gives -3, so colours equally far above and below
// the base stay symmetrical.
int32_t refRoundHalfAway(double v) {
    return int32_t(v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5));
}

uint8_t refPremulYuv(int32_t c, int32_t base, int32_t a) {
    const double k = 1.0 / 255.0;
    double v = double(c - base) * double(a);
    v = v * k;
    return uint8_t(base + refRoundHalfAway(v));
}

// Alpha 0 yields the base and avoids the division. Results are limited to what fits a byte: c =
// 200, base 128 and a = 100 give 184, held at 127, hence 255.
uint8_t refUnpremulYuv(int32_t c, int32_t base, int32_t a) {
    if (a == 0) return uint8_t(base);
    int32_t v = refRoundHalfAway(double(c - base) * 255.0 / double(a));
    v = std::max(-255, std::min(255, v));
    v = std::max(-base, std::min(255 - base, v));
    return uint8_t(v + base);
}

uint8_t refUnpremulRgb(int32_t c, int32_t a) {
    if (a == 0) return 0;
    double v = double(c) * 255.0 / double(a) + 0.5;
    if (v > 255.0) v = 255.0;
    return uint8_t(std::trunc(v));
}

// Adding 128 rounds a remainder of 127 up as well, unlike refPremulRgbNearest: c = 127 with a = 1
// gives 255 / 255 = 1 here and 0 there.
uint8_t refPremulRgbBiased(int32_t c, int32_t a) {
    return uint8_t((unsigned(c * a) + 128u) / 255u);
}

uint8_t refPremulRgbNearest(int32_t c, int32_t a) {
    // No product of two bytes lies exactly halfway between multiples of 255.
    const int32_t t = c * a;
    const int32_t q = t / 255;
    return uint8_t(t - q * 255 > 127 ? q + 1 : q);
}

namespace {

// 66846720 is 255 * 2^18, so an entry is 255 / a in fixed point with 18 fraction bits, rounded to
// nearest. The entry for alpha 0 is 0.
uint32_t refTable(int32_t a) { return a == 0 ? 0u : uint32_t(66846720.0 / a + 0.5); }

}  // namespace

uint8_t refUnpremulRgbTable(int32_t c, int32_t a) {
    // 131072 is half of 2^18 and rounds to nearest. For c = 100 and a = 200 the entry is 334234
    // and the result 128. The product can pass 32 bits, hence uint64_t.
    const uint64_t v = (uint64_t(c) * refTable(a) + 131072u) >> 18;
    return uint8_t(v > 255 ? 255 : v);
}

uint8_t refUnpremulYuvTable(int32_t c, int32_t base, int32_t a) {
    const int64_t p = int64_t(c - base) * refTable(a);
    int64_t r = p / 262144;
    // Division truncates toward zero, so negative quotients with a remainder step down once more.
    // With base 128 and a = 200, c = 100 gives -35.7, floored to -36, hence 92; c = 156 gives 35,
    // hence 163, where refUnpremulYuv rounds to 164.
    if (p % 262144 != 0 && p < 0) --r;  // toward minus infinity
    r = std::max<int64_t>(-base, std::min<int64_t>(255 - base, r));
    return uint8_t(r + base);
}

// Offsets of Cb and Cr, the chroma pitch and the total size. For 8 x 4 these are 32, 40, 4 and 48;
// odd sizes would make the divisions drop samples.
FlatShape flat420(int32_t w, int32_t l) { return {w * l, w * l + w * l / 4, w / 2, w * l * 3 / 2}; }
FlatShape flat422(int32_t w, int32_t l) { return {w * l, w * l + w * l / 2, w / 2, w * l * 2}; }
FlatShape flat411(int32_t w, int32_t l) { return {w * l, w * l + w * l / 4, w / 4, w * l * 3 / 2}; }

void expectFlatEqualsPlanar(Rng& rng, int32_t w, int32_t l, const FlatShape& shape,
                            const PlanarCall& planar, const FlatCall& flat) {
    SCOPED_TRACE("single buffer " + std::to_string(w) + " x " + std::to_string(l));
    // A single line of shape.bytes keeps padding out from between the planes.
    TestPicture buffer("flat buffer", {PlaneGeometry::bytes(shape.bytes, 1)}, Placement{}, rng);
    buffer.randomize(rng);
    // Copied after randomizing and before either call, so both start from the same bytes and the
    // final comparison also covers bytes neither should change.
    Image copy = buffer.images()[0];
    uint8_t* base = copy.bytes.data();
    uint8_t* planes[4] = {base, base + shape.cb, base + shape.cr, nullptr};
    const int32_t pitches[4] = {w, shape.chromaPitch, shape.chromaPitch, 0};
    planar(planes, pitches);
    ASSERT_TRUE(checkedCall([&] { flat(buffer.plane(0), w); }, {&buffer}));
    EXPECT_TRUE(buffer.matches({copy}));
}

void refPackedToPlanar422(const std::array<Image, 4>& in, std::array<Image, 4>& out, bool yuy2,
                          int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x + 2 <= w; x += 2) {
            const Px p = packedAt(in[0], yuy2, x, y, w, l);
            out[0].at(x, y) = p[1];
            out[0].at(x + 1, y) = packedAt(in[0], yuy2, x + 1, y, w, l)[1];
            out[1].at(x / 2, y) = p[0];
            out[2].at(x / 2, y) = p[2];
        }
    }
}

void refPackedToPlanar420(const std::array<Image, 4>& in, std::array<Image, 4>& out, bool yuy2,
                          int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; y += 2) {
        for (int32_t x = 0; x + 2 <= w; x += 2) {
            for (int32_t i = 0; i < 4; ++i)
                if (y + i / 2 < l)
                    out[0].at(x + i % 2, y + i / 2) =
                        packedAt(in[0], yuy2, x + i % 2, y + i / 2, w, l)[1];
            // x + 1 lies in the same unit as x, so both have the same chroma. With an odd line
            // count the line below is black: Cb 200 on the last line averages with 128 to 164.
            const Px a = packedAt(in[0], yuy2, x + 1, y, w, l);
            const Px b = packedAt(in[0], yuy2, x + 1, y + 1, w, l);
            out[1].at(x / 2, y / 2) = uint8_t((a[0] + b[0]) / 2);
            out[2].at(x / 2, y / 2) = uint8_t((a[2] + b[2]) / 2);
        }
    }
}

void refPackedToPlanar420Interlaced(const std::array<Image, 4>& in, std::array<Image, 4>& out,
                                    bool yuy2, int32_t w, int32_t l) {
    // Every luma sample inside the picture is written.
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) out[0].at(x, y) = packedAt(in[0], yuy2, x, y, w, l)[1];
    for (int32_t cl = 0; 2 * cl < l; ++cl) {
        const int32_t o = (cl / 2) * 4 + cl % 2;
        for (int32_t x = 0; x < w; x += 2) {
            // At an odd width the last x + 1 is outside the picture, so both reads return black
            // and that column's chroma becomes 128, although its luma is real.
            const Px a = packedAt(in[0], yuy2, x + 1, o, w, l);
            const Px b = packedAt(in[0], yuy2, x + 1, o + 2, w, l);
            out[1].at(x / 2, cl) = uint8_t((a[0] + b[0]) / 2);
            out[2].at(x / 2, cl) = uint8_t((a[2] + b[2]) / 2);
        }
    }
}

void refPlanar420ToPacked(const std::array<Image, 4>& in, std::array<Image, 4>& out, bool yuy2,
                          int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; x += 2) {
            // A last pixel without a partner gets neutral chroma instead of its plane's sample,
            // and the second luma byte of its unit is kept.
            const bool pair = x + 1 < w;
            setPackedChroma(out[0], yuy2, x, y, pair ? in[1].at(x / 2, y / 2) : uint8_t(kChroma),
                            pair ? in[2].at(x / 2, y / 2) : uint8_t(kChroma));
            setPackedLuma(out[0], yuy2, x, y, in[0].at(x, y));
            if (pair) setPackedLuma(out[0], yuy2, x + 1, y, in[0].at(x + 1, y));
        }
    }
}

}  // namespace tlx::test
