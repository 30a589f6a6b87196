// Repacking between packed 4:2:2 (UYVY, YUY2) and planar 4:2:2 or 4:2:0
// (progressive and interlaced), and 24-bit YUV to UYVY: the scalar twins,
// their single-buffer forms and the SIMD versions, which write exactly the
// twins' bytes (the layout rules of oracle.h). Block422 is in
// repack422_registry.cpp.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/packed422_planar.h"
#include "kernels/simd/packed422_planar.h"

namespace tlx::test {
namespace {

template <bool Yuy2>
void ref422(const Images& in, Images& out, const KernelRun& r) {
    refPackedToPlanar422(in, out, Yuy2, r.width, r.lines);
}
template <bool Yuy2>
void ref420(const Images& in, Images& out, const KernelRun& r) {
    refPackedToPlanar420(in, out, Yuy2, r.width, r.lines);
}
template <bool Yuy2>
void refInterlaced(const Images& in, Images& out, const KernelRun& r) {
    refPackedToPlanar420Interlaced(in, out, Yuy2, r.width, r.lines);
}
template <bool Yuy2>
void refFrom420(const Images& in, Images& out, const KernelRun& r) {
    refPlanar420ToPacked(in, out, Yuy2, r.width, r.lines);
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

Sides packedTo422(int32_t w, int32_t l) {
    return {{packed422Plane(w, l)}, {bytePlane(w, l), chroma422Plane(w, l), chroma422Plane(w, l)}};
}
Sides packedTo420(int32_t w, int32_t l) {
    return {{packed422Plane(w, l)}, {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)}};
}
Sides planar420ToPacked(int32_t w, int32_t l) {
    return {{bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)}, {packed422Plane(w, l)}};
}
Sides fromYuv24(int32_t w, int32_t l) { return {{rgb24Plane(w, l)}, {packed422Plane(w, l)}}; }

// The YUY2 kernels without a plain loop: with the flag 0 the picture goes to
// the twin, with the flag set (from the class that sets it) to the steps.
Versions handOverOrSteps(NamedKernel k, int32_t flaggedClass, Oracle oracle) {
    Versions v = simdVersion(k, kCpuMmx, "twinHandOver", {ByteArgs{{0, 0}}}, oracle);
    v.push_back(simdVersion(k, flaggedClass, "integerSseCopy",
                            {ByteArgs{{1, 0}}, ByteArgs{{0x80, 0}}}, oracle)[0]);
    return v;
}

const RegisterKernels kUyvyTo422{
    {"UyvyToPlanar422", packedTo422, {{kFmtUyvy, kFmtPlanar422}}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyToPlanar422), ref422<false>),
        flatDestination(scalarForm(TLX_KERNEL(kernUyvyToPlanar422Flat), ref422<false>), Flat::k422),
        loopCopies(TLX_KERNEL(kernUyvyToPlanar422Mmx), ref422<false>),
        flatDestination(loopCopies(TLX_KERNEL(kernUyvyToPlanar422FlatMmx), ref422<false>),
                        Flat::k422),
    }};

// The SSE2 kernel steps 64 pixels, then 16, then hands the rest to the
// twin's rule: widths to 200 reach three 64-pixel steps and every count of
// 16-pixel steps and tail after them.
const RegisterKernels kYuy2To422{
    {"Yuy2ToPlanar422", packedTo422, {{kFmtYuy2, kFmtPlanar422}}, false, 0, 5, 200},
    {
        scalarTwin(TLX_KERNEL(kernYuy2ToPlanar422), ref422<true>),
        handOverOrSteps(TLX_KERNEL(kernYuy2ToPlanar422Mmx), kCpuMmxExt, ref422<true>),
        simdVersion(TLX_KERNEL(kernYuy2ToPlanar422Sse2), kCpuSse2, ref422<true>),
    }};

const RegisterKernels kUyvyTo420{
    {"UyvyToPlanar420", packedTo420, {{kFmtUyvy, kFmtPlanar420}}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyToPlanar420), ref420<false>),
        flatDestination(scalarForm(TLX_KERNEL(kernUyvyToPlanar420Flat), ref420<false>), Flat::k420),
        loopCopies(TLX_KERNEL(kernUyvyToPlanar420Mmx), ref420<false>),
        flatDestination(loopCopies(TLX_KERNEL(kernUyvyToPlanar420FlatMmx), ref420<false>),
                        Flat::k420),
    }};

const RegisterKernels kYuy2To420{
    {"Yuy2ToPlanar420", packedTo420, {{kFmtYuy2, kFmtPlanar420}}},
    {
        scalarTwin(TLX_KERNEL(kernYuy2ToPlanar420), ref420<true>),
        handOverOrSteps(TLX_KERNEL(kernYuy2ToPlanar420Mmx), kCpuSse, ref420<true>),
    }};

const RegisterKernels k420ToUyvy{
    {"Planar420ToUyvy", planar420ToPacked, {{kFmtPlanar420, kFmtUyvy}}},
    {
        scalarTwin(TLX_KERNEL(kernPlanar420ToUyvy), refFrom420<false>),
        simdVersion(TLX_KERNEL(kernPlanar420ToUyvySse2), kCpuSse2, refFrom420<false>),
    }};

const RegisterKernels k420ToYuy2{
    {"Planar420ToYuy2", planar420ToPacked, {{kFmtPlanar420, kFmtYuy2}}},
    {
        scalarTwin(TLX_KERNEL(kernPlanar420ToYuy2), refFrom420<true>),
        simdVersion(TLX_KERNEL(kernPlanar420ToYuy2Sse2), kCpuSse2, refFrom420<true>),
    }};

const RegisterKernels kUyvyToPlanar420Interlaced{
    {"UyvyToPlanar420Interlaced", packedTo420, {}, false, 0, kInterlacedLines},
    {scalarTwin(TLX_KERNEL(kernUyvyToPlanar420Interlaced), refInterlaced<false>)}};
const RegisterKernels kYuy2ToPlanar420Interlaced{
    {"Yuy2ToPlanar420Interlaced", packedTo420, {}, false, 0, kInterlacedLines},
    {scalarTwin(TLX_KERNEL(kernYuy2ToPlanar420Interlaced), refInterlaced<true>)}};
const RegisterKernels kYuv24ToUyvy{{"Yuv24ToUyvy", fromYuv24, {}},
                                   {scalarTwin(TLX_KERNEL(kernYuv24ToUyvy), refYuv24ToUyvy)}};

}  // namespace
}  // namespace tlx::test
