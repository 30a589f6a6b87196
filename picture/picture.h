// The picture model as the library's own code uses it: the public records
// and their inline code, plus the library-only switches behind them.
#pragma once

#include "tlxconv_picture.h"

namespace tlx {

// Test seams for the pixel buffers' start-offset rotation, which the library
// itself never switches on. Resetting puts the counter back to 1024.
void setPixelBufferRotationForTests(bool enabled);
void resetPixelBufferRotationCounterForTests();

// Whether every extra plane in a buffer of its own is at least as wide and
// as high as its picture: conversions walk it over the picture's pixels and
// lines.
inline bool extraPlanesCoverPicture(const Picture& picture) {
    for (uint32_t i = 1, n = picture.planeCount(); i < n; ++i)
        if (picture.plane(i)->kind == kPlaneExtra &&
            picture.planeBuffer(i) != picture.planeBuffer(0) &&
            (picture.planeWidth(i) < picture.width() || picture.planeHeight(i) < picture.height()))
            return false;
    return true;
}

}  // namespace tlx
