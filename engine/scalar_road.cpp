// The scalar road (ConversionPath 0): the reference kernels, one per pair of
// EngineFormat codes, chosen by the pair and the single-buffer flag alone, so
// every processor gives the same bytes. Before its kernel runs, the pair's
// matrix kind is built into the context wherever the caller gave no matrix or
// no offsets; a few pairs then work on the destination's alpha plane.
#include <cstddef>
#include <initializer_list>

#include "engine/colour_matrix.h"
#include "engine/engine_format.h"
#include "engine/road_kernel.h"
#include "engine/road_rows.h"
#include "engine/road_step.h"
#include "engine/roads.h"
#include "kernels/scalar/scalar_kernels.h"

namespace tlx {
namespace {

using S = StepShape;
using E = StepExtra;
using B = StepBytes;
using L = StepPlanes;
using N = StepCount;

// The road holds its kernels themselves; the step only says how the
// context becomes their arguments (its kernel id is not read here).
struct ScalarStep {
    RoadKernel kernel;  // none: no step
    RoadStep args;
};

constexpr ScalarStep run(RoadKernel kernel, S shape, E extra = E::kNone, B bytes = B::kNone,
                         L planes = L::kContext, N count = N::kWidth) {
    return ScalarStep{kernel, roadStep(0, shape, extra, bytes, planes, count)};
}

// A pair and the MatrixKind the road builds for it.
struct ScalarPair {
    int8_t src;
    int8_t dst;
    int8_t kind;
};

constexpr size_t kMaxScalarRowPairs = 10;

struct ScalarRow {
    ScalarPair pairs[kMaxScalarRowPairs] = {};
    uint8_t pairCount = 0;
    ScalarStep main;
    ScalarStep flat;                // replaces main when the planes share one buffer
    ScalarStep after;               // on the destination's alpha plane
    bool contextAlphaMode = false;  // else the kernel is handed AlphaMode 0
};

constexpr ScalarRow row(std::initializer_list<ScalarPair> pairs, ScalarStep main) {
    return roadRow<ScalarRow>(pairs, main);
}

constexpr ScalarRow withFlat(ScalarRow r, ScalarStep flat) { return roadRowWithFlat(r, flat); }

constexpr ScalarRow then(ScalarRow r, ScalarStep after) {
    r.after = after;
    return r;
}

constexpr ScalarRow withContextAlphaMode(ScalarRow r) {
    r.contextAlphaMode = true;
    return r;
}

// One 32-bit unit per 4:2:2 pair: the last pixel of an odd width is left.
constexpr ScalarStep kCopyPairs =
    run(kernCopyRows32, S::kP, E::kNone, B::kNone, L::kContext, N::kHalfWidth);
constexpr ScalarStep kCopyAlphaPlane =
    run(kernCopyRows8, S::kP, E::kNone, B::kNone, L::kAlphaPlanes);
constexpr ScalarStep kFillAlphaPlane =
    run(kernFillRows8, S::kFill, E::kNone, B::kNone, L::kAlphaPlanes);
constexpr ScalarStep kGrey = run(kernUyvyToUyvyGrey, S::kP);

// Pairs are {source, destination, MatrixKind}.
constexpr ScalarRow kRows[] = {
    row({{0, 0, 0},
         {1, 1, 0},
         {3, 3, 0},
         {4, 4, 0},
         {5, 5, 0},
         {13, 13, 0},
         {14, 14, 0},
         {15, 15, 0},
         {31, 31, 0}},
        run(kernCopyRows32, S::kP)),
    row({{2, 2, 0}, {17, 2, 0}, {26, 26, 0}, {27, 26, 0}, {29, 29, 0}}, kCopyPairs),
    row({{10, 10, 0}}, run(kernCopyRows8, S::kP, E::kNone, B::kNone, L::kContext, N::kTripleWidth)),

    withContextAlphaMode(
        row({{3, 1, 3}, {4, 1, 2}}, run(kernPacked32ToPacked32Matrix, S::kP, E::kModeMatrix))),
    row({{0, 1, 3},
         {0, 31, 7},
         {1, 0, 4},
         {1, 5, 1},
         {5, 1, 2},
         {5, 31, 6},
         {31, 0, 8},
         {31, 5, 5}},
        run(kernPacked32ToPacked32Matrix, S::kP, E::kModeMatrix)),

    row({{0, 2, 3}, {0, 26, 7}, {5, 2, 2}, {5, 26, 6}, {14, 2, 3}, {14, 26, 7}},
        run(kernRgb32ToUyvy, S::kP, E::kMatrix)),
    withFlat(row({{0, 6, 3}}, run(kernRgb32ToPlanar420, S::kPD, E::kMatrix)),
             run(kernRgb32ToPlanar420Flat, S::kP, E::kMatrix)),
    row({{0, 7, 3}}, run(kernRgb32ToPlanar422, S::kPD, E::kMatrix)),
    withFlat(row({{0, 8, 3}}, run(kernRgb32ToPlanar420Interlaced, S::kPD, E::kMatrix)),
             run(kernRgb32ToPlanar420InterlacedFlat, S::kP, E::kMatrix)),
    withFlat(row({{0, 9, 3}, {5, 9, 2}}, run(kernRgb32ToPlanar411, S::kPD, E::kMatrix)),
             run(kernRgb32ToPlanar411Flat, S::kP, E::kMatrix)),
    row({{0, 10, 0}}, run(kernRgb32ToRgb24, S::kP)),
    row({{0, 11, 3}, {5, 11, 2}}, run(kernRgb32ToYuy2, S::kP, E::kMatrix)),
    row({{0, 12, 3}, {5, 12, 2}}, run(kernRgb32ToBlock422, S::kPD, E::kMatrix)),
    // Kind 3 also for the luma-first destinations, whose own pair kind is the identity.
    row({{0, 13, 3}, {14, 23, 3}}, run(kernRgb32ToYuva32Luma, S::kP, E::kMatrix)),
    row({{0, 14, 0}}, run(kernRgb32ToRgb32Premul, S::kP)),
    row({{0, 16, 3}, {0, 28, 7}, {5, 16, 2}, {5, 28, 6}},
        run(kernRgb32ToUyvyAlphaPremul, S::kAD, E::kMatrix)),
    row({{0, 17, 3}, {0, 27, 7}, {5, 17, 2}, {5, 27, 6}},
        run(kernRgb32ToUyvyAlpha, S::kAD, E::kMatrix)),
    row({{0, 23, 3}}, run(kernRgb32ToYuva32LumaPremul, S::kP, E::kMatrix)),

    row({{1, 2, 0}, {31, 26, 0}}, run(kernYuva32ToUyvy, S::kP)),
    row({{1, 17, 0}, {15, 16, 0}, {31, 27, 0}}, run(kernYuva32ToUyvyAlpha, S::kAD)),

    row({{2, 0, 4}, {2, 5, 1}, {26, 0, 8}, {26, 5, 5}, {26, 14, 8}},
        run(kernUyvyToRgb32, S::kP, E::kMatrix, B::kF)),
    row({{2, 1, 0}, {26, 31, 0}}, run(kernUyvyToYuva32, S::kP, E::kNone, B::kF)),
    withFlat(row({{2, 6, 0}}, run(kernUyvyToPlanar420, S::kPD)),
             run(kernUyvyToPlanar420Flat, S::kP)),
    withFlat(row({{2, 7, 0}}, run(kernUyvyToPlanar422, S::kPD)),
             run(kernUyvyToPlanar422Flat, S::kP)),
    row({{2, 8, 0}}, run(kernUyvyToPlanar420Interlaced, S::kPD)),
    row({{2, 10, 4}, {17, 10, 4}, {26, 10, 8}, {27, 10, 8}},
        run(kernUyvyToRgb24, S::kP, E::kMatrix)),
    row({{2, 11, 0}}, run(kernUyvyToYuy2, S::kP)),
    row({{2, 12, 0}}, run(kernUyvyToBlock422, S::kPD)),
    row({{2, 13, 0}}, run(kernUyvyToYuva32Luma, S::kP, E::kNone, B::kF)),
    row({{2, 18, 0}, {26, 29, 0}}, kGrey),
    row({{2, 23, 0}}, run(kernUyvyToYuva32LumaPremul, S::kP, E::kNone, B::kF)),
    row({{2, 24, 0}}, run(kernUyvyToYuv24Luma, S::kP)),
    // The changes of colorimetry keep their six-decimal coefficients unrounded.
    row({{2, 26, 11}, {26, 2, 12}}, run(kernUyvyToUyvyMatrix, S::kP, E::kMatrix)),
    row({{2, 42, 0}, {26, 40, 0}}, run(kernUyvyToUyvy10, S::kP)),

    withFlat(row({{6, 0, 4}, {6, 5, 1}}, run(kernPlanar420ToRgb32, S::kPS, E::kMatrix)),
             run(kernPlanar420ToRgb32Flat, S::kP, E::kMatrix)),
    row({{6, 2, 0}}, run(kernPlanar420ToUyvy, S::kPS)),
    row({{6, 11, 0}}, run(kernPlanar420ToYuy2, S::kPS)),
    withFlat(row({{8, 0, 4}, {8, 5, 1}}, run(kernPlanar420InterlacedToRgb32, S::kPS, E::kMatrix)),
             run(kernPlanar420InterlacedToRgb32Flat, S::kP, E::kMatrix)),
    row({{9, 0, 4}, {9, 5, 1}}, run(kernPlanar411ToRgb32, S::kPS, E::kMatrix)),

    row({{10, 0, 0}, {10, 20, 0}}, run(kernRgb24ToRgb32, S::kP, E::kNone, B::kF)),
    row({{10, 2, 3}, {10, 26, 7}}, run(kernRgb24ToUyvy, S::kP, E::kMatrix)),
    row({{10, 6, 3}}, run(kernRgb24ToPlanar420, S::kPD, E::kMatrix)),
    row({{10, 7, 3}}, run(kernRgb24ToPlanar422, S::kPD, E::kMatrix)),
    row({{10, 11, 3}}, run(kernRgb24ToYuy2, S::kP, E::kMatrix)),

    row({{11, 0, 4}, {11, 5, 1}}, run(kernYuy2ToRgb32, S::kP, E::kMatrix, B::kF)),
    row({{11, 2, 0}}, run(kernYuy2ToUyvy, S::kP)),
    row({{11, 6, 0}}, run(kernYuy2ToPlanar420, S::kPD)),
    row({{11, 7, 0}}, run(kernYuy2ToPlanar422, S::kPD)),
    row({{11, 8, 0}}, run(kernYuy2ToPlanar420Interlaced, S::kPD)),
    row({{11, 10, 4}}, run(kernYuy2ToRgb24, S::kP, E::kMatrix)),
    row({{12, 2, 0}}, run(kernBlock422ToUyvy, S::kPS)),
    row({{13, 17, 0}}, run(kernYuva32LumaToUyvyAlpha, S::kAD)),

    row({{14, 0, 0}}, run(kernRgb32ToRgb32Unpremul, S::kP)),
    row({{14, 17, 3}, {14, 27, 7}}, run(kernRgb32ToUyvyAlphaUnpremul, S::kAD, E::kMatrix)),
    row({{16, 0, 4}, {16, 5, 1}, {28, 0, 8}, {28, 5, 5}},
        run(kernUyvyAlphaToRgb32Unpremul, S::kAS, E::kMatrix)),
    row({{16, 13, 0}}, run(kernUyvyAlphaToYuva32LumaUnpremul, S::kAS)),
    row({{16, 15, 0}, {17, 1, 0}, {27, 31, 0}}, run(kernUyvyAlphaToYuva32, S::kAS)),
    row({{16, 17, 0}, {28, 27, 0}}, run(kernUyvyAlphaToUyvyAlphaUnpremul, S::kAA)),
    row({{16, 23, 0}, {17, 13, 0}}, run(kernUyvyAlphaToYuva32Luma, S::kAS)),
    row({{17, 0, 4}, {17, 5, 1}, {27, 0, 8}, {27, 5, 5}},
        run(kernUyvyAlphaToRgb32, S::kAS, E::kMatrix)),
    row({{17, 14, 4}}, run(kernUyvyAlphaToRgb32Premul, S::kAS, E::kMatrix)),
    row({{17, 16, 0}, {27, 28, 0}}, run(kernUyvyAlphaToUyvyAlphaPremul, S::kAA)),
    row({{17, 23, 0}}, run(kernUyvyAlphaToYuva32LumaPremul, S::kAS)),
    row({{21, 2, 0}}, run(kernYuv24ToUyvy, S::kP)),
    row({{24, 2, 0}}, run(kernYuv24LumaToUyvy, S::kP)),

    // Plane 0 first, then the alpha plane: filled, or copied width bytes per line.
    then(row({{2, 17, 0}, {26, 27, 0}}, kCopyPairs), kFillAlphaPlane),
    then(row({{16, 22, 0}, {27, 30, 0}, {28, 32, 0}}, kGrey), kCopyAlphaPlane),
    then(row({{17, 17, 0}, {19, 19, 0}, {27, 27, 0}, {28, 28, 0}, {30, 30, 0}}, kCopyPairs),
         kCopyAlphaPlane),
};

// Every step names a kernel whose type takes the step's arguments.
constexpr bool stepFits(const ScalarStep& s) {
    return !s.kernel.present() || stepTakes(s.args, s.kernel.form());
}
constexpr bool tableFits() {
    for (const ScalarRow& r : kRows)
        if (!r.main.kernel.present() || !stepFits(r.main) || !stepFits(r.flat) ||
            !stepFits(r.after))
            return false;
    return true;
}
static_assert(tableFits(), "a step's arguments do not fit its kernel's type");

constexpr size_t pairCount() {
    size_t n = 0;
    for (const ScalarRow& r : kRows) n += r.pairCount;
    return n;
}
static_assert(rowPairsUnique(kRows), "a pair has two rows");
static_assert(pairCount() == 142, "the road converts 142 pairs");

// The pair's matrix and offsets, each stored only where the caller gave none.
void storeDefaultTransform(EngineContext& c, int32_t kind) {
    if (c.hasUserMatrix != 0 && c.hasUserOffsets != 0) return;
    ColourMatrix m = {};
    ColourOffsets o = {};
    const bool noQuantise = kind == kMatrixYcbcr601To709 || kind == kMatrixYcbcr709To601;
    buildMatrixForKind(m, o, kind, noQuantise, 12);  // the builder does not read the 12
    if (c.hasUserMatrix == 0)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) c.matrix[r][k] = m[r][k];
    if (c.hasUserOffsets == 0)
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 4; ++k) c.offsets[r][k] = o[r][k];
}

}  // namespace

