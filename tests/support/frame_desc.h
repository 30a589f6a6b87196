// Descriptors for tests: every field the test does not name is 0.
#pragma once

#include <cstdint>

#include "tlxconv.h"

namespace tlx::testing {

inline FrameDesc makeFrameDesc(int32_t colourSpace, int32_t layout, int32_t width, int32_t height,
                               int32_t pitch = 0, uint8_t* plane0 = nullptr,
                               int32_t fieldOrder = 0) {
    FrameDesc f{};
    f.width = width;
    f.height = height;
    f.pitch = pitch;
    f.plane0 = plane0;
    f.colourSpace = colourSpace;
    f.layout = layout;
    f.fieldOrder = fieldOrder;
    return f;
}

}  // namespace tlx::testing
