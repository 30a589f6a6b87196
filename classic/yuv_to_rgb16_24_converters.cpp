// Planar YUV to 16-bit and 24-bit RGB converters.
// Not converted yet: each answers what the table's default answers.
#include "classic/converters.h"

namespace tlx {

int32_t convPlanar420ToBgr24(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar420TwinToBgr24(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar420ToRgb565(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar411ToBgr24(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar411ToRgb565(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar422ToBgr24(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }

}  // namespace tlx
