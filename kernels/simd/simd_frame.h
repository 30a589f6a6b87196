// What every SIMD matrix kernel does before and around its loops.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/kernel_coefs.h"
#include "kernels/scalar/kernel_frame.h"

namespace tlx::simd {

// The block arrives by value; each kernel reads its words from a copy of its
// own, on its own stack and aligned for 128-bit loads, whatever alignment the
// argument slot had.
inline void copyCoefs(KernelCoefs& own, const KernelCoefs& given)
{
    std::memcpy(&own, &given, sizeof own);
}

// The kernels' counts: a width below a step runs no step, and a count of 0 or
// below converts nothing.
using scalar::byteRowOffset;
using scalar::countOf;

// Pixels that the steps of G pixels cover in a line of width pixels.
constexpr int32_t groupEnd(int32_t width, int32_t g) { return width > 0 ? width - width % g : 0; }

// A single buffer of planar 4:2:0 (the Flat kernels): luma at the origin with
// pitch P, Cb width x lines bytes on, Cr a quarter of that product further,
// both chroma pitches P / 2 (toward zero).
template <class Byte>
scalar::FlatPlanes<Byte> flatPlanar420(Byte* base, int32_t width, int32_t lines, int32_t pitch)
{
    return scalar::flatPlanes(scalar::FlatLayout::Planar420Read, base, countOf(width),
                              countOf(lines), pitch);
}

}  // namespace tlx::simd
