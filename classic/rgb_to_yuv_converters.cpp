// RGB to YUV converters.
// Not converted yet: each answers what the table's default answers.
#include "classic/converters.h"

namespace tlx {

int32_t convBgraToPlanar420(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convBgraToPlanar411(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convBgraToPlanar422(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convBgraToYuy2(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convBgraToPlanar422Alpha(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convBgraToUyvyAlpha(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convBgr24ToPlanar420(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convBgr24ToPlanar411(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }

}  // namespace tlx
