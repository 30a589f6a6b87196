// RGB to RGB converters between 32-bit and 24-bit layouts.
// Not converted yet: each answers what the table's default answers.
#include "classic/converters.h"

namespace tlx {

int32_t convBgraToBgra(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convBgraToBgr24(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convBgr24ToBgra(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convBgr24ToBgr24(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }

}  // namespace tlx
