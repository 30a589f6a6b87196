/*
 * Computes, in scalar code, the bytes that the tests expect from conversions between RGB and YUV
 * layouts. Each expect function walks the rows and applies shared per-pixel arithmetic to whole
 * groups of pixels, writing into the caller's images. Only the packed 4:2:2 function goes on into
 * the leftover pixels; the others do not touch those destination bytes, so whatever the caller put
 * there remains. Towards YUV the pixels go through the pair form or summed lanes, towards RGB
 * through refPlanarStepPixel.
 */
#include "kernels/simd_step_oracle.h"

#include <array>

namespace tlx::test {

namespace {

// The pair form's luma word plus Q1, saturated.
uint8_t pairFormLuma(const Px& p, const KernelCoefs& k, const PairOffsetWords& w) {
    // The sum wraps to 16 bits before it saturates, so the order matters: 32776 would become
    // -32760 and end as 0, not 255.
    return satU8(wrap16(refPairLumaWord(p, w.pre, k.coef[1]) + w.post[1]));
}

// Its chroma word of row r plus Q_r, saturated.
uint8_t pairFormChroma(const Px& a, const Px& b, int r, const KernelCoefs& k,
                       const PairOffsetWords& w) {
    // One result serves both pixels a and b. The callers pass r 0 for Cb and 2 for Cr.
    return satU8(wrap16(refPairChromaWord(a, b, k.coef[r]) + w.post[r]));
}

// For RGB24, x counts pixels and the bytes start at 3 * x, so pixel 5 is read from bytes 15 to 17.
// The missing fourth byte becomes 0, while RGB32 keeps its own.
Px rgbAt(const Image& in, int32_t x, int32_t y, RgbLayout source) {
    if (source == RgbLayout::k24)
        return {in.at(3 * x, y), in.at(3 * x + 1, y), in.at(3 * x + 2, y), 0};
    return bytesOf(in.unit(x, y));
}

}  // namespace

void expectRgbToPacked422(const Image& in, Image& out, int32_t w, int32_t l, RgbLayout source,
                          PackedOrder order, const KernelCoefs& k) {
    const PairOffsetWords words = pairOffsetWords(k);
    const bool yuy2 = order == PackedOrder::kYuy2;
    // Width 21 gives x0 16: two steps of 8, then a tail from pixel 16 to 20. x0 is even, so the
    // tail starts on a pair boundary.
    const int32_t x0 = w - w % 8;
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < x0; x += 2) {
            const Px a = rgbAt(in, x, y, source), b = rgbAt(in, x + 1, y, source);
            setPackedLuma(out, yuy2, x, y, pairFormLuma(a, k, words));
            setPackedLuma(out, yuy2, x + 1, y, pairFormLuma(b, k, words));
            setPackedChroma(out, yuy2, x, y, pairFormChroma(a, b, 0, k, words),
                            pairFormChroma(a, b, 2, k, words));
        }
        if (source == RgbLayout::k24 && yuy2) {
            // Pairs while two pixels remain; chroma the truncating mean.
            for (int32_t x = x0; x + 2 <= w; x += 2) {
                const Px a = refTailOffsetInner(rgbAt(in, x, y, source), k);
                const Px b = refTailOffsetInner(rgbAt(in, x + 1, y, source), k);
                setPackedLuma(out, true, x, y, a[1]);
                setPackedLuma(out, true, x + 1, y, b[1]);
                // The bytes are added as int, so the sum cannot overflow: 255 and 254 give 509 / 2
                // = 254.
                setPackedChroma(out, true, x, y, uint8_t((a[0] + b[0]) / 2),
                                uint8_t((a[2] + b[2]) / 2));
            }
            continue;
        }
        // The tail must run left to right: in YUY2 an even pixel puts 0 in its neighbour's luma,
        // and the next turn replaces it. With width 9, pixel 8 is last and the 0 stays at position
        // 9, so the row needs room for a whole pair.
        for (int32_t x = x0; x < w; ++x) {
            const Px yuv = refTailOffsetInner(rgbAt(in, x, y, source), k);
            setPackedLuma(out, yuy2, x, y, yuv[1]);
            // Chroma comes from the even pixel alone, not from a mean of the two as in the 8-pixel
            // steps.
            if (x % 2) continue;
            setPackedChroma(out, yuy2, x, y, yuv[0], yuv[2]);
            // The YUY2 tail writes an even pixel's pair word whole, 0 in the
            // odd pixel's place.
            if (yuy2) setPackedLuma(out, true, x + 1, y, 0);
        }
    }
}

