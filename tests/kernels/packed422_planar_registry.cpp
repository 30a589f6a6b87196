// Packed 4:2:2 to and from planar YUV (4:2:2, 4:2:0 progressive and
// interlaced, Block422) and 24-bit YUV to UYVY: the scalar kernels of
// kernels/scalar/packed422_planar.h, with their single-buffer forms.
#include "kernels/kernel_registry.h"
#include "kernels/scalar/packed422_planar.h"

namespace tlx::test {
namespace {

// Whole pairs only.
template <bool Yuy2>
void refPackedToPlanar422(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x + 2 <= w; x += 2) {
            const Px p = packedAt(in[0], Yuy2, x, y, w, l);
            out[0].at(x, y) = p[1];
            out[0].at(x + 1, y) = packedAt(in[0], Yuy2, x + 1, y, w, l)[1];
            out[1].at(x / 2, y) = p[0];
            out[2].at(x / 2, y) = p[2];
        }
}

// Whole pairs; the chroma of each line comes with its odd pixel, a missing
// line counts 128.
template <bool Yuy2>
void refPackedToPlanar420(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    for (int32_t y = 0; y < l; y += 2)
        for (int32_t x = 0; x + 2 <= w; x += 2) {
            for (int32_t i = 0; i < 4; ++i)
                if (y + i / 2 < l)
                    out[0].at(x + i % 2, y + i / 2) =
                        packedAt(in[0], Yuy2, x + i % 2, y + i / 2, w, l)[1];
            const Px a = packedAt(in[0], Yuy2, x + 1, y, w, l);
            const Px b = packedAt(in[0], Yuy2, x + 1, y + 1, w, l);
            out[1].at(x / 2, y / 2) = uint8_t((a[0] + b[0]) / 2);
            out[2].at(x / 2, y / 2) = uint8_t((a[2] + b[2]) / 2);
        }
}

// Every luma sample inside the picture; chroma line cl: field cl % 2, the
// mean of luma lines o and o + 2.
template <bool Yuy2>
void refPackedToInterlaced(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) out[0].at(x, y) = packedAt(in[0], Yuy2, x, y, w, l)[1];
    for (int32_t cl = 0; 2 * cl < l; ++cl) {
        const int32_t o = (cl / 2) * 4 + cl % 2;
        for (int32_t x = 0; x < w; x += 2) {
            const Px a = packedAt(in[0], Yuy2, x + 1, o, w, l);
            const Px b = packedAt(in[0], Yuy2, x + 1, o + 2, w, l);
            out[1].at(x / 2, cl) = uint8_t((a[0] + b[0]) / 2);
            out[2].at(x / 2, cl) = uint8_t((a[2] + b[2]) / 2);
        }
    }
}

template <bool Yuy2>
void refPlanar420ToPacked(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; x += 2) {
            const bool pair = x + 1 < w;
            setPackedChroma(out[0], Yuy2, x, y, pair ? in[1].at(x / 2, y / 2) : uint8_t(kChroma),
                            pair ? in[2].at(x / 2, y / 2) : uint8_t(kChroma));
            setPackedLuma(out[0], Yuy2, x, y, in[0].at(x, y));
            if (pair) setPackedLuma(out[0], Yuy2, x + 1, y, in[0].at(x + 1, y));
        }
}

// A pair's chroma the truncated mean, with zero past the line.
void refYuv24ToUyvy(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; x += 2) {
            const Px p = rgb24At(in[0], x, y, w, l);  // Cb, Y, Cr
            const Px q = rgb24At(in[0], x + 1, y, w, l);
            setPackedChroma(out[0], false, x, y, uint8_t((p[0] + q[0]) / 2),
                            uint8_t((p[2] + q[2]) / 2));
            setPackedLuma(out[0], false, x, y, p[1]);
            if (x + 1 < w) setPackedLuma(out[0], false, x + 1, y, q[1]);
        }
}

// The pair's chroma in block order; a pair cut by the end of the line takes
// 128, a Cr past the line is not written.
void refUyvyToBlock422(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x) out[0].at(x, y) = packedAt(in[0], false, x, y, w, l)[1];
        for (int32_t x = 0; x < w; x += 2) {
            const Px odd = packedAt(in[0], false, x + 1, y, w, l);  // 128 past the line
            out[1].at(refBlockCb(x), y) = odd[0];
            if (refBlockCr(x) < w) out[1].at(refBlockCr(x), y) = odd[2];
        }
    }
}

