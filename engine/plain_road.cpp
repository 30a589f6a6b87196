// The plain road (ConversionPath 1): seven pairs of 32-bit and packed 4:2:2
// layouts, row copies and one conversion with fixed BT.601 integer weights,
// all addressing their planes as 32-bit words, so first pitches must be
// multiples of 4. The pair's matrix kind is stored into the context where the
// caller gave none, although no kernel of the road reads it.
#include <cstddef>
#include <initializer_list>

#include "engine/engine_format.h"
#include "engine/road_kernel.h"
#include "engine/road_rows.h"
#include "engine/road_step.h"
#include "engine/roads.h"
#include "kernels/scalar/bt601.h"
#include "kernels/scalar/copy_rows.h"

namespace tlx {
namespace {

struct PlainStep {
    RoadKernel kernel;
    RoadStep args;
    int8_t kind = kMatrixIdentity;  // stored for the row's pairs
};

struct PlainPair {
    int8_t src;
    int8_t dst;
};

constexpr size_t kMaxPlainRowPairs = 5;

struct PlainRow {
    PlainPair pairs[kMaxPlainRowPairs] = {};
    uint8_t pairCount = 0;
    PlainStep main;
};

constexpr PlainRow row(std::initializer_list<PlainPair> pairs, PlainStep main) {
    return roadRow<PlainRow>(pairs, main);
}

constexpr PlainStep run(RoadKernel kernel, int8_t kind, StepExtra extra,
                        StepCount count = StepCount::kWidth) {
    return PlainStep{
        kernel, roadStep(0, StepShape::kP, extra, StepBytes::kNone, StepPlanes::kContext, count),
        kind};
}

constexpr PlainRow kRows[] = {
    row({{kFmtRgb32, kFmtRgb32},
         {kFmtYuva32, kFmtYuva32},
         {kFmtRgb32Clip, kFmtRgb32Clip},
         {kFmtRgb32StudioClip, kFmtRgb32StudioClip},
         {kFmtRgb32Studio, kFmtRgb32Studio}},
        run(kernCopyRows32, kMatrixIdentity, StepExtra::kNone)),
    // One 32-bit unit per pair: the last pixel of an odd width is left.
    row({{kFmtUyvy, kFmtUyvy}},
        run(kernCopyRows32, kMatrixIdentity, StepExtra::kNone, StepCount::kHalfWidth)),
    // The fixed weights do not read the stored matrix.
    row({{kFmtRgb32, kFmtYuva32}},
        run(kernRgb32ToYuva32Fixed601, kMatrixFullRgbToYcbcr601, StepExtra::kFormats)),
};

constexpr bool tableFits() {
    for (const PlainRow& r : kRows)
        if (!r.main.kernel.present() || !stepTakes(r.main.args, r.main.kernel.form())) return false;
    return true;
}
static_assert(tableFits(), "a step's arguments do not fit its kernel's type");
static_assert(rowPairsUnique(kRows), "a pair has two rows");

}  // namespace

int32_t runPlainRoad(EngineContext& c) {
    if (c.srcPlanes[0] == nullptr || c.dstPlanes[0] == nullptr) return kEngineMissingPlane;
    // The pitch test comes first: a pitch of 6 answers 2 whatever the width and pair.
    if (((c.srcPitches[0] | c.dstPitches[0]) & 3) != 0) return kEngineBadPitch;
    if (c.width < 0 || c.lines < 0) return kEngineNegativeWidth;
    const RowPair<PlainRow> found = findRowPair(kRows, c.srcFormat, c.dstFormat);
    if (found.row == nullptr) return kEngineUnsupportedPair;
    const PlainStep& step = found.row->main;

    storeKindTransform(c, step.kind, false);

    step.kernel(stepArgs(c, step.args, nullptr, RoadFlags{0, 0, 0}));
    return kEngineDone;
}

}  // namespace tlx
