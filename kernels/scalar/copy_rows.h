// Row copies and the byte fill: bytes moved or set without looking at them.
#pragma once

#include <cstddef>

#include "kernels/kernel_signatures.h"

namespace tlx {

namespace scalar {

// rowBytes of each of lines lines by memcpy when the two sides' spans do not
// meet: one call for a frame whose lines follow each other without a gap on
// both sides, else one per line. Returns false, having copied nothing, where
// the spans meet (the caller's own loop keeps its order of reads and writes).
bool copyRowsByMemcpy(const uint8_t* src, uint8_t* dst, size_t rowBytes, uint32_t lines,
                      int32_t srcPitch, int32_t dstPitch);

}  // namespace scalar

// count 32-bit units per line.
KernCopyRowsFn kernCopyRows32;
// count bytes per line.
KernCopyRowsFn kernCopyRows8;
// count bytes of value per line.
KernFillRowsFn kernFillRows8;

}  // namespace tlx
