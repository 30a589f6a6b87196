// The streaming row copy of 32-bit units that no conversion calls, beside
// the scalar row copy: every unit of every row.
#include "kernels/kernel_registry.h"
#include "kernels/scalar/copy_rows.h"
#include "kernels/simd/rows32_stream.h"

namespace tlx::test {
namespace {

void refCopy(const Images& in, Images& out, const KernelRun&) { out[0] = in[0]; }

Sides units(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {rgb32Plane(w, l)}}; }

Versions wholeUnitPitches(Versions v) {
    for (KernelVersion& k : v) k.anyPitch = false;
    return v;
}

const RegisterKernels kCopyRows32{
    {"CopyRows32", units, {}},
    {
        scalarTwin(TLX_KERNEL(kernCopyRows32), refCopy),
        wholeUnitPitches(
            simdVersion(TLX_KERNEL(kernCopyRows32StreamEightsMmx), kCpuMmxExt, refCopy)),
    }};

}  // namespace
}  // namespace tlx::test
