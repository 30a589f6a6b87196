/*
 * Builds, at compile time, the constant table that tells the SIMD road which kernel steps convert
 * a given source and destination format pair. Small helpers make a step, a choice per processor
 * class and a row; the row helpers take a row by value and return it changed, so they nest around
 * each other. At run time findSimdRow hands a row to runSimdRoad, whose planFor turns it into at
 * most three steps that run in order. Two kinds of row can take their first step from outside the
 * table, through the two step accessors at the end. Static assertions stop the build when a step
 * does not fit its kernel's form or a pair stands in two rows.
 */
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

// The defaults describe the simplest step: no coefficient block, no extra bytes, the context's own
// planes and one unit per pixel of width. The arguments must agree with the form listed for the
// kernel in engine/simd_kernels.h; for example, kernRgb32ToUyvyMmx has form kPK1 and so is given
// kCoefs and one byte choice, kX, while kernRgb32ToUyvySse2 has form kPK and gets kCoefs alone.
constexpr RoadStep step(K k, S shape, E extra = E::kNone, B bytes = B::kNone,
                        L planes = L::kContext, N count = N::kWidth) {
    return roadStep(simdKernelId(k), shape, extra, bytes, planes, count);
}

// One kernel on every class; the SSE2 kernel on class 4, another below.
constexpr SimdChoice every(RoadStep s) { return SimdChoice{s, s, RoadStep{}}; }
// Both arguments have the same type, so the compiler cannot notice a swap, and a swap would hand
// the SSE2 kernel to processors without SSE2. The third member stays empty, which makes chooseStep
// fall through to the base step on the lower classes.
constexpr SimdChoice split(RoadStep sse2, RoadStep below) {
    return SimdChoice{sse2, below, RoadStep{}};
}

// Makes a plain row, to which the helpers below add what is special. A row has space for
// kMaxSimdRowPairs pairs, which is 9, and the same-layout copy of 32-bit formats already uses all
// nine; a tenth pair there needs a larger constant or a second row.
constexpr SimdRow row(std::initializer_list<SimdPair> pairs, SimdChoice main) {
    return roadRow<SimdRow>(pairs, main);
}

// Adds a middle choice between the SSE2 kernel and the base one. chooseStep takes it only where
// SSE2 is absent and useSse is 1, that is, the processor has SSE and the caller has not set
// disableMmxExt. Only the main choice changes, so a single-buffer variant would keep its own.
constexpr SimdRow withSse(SimdRow r, RoadStep sse) {
    r.main.sse = sse;
    return r;
}

// Appends a step that works on the destination after the row's first step. planFor walks the two
// slots in order, so the innermost call runs first. With kAlphaFillNot255 the step is left out
// when the context's alphaFill is 255, because multiplying by full alpha changes nothing.
constexpr SimdRow then(SimdRow r, RoadStep s, StepWhen when = StepWhen::kAlways) {
    // An empty first slot is recognised by kernel 0. In the Uyvy to UyvyAlphaPremul row the inner
    // call finds slot 0 free and stores the alpha fill there, then the outer call finds it taken
    // and stores the premultiplication in slot 1. A row holds two such steps at most: a third call
    // would replace the second one's step.
    const int i = r.after[0].kernel == 0 ? 0 : 1;
    r.after[i] = s;
    r.when[i] = when;
    return r;
}

// The kind decides how planFor picks the first step. Only kPlain rows are tested for a
// single-buffer variant, so a flat choice on a row of another kind would not be used.
constexpr SimdRow ofKind(SimdRow r, SimdRowKind kind) {
    r.kind = kind;
    return r;
}

// The same-layout copies: 32-bit units per line, streamed on class 4.
constexpr SimdChoice copy32(N count) {
    // The two kernels differ in form: the streaming one is kP and takes no extra bytes, the other
    // is kP2 and takes the bytes of kXStream. The count is in 32-bit units and not in pixels, so
    // each caller must pass the one that fits its layout.
    return split(step(K::kernCopyRows32StreamMmx, S::kP, E::kNone, B::kNone, L::kContext, count),
                 step(K::kernCopyRows32Mmx, S::kP, E::kNone, B::kXStream, L::kContext, count));
}
// A line of 8 UYVY pixels is 16 bytes, or 4 units of 32 bits, which is half the width. Passing
// kWidth here would copy 8 units, 32 bytes, and run past the end of the line's pixels.
constexpr SimdChoice kCopyPairs = copy32(N::kHalfWidth);  // 4:2:2: one unit per pair

