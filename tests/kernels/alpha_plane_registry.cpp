// Packed 4:2:2 to the luma-first layouts, with the alpha in an 8-bit plane
// (slot 3) or the fill byte, and to and from luma-first YUV24: the scalar
// kernels of kernels/scalar/alpha_plane.h that no SIMD kernel twins. The
// others are their SIMD families' twins (yuva32_uyvy_registry.cpp,
// yuva32_luma_uyvy_alpha_registry.cpp).
#include "kernels/kernel_registry.h"
#include "kernels/scalar/alpha_plane.h"

namespace tlx::test {
namespace {

// Alpha of pixel x: the plane's byte, or the fill value.
template <bool Plane>
uint8_t alphaAt(const Images& in, const KernelRun& r, int32_t x, int32_t y) {
    // Slot 3 is filled only by the sides that list four planes. The other families get bytes[0],
    // the fill drawn for the run.
    return Plane ? in[3].at(x, y) : r.bytes[0];
}

// How the colour bytes meet alpha; alpha itself is stored as it came in every case.
enum class Scale { None, Premul, Unpremul };

// Every pixel as (Y, Cb, Cr, A), scaled about the bases by its alpha.
template <bool Plane, Scale S>
void refUyvyToLumaFirst(const Images& in, Images& out, const KernelRun& r) {
    // packedAt returns Cb, Y, Cr in that order, so p[1] goes first in the luma-first unit. Luma
    // scales about kLuma and chroma about kChroma: premultiplied, chroma 255 at alpha 128 gives
    // 128 + 127 x 128 / 255, rounded to 192.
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

// Pixels are three bytes with no padding unit, so pixel x starts at byte 3x of its line, and no
// alpha is kept.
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
            // Chroma comes from the even pixel of each pair; the odd pixel's is dropped, not
            // averaged in. At width 5, pixels 0, 2 and 4 store chroma, though 4 has no partner.
            if (x % 2 == 0)
                setPackedChroma(out[0], false, x, y, in[0].at(3 * x + 1, y),
                                in[0].at(3 * x + 2, y));
            setPackedLuma(out[0], false, x, y, in[0].at(3 * x, y));
        }
}

Sides uyvyToYuva32(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {rgb32Plane(w, l)}}; }
// The empty slots 1 and 2 keep the alpha plane at slot 3, where alphaAt reads it and argsOf takes
// srcAlpha from.
Sides uyvyAlphaToYuva32(int32_t w, int32_t l) {
    return {{packed422Plane(w, l), {}, {}, bytePlane(w, l)}, {rgb32Plane(w, l)}};
}
Sides uyvyToYuv24(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {rgb24Plane(w, l)}}; }
Sides yuv24ToUyvy(int32_t w, int32_t l) { return {{rgb24Plane(w, l)}, {packed422Plane(w, l)}}; }

// The closing true says the family has a fill byte: registration then puts a drawn value first in
// the run's bytes, which alphaAt<false> reads.
const RegisterKernels kUyvyToYuva32Luma{
    {"UyvyToYuva32Luma", uyvyToYuva32, {}, true},
    {scalarTwin(TLX_KERNEL(kernUyvyToYuva32Luma), refUyvyToLumaFirst<false, Scale::None>)}};
const RegisterKernels kUyvyToYuva32LumaPremul{
    {"UyvyToYuva32LumaPremul", uyvyToYuva32, {}, true},
    {scalarTwin(TLX_KERNEL(kernUyvyToYuva32LumaPremul), refUyvyToLumaFirst<false, Scale::Premul>)}};
// No fill here, since alpha comes from the plane and alphaAt<true> does not read the run's bytes.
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
