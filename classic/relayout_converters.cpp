// Planar and packed 4:2:x re-layout converters.
// Not converted yet: each answers what the table's default answers.
#include "classic/converters.h"

namespace tlx {

int32_t copyPlanar420(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar420ToYuy2(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar420ToUyvy(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar420TwinToYuy2(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar420ToYuy2Hq(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar420ToUyvyHq(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPackedToPlanarViaEngine(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convYuy2ToYuy2(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t swapYuy2Uyvy(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t dropAlphaPlane(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convUyvyAlphaToBgra(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convUyvyAlphaToPlanar422Alpha(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }

}  // namespace tlx
