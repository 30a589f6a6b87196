// The scalar road (ConversionPath 0): the reference kernels, one per pair of
// EngineFormat codes, chosen by the pair and the single-buffer flag alone, so
// every processor gives the same bytes. Before its kernel runs, the pair's
// matrix kind is built into the context wherever the caller gave no matrix or
// no offsets; a few pairs then work on the destination's alpha plane.
#include <cstddef>
#include <initializer_list>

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
    // A default-constructed RoadKernel answers false to present(), and that is how a row without a
    // flat or an after step is recognised. The main step of a row has to hold a kernel; tableFits
    // refuses the table otherwise.
    RoadKernel kernel;  // none: no step
    // Read twice at run time: stepPlanesPresent uses it to see which planes the kernel needs, and
    // stepArgs to build the KernelArgs. At compile time stepTakes holds it against the kernel's
    // form.
    RoadStep args;
};

// The defaults suit a kernel that works on the context's planes, counts in whole pixels and takes
// neither a matrix nor extra bytes. The parameters are positional, so a step that changes a later
// one, such as the count, has to spell out those before it.
constexpr ScalarStep run(RoadKernel kernel, S shape, E extra = E::kNone, B bytes = B::kNone,
                         L planes = L::kContext, N count = N::kWidth) {
    // The 0 only fills the id parameter of roadStep. This road calls the kernel held beside the
    // arguments, so steps with different kernels all carry the same 0.
    return ScalarStep{kernel, roadStep(0, shape, extra, bytes, planes, count)};
}

// A pair and the MatrixKind the road builds for it.
struct ScalarPair {
    // Format codes and kinds are stored in one signed byte. The braced lists in kRows do not
    // compile with a constant outside -128..127, so a code that outgrows the type is noticed at
    // build time.
    int8_t src;
    int8_t dst;
    // Kept per pair and not per row, because pairs that share a kernel often differ only in their
    // matrix: kFmtRgb32 and kFmtRgb32Studio to kFmtUyvy both run kernRgb32ToUyvy, one with the
    // full-range kind and the other with the studio kind.
    int8_t kind;
};

// Capacity of the pairs array in each row. The longest row, the 32-bit copy, holds nine pairs, so
// one slot is spare; raise this before a row grows past ten.
constexpr size_t kMaxScalarRowPairs = 10;

struct ScalarRow {
    // Slots past the row's last pair stay zero. Zeros are not a marker for the end: pairCount
    // tells how many entries are real.
    ScalarPair pairs[kMaxScalarRowPairs] = {};
    uint8_t pairCount = 0;
    // The step a pair runs unless the flat step replaces it. It decides the answer of the road,
    // since its status, or that of the flat step, is the one examined.
    ScalarStep main;
    // Optional. A row without one runs main even when EngineContext::singleBuffer is set. Its
    // arguments may differ from those of main: kernRgb32ToPlanar420 takes shape kPD, while its
    // flat counterpart takes kP.
    ScalarStep flat;                // replaces main when the planes share one buffer
    // Optional, and runs behind main or flat alike once that kernel has reported status 0. It
    // carries its own arguments, so its planes are checked separately, before anything is written.
    ScalarStep after;               // on the destination's alpha plane
    // When true the caller's mode is also range-checked before the kernel runs. When false the
    // mode in the context is neither checked nor passed on, so a leftover value there cannot
    // change the result.
    bool contextAlphaMode = false;  // else the kernel is handed AlphaMode 0
};

// Fixes ScalarRow as the type that roadRow builds, which lets kRows list its pairs as plain
// braces. Only the pairs and the main step are given here; withFlat, then and withContextAlphaMode
// wrap the result to add the rest.
constexpr ScalarRow row(std::initializer_list<ScalarPair> pairs, ScalarStep main) {
    return roadRow<ScalarRow>(pairs, main);
}

// Takes the row by value and returns the changed copy, so the call can wrap another row expression
// inside the constexpr initialiser of kRows.
constexpr ScalarRow then(ScalarRow r, ScalarStep after) {
    r.after = after;
    return r;
}

