// Row copies and the byte fill: bytes moved or set without looking at them.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// count 32-bit units per line.
KernCopyRowsFn kernCopyRows32;
// count bytes per line.
KernCopyRowsFn kernCopyRows8;
// count bytes of value per line.
KernFillRowsFn kernFillRows8;

}  // namespace tlx
