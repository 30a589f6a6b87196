/*
 * Works out, one pixel or pair word at a time, the destination bytes that a repack or a generic
 * matrix kernel is expected to leave. The functions walk lines, then pixels, and store into the
 * caller's expected images just the bytes the conversion covers, so what they skip keeps its
 * earlier content and a stray kernel write shows up in the comparison. The 4:2:2 functions differ
 * mainly in how they end a line: at the last whole group of 16, at the last whole pair, or at the
 * last pixel with neutral chroma for a cut pair. The matrix oracle splits a line between loop
 * arithmetic and tail arithmetic.
 */
#include "kernels/repack_oracle.h"

namespace tlx::test {

// Byte 3 of the source pixel is dropped: pixel 2 moves from bytes 8 to 10 to bytes 6 to 8, and
// nothing from byte 3 * w on is touched.
void refRgb32ToRgb24(const Images& in, Images& out, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t b = 0; b < 3; ++b) out[0].at(3 * x + b, y) = in[0].at(4 * x + b, y);
}

void refRgb24ToRgb32(const Images& in, Images& out, int32_t w, int32_t l, uint8_t alphaFill) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t b = 0; b < 3; ++b) out[0].at(4 * x + b, y) = in[0].at(3 * x + b, y);
            out[0].at(4 * x + 3, y) = alphaFill;
        }
}

namespace {

// Width 40 gives 32 and width 15 gives 0, so a line shorter than one group leaves the destination
// as it was.
int32_t wholeGroups(int32_t w) { return w - w % 16; }

// Pair k's bytes (Cb, Y0, Cr, Y1) of a Uyvy line.
uint8_t uyvyByte(const Image& img, int32_t k, int32_t b, int32_t y) { return img.at(4 * k + b, y); }

}  // namespace

void refUyvyToBlock422(const Images& in, Images& out, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < wholeGroups(w); x += 2) {
            const int32_t k = x / 2;
            out[0].at(x, y) = uyvyByte(in[0], k, 1, y);
            out[0].at(x + 1, y) = uyvyByte(in[0], k, 3, y);
            // k % 8 is the pair's place within its group. For x = 18, k is 9 and the group starts
            // at 16, so Cb lands at 17 and Cr at 25.
            out[1].at(16 * (x / 16) + k % 8, y) = uyvyByte(in[0], k, 0, y);
            out[1].at(16 * (x / 16) + 8 + k % 8, y) = uyvyByte(in[0], k, 2, y);
        }
}

namespace {

// Writes all four bytes of the word, so it suits callers that cover whole words; the twins that
// may leave Y1 alone set chroma and luma separately.
void putPair(Image& img, int32_t k, int32_t y, uint8_t cb, uint8_t y0, uint8_t cr, uint8_t y1) {
    img.at(4 * k, y) = cb;
    img.at(4 * k + 1, y) = y0;
    img.at(4 * k + 2, y) = cr;
    img.at(4 * k + 3, y) = y1;
}

}  // namespace

void refBlock422ToUyvy(const Images& in, Images& out, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t k = 0; 2 * k < wholeGroups(w); ++k) {
            // Eight pair words make a group, so word 9 has g = 16 and takes Cb from 17, Cr from 25
            // and luma from 18 and 19.
            const int32_t g = 16 * (k / 8);
            putPair(out[0], k, y, in[1].at(g + k % 8, y), in[0].at(2 * k, y),
                    in[1].at(g + 8 + k % 8, y), in[0].at(2 * k + 1, y));
        }
}

void refPlanar422ToUyvy(const Images& in, Images& out, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t k = 0; 2 * k < wholeGroups(w); ++k)
            putPair(out[0], k, y, in[1].at(k, y), in[0].at(2 * k, y), in[2].at(k, y),
                    in[0].at(2 * k + 1, y));
}

namespace {

// Width 5 gives 4 for whole pairs and 5 otherwise.
int32_t pixelsOf(int32_t w, Pairs pairs) { return pairs == Pairs::kWholePairs ? w - w % 2 : w; }

}  // namespace

void refUyvyToBlock422Twin(const Images& in, Images& out, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x) out[0].at(x, y) = packedAt(in[0], false, x, y, w, l)[1];
        for (int32_t x = 0; x < w; x += 2) {
            // Chroma is taken through the pair's second pixel, so that a pair cut by the line end
            // yields the neutral value instead of the chroma stored in its word.
            const Px odd = packedAt(in[0], false, x + 1, y, w, l);  // 128 past the line
            out[1].at(refBlockCb(x), y) = odd[0];
            // In a line cut inside a group the Cr half can start past the end: at width 20 the
            // pair at x = 16 has its Cr place at 24, which must stay unwritten.
            if (refBlockCr(x) < w) out[1].at(refBlockCr(x), y) = odd[2];
        }
    }
}

