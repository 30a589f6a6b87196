#pragma once

#include <cstdint>

namespace tlx {

struct KernelCoefs;

// ---------------------------------------------------------------------------
// SIMD matrix kernels: the coefficient block by value, then the byte
// arguments: alphaFill where the kernel writes an alpha byte of its own, then
// useMmxExt where it has a choice of loop copies (any non-zero value counts
// as 1). SSE2 kernels take no useMmxExt.

// P + K.
using KernPackedCoefsFn = void(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                               int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs);
// P + K + X; also the single-buffer (Flat) forms of the planar kernels.
using KernPackedCoefsFlagFn = void(const uint8_t* src, uint8_t* dst, int32_t width,
                                   int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                   KernelCoefs coefs, uint8_t useMmxExt);
// P + K + F.
using KernPackedCoefsFillFn = void(const uint8_t* src, uint8_t* dst, int32_t width,
                                   int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                   KernelCoefs coefs, uint8_t alphaFill);
// P + K + F + X.
using KernPackedCoefsFillFlagFn = void(const uint8_t* src, uint8_t* dst, int32_t width,
                                       int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                       KernelCoefs coefs, uint8_t alphaFill, uint8_t useMmxExt);
// PD + K + X.
using KernToPlanarCoefsFlagFn = void(const uint8_t* src, uint8_t* const dstPlanes[4],
                                     int32_t width, int32_t lines, int32_t srcPitch,
                                     const int32_t dstPitches[4], KernelCoefs coefs,
                                     uint8_t useMmxExt);
// PS + K + X.
using KernFromPlanarCoefsFlagFn = void(const uint8_t* const srcPlanes[4], uint8_t* dst,
                                       int32_t width, int32_t lines, const int32_t srcPitches[4],
                                       int32_t dstPitch, KernelCoefs coefs, uint8_t useMmxExt);

}  // namespace tlx