// For rows whose kernel must follow the alpha mode the caller chose. The other row of
// kernPacked32ToPacked32Matrix has the same step but not this wrapper, so its pairs run with
// kAlphaKeep whatever the context says.
constexpr ScalarRow withContextAlphaMode(ScalarRow r) {
    r.contextAlphaMode = true;
    return r;
}

// One 32-bit unit per 4:2:2 pair: the last pixel of an odd width is left.
constexpr ScalarStep kCopyPairs =
    run(kernCopyRows32, S::kP, E::kNone, B::kNone, L::kContext, N::kHalfWidth);
// Leaves the count at the full width, because the alpha plane holds one byte for each pixel and
// not one unit per pair. At width 5 kCopyPairs moves two 32-bit units per line, which is four
// pixels, while this step still copies five alpha bytes.
constexpr ScalarStep kCopyAlphaPlane =
    run(kernCopyRows8, S::kP, E::kNone, B::kNone, L::kAlphaPlanes);
// For destinations with an alpha plane whose source format brings none to copy, as from kFmtUyvy
// to kFmtUyvyAlpha. The kernel only writes, hence the shape of its own.
constexpr ScalarStep kFillAlphaPlane =
    run(kernFillRows8, S::kFill, E::kNone, B::kNone, L::kAlphaPlanes);
// Shared by the rows that make a grey picture: alone where there is no alpha plane, and followed
// by kCopyAlphaPlane where there is one. Its pairs are all of the identity kind, and the step
// hands over no matrix.
constexpr ScalarStep kGrey = run(kernUyvyToUyvyGrey, S::kP);