// The byte copy kernel counts bytes, and an 8-bit alpha plane has one per pixel, so the default
// width is right. The Rgb24 copy uses the same kernel with kTripleWidth: 10 pixels are 10 bytes of
// alpha but 30 bytes of Rgb24.
constexpr RoadStep kCopyAlphaPlane =
    step(K::kernCopyRows8, S::kP, E::kNone, B::kNone, L::kAlphaPlanes);
// For sources that carry no alpha plane while the destination has one. It must come before a step
// that reads the destination's alpha, as the premultiplication in place does.
constexpr RoadStep kFillAlphaPlane =
    step(K::kernFillRows8, S::kFill, E::kNone, B::kNone, L::kAlphaPlanes);
// Works on the packed UYVY plane alone. Rows whose formats also have an alpha plane therefore add
// kCopyAlphaPlane after it, while the plain UYVY rows use it by itself.
constexpr RoadStep kGrey = step(K::kernUyvyToUyvyGreyMmx, S::kP, E::kNone, B::kX);

// The order of rows carries no meaning, since a pair may stand in one row only. Steps that change
// between RGB and YUV, or between the two YUV matrices, ask for kCoefs; those that only rearrange,
// copy or scale samples do not. As an example, Uyvy to UyvyAlphaPremul with alphaFill 128 runs
// copy, fill and premultiply, but with alphaFill 255 only copy and fill. A row may name a kernel
// that simdKernel does not yet supply; the road then returns kEngineUnsupportedPair before
// writing.
constexpr SimdRow kRows[] = {
    ofKind(row({{kFmtRgb32Clip, kFmtYuva32}, {kFmtRgb32StudioClip, kFmtYuva32}}, SimdChoice{}),
           SimdRowKind::kAlphaMode),

    withFlat(row({{kFmtPlanar420, kFmtRgb32}, {kFmtPlanar420, kFmtRgb32Studio}},
                 split(step(K::kernPlanar420ToRgb32AltMmx, S::kPS, E::kCoefs, B::kX),
                       step(K::kernPlanar420ToRgb32Mmx, S::kPS, E::kCoefs, B::kX))),
             split(step(K::kernPlanar420ToRgb32AltFlatMmx, S::kP, E::kCoefs, B::kX),
                   step(K::kernPlanar420ToRgb32FlatMmx, S::kP, E::kCoefs, B::kX))),
    withFlat(row({{kFmtPlanar420Interlaced, kFmtRgb32}, {kFmtPlanar420Interlaced, kFmtRgb32Studio}},
                 every(step(K::kernPlanar420InterlacedToRgb32Mmx, S::kPS, E::kCoefs, B::kX))),
             every(step(K::kernPlanar420InterlacedToRgb32FlatMmx, S::kP, E::kCoefs, B::kX))),
    row({{kFmtPlanar411, kFmtRgb32}, {kFmtPlanar411, kFmtRgb32Studio}},
        every(step(K::kernPlanar411ToRgb32Mmx, S::kPS, E::kCoefs, B::kX))),

    withFlat(row({{kFmtRgb32, kFmtPlanar420}},
                 every(step(K::kernRgb32ToPlanar420Mmx, S::kPD, E::kCoefs, B::kX))),
             every(step(K::kernRgb32ToPlanar420FlatMmx, S::kP, E::kCoefs, B::kX))),
    row({{kFmtRgb32, kFmtPlanar422}},
        every(step(K::kernRgb32ToPlanar422Mmx, S::kPD, E::kCoefs, B::kX))),
    withFlat(row({{kFmtRgb32, kFmtPlanar420Interlaced}},
                 every(step(K::kernRgb32ToPlanar420InterlacedMmx, S::kPD, E::kCoefs, B::kX))),
             every(step(K::kernRgb32ToPlanar420InterlacedFlatMmx, S::kP, E::kCoefs, B::kX))),
    withFlat(row({{kFmtRgb32, kFmtPlanar411}, {kFmtRgb32Studio, kFmtPlanar411}},
                 every(step(K::kernRgb32ToPlanar411Mmx, S::kPD, E::kCoefs, B::kX))),
             every(step(K::kernRgb32ToPlanar411FlatMmx, S::kP, E::kCoefs, B::kX))),
    row({{kFmtRgb32, kFmtBlock422}, {kFmtRgb32Studio, kFmtBlock422}},
        every(step(K::kernRgb32ToBlock422Mmx, S::kPD, E::kCoefs, B::kX))),
    row({{kFmtRgb24, kFmtPlanar420}},
        every(step(K::kernRgb24ToPlanar420Mmx, S::kPD, E::kCoefs, B::kX))),
    row({{kFmtRgb24, kFmtPlanar422}},
        every(step(K::kernRgb24ToPlanar422Mmx, S::kPD, E::kCoefs, B::kX))),

    row({{kFmtRgb32, kFmtUyvy},
         {kFmtRgb32, kFmtUyvy709},
         {kFmtRgb32Studio, kFmtUyvy},
         {kFmtRgb32Studio, kFmtUyvy709},
         {kFmtRgb32Premul, kFmtUyvy},
         {kFmtRgb32Premul, kFmtUyvy709}},
        split(step(K::kernRgb32ToUyvySse2, S::kP, E::kCoefs),
              step(K::kernRgb32ToUyvyMmx, S::kP, E::kCoefs, B::kX))),
    row({{kFmtRgb32, kFmtYuy2}, {kFmtRgb32Studio, kFmtYuy2}},
        every(step(K::kernRgb32ToYuy2Mmx, S::kP, E::kCoefs, B::kX))),
    row({{kFmtRgb24, kFmtUyvy}, {kFmtRgb24, kFmtUyvy709}},
        every(step(K::kernRgb24ToUyvyMmx, S::kP, E::kCoefs, B::kX))),
    row({{kFmtRgb24, kFmtYuy2}}, every(step(K::kernRgb24ToYuy2Mmx, S::kP, E::kCoefs, B::kX))),
    row({{kFmtUyvy, kFmtRgb32},
         {kFmtUyvy, kFmtRgb32Studio},
         {kFmtUyvy, kFmtRgb32Premul},
         {kFmtUyvy709, kFmtRgb32},
         {kFmtUyvy709, kFmtRgb32Studio},
         {kFmtUyvy709, kFmtRgb32Premul}},
        split(step(K::kernUyvyToRgb32Sse2, S::kP, E::kCoefs, B::kF),
              step(K::kernUyvyToRgb32Mmx, S::kP, E::kCoefs, B::kFX))),
    row({{kFmtYuy2, kFmtRgb32}, {kFmtYuy2, kFmtRgb32Studio}},
        split(step(K::kernYuy2ToRgb32Sse2, S::kP, E::kCoefs, B::kF),
              step(K::kernYuy2ToRgb32Mmx, S::kP, E::kCoefs, B::kFX))),
    row({{kFmtUyvy, kFmtRgb24},
         {kFmtUyvyAlpha, kFmtRgb24},
         {kFmtUyvy709, kFmtRgb24},
         {kFmtUyvyAlpha709, kFmtRgb24}},
        split(step(K::kernUyvyToRgb24Sse2, S::kP, E::kCoefs),
              step(K::kernUyvyToRgb24Mmx, S::kP, E::kCoefs, B::kX))),
    row({{kFmtYuy2, kFmtRgb24}}, split(step(K::kernYuy2ToRgb24Sse2, S::kP, E::kCoefs),
                                       step(K::kernYuy2ToRgb24Mmx, S::kP, E::kCoefs, B::kX))),
    row({{kFmtUyvy, kFmtUyvy709}, {kFmtUyvy709, kFmtUyvy}},
        split(step(K::kernUyvyToUyvyMatrixSse2, S::kP, E::kCoefs),
              step(K::kernUyvyToUyvyMatrixMmx, S::kP, E::kCoefs, B::kX))),

    row({{kFmtUyvyAlphaPremul, kFmtRgb32},
         {kFmtUyvyAlphaPremul, kFmtRgb32Studio},
         {kFmtUyvyAlphaPremul709, kFmtRgb32},
         {kFmtUyvyAlphaPremul709, kFmtRgb32Studio}},
        every(step(K::kernUyvyAlphaToRgb32UnpremulSse, S::kAS, E::kCoefs, B::kS))),
    row({{kFmtUyvyAlphaPremul, kFmtRgb32Premul},
         {kFmtUyvyAlpha, kFmtRgb32},
         {kFmtUyvyAlpha, kFmtRgb32Studio},
         {kFmtUyvyAlpha709, kFmtRgb32},
         {kFmtUyvyAlpha709, kFmtRgb32Studio}},
        every(step(K::kernUyvyAlphaToRgb32Mmx, S::kAS, E::kCoefs, B::kX))),
    row({{kFmtUyvyAlpha, kFmtRgb32Premul}},
        every(step(K::kernUyvyAlphaToRgb32PremulMmx, S::kAS, E::kCoefs, B::kX))),
    row({{kFmtRgb32, kFmtUyvyAlpha},
         {kFmtRgb32, kFmtUyvyAlpha709},
         {kFmtRgb32Studio, kFmtUyvyAlpha},
         {kFmtRgb32Studio, kFmtUyvyAlpha709}},
        every(step(K::kernRgb32ToUyvyAlphaMmx, S::kAD, E::kCoefs, B::kX))),
    row({{kFmtRgb32, kFmtUyvyAlphaPremul},
         {kFmtRgb32, kFmtUyvyAlphaPremul709},
         {kFmtRgb32Studio, kFmtUyvyAlphaPremul},
         {kFmtRgb32Studio, kFmtUyvyAlphaPremul709}},
        every(step(K::kernRgb32ToUyvyAlphaPremulMmx, S::kAD, E::kCoefs, B::kX))),
    row({{kFmtRgb32Premul, kFmtUyvyAlpha}, {kFmtRgb32Premul, kFmtUyvyAlpha709}},
        every(step(K::kernRgb32ToUyvyAlphaUnpremulSse, S::kAD, E::kCoefs, B::kS))),
    row({{kFmtRgb32, kFmtYuva32},
         {kFmtRgb32, kFmtYuva32_709},
         {kFmtYuva32, kFmtRgb32},
         {kFmtYuva32, kFmtRgb32Studio},
         {kFmtRgb32Studio, kFmtYuva32},
         {kFmtRgb32Studio, kFmtYuva32_709},
         {kFmtYuva32_709, kFmtRgb32},
         {kFmtYuva32_709, kFmtRgb32Studio}},
        split(step(K::kernPacked32ToPacked32MatrixSse2, S::kP, E::kCoefs),
              step(K::kernPacked32ToPacked32MatrixMmx, S::kP, E::kCoefs, B::kX))),

    row({{kFmtPlanar420, kFmtUyvy}},
        split(step(K::kernPlanar420ToUyvySse2, S::kPS), step(K::kernPlanar420ToUyvy, S::kPS))),
    row({{kFmtPlanar420, kFmtYuy2}},
        split(step(K::kernPlanar420ToYuy2Sse2, S::kPS), step(K::kernPlanar420ToYuy2, S::kPS))),
    row({{kFmtYuy2, kFmtPlanar420}},
        every(step(K::kernYuy2ToPlanar420Mmx, S::kPD, E::kNone, B::kS))),
    row({{kFmtYuy2, kFmtPlanar422}},
        split(step(K::kernYuy2ToPlanar422Sse2, S::kPD),
              step(K::kernYuy2ToPlanar422Mmx, S::kPD, E::kNone, B::kX))),
    withFlat(row({{kFmtUyvy, kFmtPlanar420}},
                 every(step(K::kernUyvyToPlanar420Mmx, S::kPD, E::kNone, B::kX))),
             every(step(K::kernUyvyToPlanar420FlatMmx, S::kP, E::kNone, B::kX))),
    withFlat(row({{kFmtUyvy, kFmtPlanar422}},
                 every(step(K::kernUyvyToPlanar422Mmx, S::kPD, E::kNone, B::kX))),
             every(step(K::kernUyvyToPlanar422FlatMmx, S::kP, E::kNone, B::kX))),
    row({{kFmtUyvy, kFmtBlock422}}, every(step(K::kernUyvyToBlock422Mmx, S::kPD, E::kNone, B::kX))),
    row({{kFmtBlock422, kFmtUyvy}}, every(step(K::kernBlock422ToUyvyMmx, S::kPS, E::kNone, B::kX))),
    row({{kFmtPlanar422, kFmtUyvy}},
        every(step(K::kernPlanar422ToUyvyMmx, S::kPS, E::kNone, B::kX))),
    row({{kFmtUyvy, kFmtYuy2}, {kFmtYuy2, kFmtUyvy}},
        every(step(K::kernUyvyToYuy2Mmx, S::kP, E::kNone, B::kFX))),
    row({{kFmtYuva32, kFmtUyvy}, {kFmtYuva32_709, kFmtUyvy709}},
        every(step(K::kernYuva32ToUyvyMmx, S::kP, E::kNone, B::kX))),
    row({{kFmtUyvy, kFmtYuva32}, {kFmtUyvy709, kFmtYuva32_709}},
        every(step(K::kernUyvyToYuva32Mmx, S::kP, E::kNone, B::kFX))),
    row({{kFmtUyvyAlphaPremul, kFmtYuva32Premul},
         {kFmtUyvyAlpha, kFmtYuva32},
         {kFmtUyvyAlpha709, kFmtYuva32_709}},
        every(step(K::kernUyvyAlphaToYuva32Mmx, S::kAS, E::kNone, B::kX))),
    row({{kFmtYuva32, kFmtUyvyAlpha},
         {kFmtYuva32Premul, kFmtUyvyAlphaPremul},
         {kFmtYuva32_709, kFmtUyvyAlpha709}},
        every(step(K::kernYuva32ToUyvyAlphaMmx, S::kAD, E::kNone, B::kX))),
    row({{kFmtYuva32Luma, kFmtUyvyAlpha}},
        every(step(K::kernYuva32LumaToUyvyAlphaMmx, S::kAD, E::kNone, B::kX))),
    row({{kFmtUyvyAlphaPremul, kFmtYuva32LumaPremul}, {kFmtUyvyAlpha, kFmtYuva32Luma}},
        every(step(K::kernUyvyAlphaToYuva32LumaSse2, S::kAS, E::kNone, B::kSse2))),

    row({{kFmtRgb32, kFmtRgb24}}, every(step(K::kernRgb32ToRgb24Mmx, S::kP, E::kNone, B::kX))),
    row({{kFmtRgb24, kFmtRgb32}, {kFmtRgb24, kFmtRgb32PremulUsage2}},
        every(step(K::kernRgb24ToRgb32Mmx, S::kP, E::kNone, B::kFX))),
    row({{kFmtRgb32, kFmtRgb32Premul}},
        every(step(K::kernRgb32ToRgb32PremulMmx, S::kP, E::kNone, B::kX))),
    row({{kFmtRgb32Premul, kFmtRgb32}}, split(step(K::kernRgb32ToRgb32UnpremulSse2, S::kP),
                                              step(K::kernRgb32ToRgb32Unpremul, S::kP))),
    row({{kFmtUyvyAlpha, kFmtUyvyAlphaPremul}, {kFmtUyvyAlpha709, kFmtUyvyAlphaPremul709}},
        every(step(K::kernUyvyAlphaToUyvyAlphaPremulMmx, S::kAA, E::kNone, B::kX))),
    withSse(row({{kFmtUyvyAlphaPremul, kFmtUyvyAlpha}, {kFmtUyvyAlphaPremul709, kFmtUyvyAlpha709}},
                split(step(K::kernUyvyAlphaToUyvyAlphaUnpremulSse2, S::kAA),
                      step(K::kernUyvyAlphaToUyvyAlphaUnpremul, S::kAA))),
            step(K::kernUyvyAlphaToUyvyAlphaUnpremulSse, S::kAA)),
    row({{kFmtUyvy, kFmtUyvyGrey},
         {kFmtUyvy709, kFmtUyvyGrey709},
         {kFmtUyvyGrey, kFmtUyvyGrey},
         {kFmtUyvyGrey709, kFmtUyvyGrey709}},
        every(kGrey)),

    row({{kFmtRgb32, kFmtRgb32},
         {kFmtYuva32, kFmtYuva32},
         {kFmtRgb32Clip, kFmtRgb32Clip},
         {kFmtRgb32StudioClip, kFmtRgb32StudioClip},
         {kFmtRgb32Studio, kFmtRgb32Studio},
         {kFmtYuva32Luma, kFmtYuva32Luma},
         {kFmtRgb32Premul, kFmtRgb32Premul},
         {kFmtYuva32Premul, kFmtYuva32Premul},
         {kFmtYuva32_709, kFmtYuva32_709}},
        copy32(N::kWidth)),
    row({{kFmtUyvy, kFmtUyvy}, {kFmtUyvyAlphaPremul, kFmtUyvy}, {kFmtUyvy709, kFmtUyvy709}},
        kCopyPairs),
    ofKind(row({{kFmtUyvyAlpha, kFmtUyvy}, {kFmtUyvyAlpha709, kFmtUyvy709}}, kCopyPairs),
           SimdRowKind::kPremultipliedDestination),
    row({{kFmtRgb24, kFmtRgb24}},
        every(step(K::kernCopyRows8, S::kP, E::kNone, B::kNone, L::kContext, N::kTripleWidth))),
    row({{kFmtAlphaOnly, kFmtAlphaOnly}}, every(step(K::kernCopyRows8, S::kP))),

    // Steps on the destination after the first.
    then(row({{kFmtUyvyAlphaPremul, kFmtUyvyAlphaPremul},
              {kFmtUyvyAlpha, kFmtUyvyAlpha},
              {kFmtUyvyAlpha709, kFmtUyvyAlpha709},
              {kFmtUyvyAlphaPremul709, kFmtUyvyAlphaPremul709}},
             kCopyPairs),
         kCopyAlphaPlane),
    then(row({{kFmtUyvyAlphaPremul, kFmtUyvyAlphaGreyPremul},
              {kFmtUyvyAlpha, kFmtUyvyAlphaGrey},
              {kFmtUyvyAlphaGrey, kFmtUyvyAlphaGrey},
              {kFmtUyvyAlpha709, kFmtUyvyAlphaGrey709},
              {kFmtUyvyAlphaPremul709, kFmtUyvyAlphaGreyPremul709},
              {kFmtUyvyAlphaGrey709, kFmtUyvyAlphaGrey709}},
             every(kGrey)),
         kCopyAlphaPlane),
    then(row({{kFmtUyvy, kFmtUyvyAlpha}, {kFmtUyvy709, kFmtUyvyAlpha709}}, kCopyPairs),
         kFillAlphaPlane),
    // A fill below 255 makes the copied samples premultiplied by it.
    then(
        then(row({{kFmtUyvy, kFmtUyvyAlphaPremul}, {kFmtUyvy709, kFmtUyvyAlphaPremul709}},
                 kCopyPairs),
             kFillAlphaPlane),
        step(K::kernUyvyAlphaToUyvyAlphaPremulMmx, S::kAA, E::kNone, B::kX, L::kDestinationInPlace),
        StepWhen::kAlphaFillNot255),
    then(row({{kFmtRgb24, kFmtRgb32Premul}},
             every(step(K::kernRgb24ToRgb32Mmx, S::kP, E::kNone, B::kFX))),
         step(K::kernRgb32ToRgb32PremulMmx, S::kP, E::kNone, B::kX, L::kDestinationInPlace),
         StepWhen::kAlphaFillNot255),

    // Rgb32Premul into UyvyAlphaPremul has no row: the road's 32-bit transforms
    // would write four bytes per pixel into the destination's two-byte UYVY plane.
};

