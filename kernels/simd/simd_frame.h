// What every SIMD matrix kernel does before and around its loops.
#pragma once

#include <mmintrin.h>

#include <cstdint>
#include <cstring>

#include "kernels/kernel_coefs.h"
#include "kernels/scalar/kernel_frame.h"
#include "kernels/simd/mmx_ops.h"

namespace tlx::simd {

// The block arrives by value; each kernel reads its words from a copy of its
// own, on its own stack and aligned for 128-bit loads, whatever alignment the
// argument slot had.
inline void copyCoefs(KernelCoefs& own, const KernelCoefs& given) {
    std::memcpy(&own, &given, sizeof own);
}

// The kernels' counts: a width below a step runs no step, and a count of 0 or
// below converts nothing.
using scalar::byteRowOffset;
using scalar::countOf;

// Pixels that the steps of G pixels cover in a line of width pixels.
constexpr int32_t groupEnd(int32_t width, int32_t g) { return width > 0 ? width - width % g : 0; }

// The row loop of a kernel between two packed planes: for each line, steps
// of G pixels while a whole step fits (step(in, out, x) with the line
// starts), then emms, then the line's tail from the first pixel the steps
// left (tail(in, out, x0)). Lines lie exactly one pitch apart.
template <int32_t G, class Step, class Tail>
TLX_SIMD_INLINE void forEachLine(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, Step&& step, Tail&& tail) {
    const int32_t x0 = groupEnd(width, G);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        for (int32_t x = 0; x < x0; x += G) step(in, out, x);
        _mm_empty();
        tail(in, out, x0);
    }
}

// A single buffer of planar 4:2:0 (the Flat kernels): luma at the origin with
// pitch P, Cb width x lines bytes on, Cr a quarter of that product further,
// both chroma pitches P / 2 (toward zero).
template <class Byte>
scalar::FlatPlanes<Byte> flatPlanar420(Byte* base, int32_t width, int32_t lines, int32_t pitch) {
    return scalar::flatPlanes(scalar::FlatLayout::Planar420Read, base, countOf(width),
                              countOf(lines), pitch);
}

// A single buffer of planar 4:1:1: the same places, both chroma pitches
// P / 4 (toward zero).
template <class Byte>
scalar::FlatPlanes<Byte> flatPlanar411(Byte* base, int32_t width, int32_t lines, int32_t pitch) {
    return scalar::flatPlanes(scalar::FlatLayout::Planar411Read, base, countOf(width),
                              countOf(lines), pitch);
}

}  // namespace tlx::simd
