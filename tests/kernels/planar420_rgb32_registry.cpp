// Planar 4:2:0 to RGB32: the scalar twin and its single-buffer form, and the
// two MMX versions with their loop copies and single-buffer forms, with the
// arithmetic each states.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/planar420_rgb32.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// The steps: H(a, k) = (a k) >> 16 of the samples widened to (s - bias) x 128,
// summed with the post word in 16 bits, shifted by 4, saturated.
Px refStepPixel(uint8_t cb, uint8_t y, uint8_t cr, const KernelCoefs& k) {
    const int32_t yw = (y - 16) * 128, cbw = (cb - 128) * 128, crw = (cr - 128) * 128;
    Px out;
    for (int j = 0; j < 4; ++j) {
        const int16_t s = wrap16(mulHigh(yw, k.coef[1][j]) + mulHigh(cbw, k.coef[0][j]) +
                                 mulHigh(crw, k.coef[2][j]) + k.postOffset[j]);
        out[j] = satU8(s >> 4);
    }
    return out;
}

enum class Version { First, Alt };

// Every line, also the last of an odd count, takes the steps for the pixels
// of its whole 16-pixel groups; the first version finishes a line with its
// own tail, the second as the scalar twin transforms a pixel.
void expectPlanar420ToRgb32(const Images& in, Image& out, const KernelRun& r, Version v) {
    const int32_t w = r.width, l = r.lines, x0 = w - w % 16;
    const KernelCoefs& k = r.coefs;
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const Px px = {in[1].at(x / 2, y / 2), in[0].at(x, y), in[2].at(x / 2, y / 2), 0};
            const Px rgb = x < x0              ? refStepPixel(px[0], px[1], px[2], k)
                           : v == Version::Alt ? refTransform(px, matrixOf(k))
                                               : refTailColumnOrder(px, k);
            out.setUnit(x, y, word(rgb));
        }
    }
}

void refTwin(const Images& in, Images& out, const KernelRun& r) {
    refPlanar420ToRgb32(in, out[0], r.width, r.lines, false, matrixOf(r.coefs));
}
void refFirst(const Images& in, Images& out, const KernelRun& r) {
    expectPlanar420ToRgb32(in, out[0], r, Version::First);
}
void refAlt(const Images& in, Images& out, const KernelRun& r) {
    expectPlanar420ToRgb32(in, out[0], r, Version::Alt);
}

// Half the runs take raw words such as a caller's transform can give:
// extremes, and the one luma weight for B, G and R with alpha fixed, where
// the full-width loops take a shortcut if they can prove it for the weight.
void drawWords(KernelRun& run, Rng& rng) {
    if (rng.coin()) return;
    const auto word = [&rng] {
        const int16_t extremes[] = {INT16_MIN, INT16_MIN + 1, -1, 0, 1, INT16_MAX};
        return rng.coin() ? extremes[rng.below(6)] : int16_t(rng.next() >> 16);
    };
    KernelCoefs& k = run.coefs;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) k.coef[r][c] = word();
    for (int16_t& post : k.postOffset) post = word();
    if (rng.coin()) {
        const int16_t weights[] = {9538, 19070, 16384, int16_t(word() & ~1), word()};
        const int16_t luma = weights[rng.below(5)];
        for (int c = 0; c < 3; ++c) k.coef[1][c] = luma;
    }
    if (rng.coin())
        for (int r = 0; r < 3; ++r) k.coef[r][3] = 0;
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 8; ++i) k.coefPaired[r][i] = k.coef[r][i % 4];
    for (int i = 0; i < 8; ++i) k.offsetPaired[1][i] = k.postOffset[i % 4];
}

Sides sides(int32_t w, int32_t l) {
    return {{bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)}, {rgb32Plane(w, l)}};
}

const RegisterKernels kRegistered{
    {"Planar420ToRgb32",
     sides,
     {{kFmtPlanar420, kFmtRgb32}, {kFmtPlanar420, kFmtRgb32Studio}},
     false,
     0,
     5,
     70,
     &drawWords},
    {
        scalarTwin(TLX_KERNEL(kernPlanar420ToRgb32), refTwin),
        flatSource(scalarForm(TLX_KERNEL(kernPlanar420ToRgb32Flat), refTwin), Flat::k420),
        loopCopies(TLX_KERNEL(kernPlanar420ToRgb32Mmx), refFirst),
        flatSource(loopCopies(TLX_KERNEL(kernPlanar420ToRgb32FlatMmx), refFirst), Flat::k420),
        loopCopies(TLX_KERNEL(kernPlanar420ToRgb32AltMmx), refAlt),
        flatSource(loopCopies(TLX_KERNEL(kernPlanar420ToRgb32AltFlatMmx), refAlt), Flat::k420),
    }};

}  // namespace
}  // namespace tlx::test
