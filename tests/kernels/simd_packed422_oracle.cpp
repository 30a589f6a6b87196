/*
 * Computes in plain integers and doubles the bytes expected from SIMD kernels that read packed
 * 4:2:2 lines. The matrix and RGB pictures split each line at its last whole loop step: pixels
 * before it take a fixed-point form, the rest the double transform of refTailOffsetInner. The wrap
 * and saturation calls are part of the result, so moving or merging them changes bytes at extreme
 * coefficients. The grey picture needs no split, since it only copies luma and sets chroma.
 */
#include "kernels/simd_packed422_oracle.h"

namespace tlx::test {

Px refUyvyMatrixPair(const Px& pair, const KernelCoefs& k, bool limit) {
    const int32_t p0 = refOffsetWord(k.offsets[0][0]);
    const int32_t p2 = refOffsetWord(k.offsets[0][2]);
    const int64_t u = wrap16(pair[0] + p0), v = wrap16(pair[2] + p2);
    const auto row = [&](int r) {
        return sat16(wrap32(u * k.coef[r][0] + v * k.coef[r][2]) >> 13);
    };
    const int32_t d = row(1);
    // Subtracting the negative input offset puts the chroma centre back: with p0 = -128, k0 = 8192
    // and k2 = 0, Cb 140 gives u = 12, row 12 and the word 140. Both lumas share d, as the pair
    // has one chroma sample.
    const int32_t words[4] = {wrap16(row(0) - p0), wrap16(pair[1] + d), wrap16(row(2) - p2),
                              wrap16(pair[3] + d)};
    Px out;
    for (int i = 0; i < 4; ++i) {
        out[i] = satU8(words[i]);
        if (limit) out[i] = limit1To254(out[i]);
    }
    return out;
}

void refUyvyToUyvyMatrix(const Image& in, Image& out, int32_t w, int32_t l, int32_t step,
                         bool limit, const KernelCoefs& k) {
    // The step must be even, or the pair loop would run past x0 into the tail.
    const int32_t x0 = w - w % step;
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < x0; x += 2)
            out.setUnit(x / 2, y, word(refUyvyMatrixPair(bytesOf(in.unit(x / 2, y)), k, limit)));
        for (int32_t x = x0; x < w; ++x) {
            const Px cyc = packedAt(in, false, x, y, w, l);
            const Px yuv = refTailOffsetInner({cyc[0], cyc[1], cyc[2], 255}, k);
            // The pair's chroma comes from its even pixel alone; an odd pixel writes just its
            // luma, and `limit` does not reach the tail.
            if (x % 2) {
                out.at(4 * (x / 2) + 3, y) = yuv[1];
            } else {
                for (int i = 0; i < 3; ++i) out.at(4 * (x / 2) + i, y) = yuv[i];
            }
        }
    }
}

void refUyvyToUyvyGrey(const Image& in, Image& out, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (x % 2) {
                out.at(4 * (x / 2) + 3, y) = in.at(4 * (x / 2) + 3, y);
            } else {
                out.at(4 * (x / 2), y) = 128;
                out.at(4 * (x / 2) + 1, y) = in.at(4 * (x / 2) + 1, y);
                out.at(4 * (x / 2) + 2, y) = 128;
            }
        }
}

Px refPacked422MmxForm(const Px& cyc, const KernelCoefs& k) {
    // With preOffset[1] = -2048, weight 8192 and the other products 0, Y 235 gives lane 28032,
    // then 3504 in sixteenths after >> 16; a post word of 8 makes 3512, and >> 4 gives 219.
    const int32_t w[4] = {wrap16(128 * cyc[0] + k.preOffset[0]),
                          wrap16(128 * cyc[1] + k.preOffset[1]),
                          wrap16(128 * cyc[2] + k.preOffset[2]), k.preOffset[3]};
    Px out{0, 0, 0, 0};
    for (int r = 0; r < 3; ++r)
        out[r] = satU8(wrap16(sat16(dot4(w, k.coef[r]) >> 16) + k.postOffset[r]) >> 4);
    return out;
}

Px refPacked422Sse2Form(const Px& cyc, const KernelCoefs& k) {
    // The offsets return from 1/128 units to whole samples (-2048 becomes -16), so >> 9 here
    // reaches the same sixteenths as >> 16 does on the MMX lanes: 219 * 8192 >> 9 = 3504.
    const int64_t u = wrap16(cyc[0] + (k.preOffset[0] >> 7));
    const int64_t y = wrap16(cyc[1] + (k.preOffset[1] >> 7));
    const int64_t v = wrap16(cyc[2] + (k.preOffset[2] >> 7));
    const int64_t luma = y * k.coef[0][1];
    const int32_t s[3] = {wrap32(luma + u * k.coef[0][0]),
                          wrap32(luma + wrap32(v * k.coef[1][2] + u * k.coef[1][0])),
                          wrap32(luma + v * k.coef[2][2])};
    Px out{0, 0, 0, 0};
    for (int r = 0; r < 3; ++r)
        out[r] = satU8(wrap16(sat16(s[r] >> 9) + k.offsetPaired[1][r]) >> 4);
    return out;
}

void refPacked422ToRgb(const Image& in, Image& out, int32_t w, int32_t l,
                       const Packed422ToRgb& kernel, uint8_t alphaFill, const KernelCoefs& k) {
    const int32_t x0 = w - w % kernel.step;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Px cyc = packedAt(in, kernel.yuy2, x, y, w, l);
            Px rgb;
            if (x >= x0)
                rgb = refTailOffsetInner({cyc[0], cyc[1], cyc[2], alphaFill}, k);
            else if (kernel.form == RgbForm::Sse2)
                rgb = refPacked422Sse2Form(cyc, k);
            else
                rgb = refPacked422MmxForm(cyc, k);
            // Both step forms leave byte 3 at 0, so the fill goes in here; a tail pixel keeps the
            // alpha its transform gave.
            if (x < x0) rgb[3] = alphaFill;
            for (int32_t i = 0; i < kernel.pixelBytes; ++i)
                out.at(kernel.pixelBytes * x + i, y) = rgb[i];
        }
}

}  // namespace tlx::test
