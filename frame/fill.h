// Filling a frame, or one plane of it, with one colour.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tlxconv.h"

namespace tlx {

// One plane as the fills see it: the first four fields of a FrameDesc.
struct PlaneSpan {
    int32_t count;  // values per line
    int32_t lines;
    int32_t pitch;   // bytes from one line to the next; may be negative
    uint8_t* start;  // first value of the first line
};
inline PlaneSpan planeSpanOf(const FrameDesc& f) { return {f.width, f.height, f.pitch, f.plane0}; }

// Each writes `count` values on each of `lines` lines (nothing when either is
// 0 or less) and returns 0.
int32_t fillPlaneBytes(uint8_t value, const PlaneSpan& plane);
int32_t fillPlaneWords(uint16_t value, const PlaneSpan& plane);
int32_t fillPlaneDwords(uint32_t value, const PlaneSpan& plane);
// 24-bit pixels, bytes b0, b1, b2 in memory order.
int32_t fillPlaneTriples(uint8_t b0, uint8_t b1, uint8_t b2, const PlaneSpan& plane);
// n 32-bit words at dst.
void fillDwords(uint8_t* dst, size_t n, uint32_t value);

// The fill of a completed frame by its FormatIndex: 0, or E_NOTIMPL for a
// format without a fill (nothing written). c1, c2, c3: R or Cr, G or Y, B or Cb.
int32_t fillByFormat(FrameDesc* f, int32_t c1, int32_t c2, int32_t c3);

}  // namespace tlx