void expectRgb32ToBlock422(const Image& in, Image& luma, Image& chroma, int32_t w, int32_t l,
                           const KernelCoefs& k) {
    const PairOffsetWords words = pairOffsetWords(k);
    // There is no tail: width 40 gives x1 32, and pixels 32 to 39 produce neither luma nor chroma.
    const int32_t x1 = w - w % 16;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < x1; x += 2) {
            const Px a = bytesOf(in.unit(x, y)), b = bytesOf(in.unit(x + 1, y));
            luma.at(x, y) = pairFormLuma(a, k, words);
            luma.at(x + 1, y) = pairFormLuma(b, k, words);
            chroma.at(refBlockCb(x), y) = pairFormChroma(a, b, 0, k, words);
            chroma.at(refBlockCr(x), y) = pairFormChroma(a, b, 2, k, words);
        }
}

void expectRgb32ToPlanar411(const Image& in, Images& out, int32_t w, int32_t l,
                            const KernelCoefs& k) {
    int32_t pre[4];
    for (size_t c = 0; c < 4; ++c) pre[c] = refOffsetWord(k.offsets[0][c]);
    // Steps take 8 pixels though a chroma sample needs only 4, so width 12 stops at 8 and its last
    // four pixels are skipped.
    const int32_t x1 = w - w % 8;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < x1; x += 4) {
            std::array<int32_t, 4> sums{};
            for (int32_t i = 0; i < 4; ++i) {
                const Px p = bytesOf(in.unit(x + i, y));
                std::array<int32_t, 4> lanes;
                for (size_t c = 0; c < 4; ++c) {
                    lanes[c] = wrap16(p[c] + pre[c]);
                    // The sum is not divided here: four samples of 255 with offsets of 0 give
                    // 1020. Each pixel brings its offset along, so the offset is counted four
                    // times.
                    sums[c] = wrap16(sums[c] + lanes[c]);
                }
                out[0].at(x + i, y) = refStepLuma420(lanes, k);
            }
            out[1].at(x / 4, y) = refStepChroma420(sums, k.coef[0]);
            out[2].at(x / 4, y) = refStepChroma420(sums, k.coef[2]);
        }
}

// The bases 16 and 128 are fixed here and not read from k. Scaling by 128 still fits 16 bits: Y
// 255 gives 30592 and chroma 0 gives -16384. The first index of coef is the input sample and j the
// output byte, whereas the conversions to YUV pick a row by output.
Px refPlanarStepPixel(uint8_t cb, uint8_t y, uint8_t cr, const KernelCoefs& k) {
    const int32_t yw = (y - 16) * 128, cbw = (cb - 128) * 128, crw = (cr - 128) * 128;
    Px out;
    for (int j = 0; j < 4; ++j) {
        const int16_t t = wrap16(mulHigh(yw, k.coef[1][j]) + mulHigh(cbw, k.coef[0][j]) +
                                 mulHigh(crw, k.coef[2][j]) + k.postOffset[j]);
        // t counts sixteenths: 4080 gives 255, and a negative t ends as 0. A sum of 32768 has
        // already wrapped to -32768, so it gives 0 as well.
        out[j] = satU8(t >> 4);
    }
    return out;
}

void expectPlanar420InterlacedToRgb32(const Images& in, Image& out, int32_t w, int32_t l,
                                      const KernelCoefs& k) {
    const int32_t x1 = w - w % 16;
    const int32_t chromaLines = (l + 1) / 2;
    for (int32_t y = 0; y < l; ++y) {
        const int32_t cy = refInterlacedChromaLine(y);
        const bool hasChroma = cy < chromaLines;
        for (int32_t x = 0; x < x1; ++x) {
            const uint8_t cb = hasChroma ? in[1].at(x / 2, cy) : 128;
            const uint8_t cr = hasChroma ? in[2].at(x / 2, cy) : 128;
            out.setUnit(x, y, word(refPlanarStepPixel(cb, in[0].at(x, y), cr, k)));
        }
    }
}

void expectPlanar411ToRgb32(const Images& in, Image& out, int32_t w, int32_t l,
                            const KernelCoefs& k) {
    // Each chroma sample is repeated over four pixels without interpolation, so a group of 16 uses
    // four samples from each plane. Width 47 stops at pixel 32.
    const int32_t x1 = w - w % 16;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < x1; ++x)
            out.setUnit(x, y,
                        word(refPlanarStepPixel(in[1].at(x / 4, y), in[0].at(x, y),
                                                in[2].at(x / 4, y), k)));
}

}  // namespace tlx::test
