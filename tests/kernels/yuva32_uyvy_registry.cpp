// Packed 4:4:4:4 to and from packed 4:2:2 with or without an alpha plane:
// the scalar twins, which convert whole pairs, and the SIMD kernels, which
// convert every pixel (the even pixel's chroma one way, the pair's chroma
// for both pixels the other).
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/repack_oracle.h"
#include "kernels/scalar/alpha_plane.h"
#include "kernels/simd/yuva32_uyvy.h"

namespace tlx::test {
namespace {

template <bool alphaPlane, Pairs pairs>
void refJoin(const Images& in, Images& out, const KernelRun& r) {
    refYuva32ToUyvy(in, out, r.width, r.lines, alphaPlane, pairs);
}

// Without an alpha plane the fill is the first byte argument.
template <bool alphaPlane, Pairs pairs>
void refSplit(const Images& in, Images& out, const KernelRun& r) {
    refUyvyToYuva32(in, out, r.width, r.lines, AlphaFrom{alphaPlane, r.bytes[0]}, pairs);
}

void refLumaFirst(const Images& in, Images& out, const KernelRun& r) {
    refUyvyAlphaToYuva32Luma(in, out, r.width, r.lines);
}

std::vector<PlaneGeometry> uyvyAlpha(int32_t w, int32_t l) {
    return {packed422Plane(w, l), {}, {}, bytePlane(w, l)};
}

Sides join(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {packed422Plane(w, l)}}; }
Sides joinAlpha(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, uyvyAlpha(w, l)}; }
Sides split(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {rgb32Plane(w, l)}}; }
Sides splitAlpha(int32_t w, int32_t l) { return {uyvyAlpha(w, l), {rgb32Plane(w, l)}}; }

constexpr Pairs kWhole = Pairs::kWholePairs;
constexpr Pairs kEvery = Pairs::kEveryPixel;

const RegisterKernels kYuva32ToUyvy{
    {"Yuva32ToUyvy", join, {{kFmtYuva32, kFmtUyvy}, {kFmtYuva32_709, kFmtUyvy709}}},
    {
        scalarTwin(TLX_KERNEL(kernYuva32ToUyvy), refJoin<false, kWhole>),
        loopCopies(TLX_KERNEL(kernYuva32ToUyvyMmx), refJoin<false, kEvery>),
    }};

const RegisterKernels kYuva32ToUyvyAlpha{
    {"Yuva32ToUyvyAlpha",
     joinAlpha,
     {{kFmtYuva32, kFmtUyvyAlpha},
      {kFmtYuva32Premul, kFmtUyvyAlphaPremul},
      {kFmtYuva32_709, kFmtUyvyAlpha709}}},
    {
        scalarTwin(TLX_KERNEL(kernYuva32ToUyvyAlpha), refJoin<true, kWhole>),
        loopCopies(TLX_KERNEL(kernYuva32ToUyvyAlphaMmx), refJoin<true, kEvery>),
    }};

// The plain copy hands its lines to the twin and converts an odd width's last
// pixel itself, as the integer-SSE loop does.
const RegisterKernels kUyvyToYuva32{
    {"UyvyToYuva32", split, {{kFmtUyvy, kFmtYuva32}, {kFmtUyvy709, kFmtYuva32_709}}, true},
    {
        scalarTwin(TLX_KERNEL(kernUyvyToYuva32), refSplit<false, kWhole>),
        loopCopies(TLX_KERNEL(kernUyvyToYuva32Mmx), refSplit<false, kEvery>),
    }};

const RegisterKernels kUyvyAlphaToYuva32{
    {"UyvyAlphaToYuva32",
     splitAlpha,
     {{kFmtUyvyAlphaPremul, kFmtYuva32Premul},
      {kFmtUyvyAlpha, kFmtYuva32},
      {kFmtUyvyAlpha709, kFmtYuva32_709}}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyAlphaToYuva32), refSplit<true, kWhole>),
        loopCopies(TLX_KERNEL(kernUyvyAlphaToYuva32Mmx), refSplit<true, kEvery>),
    }};

// The SSE2 steps run only with the byte the road gives processors of class 4
// (and on aligned planes); with 0 every pixel goes pair by pair.
const RegisterKernels kUyvyAlphaToYuva32Luma{
    {"UyvyAlphaToYuva32Luma",
     splitAlpha,
     {{kFmtUyvyAlphaPremul, kFmtYuva32LumaPremul}, {kFmtUyvyAlpha, kFmtYuva32Luma}}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyAlphaToYuva32Luma), refLumaFirst),
        simdVersion(TLX_KERNEL(kernUyvyAlphaToYuva32LumaSse2), kCpuMmx, "pairByPair",
                    {ByteArgs{{0, 0}}}, refLumaFirst),
        simdVersion(TLX_KERNEL(kernUyvyAlphaToYuva32LumaSse2), kCpuSse2, "sse2Steps",
                    {ByteArgs{{1, 0}}}, refLumaFirst),
    }};

}  // namespace
}  // namespace tlx::test
