/*
 * Computes the bytes expected from the premultiply and un-premultiply kernels, one sample at a
 * time. Sample rules turn a colour byte and its alpha into a result, and the picture functions
 * switch from the rule of the full SIMD groups to that of the remaining pixels at refGroupEnd. The
 * two conversions to UYVY with alpha un-premultiply before they apply the matrix, and share the
 * pair code for pixels outside the SIMD steps.
 */
#include "kernels/premultiply_oracle.h"

#include <xmmintrin.h>

#include <algorithm>

#include "kernels/simd_oracle.h"

namespace tlx::test {

// A = 1 gives 65280, which still fits the word; A = 255 gives exactly 256, so full alpha keeps a
// colour.
uint16_t refReciprocalWord(int32_t a) { return a == 0 ? 0 : uint16_t(65280.0 / a + 0.5); }

uint8_t refUnpremulRgbWord(int32_t c, int32_t a) {
    // The largest product, 255 x 256 x 65280, still fits 32 unsigned bits. For c = 11, A = 22 the
    // word is 2967 and the result 127, though 127.5 is exact.
    const uint32_t high = (uint32_t(c) * 256u * refReciprocalWord(a)) >> 16;
    return uint8_t(std::min(255u, high));
}

namespace {

// Floor division by 256 (an arithmetic shift right by 8).
int32_t floorShift8(int32_t v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

}  // namespace

uint8_t refPremulYuvShifts(int32_t c, int32_t base, int32_t a) {
    const int32_t q = (c - base) * a + 128;
    // Both shifts must floor: 127 about 128 with A = 200 gives q = -72, then -1 twice, so 127;
    // truncation would give 128.
    const int32_t r = floorShift8(q + floorShift8(q));
    return uint8_t(std::max(0, std::min(255, base + r)));
}

float refReciprocal(float v) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(v))); }

// In the default mode halves go to the even neighbour, 2.5 to 2, whereas roundToInt gives 3.
int32_t refConvert(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }

uint8_t refUnpremulYuvReciprocal(int32_t c, int32_t base, int32_t a) {
    // Alpha 0 counts as 1, which avoids an infinite reciprocal: a sample at its base stays there,
    // others move about 255 times as far and saturate.
    const float r = refReciprocal(float(std::max(a, 1)));
    const float v = (float(c - base) * 255.0f) * r;
    const int64_t sum = int64_t(refConvert(v)) + base;
    const int64_t word = std::max<int64_t>(-32768, std::min<int64_t>(32767, sum));
    return uint8_t(std::max<int64_t>(0, std::min<int64_t>(255, word)));
}

// Width 21 in groups of 8 gives 16. Group 1 gives the whole width, leaving nothing to the rest
// rule.
int32_t refGroupEnd(int32_t width, int32_t group) { return width > 0 ? width - width % group : 0; }

void refScaleRgb32(const Image& in, Image& out, int32_t w, int32_t l, int32_t group,
                   RgbRule groupRule, RgbRule restRule) {
    const int32_t x0 = refGroupEnd(w, group);
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The rules can disagree: with groups of 16, nearest then biased, colour 1 at alpha
            // 127 becomes 0 at pixel 15 but 1 at pixel 16.
            const RgbRule rule = x < x0 ? groupRule : restRule;
            const Px p = bytesOf(in.unit(x, y));
            out.setUnit(x, y, word({rule(p[0], p[3]), rule(p[1], p[3]), rule(p[2], p[3]), p[3]}));
        }
}

void refScaleUyvyAlpha(const Images& in, Images& out, int32_t w, int32_t l, int32_t group,
                       YuvRule groupRule, YuvRule restRule, bool copyAlpha) {
    const int32_t x0 = refGroupEnd(w, group);
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const YuvRule rule = x < x0 ? groupRule : restRule;
            const int32_t a = in[3].at(x, y);
            const int32_t u = 2 * (x & ~1);
            // An odd pixel sets Y1 alone, so after an odd width the last unit's byte 3 is not
            // written.
            if (x % 2) {
                out[0].at(u + 3, y) = rule(in[0].at(u + 3, y), kLuma, a);
            } else {
                out[0].at(u, y) = rule(in[0].at(u, y), kChroma, a);
                out[0].at(u + 1, y) = rule(in[0].at(u + 1, y), kLuma, a);
                out[0].at(u + 2, y) = rule(in[0].at(u + 2, y), kChroma, a);
            }
        }
        if (copyAlpha)
            for (int32_t x = 0; x < w; ++x) out[3].at(x, y) = in[3].at(x, y);
    }
}

