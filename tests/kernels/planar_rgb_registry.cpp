// Interlaced planar 4:2:0 and planar 4:1:1 to RGB32, RGB32 to planar 4:1:1
// and to Block422: the scalar twins (and their single-buffer forms) and the
// MMX kernels' loop copies (and theirs), which convert whole groups of
// pixels only (progressive 4:2:0 is in planar420_rgb32_registry.cpp and
// rgb_planar420_registry.cpp).
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/planar411_rgb32.h"
#include "kernels/simd/planar420_interlaced_rgb32.h"
#include "kernels/simd/rgb32_block422.h"
#include "kernels/simd/rgb32_planar411.h"
#include "kernels/simd_step_oracle.h"

namespace tlx::test {
namespace {

// The same reference as the progressive twin in planar420_rgb32_registry.cpp, which passes false
// where this passes true.
void refInterlacedToRgb32(const Images& in, Images& out, const KernelRun& r) {
    refPlanar420ToRgb32(in, out[0], r.width, r.lines, true, matrixOf(r.coefs));
}

// A group of four cut by the end of the line takes neutral chroma and reads
// nothing past the line.
void refPlanar411ToRgb32(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    const Matrix mx = matrixOf(r.coefs);
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t g = x / 4;
            // Tests the group's last pixel. With w = 10, group 2 would end at pixel 11, so pixels
            // 8 and 9 keep their own luma but take kChroma for both Cb and Cr.
            const bool whole = 4 * g + 3 < w;
            // Slots are Cb, Y, Cr and a zero alpha, the order refTransform takes, while the planes
            // come as Y, Cb, Cr.
            const Px px = {whole ? in[1].at(g, y) : uint8_t(kChroma), in[0].at(x, y),
                           whole ? in[2].at(g, y) : uint8_t(kChroma), 0};
            out[0].setUnit(x, y, word(refTransform(px, mx)));
        }
    }
}

// Pixels past the picture are all-zero RGB through the matrix.
Px transformedAt(const Image& in, int32_t x, int32_t y, int32_t w, int32_t l, const Matrix& mx) {
    return refTransform(rgb32At(in, x, y, w, l), mx);
}

// Chroma is averaged after the matrix, from the four transformed bytes, not from averaged RGB. A
// cut group is still written, unlike the other direction's neutral chroma: with w = 10, group 2
// averages pixels 8 and 9 with two all-zero RGB pixels put through the matrix.
void refRgb32ToPlanar411(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    const Matrix mx = matrixOf(r.coefs);
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x) out[0].at(x, y) = transformedAt(in[0], x, y, w, l, mx)[1];
        for (int32_t g = 0; 4 * g < w; ++g) {
            int32_t cb = 0, cr = 0;
            for (int32_t i = 0; i < 4; ++i) {
                const Px t = transformedAt(in[0], 4 * g + i, y, w, l, mx);
                cb += t[0];
                cr += t[2];
            }
            // The division truncates: 101 + 102 + 102 + 102 = 407 gives 101. Four bytes sum to at
            // most 1020, so the quotient always fits a byte.
            out[1].at(g, y) = uint8_t(cb / 4);
            out[2].at(g, y) = uint8_t(cr / 4);
        }
    }
}

// One chroma plane behind slots 1 and 2, Cb then Cr per group of 16 pixels.
void refRgb32ToBlock422(const Images& in, Images& out, const KernelRun& r) {
    refRgbToPlanar422(in[0], out, r.width, r.lines, false, true, matrixOf(r.coefs));
}

// The step references take the run's fixed-point words as they are, where the twins' references
// take a matrix made from them by matrixOf. The two can therefore expect different bytes for the
// same run, and a kernel must be registered with the reference of its own arithmetic.
void refInterlacedSteps(const Images& in, Images& out, const KernelRun& r) {
    expectPlanar420InterlacedToRgb32(in, out[0], r.width, r.lines, r.coefs);
}
void refPlanar411Steps(const Images& in, Images& out, const KernelRun& r) {
    expectPlanar411ToRgb32(in, out[0], r.width, r.lines, r.coefs);
}
void refToPlanar411Steps(const Images& in, Images& out, const KernelRun& r) {
    expectRgb32ToPlanar411(in[0], out, r.width, r.lines, r.coefs);
}
// Only two planes are passed, since out[1] holds both Cb and Cr.
void refToBlock422Steps(const Images& in, Images& out, const KernelRun& r) {
    expectRgb32ToBlock422(in[0], out[0], out[1], r.width, r.lines, r.coefs);
}

