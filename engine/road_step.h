// One kernel call of a road, as a road's table states it: which kernel (an id
// in the road's own kernel list), how the context's planes, pitches and size
// become the kernel's arguments, and which extras follow. The road's table
// says all of it; running a step only reads the context.
#pragma once

#include <cstdint>

#include "engine/engine_context.h"
#include "engine/road_kernel.h"

namespace tlx {

// The sides' arguments, as the kernel families take them: P one plane and
// pitch per side; PS / PD the four-slot plane and pitch arrays on the source
// / destination side; AS / AD / AA plane 3 after plane 0 (and its pitch
// after pitch 0) on the source / destination / both sides; Fill destination
// only, then the alpha fill value.
enum class StepShape : uint8_t { kP, kPS, kPD, kAS, kAD, kAA, kFill };
// After the planes, pitches and size: nothing, the coefficient block by
// value (K), the context's matrix and offsets by address (M), the two format
// codes and a zero word, or the source code, the alpha mode and M.
enum class StepExtra : uint8_t { kNone, kCoefs, kMatrix, kFormats, kModeMatrix };
// The trailing bytes: X useMmxExt, S useSse, F the alpha fill; XStream is
// useMmxExt then 1 (non-temporal stores allowed); Sse2 is 1 on processors of
// class 4, for a kernel that picks its SSE2 path itself.
enum class StepBytes : uint8_t { kNone, kX, kS, kF, kFX, kXStream, kSse2 };
// Which planes take the sides' places: the context's; the alpha planes (slot
// 3 of each side as a P pair); the destination on both sides (in place); or
// the context's without a destination alpha plane (null, pitch 0).
enum class StepPlanes : uint8_t {
    kContext,
    kAlphaPlanes,
    kDestinationInPlace,
    kNoDestinationAlpha
};
// The width argument: the pixels, the whole 4:2:2 pairs (a 32-bit unit
// each), or the bytes of a 24-bit line.
enum class StepCount : uint8_t { kWidth, kHalfWidth, kTripleWidth };

struct RoadStep {
    uint8_t kernel = 0;  // 0: no step
    StepShape shape = StepShape::kP;
    StepExtra extra = StepExtra::kNone;
    StepBytes bytes = StepBytes::kNone;
    StepPlanes planes = StepPlanes::kContext;
    StepCount count = StepCount::kWidth;
};

constexpr RoadStep roadStep(uint8_t kernel, StepShape shape, StepExtra extra = StepExtra::kNone,
                            StepBytes bytes = StepBytes::kNone,
                            StepPlanes planes = StepPlanes::kContext,
                            StepCount count = StepCount::kWidth) {
    return RoadStep{kernel, shape, extra, bytes, planes, count};
}

// The kernel type a step's arguments fit; kNone for a combination no kernel
// family has.
constexpr KernelForm stepForm(const RoadStep& s) {
    const int n = s.bytes == StepBytes::kNone                                   ? 0
                  : s.bytes == StepBytes::kFX || s.bytes == StepBytes::kXStream ? 2
                                                                                : 1;
    using F = KernelForm;
    constexpr F none = F::kNone;
    switch (s.shape) {
    case StepShape::kP:
        if (s.extra == StepExtra::kNone) return n == 0 ? F::kP : n == 1 ? F::kP1 : F::kP2;
        if (s.extra == StepExtra::kCoefs) return n == 0 ? F::kPK : n == 1 ? F::kPK1 : F::kPK2;
        if (s.extra == StepExtra::kFormats) return n == 0 ? F::kPFormats : none;
        if (s.extra == StepExtra::kModeMatrix) return n == 0 ? F::kPModeM : none;
        return n == 0 ? F::kPM : n == 1 ? F::kP1M : none;
    case StepShape::kPS:
        if (s.extra == StepExtra::kNone) return n == 0 ? F::kPS : n == 1 ? F::kPS1 : none;
        if (s.extra == StepExtra::kCoefs) return n == 1 ? F::kPSK1 : none;
        return n == 0 && s.extra == StepExtra::kMatrix ? F::kPSM : none;
    case StepShape::kPD:
        if (s.extra == StepExtra::kNone) return n == 0 ? F::kPD : n == 1 ? F::kPD1 : none;
        if (s.extra == StepExtra::kCoefs) return n == 1 ? F::kPDK1 : none;
        return n == 0 && s.extra == StepExtra::kMatrix ? F::kPDM : none;
    case StepShape::kAS:
        if (s.extra == StepExtra::kNone) return n == 0 ? F::kAS : n == 1 ? F::kAS1 : none;
        if (s.extra == StepExtra::kCoefs) return n == 1 ? F::kASK1 : none;
        return n == 0 && s.extra == StepExtra::kMatrix ? F::kASM : none;
    case StepShape::kAD:
        if (s.extra == StepExtra::kNone) return n == 0 ? F::kAD : n == 1 ? F::kAD1 : none;
        if (s.extra == StepExtra::kCoefs) return n == 1 ? F::kADK1 : none;
        return n == 0 && s.extra == StepExtra::kMatrix ? F::kADM : none;
    case StepShape::kAA:
        if (s.extra == StepExtra::kNone) return n == 0 ? F::kAA : n == 1 ? F::kAA1 : none;
        return none;
    case StepShape::kFill: return s.extra == StepExtra::kNone && n == 0 ? F::kFill : none;
    }
    return none;
}

// Whether a kernel of `form` can run the step (a status-returning P kernel
// runs as a P step; no road reads the status).
constexpr bool stepTakes(const RoadStep& s, KernelForm form) {
    const KernelForm want = stepForm(s);
    return want != KernelForm::kNone &&
           (form == want || (want == KernelForm::kP && form == KernelForm::kPStatus));
}

// The processor bytes of one call, worked out once before any kernel is chosen.
struct RoadFlags {
    uint8_t useMmxExt;
    uint8_t useSse;
    uint8_t useSse2;
};

// Every plane slot the step hands to its kernel is set. A planar Block422
// side uses slots 0 and 1 (its one chroma line holds both components), any
// other planar side slots 0 to 2.
bool stepPlanesPresent(const EngineContext& c, const RoadStep& s);

// The step's arguments from the context; coefs may be null for steps without K.
KernelArgs stepArgs(const EngineContext& c, const RoadStep& s, const KernelCoefs* coefs,
                    RoadFlags flags);

}  // namespace tlx
