// The picture model as the library's own code uses it: the public records
// and their inline code, plus the library-only switches behind them.
#pragma once

#include "tlxconv_picture.h"

namespace tlx {

// Test seams for the pixel buffers' start-offset rotation, which the library
// itself never switches on. Resetting puts the counter back to 1024.
void setPixelBufferRotationForTests(bool enabled);
void resetPixelBufferRotationCounterForTests();

}  // namespace tlx
