// Same-layout copies of 32-bit units and the grey form of UYVY. A copy moves
// count units of each line, reads nothing past a source line's units and
// writes nothing past a destination line's; every line lies its own byte
// pitch after the one before (as the scalar copy's lines do), so a pitch off
// the 4-byte grid still copies the picture's own lines.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// (src, dst, count, lines, srcPitch, dstPitch, useMmxExt, stream). Does
// nothing for a count or line count of 0 or below or a null pointer.
// useMmxExt 0: ordinary 64-bit moves. Otherwise the integer-SSE copy, with
// prefetches, stores aligned to 8 bytes whichever of the two pointers is 4
// bytes off (the first line's pointers decide), non-temporal when stream is
// non-zero (then a fence). On x86-64, 16-byte moves, non-temporal when stream
// is non-zero and the call streams.
KernPackedTwoFlagsFn kernCopyRows32Mmx;

// 16 units per step with non-temporal 8-byte stores, no prefetch, then a
// fence (on x86-64 16-byte moves, non-temporal where the call streams). Dup
// is the same copy under a second name, which the road does not call.
KernCopyRowsFn kernCopyRows32StreamMmx;
KernCopyRowsFn kernCopyRows32StreamDupMmx;

// Not called by the road. StreamSse2: 16 units per step, unaligned 16-byte
// loads and non-temporal 16-byte stores (8-byte ones on a destination line
// that is not 16-byte aligned). StagedSse2: lines whose source and
// destination addresses would alias in the low 16 bits first go through an
// aligned scratch line on the stack; a line longer than the scratch takes
// the streaming copy instead.
KernCopyRowsFn kernCopyRows32StreamSse2;
KernCopyRowsFn kernCopyRows32StagedSse2;

// (src, dst, width, lines, srcPitch, dstPitch, useMmxExt): keeps the luma of
// every pixel and sets Cb and Cr to 128; with an odd width the last pair
// word keeps its byte 3. 16 pixels per step (streamed stores and prefetches
// in the integer-SSE copy), the rest one pixel at a time.
KernPackedFlagFn kernUyvyToUyvyGreyMmx;

}  // namespace tlx