// Indexed directly by the AlphaMode value, so the position of an entry is its meaning: mode 0
// keeps alpha and the last, kAlphaOpaque, is the opaque one. All entries have the same shape,
// extras and bytes, so no assertion would notice two of them changing places.
constexpr RoadStep kAlphaModeSteps[] = {
    step(K::kernRgb32ToYuva32KeepAlphaMmx, S::kP, E::kCoefs, B::kX),
    step(K::kernRgb32ToYuva32InvertAlphaMmx, S::kP, E::kCoefs, B::kX),
    step(K::kernRgb32ToYuva32PremulMmx, S::kP, E::kCoefs, B::kX),
    step(K::kernRgb32ToYuva32InvertPremulMmx, S::kP, E::kCoefs, B::kX),
    step(K::kernRgb32ToYuva32BlendBlackMmx, S::kP, E::kCoefs, B::kX),
    step(K::kernRgb32ToYuva32BlendWhiteMmx, S::kP, E::kCoefs, B::kX),
    step(K::kernRgb32ToYuva32OpaqueMmx, S::kP, E::kCoefs, B::kX),
};
// Ties the length to the highest mode: seven entries mean that kAlphaOpaque is 6 and modes 0 to 6
// each have a step. It checks the count, not the order.
static_assert(sizeof(kAlphaModeSteps) / sizeof(kAlphaModeSteps[0]) == kAlphaOpaque + 1);

