// The own roads of the RGB to YUV converters, taken when the general engine
// declines, and the entries of that family that the table does not name.
#pragma once

#include <cstdint>

#include "classic/yuv_to_bgra.h"
#include "colour/coef_set.h"
#include "tlxconv.h"

namespace tlx {

// Double precision, one chroma sample per whole 2x2 block (kChroma420) or
// 1x4 run (any other mode); the source is read at the destination's
// coordinates. bitsPerPixel: 24 (B, G, R) or 32 (B, G, R, A).
int32_t rgbToPlanarYuv(const FrameDesc* source, FrameDesc* destination, ChromaMode mode,
                       int32_t bitsPerPixel, const CoefSet& set);

// Bgra32 to planar 4:2:2 in 16-bit fixed point, eight pixels per step.
// E_FAIL when the sizes differ or the width is not a multiple of 8.
int32_t rgb32ToPlanar422Mmx(const FrameDesc* source, FrameDesc* destination, const CoefSet& set);

// Raises every 0 sample of a planar 4:2:0 or 4:1:1 frame to 1; other
// colour spaces are left alone. Always 0.
int32_t liftZeroSamples(FrameDesc* frame);
// The same eight bytes at a time: widths that are multiples of 16 and even
// heights of planar 4:2:0 and 4:1:1 and packed 4:2:2, else E_FAIL.
int32_t liftZeroSamplesMmx(FrameDesc* frame);
void liftZeroBytesMmx(uint8_t* plane, int32_t pitch, int32_t widthInBytes, int32_t lines);

// Byte 3 of each Bgra32 source pixel into an 8-bit plane (`alpha`: width,
// height, pitch, plane0), four pixels per step, within the part of the
// plane that the source covers. Always 0.
int32_t extractAlphaPlane(const FrameDesc* alpha, const FrameDesc* source);

// Entries no table cell names: twins of the 4:2:0 converters, and the
// planar converters choosing 4:1:1 by code 9 and 4:2:0 for any other code.
int32_t convBgraToPlanar420Spare(FrameDesc* source, FrameDesc* destination);
int32_t convBgr24ToPlanar420Spare(FrameDesc* source, FrameDesc* destination);
int32_t convBgraToPlanarByCode(FrameDesc* source, FrameDesc* destination, int32_t code);
int32_t convBgr24ToPlanarByCode(FrameDesc* source, FrameDesc* destination, int32_t code);

}  // namespace tlx
