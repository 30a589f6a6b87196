// Planar YUV to and from RGB through the transform: the scalar kernels of
// kernels/scalar/planar_rgb.h whose families have no SIMD version yet, with
// their single-buffer forms (progressive 4:2:0 is in
// planar420_rgb32_registry.cpp and rgb_planar420_registry.cpp).
#include "kernels/kernel_registry.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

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
            const bool whole = 4 * g + 3 < w;
            const Px px = {whole ? in[1].at(g, y) : uint8_t(kChroma), in[0].at(x, y),
                           whole ? in[2].at(g, y) : uint8_t(kChroma), 0};
            out[0].setUnit(x, y, word(refTransform(px, mx)));
        }
    }
}

// Pixels past the picture are all-zero RGB through the matrix.
Px transformedAt(const Image& in, bool rgb24, int32_t x, int32_t y, int32_t w, int32_t l,
                 const Matrix& mx) {
    return refTransform(rgb24 ? rgb24At(in, x, y, w, l) : rgb32At(in, x, y, w, l), mx);
}

// Chroma line c: field c % 2, the block of luma lines o and o + 2.
void refRgb32ToInterlaced(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    const Matrix mx = matrixOf(r.coefs);
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x)
            out[0].at(x, y) = transformedAt(in[0], false, x, y, w, l, mx)[1];
    for (int32_t cl = 0; 2 * cl < l; ++cl) {
        const int32_t o = (cl / 2) * 4 + cl % 2;
        for (int32_t cx = 0; 2 * cx < w; ++cx) {
            int32_t cb = 0, cr = 0;
            for (int32_t i = 0; i < 4; ++i) {
                const Px t = transformedAt(in[0], false, 2 * cx + i % 2, o + 2 * (i / 2), w, l, mx);
                cb += t[0];
                cr += t[2];
            }
            out[1].at(cx, cl) = uint8_t(cb / 4);
            out[2].at(cx, cl) = uint8_t(cr / 4);
        }
    }
}

void refRgb32ToPlanar411(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    const Matrix mx = matrixOf(r.coefs);
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x)
            out[0].at(x, y) = transformedAt(in[0], false, x, y, w, l, mx)[1];
        for (int32_t g = 0; 4 * g < w; ++g) {
            int32_t cb = 0, cr = 0;
            for (int32_t i = 0; i < 4; ++i) {
                const Px t = transformedAt(in[0], false, 4 * g + i, y, w, l, mx);
                cb += t[0];
                cr += t[2];
            }
            out[1].at(g, y) = uint8_t(cb / 4);
            out[2].at(g, y) = uint8_t(cr / 4);
        }
    }
}

// 4:2:2 destinations: Planar422, or Block422 (one chroma plane behind slots
// 1 and 2, Cb then Cr per group of 16 pixels).
template <bool Rgb24, bool Block>
void refRgbToPlanar422(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    const Matrix mx = matrixOf(r.coefs);
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; x += 2) {
            const Px p = transformedAt(in[0], Rgb24, x, y, w, l, mx);
            const Px q = transformedAt(in[0], Rgb24, x + 1, y, w, l, mx);
            out[0].at(x, y) = p[1];
            if (x + 1 < w) out[0].at(x + 1, y) = q[1];
            const uint8_t cb = uint8_t((p[0] + q[0]) / 2);
            const uint8_t cr = uint8_t((p[2] + q[2]) / 2);
            if (Block) {
                out[1].at(refBlockCb(x), y) = cb;
                if (refBlockCr(x) < w) out[1].at(refBlockCr(x), y) = cr;
            } else {
                out[1].at(x / 2, y) = cb;
                out[2].at(x / 2, y) = cr;
            }
        }
    }
}

Sides planar420ToRgb32(int32_t w, int32_t l) {
    return {{bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)}, {rgb32Plane(w, l)}};
}
Sides planar411ToRgb32(int32_t w, int32_t l) {
    return {{bytePlane(w, l), chroma411Plane(w, l), chroma411Plane(w, l)}, {rgb32Plane(w, l)}};
}
Sides rgb32ToPlanar420(int32_t w, int32_t l) {
    return {{rgb32Plane(w, l)}, {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)}};
}
Sides rgb32ToPlanar411(int32_t w, int32_t l) {
    return {{rgb32Plane(w, l)}, {bytePlane(w, l), chroma411Plane(w, l), chroma411Plane(w, l)}};
}
Sides rgb32ToPlanar422(int32_t w, int32_t l) {
    return {{rgb32Plane(w, l)}, {bytePlane(w, l), chroma422Plane(w, l), chroma422Plane(w, l)}};
}
Sides rgb24ToPlanar422(int32_t w, int32_t l) {
    return {{rgb24Plane(w, l)}, {bytePlane(w, l), chroma422Plane(w, l), chroma422Plane(w, l)}};
}
Sides rgb32ToBlock422(int32_t w, int32_t l) {
    return {{rgb32Plane(w, l)}, {bytePlane(w, l), bytePlane(w, l), PlaneSpec::alias(1)}};
}

const RegisterKernels kPlanar420InterlacedToRgb32{
    {"Planar420InterlacedToRgb32", planar420ToRgb32, {}, false, 9},
    {
        scalarTwin(TLX_KERNEL(kernPlanar420InterlacedToRgb32), refInterlacedToRgb32),
        flatSource(scalarForm(TLX_KERNEL(kernPlanar420InterlacedToRgb32Flat), refInterlacedToRgb32),
                   Flat::k420),
    }};

const RegisterKernels kPlanar411ToRgb32{
    {"Planar411ToRgb32", planar411ToRgb32, {}},
    {scalarTwin(TLX_KERNEL(kernPlanar411ToRgb32), refPlanar411ToRgb32)}};

const RegisterKernels kRgb32ToPlanar420Interlaced{
    {"Rgb32ToPlanar420Interlaced", rgb32ToPlanar420, {}, false, 9},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToPlanar420Interlaced), refRgb32ToInterlaced),
        flatDestination(
            scalarForm(TLX_KERNEL(kernRgb32ToPlanar420InterlacedFlat), refRgb32ToInterlaced),
            Flat::k420),
    }};

const RegisterKernels kRgb32ToPlanar411{
    {"Rgb32ToPlanar411", rgb32ToPlanar411, {}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToPlanar411), refRgb32ToPlanar411),
        flatDestination(scalarForm(TLX_KERNEL(kernRgb32ToPlanar411Flat), refRgb32ToPlanar411),
                        Flat::k411),
    }};

const RegisterKernels kRgb32ToPlanar422{
    {"Rgb32ToPlanar422", rgb32ToPlanar422, {}},
    {scalarTwin(TLX_KERNEL(kernRgb32ToPlanar422), refRgbToPlanar422<false, false>)}};

const RegisterKernels kRgb24ToPlanar422{
    {"Rgb24ToPlanar422", rgb24ToPlanar422, {}},
    {scalarTwin(TLX_KERNEL(kernRgb24ToPlanar422), refRgbToPlanar422<true, false>)}};

const RegisterKernels kRgb32ToBlock422{
    {"Rgb32ToBlock422", rgb32ToBlock422, {}},
    {scalarTwin(TLX_KERNEL(kernRgb32ToBlock422), refRgbToPlanar422<false, true>)}};

}  // namespace
}  // namespace tlx::test