void refBlock422ToUyvy(const Images& in, Images& out, const KernelRun& r) {
    const int32_t w = r.width, l = r.lines;
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; x += 2) {
            const bool pair = x + 1 < w;
            const uint8_t cb = pair ? in[1].at(refBlockCb(x), y) : uint8_t(kChroma);
            const uint8_t cr =
                pair && refBlockCr(x) < w ? in[1].at(refBlockCr(x), y) : uint8_t(kChroma);
            setPackedChroma(out[0], false, x, y, cb, cr);
            setPackedLuma(out[0], false, x, y, in[0].at(x, y));
            if (pair) setPackedLuma(out[0], false, x + 1, y, in[0].at(x + 1, y));
        }
}

Sides toPlanar422(int32_t w, int32_t l) {
    return {{packed422Plane(w, l)}, {bytePlane(w, l), chroma422Plane(w, l), chroma422Plane(w, l)}};
}
Sides toPlanar420(int32_t w, int32_t l) {
    return {{packed422Plane(w, l)}, {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)}};
}
Sides fromPlanar420(int32_t w, int32_t l) {
    return {{bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)}, {packed422Plane(w, l)}};
}
Sides fromYuv24(int32_t w, int32_t l) { return {{rgb24Plane(w, l)}, {packed422Plane(w, l)}}; }
Sides toBlock422(int32_t w, int32_t l) {
    return {{packed422Plane(w, l)}, {bytePlane(w, l), bytePlane(w, l), PlaneSpec::alias(1)}};
}
Sides fromBlock422(int32_t w, int32_t l) {
    return {{bytePlane(w, l), bytePlane(w, l), PlaneSpec::alias(1)}, {packed422Plane(w, l)}};
}

const RegisterKernels kUyvyToPlanar422{
    {"UyvyToPlanar422", toPlanar422, {}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyToPlanar422), refPackedToPlanar422<false>),
        flatDestination(
            scalarForm(TLX_KERNEL(kernUyvyToPlanar422Flat), refPackedToPlanar422<false>),
            Flat::k422),
    }};
const RegisterKernels kYuy2ToPlanar422{
    {"Yuy2ToPlanar422", toPlanar422, {}},
    {scalarTwin(TLX_KERNEL(kernYuy2ToPlanar422), refPackedToPlanar422<true>)}};
const RegisterKernels kUyvyToPlanar420{
    {"UyvyToPlanar420", toPlanar420, {}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyToPlanar420), refPackedToPlanar420<false>),
        flatDestination(
            scalarForm(TLX_KERNEL(kernUyvyToPlanar420Flat), refPackedToPlanar420<false>),
            Flat::k420),
    }};
const RegisterKernels kYuy2ToPlanar420{
    {"Yuy2ToPlanar420", toPlanar420, {}},
    {scalarTwin(TLX_KERNEL(kernYuy2ToPlanar420), refPackedToPlanar420<true>)}};
const RegisterKernels kUyvyToPlanar420Interlaced{
    {"UyvyToPlanar420Interlaced", toPlanar420, {}, false, 9},
    {scalarTwin(TLX_KERNEL(kernUyvyToPlanar420Interlaced), refPackedToInterlaced<false>)}};
const RegisterKernels kYuy2ToPlanar420Interlaced{
    {"Yuy2ToPlanar420Interlaced", toPlanar420, {}, false, 9},
    {scalarTwin(TLX_KERNEL(kernYuy2ToPlanar420Interlaced), refPackedToInterlaced<true>)}};
const RegisterKernels kPlanar420ToUyvy{
    {"Planar420ToUyvy", fromPlanar420, {}},
    {scalarTwin(TLX_KERNEL(kernPlanar420ToUyvy), refPlanar420ToPacked<false>)}};
const RegisterKernels kPlanar420ToYuy2{
    {"Planar420ToYuy2", fromPlanar420, {}},
    {scalarTwin(TLX_KERNEL(kernPlanar420ToYuy2), refPlanar420ToPacked<true>)}};
const RegisterKernels kYuv24ToUyvy{{"Yuv24ToUyvy", fromYuv24, {}},
                                   {scalarTwin(TLX_KERNEL(kernYuv24ToUyvy), refYuv24ToUyvy)}};
const RegisterKernels kUyvyToBlock422{
    {"UyvyToBlock422", toBlock422, {}},
    {scalarTwin(TLX_KERNEL(kernUyvyToBlock422), refUyvyToBlock422)}};
const RegisterKernels kBlock422ToUyvy{
    {"Block422ToUyvy", fromBlock422, {}},
    {scalarTwin(TLX_KERNEL(kernBlock422ToUyvy), refBlock422ToUyvy)}};

}  // namespace
}  // namespace tlx::test
