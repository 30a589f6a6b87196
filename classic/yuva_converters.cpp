// Converters to packed Y, Cb, Cr, A.
// Not converted yet: each answers what the table's default answers.
#include "classic/converters.h"

namespace tlx {

int32_t convPlanar420ToYuva(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar420ToYuvaHq(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar411ToYuva(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convPlanar422ToYuva(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convYuy2ToYuva(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }
int32_t convUyvyToYuva(FrameDesc* source, FrameDesc* destination) { return notImplementedConverter(source, destination); }

}  // namespace tlx
