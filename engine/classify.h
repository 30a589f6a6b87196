// A picture as the engine sees it: one EngineFormat code from an ordered rule
// list over the picture's header and plane records, and the one adjustment of
// a (source, destination) pair that the source's extra plane allows.
#pragma once

#include <cstdint>

#include "tlxconv_picture.h"

namespace tlx {

// The code of the first rule that holds; kFmtUnknown (100) when none does,
// for a picture without a format and for sample sizes other than 8 and 10
// bits. Reads only the picture's queries.
int32_t classifyPicture(const Picture* picture);

// Among the codes 0, 14, 16 and 17, when exactly one side is premultiplied,
// replaces that side by its straight twin where the source's extra plane
// makes the two forms equivalent (usage 2; usage 3 for a premultiplied
// source, or a premultiplied destination with source chroma mode 1). Reads
// only the source view's picture.
void matchExtraPlaneCodes(const PictureView* sourceView, int32_t& srcFormat, int32_t& dstFormat);

}  // namespace tlx
