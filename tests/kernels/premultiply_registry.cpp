// Premultiplying and un-premultiplying in the same layout
// (kernels/scalar/premultiply_rgb32.h, premultiply_uyvy_alpha.h): each
// kernel from a separate source and in place, the UYVY ones also without a
// destination alpha plane.
#include "kernels/kernel_registry.h"
#include "kernels/scalar/premultiply_rgb32.h"
#include "kernels/scalar/premultiply_uyvy_alpha.h"

namespace tlx::test {
namespace {

using RgbRule = uint8_t (*)(int32_t c, int32_t a);
using YuvRule = uint8_t (*)(int32_t c, int32_t base, int32_t a);

template <RgbRule Rule>
void refRgb32(const Images& in, Images& out, const KernelRun& r) {
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            const Px p = bytesOf(in[0].unit(x, y));
            out[0].setUnit(x, y,
                           word({Rule(p[0], p[3]), Rule(p[1], p[3]), Rule(p[2], p[3]), p[3]}));
        }
}

// Pair by pair: the chroma and first luma by the even pixel's alpha, the
// second luma by its own (an odd last pixel keeps its unit's Y1); the alpha
// plane copied where the destination has one.
template <YuvRule Rule>
void refUyvyAlpha(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    const bool alphaOut = !out[3].bytes.empty();
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; x += 2) {
            const int32_t a0 = in[3].at(x, y);
            out[0].at(2 * x, y) = Rule(in[0].at(2 * x, y), kChroma, a0);
            out[0].at(2 * x + 1, y) = Rule(in[0].at(2 * x + 1, y), kLuma, a0);
            out[0].at(2 * x + 2, y) = Rule(in[0].at(2 * x + 2, y), kChroma, a0);
            if (x + 1 < w)
                out[0].at(2 * x + 3, y) = Rule(in[0].at(2 * x + 3, y), kLuma, in[3].at(x + 1, y));
        }
        if (alphaOut)
            for (int32_t x = 0; x < w; ++x) out[3].at(x, y) = in[3].at(x, y);
    }
}

Sides rgb32(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {rgb32Plane(w, l)}}; }
Sides uyvyAlpha(int32_t w, int32_t l) {
    return {{packed422Plane(w, l), {}, {}, bytePlane(w, l)},
            {packed422Plane(w, l), {}, {}, bytePlane(w, l)}};
}

const RegisterKernels kRgb32ToRgb32Premul{
    {"Rgb32ToRgb32Premul", rgb32, {}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToRgb32Premul), refRgb32<refPremulRgbNearest>),
        inPlace(scalarForm(TLX_KERNEL(kernRgb32ToRgb32Premul), refRgb32<refPremulRgbNearest>)),
    }};
const RegisterKernels kRgb32ToRgb32PremulExact{
    {"Rgb32ToRgb32PremulExact", rgb32, {}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToRgb32PremulExact), refRgb32<refPremulRgbBiased>),
        inPlace(scalarForm(TLX_KERNEL(kernRgb32ToRgb32PremulExact), refRgb32<refPremulRgbBiased>)),
    }};
const RegisterKernels kRgb32ToRgb32Unpremul{
    {"Rgb32ToRgb32Unpremul", rgb32, {}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToRgb32Unpremul), refRgb32<refUnpremulRgbTable>),
        inPlace(scalarForm(TLX_KERNEL(kernRgb32ToRgb32Unpremul), refRgb32<refUnpremulRgbTable>)),
    }};
const RegisterKernels kRgb32ToRgb32UnpremulExact{
    {"Rgb32ToRgb32UnpremulExact", rgb32, {}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToRgb32UnpremulExact), refRgb32<refUnpremulRgb>),
        inPlace(scalarForm(TLX_KERNEL(kernRgb32ToRgb32UnpremulExact), refRgb32<refUnpremulRgb>)),
    }};

const RegisterKernels kUyvyAlphaToUyvyAlphaPremul{
    {"UyvyAlphaToUyvyAlphaPremul", uyvyAlpha, {}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremul), refUyvyAlpha<refPremulYuv>),
        inPlace(scalarForm(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremul), refUyvyAlpha<refPremulYuv>)),
        withoutDestinationAlpha(
            scalarForm(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaPremul), refUyvyAlpha<refPremulYuv>)),
    }};
const RegisterKernels kUyvyAlphaToUyvyAlphaUnpremul{
    {"UyvyAlphaToUyvyAlphaUnpremul", uyvyAlpha, {}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremul), refUyvyAlpha<refUnpremulYuvTable>),
        inPlace(scalarForm(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremul),
                           refUyvyAlpha<refUnpremulYuvTable>)),
        withoutDestinationAlpha(scalarForm(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremul),
                                           refUyvyAlpha<refUnpremulYuvTable>)),
    }};
const RegisterKernels kUyvyAlphaToUyvyAlphaUnpremulExact{
    {"UyvyAlphaToUyvyAlphaUnpremulExact", uyvyAlpha, {}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremulExact), refUyvyAlpha<refUnpremulYuv>),
        inPlace(scalarForm(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremulExact),
                           refUyvyAlpha<refUnpremulYuv>)),
        withoutDestinationAlpha(scalarForm(TLX_KERNEL(kernUyvyAlphaToUyvyAlphaUnpremulExact),
                                           refUyvyAlpha<refUnpremulYuv>)),
    }};

}  // namespace
}  // namespace tlx::test
