// TlxConvert's choice between converting whole frames and converting field
// by field.
#pragma once

#include <cstdint>

#include "tlxconv.h"

namespace tlx {

enum class ConversionRoad : int32_t {
    kDirect,             // the converter on the whole frames
    kInterleavedFields,  // convertInterleavedFields
    kSeparateFields,     // convertSeparateFields
};

struct ConversionRoute {
    ConversionRoad road;
    // +1 top-first source into bottom-first destination, -1 the reverse;
    // 0 on the direct road.
    int32_t shift;
};

ConversionRoute routeConversion(const FrameDesc& source, const FrameDesc& destination);

// TlxConvert without its boundary: descriptors non-null with their pitches
// given. May let a converter's exception through.
int32_t convertFrames(FrameDesc* source, FrameDesc* destination, int32_t quality);

// convertFrames on descriptors the library made itself from a host's views:
// what a converter writes back into them never reaches the host.
int32_t convertViewFrames(FrameDesc* source, FrameDesc* destination, int32_t quality);

// False while convertViewFrames runs on the calling thread: a width that a
// converter rounds up and writes back would then tell nobody.
bool widthReachesCaller();

}  // namespace tlx
