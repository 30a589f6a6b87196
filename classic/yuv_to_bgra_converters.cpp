// Planar YUV to 32-bit BGRA converters.
// Not converted yet: each answers what the table's default answers.
#include "classic/converters.h"

namespace tlx {

int32_t convPlanar420ToBgra(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar420TwinToBgra(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar420ToBgraHq(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar411ToBgra(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar422ToBgra(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar422AlphaToBgra(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }

}  // namespace tlx
