// The second stage of the planar YUV to 16-bit and 24-bit RGB converters:
// rows of packed 4:2:2 (Yuy2) turned into RGB in the integer form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/coef_set.h"

namespace tlx {

// `lines` rows of Yuy2, `sourcePitch` apart, into destination lines `pitch`
// apart (bottomUp: the first row into the last line), `pixels` pixels per
// line: Rgb565 words, or Bgr24 bytes B, G, R. 1.
int32_t yuy2ToRgb565(const uint8_t* source, ptrdiff_t sourcePitch, uint8_t* destination,
                     int32_t lines, int32_t pixels, int32_t pitch, int32_t bottomUp,
                     const CoefSet& set);
int32_t yuy2ToBgr24(const uint8_t* source, ptrdiff_t sourcePitch, uint8_t* destination,
                    int32_t lines, int32_t pixels, int32_t pitch, int32_t bottomUp,
                    const CoefSet& set);

}  // namespace tlx
