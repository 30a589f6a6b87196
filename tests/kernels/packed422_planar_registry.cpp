// Repacking between packed 4:2:2 (UYVY, YUY2) and planar 4:2:2 or 4:2:0: the
// scalar twins, their single-buffer forms and the SIMD versions, which write
// exactly the twins' bytes (the layout rules of oracle.h).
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
void refFrom420(const Images& in, Images& out, const KernelRun& r) {
    refPlanar420ToPacked(in, out, Yuy2, r.width, r.lines);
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

const RegisterKernels kYuy2To422{
    {"Yuy2ToPlanar422", packedTo422, {{kFmtYuy2, kFmtPlanar422}}},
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

}  // namespace
}  // namespace tlx::test
