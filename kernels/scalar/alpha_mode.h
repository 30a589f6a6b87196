// The 32-bit to 32-bit matrix transform with its alpha treatments. For the
// two clipped RGB sources (formats 3 and 4) the colour bytes are first limited
// to 16..235 and the alpha mode (0..6) acts on the unlimited transform
// results; any other mode writes nothing. Every other source format is the
// plain transform and the mode is not looked at.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

KernPackedModeMatrixFn kernPacked32ToPacked32Matrix;

// One pixel of the clipped RGB sources with a fixed mode: 3 inverted alpha
// then premultiplied, 4 blended towards black (128, 16, 128), 5 towards white
// (128, 235, 128), 6 opaque.
PixelMatrixFn alphaInvertPremulPixel;
PixelMatrixFn alphaBlendBlackPixel;
PixelMatrixFn alphaBlendWhitePixel;
PixelMatrixFn alphaOpaquePixel;

}  // namespace tlx
