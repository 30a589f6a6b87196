// The alpha halves of the UyvyAlpha converters, run after the general engine
// has converted the colour. Each covers only the area both frames have, as the
// engine does.
#pragma once

#include <cstdint>

#include "tlxconv.h"

namespace tlx {

// The source's alpha plane (its plane1, pitch / 2) into the destination's
// three-planes-plus-alpha alpha plane. Completes the source planes.
void copyUyvyAlphaToPlanarAlpha(FrameDesc* source, const FrameDesc* destination);

// The source's alpha plane into byte 3 of every destination Bgra pixel.
// Completes the source planes.
void mergeUyvyAlphaIntoBgra(FrameDesc* source, const FrameDesc* destination);

}  // namespace tlx
