// A row copy of 32-bit units that no conversion calls: blocks of eight units
// with non-temporal 8-byte stores, then blocks of five units while at least
// six remain (each block moves six units, the sixth again with the next
// block), then single units; then a fence. Every line lies its own byte
// pitch after the one before, as the other row copies' lines do. Needs the
// MMX extensions (non-temporal stores). Returns 0.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

KernPackedStatusFn kernCopyRows32StreamEightsMmx;

}  // namespace tlx
