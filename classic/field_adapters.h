// Field adapters: run a converter field by field on interlaced frames,
// moving one field by a line when the field dominance changes.
#pragma once

#include <cstdint>

#include "classic/converters.h"

namespace tlx {

// Frames whose fields alternate line by line (field orders 0 to 3); shift is
// +1, -1 or 0. Returns the result to pass on.
int32_t convertInterleavedFields(ConverterFn converter, FrameDesc* source, FrameDesc* destination,
                                 int32_t shift);
// Either frame stores its second field after the first (field orders 4 to 6).
int32_t convertSeparateFields(ConverterFn converter, FrameDesc* source, FrameDesc* destination,
                              int32_t shift);

}  // namespace tlx