// Plane order is the contract with the references: slot 0 luma, slot 1 Cb, slot 2 Cr. Swapping the
// last two would go unnoticed here, as they have the same shape.
Sides planar420ToRgb32(int32_t w, int32_t l) {
    return {{bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)}, {rgb32Plane(w, l)}};
}
Sides planar411ToRgb32(int32_t w, int32_t l) {
    return {{bytePlane(w, l), chroma411Plane(w, l), chroma411Plane(w, l)}, {rgb32Plane(w, l)}};
}
Sides rgb32ToPlanar411(int32_t w, int32_t l) {
    return {{rgb32Plane(w, l)}, {bytePlane(w, l), chroma411Plane(w, l), chroma411Plane(w, l)}};
}
// The chroma plane is as wide as the luma: each 16 pixels need 8 Cb and 8 Cr bytes. Slot 2 is an
// alias of slot 1 rather than a plane of its own.
Sides rgb32ToBlock422(int32_t w, int32_t l) {
    return {{rgb32Plane(w, l)}, {bytePlane(w, l), bytePlane(w, l), PlaneGeometry::alias(1)}};
}

// The single-buffer forms share the reference of their three-plane forms, so both must give the
// same pixels. The list is filled by position: false and 0 are there to reach the place of
// kInterlacedLines.
const RegisterKernels kPlanar420InterlacedToRgb32{
    {"Planar420InterlacedToRgb32",
     planar420ToRgb32,
     {{kFmtPlanar420Interlaced, kFmtRgb32}, {kFmtPlanar420Interlaced, kFmtRgb32Studio}},
     false,
     0,
     kInterlacedLines},
    {
        scalarTwin(TLX_KERNEL(kernPlanar420InterlacedToRgb32), refInterlacedToRgb32),
        flatSource(scalarForm(TLX_KERNEL(kernPlanar420InterlacedToRgb32Flat), refInterlacedToRgb32),
                   Flat::k420),
        loopCopies(TLX_KERNEL(kernPlanar420InterlacedToRgb32Mmx), refInterlacedSteps),
        flatSource(
            loopCopies(TLX_KERNEL(kernPlanar420InterlacedToRgb32FlatMmx), refInterlacedSteps),
            Flat::k420),
    }};

// Both pairs share one set of references, which read just the width, the lines and the
// coefficients of a run; a studio pair can change the expected pixels through its coefficients
// alone.
const RegisterKernels kPlanar411ToRgb32{
    {"Planar411ToRgb32",
     planar411ToRgb32,
     {{kFmtPlanar411, kFmtRgb32}, {kFmtPlanar411, kFmtRgb32Studio}}},
    {
        scalarTwin(TLX_KERNEL(kernPlanar411ToRgb32), refPlanar411ToRgb32),
        loopCopies(TLX_KERNEL(kernPlanar411ToRgb32Mmx), refPlanar411Steps),
    }};

// Here the planar side is the output, so the single-buffer forms are wrapped in flatDestination,
// with the 4:1:1 layout, instead of flatSource.
const RegisterKernels kRgb32ToPlanar411{
    {"Rgb32ToPlanar411",
     rgb32ToPlanar411,
     {{kFmtRgb32, kFmtPlanar411}, {kFmtRgb32Studio, kFmtPlanar411}}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToPlanar411), refRgb32ToPlanar411),
        flatDestination(scalarForm(TLX_KERNEL(kernRgb32ToPlanar411Flat), refRgb32ToPlanar411),
                        Flat::k411),
        loopCopies(TLX_KERNEL(kernRgb32ToPlanar411Mmx), refToPlanar411Steps),
        flatDestination(loopCopies(TLX_KERNEL(kernRgb32ToPlanar411FlatMmx), refToPlanar411Steps),
                        Flat::k411),
    }};

// The twin's reference is handed all of out and the MMX one just slots 0 and 1; both rely on the
// alias set up in rgb32ToBlock422.
const RegisterKernels kRgb32ToBlock422{
    {"Rgb32ToBlock422",
     rgb32ToBlock422,
     {{kFmtRgb32, kFmtBlock422}, {kFmtRgb32Studio, kFmtBlock422}}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToBlock422), refRgb32ToBlock422),
        loopCopies(TLX_KERNEL(kernRgb32ToBlock422Mmx), refToBlock422Steps),
    }};

}  // namespace
}  // namespace tlx::test
