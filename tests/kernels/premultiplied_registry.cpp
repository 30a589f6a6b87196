// Premultiplied and alpha-plane conversions through the transform
// (kernels/scalar/premultiplied.h): RGB32 to luma-first YUVA words, UYVY with
// an alpha plane to and from RGB32.
#include "kernels/kernel_registry.h"
#include "kernels/scalar/premultiplied.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

template <bool Premul>
void refRgb32ToYuva32Luma(const Images& in, Images& out, const KernelRun& r) {
    const Matrix mx = matrixOf(r.coefs);
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            const Px t = refTransform(bytesOf(in[0].unit(x, y)), mx);
            Px q = {t[1], t[0], t[2], t[3]};
            if (Premul)
                q = {refPremulYuv(t[1], kLuma, t[3]), refPremulYuv(t[0], kChroma, t[3]),
                     refPremulYuv(t[2], kChroma, t[3]), t[3]};
            out[0].setUnit(x, y, word(q));
        }
}

enum class Mode { Straight, Premul, Unpremul };

// Alpha from the plane; un-premultiplying divides chroma by the even pixel's
// alpha (the one it was scaled by), premultiplying scales the result.
template <Mode M>
void refUyvyAlphaToRgb32(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    const Matrix mx = matrixOf(r.coefs);
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            Px p = packedAt(in[0], false, x, y, w, l);
            p[3] = in[3].at(x, y);
            if (M == Mode::Unpremul) {
                const int32_t chromaAlpha = in[3].at(x - x % 2, y);
                p = {refUnpremulYuv(p[0], kChroma, chromaAlpha), refUnpremulYuv(p[1], kLuma, p[3]),
                     refUnpremulYuv(p[2], kChroma, chromaAlpha), p[3]};
            }
            Px t = refTransform(p, mx);
            if (M == Mode::Premul)
                t = {refPremulRgbBiased(t[0], t[3]), refPremulRgbBiased(t[1], t[3]),
                     refPremulRgbBiased(t[2], t[3]), t[3]};
            out[0].setUnit(x, y, word(t));
        }
}

// Whole pairs, then the last pixel alone (its unit's byte 3 kept); alpha to
// the plane; premultiplied by the source alpha of the pair's even pixel
// (chroma, first luma) and of the odd pixel (second luma).
template <Mode M>
void refRgb32ToUyvyAlpha(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    const Matrix mx = matrixOf(r.coefs);
    auto source = [&](int32_t x, int32_t y) {
        Px p = bytesOf(in[0].unit(x, y));
        if (M == Mode::Unpremul)
            p = {refUnpremulRgb(p[0], p[3]), refUnpremulRgb(p[1], p[3]), refUnpremulRgb(p[2], p[3]),
                 p[3]};
        return p;
    };
    auto premul = [&](uint8_t v, int32_t base, int32_t a) {
        return M == Mode::Premul ? refPremulYuv(v, base, a) : v;
    };
    for (int32_t y = 0; y < l; ++y) {
        int32_t x = 0;
        for (; x + 2 <= w; x += 2) {
            const Px tp = refTransform(source(x, y), mx), tq = refTransform(source(x + 1, y), mx);
            const int32_t a0 = in[0].at(4 * x + 3, y), a1 = in[0].at(4 * x + 7, y);
            out[0].setUnit(
                x / 2, y,
                word({premul(uint8_t((tp[0] + tq[0]) / 2), kChroma, a0), premul(tp[1], kLuma, a0),
                      premul(uint8_t((tp[2] + tq[2]) / 2), kChroma, a0),
                      premul(tq[1], kLuma, a1)}));
            out[3].at(x, y) = uint8_t(a0);
            out[3].at(x + 1, y) = uint8_t(a1);
        }
        if (x < w) {
            const Px t = refTransform(source(x, y), mx);
            const int32_t a = in[0].at(4 * x + 3, y);
            out[0].at(2 * x, y) = premul(t[0], kChroma, a);
            out[0].at(2 * x + 1, y) = premul(t[1], kLuma, a);
            out[0].at(2 * x + 2, y) = premul(t[2], kChroma, a);
            out[3].at(x, y) = uint8_t(a);
        }
    }
}

Sides words(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {rgb32Plane(w, l)}}; }
Sides fromUyvyAlpha(int32_t w, int32_t l) {
    return {{packed422Plane(w, l), {}, {}, bytePlane(w, l)}, {rgb32Plane(w, l)}};
}
Sides toUyvyAlpha(int32_t w, int32_t l) {
    return {{rgb32Plane(w, l)}, {packed422Plane(w, l), {}, {}, bytePlane(w, l)}};
}

const RegisterKernels kRgb32ToYuva32Luma{
    {"Rgb32ToYuva32Luma", words, {}},
    {scalarTwin(TLX_KERNEL(kernRgb32ToYuva32Luma), refRgb32ToYuva32Luma<false>)}};
const RegisterKernels kRgb32ToYuva32LumaPremul{
    {"Rgb32ToYuva32LumaPremul", words, {}},
    {scalarTwin(TLX_KERNEL(kernRgb32ToYuva32LumaPremul), refRgb32ToYuva32Luma<true>)}};
const RegisterKernels kUyvyAlphaToRgb32{
    {"UyvyAlphaToRgb32", fromUyvyAlpha, {}},
    {scalarTwin(TLX_KERNEL(kernUyvyAlphaToRgb32), refUyvyAlphaToRgb32<Mode::Straight>)}};
const RegisterKernels kUyvyAlphaToRgb32Premul{
    {"UyvyAlphaToRgb32Premul", fromUyvyAlpha, {}},
    {scalarTwin(TLX_KERNEL(kernUyvyAlphaToRgb32Premul), refUyvyAlphaToRgb32<Mode::Premul>)}};
const RegisterKernels kUyvyAlphaToRgb32Unpremul{
    {"UyvyAlphaToRgb32Unpremul", fromUyvyAlpha, {}},
    {scalarTwin(TLX_KERNEL(kernUyvyAlphaToRgb32Unpremul), refUyvyAlphaToRgb32<Mode::Unpremul>)}};
const RegisterKernels kRgb32ToUyvyAlpha{
    {"Rgb32ToUyvyAlpha", toUyvyAlpha, {}},
    {scalarTwin(TLX_KERNEL(kernRgb32ToUyvyAlpha), refRgb32ToUyvyAlpha<Mode::Straight>)}};
const RegisterKernels kRgb32ToUyvyAlphaPremul{
    {"Rgb32ToUyvyAlphaPremul", toUyvyAlpha, {}},
    {scalarTwin(TLX_KERNEL(kernRgb32ToUyvyAlphaPremul), refRgb32ToUyvyAlpha<Mode::Premul>)}};
const RegisterKernels kRgb32ToUyvyAlphaUnpremul{
    {"Rgb32ToUyvyAlphaUnpremul", toUyvyAlpha, {}},
    {scalarTwin(TLX_KERNEL(kernRgb32ToUyvyAlphaUnpremul), refRgb32ToUyvyAlpha<Mode::Unpremul>)}};

}  // namespace
}  // namespace tlx::test
