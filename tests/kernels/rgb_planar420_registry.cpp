// RGB32 and RGB24 to planar 4:2:0, and RGB32 to interlaced planar 4:2:0: the
// scalar twins, the MMX kernels' loop copies and the single-buffer forms,
// with the arithmetic each states.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/rgb_planar420.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// Widens the pixel's four channels to 32 bits, so the callers can add up four pixels per channel
// without a byte wrapping. The flag picks the source layout, which lets one reference serve both
// RGB32 and RGB24.
std::array<int32_t, 4> lanesAt(const Image& img, bool rgb24, int32_t x, int32_t y, int32_t w,
                               int32_t l) {
    const Px p = rgb24 ? rgb24At(img, x, y, w, l) : rgb32At(img, x, y, w, l);
    return {p[0], p[1], p[2], p[3]};
}

// Whole line pairs, pixels of whole 16-pixel steps: the fixed-point
// arithmetic; everything else (the ends of the pairs and the last line of an
// odd count) as the scalar twin converts it.
void expectRgbToPlanar420(const Images& in, Images& out, const KernelRun& r, bool rgb24) {
    const int32_t w = r.width, l = r.lines;
    const KernelCoefs& k = r.coefs;
    // The planes point into the buffers of out, so the scalar kernel writes its result straight
    // into the expected images. It has to run first: the loops below then overwrite just the part
    // that the 16-pixel steps cover.
    ImagePlanes dst = planesOf(out);
    (rgb24 ? kernRgb24ToPlanar420 : kernRgb32ToPlanar420)(
        in[0].bytes.data(), dst.planes, w, l, in[0].rowBytes, dst.pitches, k.matrix, k.offsets);
    // A width of 37 gives x0 = 32, so pixels 32 to 36 keep the scalar values; below 16 pixels x0
    // is 0 and the whole picture stays scalar.
    const int32_t x0 = w - w % 16;
    for (int32_t y = 0; y + 1 < l; y += 2) {
        for (int32_t x = 0; x < x0; x += 2) {
            std::array<int32_t, 4> sums{};
            // i walks the 2x2 block: i % 2 is the column and i / 2 the line, so 0 and 1 lie on
            // line y, 2 and 3 on line y + 1.
            for (int32_t i = 0; i < 4; ++i) {
                const auto lanes = lanesAt(in[0], rgb24, x + i % 2, y + i / 2, w, l);
                out[0].at(x + i % 2, y + i / 2) = refStepLuma420(lanes, k);
                for (int c = 0; c < 4; ++c) sums[c] += lanes[c];
            }
            // The sums are not averaged here: refStepChroma420 shifts by 15 where the luma shifts
            // by 13, and those two extra bits divide by the four pixels.
            out[1].at(x / 2, y / 2) = refStepChroma420(sums, k.coef[0]);
            out[2].at(x / 2, y / 2) = refStepChroma420(sums, k.coef[2]);
        }
    }
}

void refRgb32Twin(const Images& in, Images& out, const KernelRun& r) {
    refRgbToPlanar420(in[0], out, r.width, r.lines, false, matrixOf(r.coefs));
}
void refRgb24Twin(const Images& in, Images& out, const KernelRun& r) {
    refRgbToPlanar420(in[0], out, r.width, r.lines, true, matrixOf(r.coefs));
}
void refRgb32Mmx(const Images& in, Images& out, const KernelRun& r) {
    expectRgbToPlanar420(in, out, r, false);
}
void refRgb24Mmx(const Images& in, Images& out, const KernelRun& r) {
    expectRgbToPlanar420(in, out, r, true);
}

void refInterlacedTwin(const Images& in, Images& out, const KernelRun& r) {
    refRgb32ToPlanar420Interlaced(in[0], out, r.width, r.lines, matrixOf(r.coefs));
}
// Needs no scalar call of its own, since the shared helper first converts the whole picture by the
// scalar arithmetic and then replaces the stepped part.
void refInterlacedMmx(const Images& in, Images& out, const KernelRun& r) {
    refRgb32ToPlanar420InterlacedSteps(in, out, r.width, r.lines, r.coefs);
}

// The source list stays empty for fromRgb32 and fromRgb24 to fill in.
Sides planar420(int32_t w, int32_t l) {
    return {{}, {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)}};
}
Sides fromRgb32(int32_t w, int32_t l) {
    Sides s = planar420(w, l);
    s.src = {rgb32Plane(w, l)};
    return s;
}
Sides fromRgb24(int32_t w, int32_t l) {
    Sides s = planar420(w, l);
    s.src = {rgb24Plane(w, l)};
    return s;
}

// The flat forms share the references of the three-plane forms: the expected samples are the same
// and flatDestination deals with the different destination.
const RegisterKernels kRgb32{
    {"Rgb32ToPlanar420", fromRgb32, {{kFmtRgb32, kFmtPlanar420}}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToPlanar420), refRgb32Twin),
        flatDestination(scalarForm(TLX_KERNEL(kernRgb32ToPlanar420Flat), refRgb32Twin), Flat::k420),
        loopCopies(TLX_KERNEL(kernRgb32ToPlanar420Mmx), refRgb32Mmx),
        flatDestination(loopCopies(TLX_KERNEL(kernRgb32ToPlanar420FlatMmx), refRgb32Mmx),
                        Flat::k420),
    }};

const RegisterKernels kRgb24{{"Rgb24ToPlanar420", fromRgb24, {{kFmtRgb24, kFmtPlanar420}}},
                             {
                                 scalarTwin(TLX_KERNEL(kernRgb24ToPlanar420), refRgb24Twin),
                                 loopCopies(TLX_KERNEL(kernRgb24ToPlanar420Mmx), refRgb24Mmx),
                             }};

const RegisterKernels kRgb32Interlaced{
    {"Rgb32ToPlanar420Interlaced",
     fromRgb32,
     {{kFmtRgb32, kFmtPlanar420Interlaced}},
     false,
     0,
     kInterlacedLines},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToPlanar420Interlaced), refInterlacedTwin),
        flatDestination(
            scalarForm(TLX_KERNEL(kernRgb32ToPlanar420InterlacedFlat), refInterlacedTwin),
            Flat::k420),
        loopCopies(TLX_KERNEL(kernRgb32ToPlanar420InterlacedMmx), refInterlacedMmx),
        flatDestination(
            loopCopies(TLX_KERNEL(kernRgb32ToPlanar420InterlacedFlatMmx), refInterlacedMmx),
            Flat::k420),
    }};

}  // namespace
}  // namespace tlx::test
