// EngineContext::convertRaw: the engine's entry for raw frame buffers. The
// caller names both formats; a planar side of a pair with a single-buffer
// kernel is one tightly packed buffer, luma then Cb then Cr, which is only
// described when its pitch is its width and its chroma planes tile it.
#include <cstddef>
#include <cstdint>

#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/roads.h"

namespace tlx {
namespace {

// The bytes of a single buffer of the planar layout, or 0 where the layout
// does not describe one: a pitch other than the width (or not positive), a
// size whose chroma planes would overlap or run past the buffer, or one the
// address space cannot hold. Formed in 64 bits.
uint64_t singleBufferBytes(int32_t format, int32_t width, int32_t lines, int32_t pitch) {
    if (pitch != width || pitch <= 0) return 0;
    const uint64_t luma = uint64_t(width) * uint64_t(lines);
    uint64_t bytes = 0;
    switch (format) {
    case kFmtPlanar420:
    case kFmtPlanar420Interlaced:
        if (width % 2 != 0 || lines % 2 != 0) return 0;
        bytes = luma + luma / 2;
        break;
    case kFmtPlanar422:
        if (width % 2 != 0) return 0;
        bytes = 2 * luma;
        break;
    case kFmtPlanar411:
        if (width % 4 != 0) return 0;
        bytes = luma + luma / 2;
        break;
    default: return 0;
    }
    return bytes <= uint64_t(PTRDIFF_MAX) ? bytes : 0;
}

bool planarCode(int32_t format) {
    return format == kFmtPlanar420 || format == kFmtPlanar420Interlaced ||
           format == kFmtPlanar422 || format == kFmtPlanar411;
}

// Every planar side that the road's single-buffer kernel would address as
// one buffer is one the layout describes.
bool singleBuffersDescribed(const EngineContext& c) {
    const bool flat = c.path == kPathScalar ? scalarRoadHasFlatKernel(c.srcFormat, c.dstFormat)
                                            : simdRoadHasFlatKernel(c.srcFormat, c.dstFormat);
    if (!flat) return true;
    if (planarCode(c.srcFormat) &&
        singleBufferBytes(c.srcFormat, c.width, c.lines, c.srcPitches[0]) == 0)
        return false;
    return !planarCode(c.dstFormat) ||
           singleBufferBytes(c.dstFormat, c.width, c.lines, c.dstPitches[0]) != 0;
}

}  // namespace

int32_t EngineContext::convertRaw(const uint8_t* srcPlane, uint8_t* dstPlane, int32_t widthValue,
                                  int32_t lineCount, int32_t srcPitch, int32_t dstPitch,
                                  int32_t srcFormatValue, int32_t dstFormatValue, int32_t pathValue,
                                  const double userMatrix[4][4], const double userOffsets[2][4]) {
    // Kernels only read a source plane; the slot is shared with the picture road's.
    srcPlanes[0] = const_cast<uint8_t*>(srcPlane);
    dstPlanes[0] = dstPlane;
    width = widthValue;
    lines = lineCount;
    srcPitches[0] = srcPitch;
    dstPitches[0] = dstPitch;
    srcFormat = srcFormatValue;
    dstFormat = dstFormatValue;
    path = pathValue;
    singleBuffer = 1;
    takeCallerTransform(userMatrix, userOffsets);

    switch (path) {
    case kPathScalar:
    case kPathSimd:
        // A missing plane or a negative count is the road's answer, as on
        // every road; a buffer the layout does not describe is refused before
        // any kernel could address past it.
        if (checkRoadBasics(*this) == kEngineDone && !singleBuffersDescribed(*this))
            return kEngineBadPitch;
        return path == kPathScalar ? runScalarRoad(*this) : runSimdRoad(*this);
    case kPathPlain: return runPlainRoad(*this);
    case kPathSseFloat: return runSseFloatRoad(*this);
    default: return kEngineBadRawPath;
    }
}

}  // namespace tlx