int32_t runScalarRoad(EngineContext& c) {
    if (const int32_t r = checkRoadBasics(c)) return r;
    const RowPair<ScalarRow> found = findRowPair(kRows, c.srcFormat, c.dstFormat);
    if (found.row == nullptr) return kEngineUnsupportedPair;
    const ScalarRow& row = *found.row;

    const ScalarStep& first =
        c.singleBuffer != 0 && row.flat.kernel.present() ? row.flat : row.main;
    // The kernels trust every slot they are handed; a side without one declines.
    if (!stepPlanesPresent(c, first.args) ||
        (row.after.kernel.present() && !stepPlanesPresent(c, row.after.args)))
        return kEngineMissingPlane;

    storeDefaultTransform(c, row.pairs[found.pair].kind);
    // The kernel would write nothing for a mode outside 0..6; the SIMD road
    // answers 5 for it too.
    if (row.contextAlphaMode && !isAlphaMode(c.alphaMode)) return kEngineBadSetting;

    const RoadFlags noProcessorBytes{0, 0, 0};  // no scalar kernel takes them
    KernelArgs args = stepArgs(c, first.args, nullptr, noProcessorBytes);
    if (!row.contextAlphaMode) args.alphaMode = kAlphaKeep;
    // The 10-bit packing converts nothing for a width it cannot pack.
    if (first.kernel.runForStatus(args) != 0) return kEngineBadSetting;
    if (row.after.kernel.present())
        row.after.kernel(stepArgs(c, row.after.args, nullptr, noProcessorBytes));
    return kEngineDone;
}

}  // namespace tlx