// Each row groups the pairs that run the same steps. A pair stands in one row only, so the order
// of the rows does not affect the lookup. For example, kFmtRgb32Studio to kFmtUyvy709 is found at
// index 3 of the kernRgb32ToUyvy row, and that index yields kMatrixStudioRgbToYcbcr709. The kind
// is built even for kernels that take no matrix; those rows name the identity. Counts follow the
// layout: an Rgb24 copy of width 5 moves 15 bytes per line.
constexpr ScalarRow kRows[] = {
    row({{kFmtRgb32, kFmtRgb32, kMatrixIdentity},
         {kFmtYuva32, kFmtYuva32, kMatrixIdentity},
         {kFmtRgb32Clip, kFmtRgb32Clip, kMatrixIdentity},
         {kFmtRgb32StudioClip, kFmtRgb32StudioClip, kMatrixIdentity},
         {kFmtRgb32Studio, kFmtRgb32Studio, kMatrixIdentity},
         {kFmtYuva32Luma, kFmtYuva32Luma, kMatrixIdentity},
         {kFmtRgb32Premul, kFmtRgb32Premul, kMatrixIdentity},
         {kFmtYuva32Premul, kFmtYuva32Premul, kMatrixIdentity},
         {kFmtYuva32_709, kFmtYuva32_709, kMatrixIdentity}},
        run(kernCopyRows32, S::kP)),
    row({{kFmtUyvy, kFmtUyvy, kMatrixIdentity},
         {kFmtUyvyAlpha, kFmtUyvy, kMatrixIdentity},
         {kFmtUyvy709, kFmtUyvy709, kMatrixIdentity},
         {kFmtUyvyAlpha709, kFmtUyvy709, kMatrixIdentity},
         {kFmtUyvyGrey709, kFmtUyvyGrey709, kMatrixIdentity}},
        kCopyPairs),
    row({{kFmtRgb24, kFmtRgb24, kMatrixIdentity}},
        run(kernCopyRows8, S::kP, E::kNone, B::kNone, L::kContext, N::kTripleWidth)),

    withContextAlphaMode(row({{kFmtRgb32Clip, kFmtYuva32, kMatrixFullRgbToYcbcr601},
                              {kFmtRgb32StudioClip, kFmtYuva32, kMatrixStudioRgbToYcbcr601}},
                             run(kernPacked32ToPacked32Matrix, S::kP, E::kModeMatrix))),
    row({{kFmtRgb32, kFmtYuva32, kMatrixFullRgbToYcbcr601},
         {kFmtRgb32, kFmtYuva32_709, kMatrixFullRgbToYcbcr709},
         {kFmtYuva32, kFmtRgb32, kMatrixYcbcrToFullRgb601},
         {kFmtYuva32, kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601},
         {kFmtRgb32Studio, kFmtYuva32, kMatrixStudioRgbToYcbcr601},
         {kFmtRgb32Studio, kFmtYuva32_709, kMatrixStudioRgbToYcbcr709},
         {kFmtYuva32_709, kFmtRgb32, kMatrixYcbcrToFullRgb709},
         {kFmtYuva32_709, kFmtRgb32Studio, kMatrixYcbcrToStudioRgb709}},
        run(kernPacked32ToPacked32Matrix, S::kP, E::kModeMatrix)),

    row({{kFmtRgb32, kFmtUyvy, kMatrixFullRgbToYcbcr601},
         {kFmtRgb32, kFmtUyvy709, kMatrixFullRgbToYcbcr709},
         {kFmtRgb32Studio, kFmtUyvy, kMatrixStudioRgbToYcbcr601},
         {kFmtRgb32Studio, kFmtUyvy709, kMatrixStudioRgbToYcbcr709},
         {kFmtRgb32Premul, kFmtUyvy, kMatrixFullRgbToYcbcr601},
         {kFmtRgb32Premul, kFmtUyvy709, kMatrixFullRgbToYcbcr709}},
        run(kernRgb32ToUyvy, S::kP, E::kMatrix)),
    withFlat(row({{kFmtRgb32, kFmtPlanar420, kMatrixFullRgbToYcbcr601}},
                 run(kernRgb32ToPlanar420, S::kPD, E::kMatrix)),
             run(kernRgb32ToPlanar420Flat, S::kP, E::kMatrix)),
    row({{kFmtRgb32, kFmtPlanar422, kMatrixFullRgbToYcbcr601}},
        run(kernRgb32ToPlanar422, S::kPD, E::kMatrix)),
    withFlat(row({{kFmtRgb32, kFmtPlanar420Interlaced, kMatrixFullRgbToYcbcr601}},
                 run(kernRgb32ToPlanar420Interlaced, S::kPD, E::kMatrix)),
             run(kernRgb32ToPlanar420InterlacedFlat, S::kP, E::kMatrix)),
    withFlat(row({{kFmtRgb32, kFmtPlanar411, kMatrixFullRgbToYcbcr601},
                  {kFmtRgb32Studio, kFmtPlanar411, kMatrixStudioRgbToYcbcr601}},
                 run(kernRgb32ToPlanar411, S::kPD, E::kMatrix)),
             run(kernRgb32ToPlanar411Flat, S::kP, E::kMatrix)),
    row({{kFmtRgb32, kFmtRgb24, kMatrixIdentity}}, run(kernRgb32ToRgb24, S::kP)),
    row({{kFmtRgb32, kFmtYuy2, kMatrixFullRgbToYcbcr601},
         {kFmtRgb32Studio, kFmtYuy2, kMatrixStudioRgbToYcbcr601}},
        run(kernRgb32ToYuy2, S::kP, E::kMatrix)),
    row({{kFmtRgb32, kFmtBlock422, kMatrixFullRgbToYcbcr601},
         {kFmtRgb32Studio, kFmtBlock422, kMatrixStudioRgbToYcbcr601}},
        run(kernRgb32ToBlock422, S::kPD, E::kMatrix)),
    // The full-range kind also for the luma-first destinations, whose own pair kind is the
    // identity.
    row({{kFmtRgb32, kFmtYuva32Luma, kMatrixFullRgbToYcbcr601},
         {kFmtRgb32Premul, kFmtYuva32LumaPremul, kMatrixFullRgbToYcbcr601}},
        run(kernRgb32ToYuva32Luma, S::kP, E::kMatrix)),
    row({{kFmtRgb32, kFmtRgb32Premul, kMatrixIdentity}}, run(kernRgb32ToRgb32Premul, S::kP)),
    row({{kFmtRgb32, kFmtUyvyAlphaPremul, kMatrixFullRgbToYcbcr601},
         {kFmtRgb32, kFmtUyvyAlphaPremul709, kMatrixFullRgbToYcbcr709},
         {kFmtRgb32Studio, kFmtUyvyAlphaPremul, kMatrixStudioRgbToYcbcr601},
         {kFmtRgb32Studio, kFmtUyvyAlphaPremul709, kMatrixStudioRgbToYcbcr709}},
        run(kernRgb32ToUyvyAlphaPremul, S::kAD, E::kMatrix)),
    row({{kFmtRgb32, kFmtUyvyAlpha, kMatrixFullRgbToYcbcr601},
         {kFmtRgb32, kFmtUyvyAlpha709, kMatrixFullRgbToYcbcr709},
         {kFmtRgb32Studio, kFmtUyvyAlpha, kMatrixStudioRgbToYcbcr601},
         {kFmtRgb32Studio, kFmtUyvyAlpha709, kMatrixStudioRgbToYcbcr709}},
        run(kernRgb32ToUyvyAlpha, S::kAD, E::kMatrix)),
    row({{kFmtRgb32, kFmtYuva32LumaPremul, kMatrixFullRgbToYcbcr601}},
        run(kernRgb32ToYuva32LumaPremul, S::kP, E::kMatrix)),

    row({{kFmtYuva32, kFmtUyvy, kMatrixIdentity}, {kFmtYuva32_709, kFmtUyvy709, kMatrixIdentity}},
        run(kernYuva32ToUyvy, S::kP)),
    row({{kFmtYuva32, kFmtUyvyAlpha, kMatrixIdentity},
         {kFmtYuva32Premul, kFmtUyvyAlphaPremul, kMatrixIdentity},
         {kFmtYuva32_709, kFmtUyvyAlpha709, kMatrixIdentity}},
        run(kernYuva32ToUyvyAlpha, S::kAD)),

    row({{kFmtUyvy, kFmtRgb32, kMatrixYcbcrToFullRgb601},
         {kFmtUyvy, kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601},
         {kFmtUyvy709, kFmtRgb32, kMatrixYcbcrToFullRgb709},
         {kFmtUyvy709, kFmtRgb32Studio, kMatrixYcbcrToStudioRgb709},
         {kFmtUyvy709, kFmtRgb32Premul, kMatrixYcbcrToFullRgb709}},
        run(kernUyvyToRgb32, S::kP, E::kMatrix, B::kF)),
    row({{kFmtUyvy, kFmtYuva32, kMatrixIdentity}, {kFmtUyvy709, kFmtYuva32_709, kMatrixIdentity}},
        run(kernUyvyToYuva32, S::kP, E::kNone, B::kF)),
    withFlat(row({{kFmtUyvy, kFmtPlanar420, kMatrixIdentity}}, run(kernUyvyToPlanar420, S::kPD)),
             run(kernUyvyToPlanar420Flat, S::kP)),
    withFlat(row({{kFmtUyvy, kFmtPlanar422, kMatrixIdentity}}, run(kernUyvyToPlanar422, S::kPD)),
             run(kernUyvyToPlanar422Flat, S::kP)),
    row({{kFmtUyvy, kFmtPlanar420Interlaced, kMatrixIdentity}},
        run(kernUyvyToPlanar420Interlaced, S::kPD)),
    row({{kFmtUyvy, kFmtRgb24, kMatrixYcbcrToFullRgb601},
         {kFmtUyvyAlpha, kFmtRgb24, kMatrixYcbcrToFullRgb601},
         {kFmtUyvy709, kFmtRgb24, kMatrixYcbcrToFullRgb709},
         {kFmtUyvyAlpha709, kFmtRgb24, kMatrixYcbcrToFullRgb709}},
        run(kernUyvyToRgb24, S::kP, E::kMatrix)),
    row({{kFmtUyvy, kFmtYuy2, kMatrixIdentity}}, run(kernUyvyToYuy2, S::kP)),
    row({{kFmtUyvy, kFmtBlock422, kMatrixIdentity}}, run(kernUyvyToBlock422, S::kPD)),
    row({{kFmtUyvy, kFmtYuva32Luma, kMatrixIdentity}},
        run(kernUyvyToYuva32Luma, S::kP, E::kNone, B::kF)),
    row({{kFmtUyvy, kFmtUyvyGrey, kMatrixIdentity},
         {kFmtUyvy709, kFmtUyvyGrey709, kMatrixIdentity}},
        kGrey),
    row({{kFmtUyvy, kFmtYuva32LumaPremul, kMatrixIdentity}},
        run(kernUyvyToYuva32LumaPremul, S::kP, E::kNone, B::kF)),
    row({{kFmtUyvy, kFmtYuv24Luma, kMatrixIdentity}}, run(kernUyvyToYuv24Luma, S::kP)),
    // The changes of colorimetry keep their six-decimal coefficients unrounded.
    row({{kFmtUyvy, kFmtUyvy709, kMatrixYcbcr601To709},
         {kFmtUyvy709, kFmtUyvy, kMatrixYcbcr709To601}},
        run(kernUyvyToUyvyMatrix, S::kP, E::kMatrix)),
    row({{kFmtUyvy, kFmtUyvy10_601, kMatrixIdentity}, {kFmtUyvy709, kFmtUyvy10, kMatrixIdentity}},
        run(kernUyvyToUyvy10, S::kP)),

    withFlat(row({{kFmtPlanar420, kFmtRgb32, kMatrixYcbcrToFullRgb601},
                  {kFmtPlanar420, kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601}},
                 run(kernPlanar420ToRgb32, S::kPS, E::kMatrix)),
             run(kernPlanar420ToRgb32Flat, S::kP, E::kMatrix)),
    row({{kFmtPlanar420, kFmtUyvy, kMatrixIdentity}}, run(kernPlanar420ToUyvy, S::kPS)),
    row({{kFmtPlanar420, kFmtYuy2, kMatrixIdentity}}, run(kernPlanar420ToYuy2, S::kPS)),
    withFlat(row({{kFmtPlanar420Interlaced, kFmtRgb32, kMatrixYcbcrToFullRgb601},
                  {kFmtPlanar420Interlaced, kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601}},
                 run(kernPlanar420InterlacedToRgb32, S::kPS, E::kMatrix)),
             run(kernPlanar420InterlacedToRgb32Flat, S::kP, E::kMatrix)),
    row({{kFmtPlanar411, kFmtRgb32, kMatrixYcbcrToFullRgb601},
         {kFmtPlanar411, kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601}},
        run(kernPlanar411ToRgb32, S::kPS, E::kMatrix)),

    row({{kFmtRgb24, kFmtRgb32, kMatrixIdentity},
         {kFmtRgb24, kFmtRgb32PremulUsage2, kMatrixIdentity}},
        run(kernRgb24ToRgb32, S::kP, E::kNone, B::kF)),
    row({{kFmtRgb24, kFmtUyvy, kMatrixFullRgbToYcbcr601},
         {kFmtRgb24, kFmtUyvy709, kMatrixFullRgbToYcbcr709}},
        run(kernRgb24ToUyvy, S::kP, E::kMatrix)),
    row({{kFmtRgb24, kFmtPlanar420, kMatrixFullRgbToYcbcr601}},
        run(kernRgb24ToPlanar420, S::kPD, E::kMatrix)),
    row({{kFmtRgb24, kFmtPlanar422, kMatrixFullRgbToYcbcr601}},
        run(kernRgb24ToPlanar422, S::kPD, E::kMatrix)),
    row({{kFmtRgb24, kFmtYuy2, kMatrixFullRgbToYcbcr601}}, run(kernRgb24ToYuy2, S::kP, E::kMatrix)),

    row({{kFmtYuy2, kFmtRgb32, kMatrixYcbcrToFullRgb601},
         {kFmtYuy2, kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601}},
        run(kernYuy2ToRgb32, S::kP, E::kMatrix, B::kF)),
    row({{kFmtYuy2, kFmtUyvy, kMatrixIdentity}}, run(kernYuy2ToUyvy, S::kP)),
    row({{kFmtYuy2, kFmtPlanar420, kMatrixIdentity}}, run(kernYuy2ToPlanar420, S::kPD)),
    row({{kFmtYuy2, kFmtPlanar422, kMatrixIdentity}}, run(kernYuy2ToPlanar422, S::kPD)),
    row({{kFmtYuy2, kFmtPlanar420Interlaced, kMatrixIdentity}},
        run(kernYuy2ToPlanar420Interlaced, S::kPD)),
    row({{kFmtYuy2, kFmtRgb24, kMatrixYcbcrToFullRgb601}}, run(kernYuy2ToRgb24, S::kP, E::kMatrix)),
    row({{kFmtBlock422, kFmtUyvy, kMatrixIdentity}}, run(kernBlock422ToUyvy, S::kPS)),
    row({{kFmtYuva32Luma, kFmtUyvyAlpha, kMatrixIdentity}}, run(kernYuva32LumaToUyvyAlpha, S::kAD)),

    row({{kFmtRgb32Premul, kFmtRgb32, kMatrixIdentity}}, run(kernRgb32ToRgb32Unpremul, S::kP)),
    row({{kFmtRgb32Premul, kFmtUyvyAlpha, kMatrixFullRgbToYcbcr601},
         {kFmtRgb32Premul, kFmtUyvyAlpha709, kMatrixFullRgbToYcbcr709}},
        run(kernRgb32ToUyvyAlphaUnpremul, S::kAD, E::kMatrix)),
    row({{kFmtUyvyAlphaPremul, kFmtRgb32, kMatrixYcbcrToFullRgb601},
         {kFmtUyvyAlphaPremul, kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601},
         {kFmtUyvyAlphaPremul709, kFmtRgb32, kMatrixYcbcrToFullRgb709},
         {kFmtUyvyAlphaPremul709, kFmtRgb32Studio, kMatrixYcbcrToStudioRgb709}},
        run(kernUyvyAlphaToRgb32Unpremul, S::kAS, E::kMatrix)),
    row({{kFmtUyvyAlphaPremul, kFmtYuva32Luma, kMatrixIdentity}},
        run(kernUyvyAlphaToYuva32LumaUnpremul, S::kAS)),
    row({{kFmtUyvyAlphaPremul, kFmtYuva32Premul, kMatrixIdentity},
         {kFmtUyvyAlpha, kFmtYuva32, kMatrixIdentity},
         {kFmtUyvyAlpha709, kFmtYuva32_709, kMatrixIdentity}},
        run(kernUyvyAlphaToYuva32, S::kAS)),
    row({{kFmtUyvyAlphaPremul, kFmtUyvyAlpha, kMatrixIdentity},
         {kFmtUyvyAlphaPremul709, kFmtUyvyAlpha709, kMatrixIdentity}},
        run(kernUyvyAlphaToUyvyAlphaUnpremul, S::kAA)),
    row({{kFmtUyvyAlphaPremul, kFmtYuva32LumaPremul, kMatrixIdentity},
         {kFmtUyvyAlpha, kFmtYuva32Luma, kMatrixIdentity}},
        run(kernUyvyAlphaToYuva32Luma, S::kAS)),
    row({{kFmtUyvyAlpha, kFmtRgb32, kMatrixYcbcrToFullRgb601},
         {kFmtUyvyAlpha, kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601},
         {kFmtUyvyAlpha709, kFmtRgb32, kMatrixYcbcrToFullRgb709},
         {kFmtUyvyAlpha709, kFmtRgb32Studio, kMatrixYcbcrToStudioRgb709}},
        run(kernUyvyAlphaToRgb32, S::kAS, E::kMatrix)),
    row({{kFmtUyvyAlpha, kFmtRgb32Premul, kMatrixYcbcrToFullRgb601}},
        run(kernUyvyAlphaToRgb32Premul, S::kAS, E::kMatrix)),
    row({{kFmtUyvyAlpha, kFmtUyvyAlphaPremul, kMatrixIdentity},
         {kFmtUyvyAlpha709, kFmtUyvyAlphaPremul709, kMatrixIdentity}},
        run(kernUyvyAlphaToUyvyAlphaPremul, S::kAA)),
    row({{kFmtUyvyAlpha, kFmtYuva32LumaPremul, kMatrixIdentity}},
        run(kernUyvyAlphaToYuva32LumaPremul, S::kAS)),
    row({{kFmtYuv24, kFmtUyvy, kMatrixIdentity}}, run(kernYuv24ToUyvy, S::kP)),
    row({{kFmtYuv24Luma, kFmtUyvy, kMatrixIdentity}}, run(kernYuv24LumaToUyvy, S::kP)),

    // Plane 0 first, then the alpha plane: filled, or copied width bytes per line.
    then(row({{kFmtUyvy, kFmtUyvyAlpha, kMatrixIdentity},
              {kFmtUyvy709, kFmtUyvyAlpha709, kMatrixIdentity}},
             kCopyPairs),
         kFillAlphaPlane),
    then(row({{kFmtUyvyAlphaPremul, kFmtUyvyAlphaGreyPremul, kMatrixIdentity},
              {kFmtUyvyAlpha709, kFmtUyvyAlphaGrey709, kMatrixIdentity},
              {kFmtUyvyAlphaPremul709, kFmtUyvyAlphaGreyPremul709, kMatrixIdentity}},
             kGrey),
         kCopyAlphaPlane),
    then(row({{kFmtUyvyAlpha, kFmtUyvyAlpha, kMatrixIdentity},
              {kFmtUyvyAlphaGrey, kFmtUyvyAlphaGrey, kMatrixIdentity},
              {kFmtUyvyAlpha709, kFmtUyvyAlpha709, kMatrixIdentity},
              {kFmtUyvyAlphaPremul709, kFmtUyvyAlphaPremul709, kMatrixIdentity},
              {kFmtUyvyAlphaGrey709, kFmtUyvyAlphaGrey709, kMatrixIdentity}},
             kCopyPairs),
         kCopyAlphaPlane),
};

