// Routines the planar and packed 4:2:x converters share: the planar-to-Yuy2
// resampler (also the first stage of the converters to 16-bit and 24-bit RGB),
// the Yuy2/Uyvy byte-pair swap, the single-plane copy, and the choice between
// an equal-size repack and the resampler.
#pragma once

#include <cstdint>
#include <functional>

#include "classic/equal_size_paths.h"
#include "classic/packed422_rows.h"
#include "frame/frame.h"
#include "tlxconv.h"

namespace tlx {

// Chroma subsampling of the planar source handed to planarToYuy2.
enum PlanarChromaMode : int32_t {
    kChromaMode422 = 1,
    kChromaMode411 = 2,
    kChromaMode420 = 3,
};

// Resamples a planar source (Y, Cb, Cr; chroma pitch = pitch / 2, or / 4 for
// 4:1:1; a mode other than 2 and 3 reads as 4:2:2) into a Yuy2 frame of the
// destination's size: the decimating branch when the source is the same size
// or 2 or 4 times the destination in both directions, the scaling branch
// otherwise. Writes whole pixel pairs only, and every sampling index stays
// inside the source. 0; E_NOTIMPL (nothing written) for a destination of zero
// width or height, or a source with no samples to take. Completes the source
// planes.
int32_t planarToYuy2(FrameDesc* source, FrameDesc* destination, int32_t chromaMode);
// Box-filtered luma (raised to at least 16), chroma picked; E_FAIL when a
// ratio is not 1, 2 or 4.
int32_t planarToYuy2Decimate(FrameDesc* source, FrameDesc* destination, int32_t chromaMode);
// 8.8 fixed-point nearest neighbour with a luma pre-filter, no clamp.
int32_t planarToYuy2Scale(FrameDesc* source, FrameDesc* destination, int32_t chromaMode);

// Lines of the decimating branch at a ratio of 1 that take one chroma line
// (two lines of 4:2:0, else one), for rows that read the planes themselves
// where the samples lie inside the line.
struct SharedChromaLines {
    int32_t first;  // the first of the lines
    int32_t count;  // 1 or 2
    const uint8_t* luma[2];
    const uint8_t* cb;
    const uint8_t* cr;
    // Pixels 0..direct-1 (a multiple of 16) are left to the planes; the
    // rest of each line is in its Yuy2 buffer from byte 2 x direct on,
    // readable 32 bytes past the line's 2 x width.
    int32_t direct;
    const uint8_t* yuy2[2];
};

// For a destination of the source's size: each run of lines in order, at
// most maxDirect of each line's pixels left to the planes, the buffers
// staying in cache. 0, or E_NOTIMPL (nothing converted) as planarToYuy2
// answers; E_FAIL when there is no memory for the lines.
int32_t planarToYuy2BySharedChroma(FrameDesc* source, int32_t chromaMode, int64_t maxDirect,
                                   const std::function<void(const SharedChromaLines&)>& rows);
// The source's planes as planarToYuy2 reads them, next to a destination.
bool apartFromPlanarSource(FrameDesc* source, int32_t chromaMode, const PlaneBytes& destination);

// Swaps the two bytes of every 16-bit word of the frame's whole pixel pairs
// (Yuy2 <-> Uyvy) in place. 0.
int32_t swapYuy2UyvyInPlace(FrameDesc* frame);

// A planar source into packed 4:2:2 of byte order Order: equal sizes through
// sameSizeBody(source, destination), other sizes through planarToYuy2 and,
// for Uyvy, the swap afterwards.
template <PackedOrder Order, class SameSizeBody>
int32_t planarToPacked(FrameDesc* source, FrameDesc* destination, int32_t chromaMode,
                       SameSizeBody sameSizeBody) {
    if (sameSize(source, destination)) return sameSizeBody(source, destination);
    const int32_t r = planarToYuy2(source, destination, chromaMode);
    if (Order == PackedOrder::kYuy2 || r < 0) return r;
    return swapYuy2UyvyInPlace(destination);
}

// destination->width bytes of each of destination->height lines, from
// source->plane0 at source->pitch to destination->plane0 at
// destination->pitch (one run when the width equals both pitches). 0.
int32_t copyPlane(const FrameDesc* source, const FrameDesc* destination);

}  // namespace tlx