// The source's alpha plane premultiplies the copied samples; no alpha plane
// is written.
constexpr RoadStep kPremultiplyIntoDestination =
    step(K::kernUyvyAlphaToUyvyAlphaPremulMmx, S::kAA, E::kNone, B::kX, L::kNoDestinationAlpha);

// Every step names a kernel whose type takes the step's arguments.
constexpr bool stepFits(const RoadStep& s) {
    // Kernel 0 marks a step that is not there, such as a missing flat, sse or after entry, and
    // passes. Otherwise the id indexes kSimdKernelInfo, which is generated from the same list as
    // the enum, so both stay aligned: id 1 is kernRgb32ToYuva32KeepAlphaMmx in each, with form
    // kPK1.
    return s.kernel == 0 || stepTakes(s, kSimdKernelInfo[s.kernel].form);
}
// Looks at all three classes, so an error in a kernel chosen only on older processors is found on
// whatever machine builds the code.
constexpr bool choiceFits(const SimdChoice& c) {
    return stepFits(c.sse2) && stepFits(c.base) && stepFits(c.sse);
}
// Has to reach each step the road can run. A new step kept outside the rows, like the two groups
// checked after the loop, must be added here or it goes unchecked.
constexpr bool tableFits() {
    for (const SimdRow& r : kRows)
        if (!choiceFits(r.main) || !choiceFits(r.flat) || !stepFits(r.after[0]) ||
            !stepFits(r.after[1]))
            return false;
    // No row refers to these steps: the kAlphaMode row has an empty choice, so the loop above does
    // not see them.
    for (const RoadStep& s : kAlphaModeSteps)
        if (!stepFits(s)) return false;
    return stepFits(kPremultiplyIntoDestination);
}
// At run time runSimdRoad only asks whether a kernel is present before it calls it with the step's
// arguments, so a mismatch of form has to be caught here.
static_assert(tableFits(), "a step's arguments do not fit its kernel's type");

