// Numeric conversions whose out-of-range behaviour must be that of the
// processor, not left undefined by the language.
#pragma once

#include <cstdint>

namespace tlx::platform {

// Double to int32 truncated toward zero, as cvttsd2si converts: a NaN or a
// value outside the int32 range gives INT32_MIN (the "integer indefinite").
constexpr int32_t truncToInt32(double v) {
    // Every double strictly between these bounds truncates into range.
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
    return INT32_MIN;
}

}  // namespace tlx::platform
