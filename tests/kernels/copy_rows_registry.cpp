// Byte-row copies and fills (kernels/scalar/copy_rows.h; the 32-bit copies
// are in row_copies_registry.cpp): every picture byte of a plane of that
// shape and nothing else; the count is the width.
#include "kernels/kernel_registry.h"
#include "kernels/scalar/copy_rows.h"

namespace tlx::test {
namespace {

void refCopy(const Images& in, Images& out, const KernelRun&) { out[0] = in[0]; }

void refFill(const Images&, Images& out, const KernelRun& r) {
    std::fill(out[0].bytes.begin(), out[0].bytes.end(), r.bytes[0]);
}

Sides bytes(int32_t w, int32_t l) { return {{bytePlane(w, l)}, {bytePlane(w, l)}}; }
Sides fill(int32_t w, int32_t l) { return {{}, {bytePlane(w, l)}}; }

const RegisterKernels kCopyRows8{{"CopyRows8", bytes, {}},
                                 {scalarTwin(TLX_KERNEL(kernCopyRows8), refCopy)}};
// The fill value is the kernel's one byte argument.
const RegisterKernels kFillRows8{{"FillRows8", fill, {}, true},
                                 {scalarTwin(TLX_KERNEL(kernFillRows8), refFill)}};

}  // namespace
}  // namespace tlx::test