// Guarantees that a lookup has a single possible answer, which lets rows be moved or regrouped
// without changing any conversion.
static_assert(rowPairsUnique(kRows), "a pair has two rows");

}  // namespace

// Returns a pointer into the constant table, so it stays valid for the whole program and must not
// be freed. Null means the pair has no row; runSimdRoad reports that as kEngineUnsupportedPair,
// and simdRoadHasFlatKernel as false.
const SimdRow* findSimdRow(int32_t srcFormat, int32_t dstFormat) {
    return findRowPair(kRows, srcFormat, dstFormat).row;
}

const SimdRow* simdRows() { return kRows; }
// Taken from the array itself, so it follows when rows are added. Users of simdRows need it
// because the plain pointer carries no length.
size_t simdRowCount() { return sizeof(kRows) / sizeof(kRows[0]); }

// Reads the array without a range test; planFor calls isAlphaMode first and sets badAlphaMode
// instead of coming here with another value. Mode 2, for instance, gives
// kernRgb32ToYuva32PremulMmx.
const RoadStep& simdAlphaModeStep(int32_t alphaMode) { return kAlphaModeSteps[alphaMode]; }
// planFor takes this step in place of the row's copy when dstPremultiplied is 1. The rows
// concerned have no steps after the first, so it is then the whole conversion.
const RoadStep& simdPremultiplyIntoDestinationStep() { return kPremultiplyIntoDestination; }

}  // namespace tlx
