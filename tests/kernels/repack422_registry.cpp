// Packed 4:2:2 to and from planar and block-chroma 4:2:2, and the byte swap
// between UYVY and YUY2: the scalar twins and the MMX kernels' two loop
// copies. The SIMD kernels between packed and planar convert whole groups
// of 16 pixels; the swap converts every pair word of a line.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/repack_oracle.h"
#include "kernels/scalar/packed422_planar.h"
#include "kernels/scalar/packed422_repack.h"
#include "kernels/simd/repack422.h"

namespace tlx::test {
namespace {

using Ref = void (*)(const Images&, Images&, int32_t, int32_t);

template <Ref ref>
void onRun(const Images& in, Images& out, const KernelRun& r) {
    ref(in, out, r.width, r.lines);
}

template <Pairs pairs>
void refSwap(const Images& in, Images& out, const KernelRun& r) {
    refSwapPairBytes(in, out, r.width, r.lines, pairs);
}

// Block422's one chroma line serves slots 1 and 2 (Cb and Cr columns).
std::vector<PlaneGeometry> block422(int32_t w, int32_t l) {
    return {bytePlane(w, l), bytePlane(w, l), PlaneGeometry::alias(1)};
}

Sides uyvyToBlock(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, block422(w, l)}; }
Sides blockToUyvy(int32_t w, int32_t l) { return {block422(w, l), {packed422Plane(w, l)}}; }
Sides planarToUyvy(int32_t w, int32_t l) {
    return {{bytePlane(w, l), chroma422Plane(w, l), chroma422Plane(w, l)}, {packed422Plane(w, l)}};
}
Sides swap(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {packed422Plane(w, l)}}; }

const RegisterKernels kUyvyToBlock422{
    {"UyvyToBlock422", uyvyToBlock, {{kFmtUyvy, kFmtBlock422}}},
    {
        scalarTwin(TLX_KERNEL(kernUyvyToBlock422), onRun<refUyvyToBlock422Twin>),
        loopCopies(TLX_KERNEL(kernUyvyToBlock422Mmx), onRun<refUyvyToBlock422>),
    }};

const RegisterKernels kBlock422ToUyvy{
    {"Block422ToUyvy", blockToUyvy, {{kFmtBlock422, kFmtUyvy}}},
    {
        scalarTwin(TLX_KERNEL(kernBlock422ToUyvy), onRun<refBlock422ToUyvyTwin>),
        loopCopies(TLX_KERNEL(kernBlock422ToUyvyMmx), onRun<refBlock422ToUyvy>),
    }};

const RegisterKernels kPlanar422ToUyvy{
    {"Planar422ToUyvy", planarToUyvy, {{kFmtPlanar422, kFmtUyvy}}},
    {
        scalarTwin(TLX_KERNEL(kernPlanar422ToUyvy), onRun<refPlanar422ToUyvyTwin>),
        loopCopies(TLX_KERNEL(kernPlanar422ToUyvyMmx), onRun<refPlanar422ToUyvy>),
    }};

// The kernel takes alphaFill (unused) before its flag; the twins convert whole
// pairs only, each in one direction.
const RegisterKernels kUyvyToYuy2{
    {"UyvyToYuy2", swap, {{kFmtUyvy, kFmtYuy2}, {kFmtYuy2, kFmtUyvy}}, true},
    {
        scalarTwin(TLX_KERNEL(kernUyvyToYuy2), refSwap<Pairs::kWholePairs>),
        scalarForm(TLX_KERNEL(kernYuy2ToUyvy), refSwap<Pairs::kWholePairs>),
        loopCopies(TLX_KERNEL(kernUyvyToYuy2Mmx), refSwap<Pairs::kEveryPixel>),
    }};

}  // namespace
}  // namespace tlx::test
