// Same-layout copies of 32-bit units, and the grey form of UYVY: the scalar
// twins, every copy form of the MMX copy, the streaming and SSE2 copies, and
// the grey kernel's two loop copies.
#include "kernels/kernel_registry.h"
#include "kernels/scalar/copy_rows.h"
#include "kernels/scalar/packed422_repack.h"
#include "kernels/simd/row_copies.h"
#include "kernels/simd/rows32_stream.h"
#include "kernels/simd_packed422_oracle.h"

namespace tlx::test {
namespace {

// Every unit of every line; the width is the count of units.
void refCopy(const Images& in, Images& out, const KernelRun& r) {
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < 4 * r.width; ++x) out[0].at(x, y) = in[0].at(x, y);
}

Sides units(int32_t n, int32_t l) {
    return {{PlaneGeometry::units(n, l)}, {PlaneGeometry::units(n, l)}};
}

// (useMmxExt, stream): the plain copy whatever the stream byte; the
// integer-SSE copy with non-temporal or ordinary stores.
const RegisterKernels kCopies{
    {"CopyRows32", units, {}},
    {
        scalarTwin(TLX_KERNEL(kernCopyRows32), refCopy),
        simdVersion(TLX_KERNEL(kernCopyRows32Mmx), kCpuMmx, "plainMmxCopy",
                    {ByteArgs{{0, 1}}, ByteArgs{{0, 0}}}, refCopy),
        simdVersion(TLX_KERNEL(kernCopyRows32Mmx), kCpuMmxExt, "integerSseCopy",
                    {ByteArgs{{1, 1}}, ByteArgs{{0x80, 1}}, ByteArgs{{1, 0}}}, refCopy),
        simdVersion(TLX_KERNEL(kernCopyRows32StreamMmx), kCpuMmxExt, refCopy),
        simdVersion(TLX_KERNEL(kernCopyRows32StreamDupMmx), kCpuMmxExt, refCopy),
        simdVersion(TLX_KERNEL(kernCopyRows32StreamSse2), kCpuSse2, refCopy),
        simdVersion(TLX_KERNEL(kernCopyRows32StagedSse2), kCpuSse2, refCopy),
        simdVersion(TLX_KERNEL(kernCopyRows32StreamEightsMmx), kCpuMmxExt, refCopy),
    }};

// Whole pairs only: (128, Y0, 128, Y1).
void refGreyTwin(const Images& in, Images& out, const KernelRun& r) {
    refUyvyToUyvyGrey(in[0], out[0], r.width - r.width % 2, r.lines);
}

void refGrey(const Images& in, Images& out, const KernelRun& r) {
    refUyvyToUyvyGrey(in[0], out[0], r.width, r.lines);
}

Sides uyvy(int32_t w, int32_t l) { return {{packed422Plane(w, l)}, {packed422Plane(w, l)}}; }

const RegisterKernels kGrey{{"UyvyToUyvyGrey", uyvy, {}},
                            {
                                scalarTwin(TLX_KERNEL(kernUyvyToUyvyGrey), refGreyTwin),
                                loopCopies(TLX_KERNEL(kernUyvyToUyvyGreyMmx), refGrey),
                            }};

}  // namespace
}  // namespace tlx::test
