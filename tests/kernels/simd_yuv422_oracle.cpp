/*
 * Builds the expected destination bytes for SIMD conversions between RGB, UYVY with alpha,
 * luma-first YUVA and planar 4:2:2. Apart from the plain YUVA repack, each oracle first runs the
 * scalar kernel over the whole picture, then overwrites the pixels covered by whole steps with
 * fixed-point or estimate-based results. That order matters: the scalar pass also writes the step
 * pixels, so running it last would erase them, and what remains of it is the tail of each line.
 * The RGB sources share words422 and stepPairWord, while the UYVY sources go pixel by pixel
 * through refUyvyColourMmx.
 */
#include "kernels/simd_yuv422_oracle.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>

#include "kernels/scalar/planar_rgb.h"
#include "kernels/scalar/premultiplied.h"

namespace tlx::test {

namespace {

// The offset words: input (B, G, R, A), output (Cb, Y, Cr).
struct Words422 {
    int32_t pre[4];
    // No alpha entry, since the pair word has no place for one; expectRgb32ToUyvyAlpha copies
    // alpha straight from the source pixels.
    int32_t post[3];
};

Words422 words422(const KernelCoefs& k) {
    Words422 w;
    for (int c = 0; c < 4; ++c) w.pre[c] = refOffsetWord(k.offsets[0][c]);
    for (int r = 0; r < 3; ++r) w.post[r] = refOffsetWord(k.offsets[1][r]);
    return w;
}

// The sum wraps to 16 bits before it saturates, so an overflow flips to the other end: 32760 + 16
// becomes -32760 and gives 0, not 255.
uint8_t saturated(int32_t word, int32_t post) { return satU8(wrap16(word + post)); }

Px rgbAt(const Image& img, bool rgb24, int32_t x, int32_t y, int32_t w, int32_t l) {
    return rgb24 ? rgb24At(img, x, y, w, l) : rgb32At(img, x, y, w, l);
}

// Pair word x / 2 of the steps from pixels x and x + 1 (before the limit and
// any premultiplication): (Cb, Y0, Cr, Y1).
Px stepPairWord(const Px& a, const Px& b, const KernelCoefs& k, const Words422& w) {
    // Chroma is taken from both pixels and gets no input offset, whereas each luma comes from its
    // own pixel with the w.pre words added in.
    return {saturated(refPairChromaWord(a, b, k.coef[0]), w.post[0]),
            saturated(refPairLumaWord(a, w.pre, k.coef[1]), w.post[1]),
            saturated(refPairChromaWord(a, b, k.coef[2]), w.post[2]),
            saturated(refPairLumaWord(b, w.pre, k.coef[1]), w.post[1])};
}

// Raising alpha to at least 1 keeps the estimate finite; a zero operand would give infinity, and
// infinity times a zero sample would give NaN.
float reciprocalEstimate(int32_t a) {
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(float(std::max(a, 1)))));
}

}  // namespace

void expectYuva32LumaToUyvyAlpha(const Images& in, Images& out, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Px p = bytesOf(in[0].unit(x, y));  // Y, Cb, Cr, A
            if (x % 2)
                out[0].at(2 * x + 1, y) = p[0];
            else {
                out[0].at(2 * x, y) = p[1];
                out[0].at(2 * x + 1, y) = p[0];
                // With an odd width the last pixel is even, so byte 3 of its pair word is never
                // written and keeps what the image held.
                out[0].at(2 * x + 2, y) = p[2];
            }
            out[3].at(x, y) = p[3];
        }
}

void expectRgbToPlanar422(const Images& in, Images& out, int32_t w, int32_t l, bool rgb24,
                          const KernelCoefs& k, uint8_t useMmxExt) {
    ImagePlanes dst = planesOf(out);
    (rgb24 ? kernRgb24ToPlanar422 : kernRgb32ToPlanar422)(
        in[0].bytes.data(), dst.planes, w, l, in[0].rowBytes, dst.pitches, k.matrix, k.offsets);
    if (!useMmxExt) return;
    const Words422 words = words422(k);
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w - w % 16; x += 2) {
            // Width 37 has steps up to pixel 31; pixels 32 to 36 keep the scalar bytes.
            const Px pw = stepPairWord(rgbAt(in[0], rgb24, x, y, w, l),
                                       rgbAt(in[0], rgb24, x + 1, y, w, l), k, words);
            out[0].at(x, y) = limit1To254(pw[1]);
            out[0].at(x + 1, y) = limit1To254(pw[3]);
            out[1].at(x / 2, y) = limit1To254(pw[0]);
            out[2].at(x / 2, y) = limit1To254(pw[2]);
        }
}

