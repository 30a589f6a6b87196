// YUV layout converters between planar, packed and block-chroma 4:2:x, 4:4:4 and alpha layouts.
// Not converted yet: each answers what the table's default answers.
#include "classic/converters.h"

namespace tlx {

int32_t convPlanar420ToPlanar411(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar420ToPlanar422(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar420ToBlock422(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convToPlanar422Alpha(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar411ToPlanar420(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar411ToPlanar422(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar411ToYuy2(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar411ToUyvy(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar411ToBlock422(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar411ToYuy2Hq(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar411ToUyvyHq(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar422ToPlanar420(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar422ToPlanar411(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t copyPlanar422(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar422ToYuy2(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar422ToUyvy(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar422ToBlock422(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convToUyvyAlpha(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar422AlphaToPlanar422(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar422AlphaToUyvy(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar422AlphaToUyvyAlpha(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convYuv444ToPlanar420(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convYuv444ToPlanar422(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convYuv444ToYuy2(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convYuv444ToUyvy(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }

}  // namespace tlx
