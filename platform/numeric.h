// Conversions whose value may lie outside the target type.
#pragma once

#include <cstdint>

namespace tlx {

// Truncates toward zero as the processor's conversion does: a value outside
// the 32-bit range (or NaN) gives INT32_MIN, never undefined behaviour.
inline int32_t truncToInt32(double v)
{
    if (v > -2147483649.0 && v < 2147483648.0)
        return static_cast<int32_t>(v);
    return INT32_MIN;
}

} // namespace tlx