namespace {

// A premultiplied colour byte (or, with unit, the alpha byte) through the
// steps' approximate reciprocal.
uint8_t unpremulByReciprocal(int32_t c, int32_t a, bool alphaLane) {
    const float v = alphaLane ? (float(c) * 1.0f) * refReciprocal(1.0f)
                              : (float(c) * 255.0f) * refReciprocal(float(a));
    // At alpha 0 the product is infinite or not a number, converts to INT32_MIN and saturates to
    // 0.
    return satU8(sat16(refConvert(v)));
}

// Cb, Y, Cr of one pixel exactly un-premultiplied, by the row tail's order or
// the scalar transform's.
Px straightOf(const Px& p) {
    return {refUnpremulRgb(p[0], p[3]), refUnpremulRgb(p[1], p[3]), refUnpremulRgb(p[2], p[3]),
            p[3]};
}

// Pairs from pixel x0 while two remain, then an odd last pixel.
template <class Convert>
void pairsFrom(const Image& in, Image& out, Image& alpha, int32_t x0, int32_t w, int32_t y,
               Convert&& convert) {
    // x0 must be even, since x / 2 picks the destination unit.
    int32_t x = x0;
    for (; x + 2 <= w; x += 2) {
        const Px p = convert(bytesOf(in.unit(x, y))), q = convert(bytesOf(in.unit(x + 1, y)));
        out.setUnit(x / 2, y,
                    word({uint8_t((p[0] + q[0]) >> 1), p[1], uint8_t((p[2] + q[2]) >> 1), q[1]}));
    }
    if (x < w) {
        const Px p = convert(bytesOf(in.unit(x, y)));
        setPackedLuma(out, false, x, y, p[1]);
        setPackedChroma(out, false, x, y, p[0], p[2]);
    }
    // Starts at x0 because the SIMD steps have already written the alpha before it.
    for (int32_t i = x0; i < w; ++i) alpha.at(i, y) = uint8_t(in.unit(i, y) >> 24);
}

}  // namespace

void refRgb32ToUyvyAlphaUnpremulSse(const Images& in, Images& out, int32_t w, int32_t l,
                                    const KernelCoefs& k) {
    const PairOffsetWords ow = pairOffsetWords(k);
    const int32_t* const pre = ow.pre;
    const int32_t* const post = ow.post;
    const int32_t x0 = refGroupEnd(w, 8);
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < x0; x += 2) {
            Px p[2];
            for (size_t i = 0; i < 2; ++i) {
                const Px s = bytesOf(in[0].unit(x + int32_t(i), y));
                for (size_t c = 0; c < 4; ++c) p[i][c] = unpremulByReciprocal(s[c], s[3], c == 3);
                // Takes the source byte, not p[i][3], which has been through the reciprocal of 1.
                out[3].at(x + int32_t(i), y) = s[3];
            }
            const int32_t words[4] = {refPairChromaWord(p[0], p[1], k.coef[0]) + post[0],
                                      refPairLumaWord(p[0], pre, k.coef[1]) + post[1],
                                      refPairChromaWord(p[0], p[1], k.coef[2]) + post[2],
                                      refPairLumaWord(p[1], pre, k.coef[1]) + post[3]};
            Px bytes;
            // The limit follows byte saturation: 300 becomes 255, then 254.
            for (int i = 0; i < 4; ++i) bytes[i] = limit1To254(satU8(wrap16(words[i])));
            out[0].setUnit(x / 2, y, word(bytes));
        }
        pairsFrom(in[0], out[0], out[3], x0, w, y,
                  [&](const Px& s) { return refTailOffsetInner(straightOf(s), k); });
    }
}

void refRgb32ToUyvyAlphaUnpremulTwin(const Images& in, Images& out, int32_t w, int32_t l,
                                     const KernelCoefs& k) {
    const Matrix mx = matrixOf(k);
    // Starting the pairs at 0 sends whole lines through the exact rule, with no SIMD group before
    // them.
    for (int32_t y = 0; y < l; ++y)
        pairsFrom(in[0], out[0], out[3], 0, w, y,
                  [&](const Px& s) { return refTransform(straightOf(s), mx); });
}

}  // namespace tlx::test
