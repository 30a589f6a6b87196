// Planar YUV (4:2:0 progressive and interlaced, 4:2:2, 4:1:1, Block422) to and
// from packed RGB through the colour matrix, one pixel at a time. Towards RGB
// each chroma sample is repeated over the pixels it covers; towards YUV every
// pixel is transformed first and the chroma bytes of the pixels sharing a
// sample are averaged, truncating.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

KernFromPlanarMatrixFn kernPlanar420ToRgb32;
KernPackedMatrixFn kernPlanar420ToRgb32Flat;
KernFromPlanarMatrixFn kernPlanar420InterlacedToRgb32;
KernPackedMatrixFn kernPlanar420InterlacedToRgb32Flat;
KernFromPlanarMatrixFn kernPlanar411ToRgb32;

KernToPlanarMatrixFn kernRgb32ToPlanar420;
KernPackedMatrixFn kernRgb32ToPlanar420Flat;
KernToPlanarMatrixFn kernRgb24ToPlanar420;
KernToPlanarMatrixFn kernRgb32ToPlanar420Interlaced;
KernPackedMatrixFn kernRgb32ToPlanar420InterlacedFlat;
KernToPlanarMatrixFn kernRgb32ToPlanar411;
KernPackedMatrixFn kernRgb32ToPlanar411Flat;
KernToPlanarMatrixFn kernRgb32ToPlanar422;
KernToPlanarMatrixFn kernRgb24ToPlanar422;
KernToPlanarMatrixFn kernRgb32ToBlock422;

// The by-value forms take the engine's whole coefficient block and use only
// its `matrix` and `offsets` doubles; nothing calls them. Templates over the
// block type so that this header does not depend on the engine's.
template <class Coefs>
void kernRgb32ToPlanar420ByValue(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                                 int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                                 Coefs coefs) {
    kernRgb32ToPlanar420(src, dstPlanes, width, lines, srcPitch, dstPitches, coefs.matrix,
                         coefs.offsets);
}

template <class Coefs>
void kernRgb24ToPlanar420ByValue(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                                 int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                                 Coefs coefs) {
    kernRgb24ToPlanar420(src, dstPlanes, width, lines, srcPitch, dstPitches, coefs.matrix,
                         coefs.offsets);
}

}  // namespace tlx