void refBlock422ToUyvyTwin(const Images& in, Images& out, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; x += 2) {
            // False just for the last pixel of an odd width. The tests on it come before the
            // chroma reads, so a cut pair reads no chroma. At width 10 the pair at x = 4 is whole,
            // yet its Cr place, 12, is past the line and gives kChroma too.
            const bool pair = x + 1 < w;
            const uint8_t cb = pair ? in[1].at(refBlockCb(x), y) : uint8_t(kChroma);
            const uint8_t cr =
                pair && refBlockCr(x) < w ? in[1].at(refBlockCr(x), y) : uint8_t(kChroma);
            setPackedChroma(out[0], false, x, y, cb, cr);
            setPackedLuma(out[0], false, x, y, in[0].at(x, y));
            if (pair) setPackedLuma(out[0], false, x + 1, y, in[0].at(x + 1, y));
        }
}

void refPlanar422ToUyvyTwin(const Images& in, Images& out, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; x += 2) {
            const bool pair = x + 1 < w;
            setPackedChroma(out[0], false, x, y, pair ? in[1].at(x / 2, y) : uint8_t(kChroma),
                            pair ? in[2].at(x / 2, y) : uint8_t(kChroma));
            setPackedLuma(out[0], false, x, y, in[0].at(x, y));
            // For a cut pair the Y1 byte keeps its earlier value.
            if (pair) setPackedLuma(out[0], false, x + 1, y, in[0].at(x + 1, y));
        }
}

// The exchange turns Cb, Y0, Cr, Y1 into Y0, Cb, Y1, Cr and is its own inverse, so it serves both
// directions; putPair's parameter names do not describe the bytes here. Width 5 swaps three words
// for every pixel, two for whole pairs.
void refSwapPairBytes(const Images& in, Images& out, int32_t w, int32_t l, Pairs pairs) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t k = 0; k < (pixelsOf(w, pairs) + 1) / 2; ++k)
            putPair(out[0], k, y, uyvyByte(in[0], k, 1, y), uyvyByte(in[0], k, 0, y),
                    uyvyByte(in[0], k, 3, y), uyvyByte(in[0], k, 2, y));
}

void refYuva32ToUyvy(const Images& in, Images& out, int32_t w, int32_t l, bool alphaPlane,
                     Pairs pairs) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < pixelsOf(w, pairs); ++x) {
            const Px p = bytesOf(in[0].unit(x, y));
            // Chroma comes from the even pixel alone, without averaging. Pixel 2 fills bytes 4 to
            // 6 and pixel 3 adds byte 7.
            if (x % 2 == 0) {
                out[0].at(2 * x, y) = p[0];
                out[0].at(2 * x + 1, y) = p[1];
                out[0].at(2 * x + 2, y) = p[2];
            } else {
                out[0].at(2 * x + 1, y) = p[1];
            }
            if (alphaPlane) out[3].at(x, y) = p[3];
        }
}

void refUyvyToYuva32(const Images& in, Images& out, int32_t w, int32_t l, AlphaFrom alpha,
                     Pairs pairs) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < pixelsOf(w, pairs); ++x) {
            const int32_t k = x / 2;
            // Slot 3 is read just when alpha.plane is set, so a source without an alpha plane can
            // be passed.
            const uint8_t a = alpha.plane ? in[3].at(x, y) : alpha.fill;
            out[0].setUnit(x, y,
                           word({uyvyByte(in[0], k, 0, y), uyvyByte(in[0], k, x % 2 ? 3 : 1, y),
                                 uyvyByte(in[0], k, 2, y), a}));
        }
}

void refUyvyAlphaToYuva32Luma(const Images& in, Images& out, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t k = x / 2;
            out[0].setUnit(x, y,
                           word({uyvyByte(in[0], k, x % 2 ? 3 : 1, y), uyvyByte(in[0], k, 0, y),
                                 uyvyByte(in[0], k, 2, y), in[3].at(x, y)}));
        }
}

Px refPacked32MatrixPixel(const Px& in, const KernelCoefs& k) {
    int32_t w[4];
    // The sum wraps rather than saturates: 128 * 255 + 200 = 32840 becomes -32696.
    for (int j = 0; j < 4; ++j) w[j] = wrap16(128 * in[j] + k.preOffset[j]);
    int32_t q[4];
    // A coefficient of 8192 is unity gain: byte 100 with no offsets gives 12800, then 1600 here,
    // and 100 after the final shift by 4.
    for (int r = 0; r < 3; ++r) q[r] = sat16(dot4(w, k.coef[r]) >> 16);
    // Byte 3 bypasses the matrix rows; with zero offsets 200 becomes 25600, 3200 and again 200.
    q[3] = w[3] >> 3;
    Px out;
    for (int r = 0; r < 4; ++r) out[r] = satU8(wrap16(q[r] + k.postOffset[r]) >> 4);
    return out;
}

void refPacked32Matrix(const Images& in, Images& out, int32_t w, int32_t l, int32_t step,
                       const KernelCoefs& k) {
    // Width 10 with step 4 gives 8, so pixels 8 and 9 use the tail's arithmetic; a width below
    // step is all tail. step must not be 0.
    const int32_t x0 = w - w % step;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Px p = bytesOf(in[0].unit(x, y));
            out[0].setUnit(x, y,
                           word(x < x0 ? refPacked32MatrixPixel(p, k) : refTailOffsetInner(p, k)));
        }
}

}  // namespace tlx::test