// Every step names a kernel whose type takes the step's arguments.
constexpr bool stepFits(const ScalarStep& s) {
    // An absent kernel fits, because flat and after are optional. That main is present has to be
    // tested separately, which tableFits does.
    return !s.kernel.present() || stepTakes(s.args, s.kernel.form());
}
// Walks all three steps of each row at compile time. A step that promises a matrix to a kernel
// without a matrix parameter, or leaves out one the kernel takes, stops the build here and not in
// the first conversion of that pair.
constexpr bool tableFits() {
    for (const ScalarRow& r : kRows)
        if (!r.main.kernel.present() || !stepFits(r.main) || !stepFits(r.flat) ||
            !stepFits(r.after))
            return false;
    return true;
}
// Being checked by the compiler, the table needs no test of forms at run time: runScalarRoad calls
// its kernels without looking at form().
static_assert(tableFits(), "a step's arguments do not fit its kernel's type");

// Adds up the real entries and not the array slots, so the nine-pair copy row counts 9 although
// its array holds 10.
constexpr size_t pairCount() {
    size_t n = 0;
    for (const ScalarRow& r : kRows) n += r.pairCount;
    return n;
}
// The lookup yields a single row and index. With the same pair in two rows, one entry would be
// dead, and the kernel and matrix kind used would hang on the search order.
static_assert(rowPairsUnique(kRows), "a pair has two rows");
// Change this number together with the table. It makes a pair that was dropped or added by
// accident in an edit of a long row visible at build time.
static_assert(pairCount() == 142, "the road converts 142 pairs");

}  // namespace

