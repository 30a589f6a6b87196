// One function type per kernel argument shape. Scalar kernels are declared
// through these types (`KernPackedMatrixFn kernRgb32ToUyvy;`), the SIMD forms
// and the engine's tables hold pointers to them (`KernPackedMatrixFn*`), so a
// signature cannot drift between a kernel, its twins, its callers and its
// tests.
//
// Conventions shared by every shape:
// - a packed side is one plane pointer and its signed byte pitch; a planar side
//   is an array of four plane pointers and an array of four pitches (slots Y,
//   Cb, Cr, alpha); a side with an 8-bit alpha plane passes that plane after
//   its plane 0 and its pitch after its pitch 0;
// - width and lines are the engine's signed counts; a count of 0 or below
//   converts nothing;
// - the matrix and offsets have the layout of the engine context's fields:
//   offsets row 0 is added to the input bytes, row 1 to the products.
#pragma once

#include <cstdint>

namespace tlx {

struct KernelCoefs;

// P: source plane, destination plane, width, lines, source pitch, destination pitch.
using KernPackedFn = void(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                          int32_t srcPitch, int32_t dstPitch);
// Row copies take the P shape with a count (32-bit units or bytes) as the width.
using KernCopyRowsFn = KernPackedFn;
using KernFillRowsFn = void(uint8_t* dst, int32_t count, int32_t lines, int32_t dstPitch,
                            uint8_t value);
// P + F.
using KernPackedFillFn = void(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                              int32_t srcPitch, int32_t dstPitch, uint8_t alphaFill);
// P + M.
using KernPackedMatrixFn = void(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                                const double offsets[2][4]);
// P + F + M.
using KernPackedFillMatrixFn = void(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                    int32_t srcPitch, int32_t dstPitch, uint8_t alphaFill,
                                    const double matrix[4][4], const double offsets[2][4]);
// P returning a status word (-1: width not converted, 0: done).
using KernPackedStatusFn = int32_t(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                   int32_t srcPitch, int32_t dstPitch);
// P + the two engine format codes and a word the kernel does not read.
using KernPackedFormatsFn = void(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, int32_t srcFormat,
                                 int32_t dstFormat, int32_t reserved);
// P + source format code + alpha mode + M.
using KernPackedModeMatrixFn = void(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                    int32_t srcPitch, int32_t dstPitch, int32_t srcFormat,
                                    int32_t alphaMode, const double matrix[4][4],
                                    const double offsets[2][4]);

// PD: packed source, planar destination.
using KernToPlanarFn = void(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                            int32_t lines, int32_t srcPitch, const int32_t dstPitches[4]);
using KernToPlanarMatrixFn = void(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                                  int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                                  const double matrix[4][4], const double offsets[2][4]);
// PS: planar source, packed destination.
using KernFromPlanarFn = void(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                              int32_t lines, const int32_t srcPitches[4], int32_t dstPitch);
using KernFromPlanarMatrixFn = void(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                                    int32_t lines, const int32_t srcPitches[4], int32_t dstPitch,
                                    const double matrix[4][4], const double offsets[2][4]);

// AD: packed source, destination with an alpha plane.
using KernToAlphaPlaneFn = void(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha, int32_t width,
                                int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                int32_t dstAlphaPitch);
using KernToAlphaPlaneMatrixFn = void(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha,
                                      int32_t width, int32_t lines, int32_t srcPitch,
                                      int32_t dstPitch, int32_t dstAlphaPitch,
                                      const double matrix[4][4], const double offsets[2][4]);
// AS: source with an alpha plane, packed destination.
using KernFromAlphaPlaneFn = void(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                  int32_t width, int32_t lines, int32_t srcPitch,
                                  int32_t srcAlphaPitch, int32_t dstPitch);
using KernFromAlphaPlaneMatrixFn = void(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                        int32_t width, int32_t lines, int32_t srcPitch,
                                        int32_t srcAlphaPitch, int32_t dstPitch,
                                        const double matrix[4][4], const double offsets[2][4]);
// AA: alpha planes on both sides.
using KernAlphaPlanesFn = void(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                               uint8_t* dstAlpha, int32_t width, int32_t lines, int32_t srcPitch,
                               int32_t srcAlphaPitch, int32_t dstPitch, int32_t dstAlphaPitch);

// AS + K + flag (useMmxExt or useSse).
using KernFromAlphaPlaneCoefsFlagFn = void(const uint8_t* src, const uint8_t* srcAlpha,
                                           uint8_t* dst, int32_t width, int32_t lines,
                                           int32_t srcPitch, int32_t srcAlphaPitch,
                                           int32_t dstPitch, KernelCoefs coefs, uint8_t flag);
// AD + K + flag (useMmxExt or useSse).
using KernToAlphaPlaneCoefsFlagFn = void(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha,
                                         int32_t width, int32_t lines, int32_t srcPitch,
                                         int32_t dstPitch, int32_t dstAlphaPitch, KernelCoefs coefs,
                                         uint8_t flag);

// ---------------------------------------------------------------------------
// SIMD kernels without a matrix: the flag byte is useMmxExt, or useSse for the
// few kernels whose fast loop needs SSE; where a kernel writes alpha of its
// own, alphaFill comes first.

// P + flag; the same type as P + F.
using KernPackedFlagFn = KernPackedFillFn;
// P + two bytes: alphaFill then useMmxExt, or useMmxExt then streamStores.
using KernPackedTwoFlagsFn = void(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                  int32_t srcPitch, int32_t dstPitch, uint8_t first,
                                  uint8_t second);
// PD + flag.
using KernToPlanarFlagFn = void(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                                int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                                uint8_t flag);
// PS + flag.
using KernFromPlanarFlagFn = void(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                                  int32_t lines, const int32_t srcPitches[4], int32_t dstPitch,
                                  uint8_t flag);
// AD + flag.
using KernToAlphaPlaneFlagFn = void(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha,
                                    int32_t width, int32_t lines, int32_t srcPitch,
                                    int32_t dstPitch, int32_t dstAlphaPitch, uint8_t flag);
// AS + flag.
using KernFromAlphaPlaneFlagFn = void(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                      int32_t width, int32_t lines, int32_t srcPitch,
                                      int32_t srcAlphaPitch, int32_t dstPitch, uint8_t flag);
// AA + flag.
using KernAlphaPlanesFlagFn = void(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                   uint8_t* dstAlpha, int32_t width, int32_t lines,
                                   int32_t srcPitch, int32_t srcAlphaPitch, int32_t dstPitch,
                                   int32_t dstAlphaPitch, uint8_t flag);

// Per-pixel routines on a 32-bit pixel word (bytes c0, c1, c2, A from the lowest).
using PixelMatrixFn = uint32_t(uint32_t pixel, const double matrix[4][4],
                               const double offsets[2][4]);

// ---------------------------------------------------------------------------
// SIMD matrix kernels: the coefficient block by value, then the byte
// arguments: alphaFill where the kernel writes an alpha byte of its own, then
// useMmxExt where it has a choice of loop copies (any non-zero value counts
// as 1). SSE2 kernels take no useMmxExt.

// P + K.
using KernPackedCoefsFn = void(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                               int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs);
// P + K + X; also the single-buffer (Flat) forms of the planar kernels.
using KernPackedCoefsFlagFn = void(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                   int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                   uint8_t useMmxExt);
// P + K + F.
using KernPackedCoefsFillFn = void(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                   int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                   uint8_t alphaFill);
// P + K + F + X.
using KernPackedCoefsFillFlagFn = void(const uint8_t* src, uint8_t* dst, int32_t width,
                                       int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                       KernelCoefs coefs, uint8_t alphaFill, uint8_t useMmxExt);
// PD + K + X.
using KernToPlanarCoefsFlagFn = void(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                                     int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                                     KernelCoefs coefs, uint8_t useMmxExt);
// PS + K + X.
using KernFromPlanarCoefsFlagFn = void(const uint8_t* const srcPlanes[4], uint8_t* dst,
                                       int32_t width, int32_t lines, const int32_t srcPitches[4],
                                       int32_t dstPitch, KernelCoefs coefs, uint8_t useMmxExt);

}  // namespace tlx
