// Reference rules of the layout conversions between packed 4:2:2 (Uyvy, or
// Yuy2 where `yuy2` says so) and planar 4:2:2 or 4:2:0, as stated for the
// scalar kernels; the SIMD repackers write the same bytes. Each writes into
// `out` (the destination images as they were) what the conversion writes and
// leaves every other byte.
#pragma once

#include "kernels/oracle.h"

namespace tlx::test {

using Images = std::array<Image, 4>;

// Whole pairs only: luma copied, the pair's chroma at column x / 2.
void refPackedToPlanar422(const Images& in, Images& out, bool yuy2, int32_t w, int32_t l);
// Whole pairs of line pairs: chroma the truncating mean of the two lines'
// (each read with the pair's odd pixel); a line past the picture counts 128.
void refPackedToPlanar420(const Images& in, Images& out, bool yuy2, int32_t w, int32_t l);
// Each field on its own: chroma line c the mean of luma lines o and o + 2 of
// its field (o = 4 (c / 2) + c % 2).
void refPackedToPlanar420Interlaced(const Images& in, Images& out, bool yuy2, int32_t w, int32_t l);
// Pairs while x < w: chroma of line y / 2 repeated over the line pair; a pair
// cut by the end of the line takes 128 and keeps its second luma byte.
void refPlanar420ToPacked(const Images& in, Images& out, bool yuy2, int32_t w, int32_t l);

}  // namespace tlx::test