uint8_t refPremulYuvStep(int32_t v, int32_t base, int32_t a) {
    // Example: v 235, base 16, a 128 gives u = 219 x 128 + 128 = 28160, then (28160 + 110) >> 8 =
    // 110 and a result of 126. Alpha 0 gives the base itself.
    const int32_t u = (v - base) * a + 128;
    return limit1To254(satU8(((u + (u >> 8)) >> 8) + base));
}

void expectRgb32ToUyvyAlpha(const Images& in, Images& out, int32_t w, int32_t l, bool premultiply,
                            const KernelCoefs& k, uint8_t useMmxExt) {
    ImagePlanes dst = planesOf(out);
    (premultiply ? kernRgb32ToUyvyAlphaPremul : kernRgb32ToUyvyAlpha)(
        in[0].bytes.data(), dst.planes[0], dst.planes[3], w, l, in[0].rowBytes, dst.pitches[0],
        dst.pitches[3], k.matrix, k.offsets);
    // Only the premultiplying kernel depends on the flag here; the straight one takes the steps
    // below whatever its value.
    if (premultiply && !useMmxExt) return;
    const Words422 words = words422(k);
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w - w % 8; x += 2) {
            const Px a = bytesOf(in[0].unit(x, y));
            const Px b = bytesOf(in[0].unit(x + 1, y));
            Px pw = stepPairWord(a, b, k, words);
            const int32_t bases[4] = {kChroma, kLuma, kChroma, kLuma};
            // The pair's chroma is scaled by the even pixel's alpha alone; the odd pixel's alpha
            // touches only Y1.
            const int32_t alphas[4] = {a[3], a[3], a[3], b[3]};
            for (int i = 0; i < 4; ++i)
                pw[size_t(i)] = premultiply ? refPremulYuvStep(pw[size_t(i)], bases[i], alphas[i])
                                            : limit1To254(pw[size_t(i)]);
            out[0].setUnit(x / 2, y, word(pw));
            out[3].at(x, y) = a[3];
            out[3].at(x + 1, y) = b[3];
        }
}

void expectUyvyAlphaToRgb32(const Images& in, Images& out, int32_t w, int32_t l, bool premultiply,
                            const KernelCoefs& k) {
    ImagePlanes dst = planesOf(out);
    (premultiply ? kernUyvyAlphaToRgb32Premul : kernUyvyAlphaToRgb32)(
        in[0].bytes.data(), in[3].bytes.data(), dst.planes[0], w, l, in[0].rowBytes, in[3].rowBytes,
        dst.pitches[0], k.matrix, k.offsets);
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w - w % 8; ++x) {
            const uint8_t alpha = in[3].at(x, y);
            Px rgb = refUyvyColourMmx(packedAt(in[0], false, x, y, w, l), alpha, k);
            if (premultiply)
                for (int c = 0; c < 3; ++c)
                    rgb[size_t(c)] = refPremulRgbNearest(rgb[size_t(c)], alpha);
            out[0].setUnit(x, y, word(rgb));
        }
}

uint8_t refUnpremulYuvEstimate(int32_t c, int32_t base, int32_t a) {
    const float q = (float(c - base) * 255.0f) * reciprocalEstimate(a);
    // Small alphas overflow a signed word: c 255, base 16, a 1 gives about 60945, held at 32767
    // and then saturated to 255.
    const long v = std::max(-32768L, std::min(32767L, std::lrint(q)));
    return satU8(int32_t(v) + base);
}

void expectUyvyAlphaToRgb32Unpremul(const Images& in, Images& out, int32_t w, int32_t l,
                                    const KernelCoefs& k, uint8_t useSse) {
    ImagePlanes dst = planesOf(out);
    kernUyvyAlphaToRgb32Unpremul(in[0].bytes.data(), in[3].bytes.data(), dst.planes[0], w, l,
                                 in[0].rowBytes, in[3].rowBytes, dst.pitches[0], k.matrix,
                                 k.offsets);
    if (!useSse) return;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w - w % 8; ++x) {
            const Px uyv = packedAt(in[0], false, x, y, w, l);
            const uint8_t alpha = in[3].at(x, y);
            // Both pixels of a pair share one chroma sample, so it is divided by the even pixel's
            // alpha: pixel 5 uses alpha byte 4 for chroma and byte 5 for luma.
            const uint8_t chromaAlpha = in[3].at(x & ~1, y);
            const Px straight = {refUnpremulYuvEstimate(uyv[0], kChroma, chromaAlpha),
                                 refUnpremulYuvEstimate(uyv[1], kLuma, alpha),
                                 refUnpremulYuvEstimate(uyv[2], kChroma, chromaAlpha), 0};
            out[0].setUnit(x, y, word(refUyvyColourMmx(straight, alpha, k)));
        }
}

}  // namespace tlx::test