// All checks but the kernel's own status come before the first write to the destination. The
// context is changed on the way: once the planes are accepted, the matrix and offsets stay stored
// in it, even when the road then answers kEngineBadSetting.
int32_t runScalarRoad(EngineContext& c) {
    // Any nonzero answer is handed on unchanged. Only negative sizes are refused, so a width or
    // line count of 0 goes on to the lookup. A context with both a null plane slot 0 and a
    // negative width answers 1, as the planes are tested first.
    if (const int32_t r = checkRoadBasics(c)) return r;
    // The result holds the row for the steps and the index of the pair inside it, which is needed
    // below to read the pair's own kind.
    const RowPair<ScalarRow> found = findRowPair(kRows, c.srcFormat, c.dstFormat);
    // Leaves before storeKindTransform, so the context still has the matrix and offsets it came
    // with. The combined road relies on such an answer to pass the same context to the next
    // converter.
    if (found.row == nullptr) return kEngineUnsupportedPair;
    const ScalarRow& row = *found.row;

    // Chosen before the plane check because flat and main can need different planes. With
    // singleBuffer set, kFmtRgb32 to kFmtPlanar420 takes kernRgb32ToPlanar420Flat, while kFmtRgb32
    // to kFmtPlanar422 has no flat step and keeps kernRgb32ToPlanar422.
    const ScalarStep& first =
        c.singleBuffer != 0 && row.flat.kernel.present() ? row.flat : row.main;
    // The kernels trust every slot they are handed; a side without one declines.
    if (!stepPlanesPresent(c, first.args) ||
        (row.after.kernel.present() && !stepPlanesPresent(c, row.after.args)))
        return kEngineMissingPlane;

    // Taken from the matched pair, since the row alone does not settle it.
    const int32_t kind = row.pairs[found.pair].kind;
    // The last argument, noQuantise, is true for the two changes of colorimetry alone. This call
    // has to precede stepArgs, which takes the matrix and offsets for the kernel from the context;
    // a matrix or offsets given by the caller are kept.
    storeKindTransform(c, kind, kind == kMatrixYcbcr601To709 || kind == kMatrixYcbcr709To601);
    // The kernel would write nothing for a mode outside 0..6; the SIMD road
    // answers 5 for it too.
    if (row.contextAlphaMode && !isAlphaMode(c.alphaMode)) return kEngineBadSetting;

    const RoadFlags noProcessorBytes{0, 0, 0};  // no scalar kernel takes them
    // A local set of arguments, so the mode can be overridden on the next line without altering
    // the caller's context.
    KernelArgs args = stepArgs(c, first.args, nullptr, noProcessorBytes);
    // Needed because a row without contextAlphaMode skipped the range check above, yet its step
    // may still carry a mode, as kModeMatrix does for kFmtRgb32 to kFmtYuva32.
    if (!row.contextAlphaMode) args.alphaMode = kAlphaKeep;
    // The 10-bit packing converts nothing for a width it cannot pack.
    if (first.kernel.runForStatus(args) != 0) return kEngineBadSetting;
    // Comes after the status test, so a width the first kernel refuses leaves the alpha plane
    // untouched as well. The arguments are built afresh, because this step selects other planes
    // and perhaps another count than the first.
    if (row.after.kernel.present())
        row.after.kernel(stepArgs(c, row.after.args, nullptr, noProcessorBytes));
    return kEngineDone;
}

// Makes the same lookup as runScalarRoad but needs no context, so it can be asked before one is
// filled. An unknown pair gives false, and so does a known pair without a flat step: kFmtPlanar420
// to kFmtRgb32 is true, kFmtPlanar420 to kFmtUyvy false.
bool scalarRoadHasFlatKernel(int32_t srcFormat, int32_t dstFormat) {
    const RowPair<ScalarRow> found = findRowPair(kRows, srcFormat, dstFormat);
    return found.row != nullptr && found.row->flat.kernel.present();
}

}  // namespace tlx
