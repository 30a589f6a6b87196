// Packed 4:2:2 to and from 32-bit YUVA words, with the alpha in an 8-bit
// plane (slot 3) or the fill byte, and the luma-first layouts: the scalar
// kernels of kernels/scalar/alpha_plane.h.
#include "kernels/kernel_registry.h"
#include "kernels/scalar/alpha_plane.h"

namespace tlx::test {
namespace {

// Alpha of pixel x: the plane's byte, or the fill value.
template <bool Plane>
uint8_t alphaAt(const Images& in, const KernelRun& r, int32_t x, int32_t y) {
    return Plane ? in[3].at(x, y) : r.bytes[0];
}

// Whole pairs only.
template <bool Plane>
void refUyvyToYuva32(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w - w % 2; ++x) {
            Px p = packedAt(in[0], false, x, y, w, l);
            p[3] = alphaAt<Plane>(in, r, x, y);
            out[0].setUnit(x, y, word(p));
        }
}

enum class PairSource { Yuva32, Yuva32WithPlane, Yuva32LumaWithPlane };

// A pair's chroma from its even pixel, whole pairs only.
template <PairSource Kind>
void refYuva32ToUyvy(const Images& in, Images& out, const KernelRun& r) {
    const bool lumaFirst = Kind == PairSource::Yuva32LumaWithPlane;
    const bool plane = Kind != PairSource::Yuva32;
    for (int32_t y = 0; y < r.lines; ++y) {
        for (int32_t x = 0; x + 2 <= r.width; x += 2) {
            const Px p = bytesOf(in[0].unit(x, y));
            const Px q = bytesOf(in[0].unit(x + 1, y));
            const int cb = lumaFirst ? 1 : 0, luma = lumaFirst ? 0 : 1;
            out[0].setUnit(x / 2, y, word({p[cb], p[luma], p[2], q[luma]}));
            if (plane) {
                out[3].at(x, y) = p[3];
                out[3].at(x + 1, y) = q[3];
            }
        }
    }
}

enum class Scale { None, Premul, Unpremul };

// Every pixel as (Y, Cb, Cr, A), scaled about the bases by its alpha.
template <bool Plane, Scale S>
void refUyvyToLumaFirst(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const Px p = packedAt(in[0], false, x, y, w, l);
            const uint8_t a = alphaAt<Plane>(in, r, x, y);
            Px q = {p[1], p[0], p[2], a};
            if (S == Scale::Premul)
                q = {refPremulYuv(p[1], kLuma, a), refPremulYuv(p[0], kChroma, a),
                     refPremulYuv(p[2], kChroma, a), a};
            if (S == Scale::Unpremul)
                q = {refUnpremulYuv(p[1], kLuma, a), refUnpremulYuv(p[0], kChroma, a),
                     refUnpremulYuv(p[2], kChroma, a), a};
            out[0].setUnit(x, y, word(q));
        }
    }
}

void refUyvyToYuv24Luma(const Images& in, Images& out, const KernelRun& r) {
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            const Px p = packedAt(in[0], false, x, y, r.width, r.lines);
            out[0].at(3 * x, y) = p[1];
            out[0].at(3 * x + 1, y) = p[0];
            out[0].at(3 * x + 2, y) = p[2];
        }
}

void refYuv24LumaToUyvy(const Images& in, Images& out, const KernelRun& r) {
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            if (x % 2 == 0)
                setPackedChroma(out[0], false, x, y, in[0].at(3 * x + 1, y),
                                in[0].at(3 * x + 2, y));
            setPackedLuma(out[0], false, x, y, in[0].at(3 * x, y));
        }
}

Sides uyvyToYuva32(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {rgb32Plane(w, l)}}; }
Sides uyvyAlphaToYuva32(int32_t w, int32_t l) {
    return {{packed422Plane(w, l), {}, {}, bytePlane(w, l)}, {rgb32Plane(w, l)}};
}
Sides yuva32ToUyvy(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {packed422Plane(w, l)}}; }
Sides yuva32ToUyvyAlpha(int32_t w, int32_t l) {
    return {{rgb32Plane(w, l)}, {packed422Plane(w, l), {}, {}, bytePlane(w, l)}};
}
Sides uyvyToYuv24(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {rgb24Plane(w, l)}}; }
Sides yuv24ToUyvy(int32_t w, int32_t l) { return {{rgb24Plane(w, l)}, {packed422Plane(w, l)}}; }

