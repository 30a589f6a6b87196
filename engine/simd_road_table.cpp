#include "engine/simd_road_table.h"

#include <initializer_list>

#include "engine/engine_format.h"
#include "engine/road_rows.h"
#include "engine/simd_kernels.h"

namespace tlx {
namespace {

using K = SimdKernel;
using S = StepShape;
using E = StepExtra;
using B = StepBytes;
using L = StepPlanes;
using N = StepCount;

constexpr RoadStep step(K k, S shape, E extra = E::kNone, B bytes = B::kNone,
                        L planes = L::kContext, N count = N::kWidth) {
    return roadStep(simdKernelId(k), shape, extra, bytes, planes, count);
}

// One kernel on every class; the SSE2 kernel on class 4, another below.
constexpr SimdChoice every(RoadStep s) { return SimdChoice{s, s, RoadStep{}}; }
constexpr SimdChoice split(RoadStep sse2, RoadStep below) {
    return SimdChoice{sse2, below, RoadStep{}};
}

constexpr SimdRow row(std::initializer_list<SimdPair> pairs, SimdChoice main) {
    return roadRow<SimdRow>(pairs, main);
}

constexpr SimdRow withFlat(SimdRow r, SimdChoice flat) { return roadRowWithFlat(r, flat); }

constexpr SimdRow withSse(SimdRow r, RoadStep sse) {
    r.main.sse = sse;
    return r;
}

constexpr SimdRow then(SimdRow r, RoadStep s, StepWhen when = StepWhen::kAlways) {
    const int i = r.after[0].kernel == 0 ? 0 : 1;
    r.after[i] = s;
    r.when[i] = when;
    return r;
}

constexpr SimdRow ofKind(SimdRow r, SimdRowKind kind) {
    r.kind = kind;
    return r;
}

// The same-layout copies: 32-bit units per line, streamed on class 4.
constexpr SimdChoice copy32(N count) {
    return split(step(K::kernCopyRows32StreamMmx, S::kP, E::kNone, B::kNone, L::kContext, count),
                 step(K::kernCopyRows32Mmx, S::kP, E::kNone, B::kXStream, L::kContext, count));
}
constexpr SimdChoice kCopyPairs = copy32(N::kHalfWidth);  // 4:2:2: one unit per pair

constexpr RoadStep kCopyAlphaPlane =
    step(K::kernCopyRows8, S::kP, E::kNone, B::kNone, L::kAlphaPlanes);
constexpr RoadStep kFillAlphaPlane =
    step(K::kernFillRows8, S::kFill, E::kNone, B::kNone, L::kAlphaPlanes);
constexpr RoadStep kGrey = step(K::kernUyvyToUyvyGreyMmx, S::kP, E::kNone, B::kX);

constexpr SimdRow kRows[] = {
    ofKind(row({{3, 1}, {4, 1}}, SimdChoice{}), SimdRowKind::kAlphaMode),

    withFlat(
        row({{6, 0}, {6, 5}}, split(step(K::kernPlanar420ToRgb32AltMmx, S::kPS, E::kCoefs, B::kX),
                                    step(K::kernPlanar420ToRgb32Mmx, S::kPS, E::kCoefs, B::kX))),
        split(step(K::kernPlanar420ToRgb32AltFlatMmx, S::kP, E::kCoefs, B::kX),
              step(K::kernPlanar420ToRgb32FlatMmx, S::kP, E::kCoefs, B::kX))),
    withFlat(row({{8, 0}, {8, 5}},
                 every(step(K::kernPlanar420InterlacedToRgb32Mmx, S::kPS, E::kCoefs, B::kX))),
             every(step(K::kernPlanar420InterlacedToRgb32FlatMmx, S::kP, E::kCoefs, B::kX))),
    row({{9, 0}, {9, 5}}, every(step(K::kernPlanar411ToRgb32Mmx, S::kPS, E::kCoefs, B::kX))),

    withFlat(row({{0, 6}}, every(step(K::kernRgb32ToPlanar420Mmx, S::kPD, E::kCoefs, B::kX))),
             every(step(K::kernRgb32ToPlanar420FlatMmx, S::kP, E::kCoefs, B::kX))),
    row({{0, 7}}, every(step(K::kernRgb32ToPlanar422Mmx, S::kPD, E::kCoefs, B::kX))),
    withFlat(
        row({{0, 8}}, every(step(K::kernRgb32ToPlanar420InterlacedMmx, S::kPD, E::kCoefs, B::kX))),
        every(step(K::kernRgb32ToPlanar420InterlacedFlatMmx, S::kP, E::kCoefs, B::kX))),
    withFlat(
        row({{0, 9}, {5, 9}}, every(step(K::kernRgb32ToPlanar411Mmx, S::kPD, E::kCoefs, B::kX))),
        every(step(K::kernRgb32ToPlanar411FlatMmx, S::kP, E::kCoefs, B::kX))),
    row({{0, 12}, {5, 12}}, every(step(K::kernRgb32ToBlock422Mmx, S::kPD, E::kCoefs, B::kX))),
    row({{10, 6}}, every(step(K::kernRgb24ToPlanar420Mmx, S::kPD, E::kCoefs, B::kX))),
    row({{10, 7}}, every(step(K::kernRgb24ToPlanar422Mmx, S::kPD, E::kCoefs, B::kX))),

    row({{0, 2}, {0, 26}, {5, 2}, {5, 26}, {14, 2}, {14, 26}},
        split(step(K::kernRgb32ToUyvySse2, S::kP, E::kCoefs),
              step(K::kernRgb32ToUyvyMmx, S::kP, E::kCoefs, B::kX))),
    row({{0, 11}, {5, 11}}, every(step(K::kernRgb32ToYuy2Mmx, S::kP, E::kCoefs, B::kX))),
    row({{10, 2}, {10, 26}}, every(step(K::kernRgb24ToUyvyMmx, S::kP, E::kCoefs, B::kX))),
    row({{10, 11}}, every(step(K::kernRgb24ToYuy2Mmx, S::kP, E::kCoefs, B::kX))),
    row({{2, 0}, {2, 5}, {2, 14}, {26, 0}, {26, 5}, {26, 14}},
        split(step(K::kernUyvyToRgb32Sse2, S::kP, E::kCoefs, B::kF),
              step(K::kernUyvyToRgb32Mmx, S::kP, E::kCoefs, B::kFX))),
    row({{11, 0}, {11, 5}}, split(step(K::kernYuy2ToRgb32Sse2, S::kP, E::kCoefs, B::kF),
                                  step(K::kernYuy2ToRgb32Mmx, S::kP, E::kCoefs, B::kFX))),
    row({{2, 10}, {17, 10}, {26, 10}, {27, 10}},
        split(step(K::kernUyvyToRgb24Sse2, S::kP, E::kCoefs),
              step(K::kernUyvyToRgb24Mmx, S::kP, E::kCoefs, B::kX))),
    row({{11, 10}}, split(step(K::kernYuy2ToRgb24Sse2, S::kP, E::kCoefs),
                          step(K::kernYuy2ToRgb24Mmx, S::kP, E::kCoefs, B::kX))),
    row({{2, 26}, {26, 2}}, split(step(K::kernUyvyToUyvyMatrixSse2, S::kP, E::kCoefs),
                                  step(K::kernUyvyToUyvyMatrixMmx, S::kP, E::kCoefs, B::kX))),

    row({{16, 0}, {16, 5}, {28, 0}, {28, 5}},
        every(step(K::kernUyvyAlphaToRgb32UnpremulSse, S::kAS, E::kCoefs, B::kS))),
    row({{16, 14}, {17, 0}, {17, 5}, {27, 0}, {27, 5}},
        every(step(K::kernUyvyAlphaToRgb32Mmx, S::kAS, E::kCoefs, B::kX))),
    row({{17, 14}}, every(step(K::kernUyvyAlphaToRgb32PremulMmx, S::kAS, E::kCoefs, B::kX))),
    row({{0, 17}, {0, 27}, {5, 17}, {5, 27}},
        every(step(K::kernRgb32ToUyvyAlphaMmx, S::kAD, E::kCoefs, B::kX))),
    row({{0, 16}, {0, 28}, {5, 16}, {5, 28}},
        every(step(K::kernRgb32ToUyvyAlphaPremulMmx, S::kAD, E::kCoefs, B::kX))),
    row({{14, 17}, {14, 27}},
        every(step(K::kernRgb32ToUyvyAlphaUnpremulSse, S::kAD, E::kCoefs, B::kS))),
    row({{0, 1}, {0, 31}, {1, 0}, {1, 5}, {5, 1}, {5, 31}, {31, 0}, {31, 5}},
        split(step(K::kernPacked32ToPacked32MatrixSse2, S::kP, E::kCoefs),
              step(K::kernPacked32ToPacked32MatrixMmx, S::kP, E::kCoefs, B::kX))),

    row({{6, 2}},
        split(step(K::kernPlanar420ToUyvySse2, S::kPS), step(K::kernPlanar420ToUyvy, S::kPS))),
    row({{6, 11}},
        split(step(K::kernPlanar420ToYuy2Sse2, S::kPS), step(K::kernPlanar420ToYuy2, S::kPS))),
    row({{11, 6}}, every(step(K::kernYuy2ToPlanar420Mmx, S::kPD, E::kNone, B::kS))),
    row({{11, 7}}, split(step(K::kernYuy2ToPlanar422Sse2, S::kPD),
                         step(K::kernYuy2ToPlanar422Mmx, S::kPD, E::kNone, B::kX))),
    withFlat(row({{2, 6}}, every(step(K::kernUyvyToPlanar420Mmx, S::kPD, E::kNone, B::kX))),
             every(step(K::kernUyvyToPlanar420FlatMmx, S::kP, E::kNone, B::kX))),
    withFlat(row({{2, 7}}, every(step(K::kernUyvyToPlanar422Mmx, S::kPD, E::kNone, B::kX))),
             every(step(K::kernUyvyToPlanar422FlatMmx, S::kP, E::kNone, B::kX))),
    row({{2, 12}}, every(step(K::kernUyvyToBlock422Mmx, S::kPD, E::kNone, B::kX))),
    row({{12, 2}}, every(step(K::kernBlock422ToUyvyMmx, S::kPS, E::kNone, B::kX))),
    row({{7, 2}}, every(step(K::kernPlanar422ToUyvyMmx, S::kPS, E::kNone, B::kX))),
    row({{2, 11}, {11, 2}}, every(step(K::kernUyvyToYuy2Mmx, S::kP, E::kNone, B::kFX))),
    row({{1, 2}, {31, 26}}, every(step(K::kernYuva32ToUyvyMmx, S::kP, E::kNone, B::kX))),
    row({{2, 1}, {26, 31}}, every(step(K::kernUyvyToYuva32Mmx, S::kP, E::kNone, B::kFX))),
    row({{16, 15}, {17, 1}, {27, 31}},
        every(step(K::kernUyvyAlphaToYuva32Mmx, S::kAS, E::kNone, B::kX))),
    row({{1, 17}, {15, 16}, {31, 27}},
        every(step(K::kernYuva32ToUyvyAlphaMmx, S::kAD, E::kNone, B::kX))),
    row({{13, 17}}, every(step(K::kernYuva32LumaToUyvyAlphaMmx, S::kAD, E::kNone, B::kX))),
    row({{16, 23}, {17, 13}},
        every(step(K::kernUyvyAlphaToYuva32LumaSse2, S::kAS, E::kNone, B::kSse2))),

    row({{0, 10}}, every(step(K::kernRgb32ToRgb24Mmx, S::kP, E::kNone, B::kX))),
    row({{10, 0}, {10, 20}}, every(step(K::kernRgb24ToRgb32Mmx, S::kP, E::kNone, B::kFX))),
    row({{0, 14}}, every(step(K::kernRgb32ToRgb32PremulMmx, S::kP, E::kNone, B::kX))),
    row({{14, 0}}, split(step(K::kernRgb32ToRgb32UnpremulSse2, S::kP),
                         step(K::kernRgb32ToRgb32Unpremul, S::kP))),
    row({{17, 16}, {27, 28}},
        every(step(K::kernUyvyAlphaToUyvyAlphaPremulMmx, S::kAA, E::kNone, B::kX))),
    withSse(row({{16, 17}, {28, 27}}, split(step(K::kernUyvyAlphaToUyvyAlphaUnpremulSse2, S::kAA),
                                            step(K::kernUyvyAlphaToUyvyAlphaUnpremul, S::kAA))),
            step(K::kernUyvyAlphaToUyvyAlphaUnpremulSse, S::kAA)),
    row({{2, 18}, {26, 29}, {18, 18}, {29, 29}}, every(kGrey)),

    row({{0, 0}, {1, 1}, {3, 3}, {4, 4}, {5, 5}, {13, 13}, {14, 14}, {15, 15}, {31, 31}},
        copy32(N::kWidth)),
    row({{2, 2}, {16, 2}, {26, 26}}, kCopyPairs),
    ofKind(row({{17, 2}, {27, 26}}, kCopyPairs), SimdRowKind::kPremultipliedDestination),
    row({{10, 10}},
        every(step(K::kernCopyRows8, S::kP, E::kNone, B::kNone, L::kContext, N::kTripleWidth))),
    row({{25, 25}}, every(step(K::kernCopyRows8, S::kP))),

    // Steps on the destination after the first.
    then(row({{16, 16}, {17, 17}, {27, 27}, {28, 28}}, kCopyPairs), kCopyAlphaPlane),
    then(row({{16, 22}, {17, 19}, {19, 19}, {27, 30}, {28, 32}, {30, 30}}, every(kGrey)),
         kCopyAlphaPlane),
    then(row({{2, 17}, {26, 27}}, kCopyPairs), kFillAlphaPlane),
    // A fill below 255 makes the copied samples premultiplied by it.
    then(
        then(row({{2, 16}, {26, 28}}, kCopyPairs), kFillAlphaPlane),
        step(K::kernUyvyAlphaToUyvyAlphaPremulMmx, S::kAA, E::kNone, B::kX, L::kDestinationInPlace),
        StepWhen::kAlphaFillNot255),
    then(row({{10, 14}}, every(step(K::kernRgb24ToRgb32Mmx, S::kP, E::kNone, B::kFX))),
         step(K::kernRgb32ToRgb32PremulMmx, S::kP, E::kNone, B::kX, L::kDestinationInPlace),
         StepWhen::kAlphaFillNot255),

    // 14>16 has no row: the road's 32-bit transforms would write four bytes
    // per pixel into the destination's two-byte UYVY plane.
};

constexpr RoadStep kAlphaModeSteps[] = {
    step(K::kernRgb32ToYuva32KeepAlphaMmx, S::kP, E::kCoefs, B::kX),
    step(K::kernRgb32ToYuva32InvertAlphaMmx, S::kP, E::kCoefs, B::kX),
    step(K::kernRgb32ToYuva32PremulMmx, S::kP, E::kCoefs, B::kX),
    step(K::kernRgb32ToYuva32InvertPremulMmx, S::kP, E::kCoefs, B::kX),
    step(K::kernRgb32ToYuva32BlendBlackMmx, S::kP, E::kCoefs, B::kX),
    step(K::kernRgb32ToYuva32BlendWhiteMmx, S::kP, E::kCoefs, B::kX),
    step(K::kernRgb32ToYuva32OpaqueMmx, S::kP, E::kCoefs, B::kX),
};
static_assert(sizeof(kAlphaModeSteps) / sizeof(kAlphaModeSteps[0]) == kAlphaOpaque + 1);

// The source's alpha plane premultiplies the copied samples; no alpha plane
// is written.
constexpr RoadStep kPremultiplyIntoDestination =
    step(K::kernUyvyAlphaToUyvyAlphaPremulMmx, S::kAA, E::kNone, B::kX, L::kNoDestinationAlpha);

// Every step names a kernel whose type takes the step's arguments.
constexpr bool stepFits(const RoadStep& s) {
    return s.kernel == 0 || stepTakes(s, kSimdKernelInfo[s.kernel].form);
}
constexpr bool choiceFits(const SimdChoice& c) {
    return stepFits(c.sse2) && stepFits(c.base) && stepFits(c.sse);
}
constexpr bool tableFits() {
    for (const SimdRow& r : kRows)
        if (!choiceFits(r.main) || !choiceFits(r.flat) || !stepFits(r.after[0]) ||
            !stepFits(r.after[1]))
            return false;
    for (const RoadStep& s : kAlphaModeSteps)
        if (!stepFits(s)) return false;
    return stepFits(kPremultiplyIntoDestination);
}
static_assert(tableFits(), "a step's arguments do not fit its kernel's type");

static_assert(rowPairsUnique(kRows), "a pair has two rows");

}  // namespace

const SimdRow* findSimdRow(int32_t srcFormat, int32_t dstFormat) {
    return findRowPair(kRows, srcFormat, dstFormat).row;
}

const SimdRow* simdRows() { return kRows; }
size_t simdRowCount() { return sizeof(kRows) / sizeof(kRows[0]); }

const RoadStep& simdAlphaModeStep(int32_t alphaMode) { return kAlphaModeSteps[alphaMode]; }
const RoadStep& simdPremultiplyIntoDestinationStep() { return kPremultiplyIntoDestination; }

}  // namespace tlx
