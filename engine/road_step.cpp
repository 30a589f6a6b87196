/*
 * Turns a table's step and the engine context into the arguments of one kernel call, and tells
 * beforehand whether the needed planes are set. stepPlanesPresent and stepArgs each interpret the
 * step's plane choice on their own, so a change to that mapping in one has to be matched in the
 * other. Both only read the context, and neither runs a kernel.
 */
#include "engine/road_step.h"

#include "engine/engine_format.h"

namespace tlx {
namespace {

// Slot 3 is not looked at: an alpha plane is no part of the planar shapes.
bool planarSlotsPresent(uint8_t* const planes[4], int32_t format) {
    const int used = format == kFmtBlock422 ? 2 : 3;
    for (int i = 0; i < used; ++i)
        if (planes[i] == nullptr) return false;
    return true;
}

int32_t stepCount(const EngineContext& c, StepCount count) {
    switch (count) {
    // Integer division leaves out an odd last pixel: width 7 gives 3 pairs.
    case StepCount::kHalfWidth: return c.width / 2;
    case StepCount::kTripleWidth: {
        // No picture has lines of 2^31 bytes; a larger claim copies less, never more.
        const int64_t bytes = int64_t{3} * c.width;
        // A width of 715827882 gives 2147483646 and fits; one pixel more gives 2147483649 and is
        // cut to INT32_MAX. The product is formed in 64 bits because it would overflow before the
        // test otherwise.
        return bytes > INT32_MAX ? INT32_MAX : int32_t(bytes);
    }
    case StepCount::kWidth: break;
    }
    return c.width;
}

}  // namespace

bool stepPlanesPresent(const EngineContext& c, const RoadStep& s) {
    uint8_t* const* src = c.srcPlanes;
    uint8_t* const* dst = c.dstPlanes;
    switch (s.planes) {
    case StepPlanes::kAlphaPlanes:
        // The fill writes the destination's alpha plane alone.
        return dst[3] != nullptr && (s.shape == StepShape::kFill || src[3] != nullptr);
    // Source slots do not matter here, since stepArgs points the source at the destination's
    // planes.
    case StepPlanes::kDestinationInPlace:
        return dst[0] != nullptr && (s.shape != StepShape::kAA || dst[3] != nullptr);
    case StepPlanes::kContext:
    case StepPlanes::kNoDestinationAlpha: break;
    }
    const bool withDstAlpha = s.planes != StepPlanes::kNoDestinationAlpha;
    switch (s.shape) {
    case StepShape::kP: return src[0] != nullptr && dst[0] != nullptr;
    case StepShape::kPS: return planarSlotsPresent(src, c.srcFormat) && dst[0] != nullptr;
    case StepShape::kPD: return src[0] != nullptr && planarSlotsPresent(dst, c.dstFormat);
    case StepShape::kAS: return src[0] != nullptr && src[3] != nullptr && dst[0] != nullptr;
    case StepShape::kAD: return src[0] != nullptr && dst[0] != nullptr && dst[3] != nullptr;
    case StepShape::kAA:
        return src[0] != nullptr && src[3] != nullptr && dst[0] != nullptr &&
               (!withDstAlpha || dst[3] != nullptr);
    case StepShape::kFill: return dst[0] != nullptr;
    }
    // Reached only by a shape outside the enum, which is refused.
    return false;
}

// Starts from the context's planes, then lets the step's plane choice override them. Fields are
// filled whatever the shape, as the kernel's form picks what it reads.
KernelArgs stepArgs(const EngineContext& c, const RoadStep& s, const KernelCoefs* coefs,
                    RoadFlags flags) {
    KernelArgs a;
    a.src = c.srcPlanes[0];
    a.srcAlpha = c.srcPlanes[3];
    a.dst = c.dstPlanes[0];
    a.dstAlpha = c.dstPlanes[3];
    a.srcPitch = c.srcPitches[0];
    a.srcAlphaPitch = c.srcPitches[3];
    a.dstPitch = c.dstPitches[0];
    a.dstAlphaPitch = c.dstPitches[3];
    switch (s.planes) {
    case StepPlanes::kContext: break;
    case StepPlanes::kAlphaPlanes:
        a.src = c.srcPlanes[3];
        a.dst = c.dstPlanes[3];
        a.srcPitch = c.srcPitches[3];
        a.dstPitch = c.dstPitches[3];
        a.srcAlpha = nullptr;
        a.dstAlpha = nullptr;
        a.srcAlphaPitch = 0;
        a.dstAlphaPitch = 0;
        break;
    // The destination fields stay as set above, so the kernel reads what the destination already
    // holds and the step depends on whatever wrote it earlier.
    case StepPlanes::kDestinationInPlace:
        a.src = c.dstPlanes[0];
        a.srcAlpha = c.dstPlanes[3];
        a.srcPitch = c.dstPitches[0];
        a.srcAlphaPitch = c.dstPitches[3];
        break;
    case StepPlanes::kNoDestinationAlpha:
        a.dstAlpha = nullptr;
        a.dstAlphaPitch = 0;
        break;
    }
    // Passed by address, so the arguments must not outlive the context's arrays. The overrides
    // above do not reach these arrays.
    a.srcPlanes = c.srcPlanes;
    a.dstPlanes = c.dstPlanes;
    a.srcPitches = c.srcPitches;
    a.dstPitches = c.dstPitches;
    a.width = stepCount(c, s.count);
    a.lines = c.lines;
    a.coefs = coefs;
    a.matrix = c.matrix;
    a.offsets = c.offsets;
    a.srcFormat = c.srcFormat;
    a.dstFormat = c.dstFormat;
    a.alphaMode = c.alphaMode;
    a.fill = c.alphaFill;
    // Order matters, since the kernel takes bytes by position: kXStream without MMX extensions
    // gives 0 then 1.
    switch (s.bytes) {
    case StepBytes::kNone: break;
    case StepBytes::kX: a.bytes[0] = flags.useMmxExt; break;
    case StepBytes::kS: a.bytes[0] = flags.useSse; break;
    case StepBytes::kSse2: a.bytes[0] = flags.useSse2; break;
    case StepBytes::kF: a.bytes[0] = c.alphaFill; break;
    case StepBytes::kFX:
        a.bytes[0] = c.alphaFill;
        a.bytes[1] = flags.useMmxExt;
        break;
    case StepBytes::kXStream:
        a.bytes[0] = flags.useMmxExt;
        a.bytes[1] = 1;
        break;
    }
    return a;
}

}  // namespace tlx