const RegisterKernels kUyvyToYuva32{
    {"UyvyToYuva32", uyvyToYuva32, {}, true},
    {scalarTwin(TLX_KERNEL(kernUyvyToYuva32), refUyvyToYuva32<false>)}};
const RegisterKernels kUyvyAlphaToYuva32{
    {"UyvyAlphaToYuva32", uyvyAlphaToYuva32, {}},
    {scalarTwin(TLX_KERNEL(kernUyvyAlphaToYuva32), refUyvyToYuva32<true>)}};
const RegisterKernels kYuva32ToUyvy{
    {"Yuva32ToUyvy", yuva32ToUyvy, {}},
    {scalarTwin(TLX_KERNEL(kernYuva32ToUyvy), refYuva32ToUyvy<PairSource::Yuva32>)}};
const RegisterKernels kYuva32ToUyvyAlpha{
    {"Yuva32ToUyvyAlpha", yuva32ToUyvyAlpha, {}},
    {scalarTwin(TLX_KERNEL(kernYuva32ToUyvyAlpha), refYuva32ToUyvy<PairSource::Yuva32WithPlane>)}};
const RegisterKernels kYuva32LumaToUyvyAlpha{
    {"Yuva32LumaToUyvyAlpha", yuva32ToUyvyAlpha, {}},
    {scalarTwin(TLX_KERNEL(kernYuva32LumaToUyvyAlpha),
                refYuva32ToUyvy<PairSource::Yuva32LumaWithPlane>)}};
const RegisterKernels kUyvyToYuva32Luma{
    {"UyvyToYuva32Luma", uyvyToYuva32, {}, true},
    {scalarTwin(TLX_KERNEL(kernUyvyToYuva32Luma), refUyvyToLumaFirst<false, Scale::None>)}};
const RegisterKernels kUyvyToYuva32LumaPremul{
    {"UyvyToYuva32LumaPremul", uyvyToYuva32, {}, true},
    {scalarTwin(TLX_KERNEL(kernUyvyToYuva32LumaPremul), refUyvyToLumaFirst<false, Scale::Premul>)}};
const RegisterKernels kUyvyAlphaToYuva32Luma{
    {"UyvyAlphaToYuva32Luma", uyvyAlphaToYuva32, {}},
    {scalarTwin(TLX_KERNEL(kernUyvyAlphaToYuva32Luma), refUyvyToLumaFirst<true, Scale::None>)}};
const RegisterKernels kUyvyAlphaToYuva32LumaPremul{
    {"UyvyAlphaToYuva32LumaPremul", uyvyAlphaToYuva32, {}},
    {scalarTwin(TLX_KERNEL(kernUyvyAlphaToYuva32LumaPremul),
                refUyvyToLumaFirst<true, Scale::Premul>)}};
const RegisterKernels kUyvyAlphaToYuva32LumaUnpremul{
    {"UyvyAlphaToYuva32LumaUnpremul", uyvyAlphaToYuva32, {}},
    {scalarTwin(TLX_KERNEL(kernUyvyAlphaToYuva32LumaUnpremul),
                refUyvyToLumaFirst<true, Scale::Unpremul>)}};
const RegisterKernels kUyvyToYuv24Luma{
    {"UyvyToYuv24Luma", uyvyToYuv24, {}},
    {scalarTwin(TLX_KERNEL(kernUyvyToYuv24Luma), refUyvyToYuv24Luma)}};
const RegisterKernels kYuv24LumaToUyvy{
    {"Yuv24LumaToUyvy", yuv24ToUyvy, {}},
    {scalarTwin(TLX_KERNEL(kernYuv24LumaToUyvy), refYuv24LumaToUyvy)}};

}  // namespace
}  // namespace tlx::test
