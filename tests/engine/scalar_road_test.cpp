// The scalar road on guarded pictures: every pair it lists converts exactly
// as its kernel (and second step, or single-buffer kernel) called directly
// does, with the pair's matrix kind stored in the context; every other pair
// is declined, and so are negative counts, missing planes and settings the
// kernels cannot honour. A few conversions end to end check known colours.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cpu/cpu_info.h"
#include "engine/colour_matrix.h"
#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/roads.h"
#include "kernels/scalar/scalar_kernels.h"
#include "picture/picture.h"
#include "support/engine_planes.h"
#include "support/kernel_harness.h"
#include "support/processor_state.h"

namespace tlx {
namespace {

using test::Image;
using test::Placement;
using test::PlaneGeometry;
using test::Rng;
using test::TestPicture;
using Pair = std::pair<int, int>;

// The road's pairs by source, each destination with its MatrixKind; true
// marks the two kinds built without rounding the coefficients.
struct ListedDestination {
    // One destination of a source. The flag defaults to false, so an entry names it only where
    // buildMatrixForKind must be told to leave the coefficients unrounded.
    int dst;
    int kind;
    bool unquantised = false;
};

struct ListedSource {
    int src;
    std::vector<ListedDestination> dsts;
};

// This list is written out by hand and is the reference for the tests below. Its pairs must match
// those of selections() exactly, and their number is asserted as 142, so a pair added to the road
// needs an entry here, one in selections() and a new count.
const ListedSource kPairList[] = {
    {kFmtRgb32,
     {{kFmtRgb32, kMatrixIdentity},
      {kFmtYuva32, kMatrixFullRgbToYcbcr601},
      {kFmtUyvy, kMatrixFullRgbToYcbcr601},
      {kFmtPlanar420, kMatrixFullRgbToYcbcr601},
      {kFmtPlanar422, kMatrixFullRgbToYcbcr601},
      {kFmtPlanar420Interlaced, kMatrixFullRgbToYcbcr601},
      {kFmtPlanar411, kMatrixFullRgbToYcbcr601},
      {kFmtRgb24, kMatrixIdentity},
      {kFmtYuy2, kMatrixFullRgbToYcbcr601},
      {kFmtBlock422, kMatrixFullRgbToYcbcr601},
      {kFmtYuva32Luma, kMatrixFullRgbToYcbcr601},
      {kFmtRgb32Premul, kMatrixIdentity},
      {kFmtUyvyAlphaPremul, kMatrixFullRgbToYcbcr601},
      {kFmtUyvyAlpha, kMatrixFullRgbToYcbcr601},
      {kFmtYuva32LumaPremul, kMatrixFullRgbToYcbcr601},
      {kFmtUyvy709, kMatrixFullRgbToYcbcr709},
      {kFmtUyvyAlpha709, kMatrixFullRgbToYcbcr709},
      {kFmtUyvyAlphaPremul709, kMatrixFullRgbToYcbcr709},
      {kFmtYuva32_709, kMatrixFullRgbToYcbcr709}}},
    {kFmtYuva32,
     {{kFmtRgb32, kMatrixYcbcrToFullRgb601},
      {kFmtYuva32, kMatrixIdentity},
      {kFmtUyvy, kMatrixIdentity},
      {kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601},
      {kFmtUyvyAlpha, kMatrixIdentity}}},
    {kFmtUyvy,
     {{kFmtRgb32, kMatrixYcbcrToFullRgb601},
      {kFmtYuva32, kMatrixIdentity},
      {kFmtUyvy, kMatrixIdentity},
      {kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601},
      {kFmtPlanar420, kMatrixIdentity},
      {kFmtPlanar422, kMatrixIdentity},
      {kFmtPlanar420Interlaced, kMatrixIdentity},
      {kFmtRgb24, kMatrixYcbcrToFullRgb601},
      {kFmtYuy2, kMatrixIdentity},
      {kFmtBlock422, kMatrixIdentity},
      {kFmtYuva32Luma, kMatrixIdentity},
      {kFmtUyvyAlpha, kMatrixIdentity},
      {kFmtUyvyGrey, kMatrixIdentity},
      {kFmtYuva32LumaPremul, kMatrixIdentity},
      {kFmtYuv24Luma, kMatrixIdentity},
      {kFmtUyvy709, kMatrixYcbcr601To709, true},
      {kFmtUyvy10_601, kMatrixIdentity}}},
    {kFmtRgb32Clip, {{kFmtYuva32, kMatrixFullRgbToYcbcr601}, {kFmtRgb32Clip, kMatrixIdentity}}},
    {kFmtRgb32StudioClip,
     {{kFmtYuva32, kMatrixStudioRgbToYcbcr601}, {kFmtRgb32StudioClip, kMatrixIdentity}}},
    {kFmtRgb32Studio,
     {{kFmtYuva32, kMatrixStudioRgbToYcbcr601},
      {kFmtUyvy, kMatrixStudioRgbToYcbcr601},
      {kFmtRgb32Studio, kMatrixIdentity},
      {kFmtPlanar411, kMatrixStudioRgbToYcbcr601},
      {kFmtYuy2, kMatrixStudioRgbToYcbcr601},
      {kFmtBlock422, kMatrixStudioRgbToYcbcr601},
      {kFmtUyvyAlphaPremul, kMatrixStudioRgbToYcbcr601},
      {kFmtUyvyAlpha, kMatrixStudioRgbToYcbcr601},
      {kFmtUyvy709, kMatrixStudioRgbToYcbcr709},
      {kFmtUyvyAlpha709, kMatrixStudioRgbToYcbcr709},
      {kFmtUyvyAlphaPremul709, kMatrixStudioRgbToYcbcr709},
      {kFmtYuva32_709, kMatrixStudioRgbToYcbcr709}}},
    {kFmtPlanar420,
     {{kFmtRgb32, kMatrixYcbcrToFullRgb601},
      {kFmtUyvy, kMatrixIdentity},
      {kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601},
      {kFmtYuy2, kMatrixIdentity}}},
    {kFmtPlanar420Interlaced,
     {{kFmtRgb32, kMatrixYcbcrToFullRgb601}, {kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601}}},
    {kFmtPlanar411,
     {{kFmtRgb32, kMatrixYcbcrToFullRgb601}, {kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601}}},
    {kFmtRgb24,
     {{kFmtRgb32, kMatrixIdentity},
      {kFmtUyvy, kMatrixFullRgbToYcbcr601},
      {kFmtPlanar420, kMatrixFullRgbToYcbcr601},
      {kFmtPlanar422, kMatrixFullRgbToYcbcr601},
      {kFmtRgb24, kMatrixIdentity},
      {kFmtYuy2, kMatrixFullRgbToYcbcr601},
      {kFmtRgb32PremulUsage2, kMatrixIdentity},
      {kFmtUyvy709, kMatrixFullRgbToYcbcr709}}},
    {kFmtYuy2,
     {{kFmtRgb32, kMatrixYcbcrToFullRgb601},
      {kFmtUyvy, kMatrixIdentity},
      {kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601},
      {kFmtPlanar420, kMatrixIdentity},
      {kFmtPlanar422, kMatrixIdentity},
      {kFmtPlanar420Interlaced, kMatrixIdentity},
      {kFmtRgb24, kMatrixYcbcrToFullRgb601}}},
    {kFmtBlock422, {{kFmtUyvy, kMatrixIdentity}}},
    {kFmtYuva32Luma, {{kFmtYuva32Luma, kMatrixIdentity}, {kFmtUyvyAlpha, kMatrixIdentity}}},
    {kFmtRgb32Premul,
     {{kFmtRgb32, kMatrixIdentity},
      {kFmtUyvy, kMatrixFullRgbToYcbcr601},
      {kFmtRgb32Premul, kMatrixIdentity},
      {kFmtUyvyAlpha, kMatrixFullRgbToYcbcr601},
      {kFmtYuva32LumaPremul, kMatrixFullRgbToYcbcr601},
      {kFmtUyvy709, kMatrixFullRgbToYcbcr709},
      {kFmtUyvyAlpha709, kMatrixFullRgbToYcbcr709}}},
    {kFmtYuva32Premul,
     {{kFmtYuva32Premul, kMatrixIdentity}, {kFmtUyvyAlphaPremul, kMatrixIdentity}}},
    {kFmtUyvyAlphaPremul,
     {{kFmtRgb32, kMatrixYcbcrToFullRgb601},
      {kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601},
      {kFmtYuva32Luma, kMatrixIdentity},
      {kFmtYuva32Premul, kMatrixIdentity},
      {kFmtUyvyAlpha, kMatrixIdentity},
      {kFmtUyvyAlphaGreyPremul, kMatrixIdentity},
      {kFmtYuva32LumaPremul, kMatrixIdentity}}},
    {kFmtUyvyAlpha,
     {{kFmtRgb32, kMatrixYcbcrToFullRgb601},
      {kFmtYuva32, kMatrixIdentity},
      {kFmtUyvy, kMatrixIdentity},
      {kFmtRgb32Studio, kMatrixYcbcrToStudioRgb601},
      {kFmtRgb24, kMatrixYcbcrToFullRgb601},
      {kFmtYuva32Luma, kMatrixIdentity},
      {kFmtRgb32Premul, kMatrixYcbcrToFullRgb601},
      {kFmtUyvyAlphaPremul, kMatrixIdentity},
      {kFmtUyvyAlpha, kMatrixIdentity},
      {kFmtYuva32LumaPremul, kMatrixIdentity}}},
    {kFmtUyvyAlphaGrey, {{kFmtUyvyAlphaGrey, kMatrixIdentity}}},
    {kFmtYuv24, {{kFmtUyvy, kMatrixIdentity}}},
    {kFmtYuv24Luma, {{kFmtUyvy, kMatrixIdentity}}},
    {kFmtUyvy709,
     {{kFmtRgb32, kMatrixYcbcrToFullRgb709},
      {kFmtUyvy, kMatrixYcbcr709To601, true},
      {kFmtRgb32Studio, kMatrixYcbcrToStudioRgb709},
      {kFmtRgb24, kMatrixYcbcrToFullRgb709},
      {kFmtRgb32Premul, kMatrixYcbcrToFullRgb709},
      {kFmtUyvy709, kMatrixIdentity},
      {kFmtUyvyAlpha709, kMatrixIdentity},
      {kFmtUyvyGrey709, kMatrixIdentity},
      {kFmtYuva32_709, kMatrixIdentity},
      {kFmtUyvy10, kMatrixIdentity}}},
    {kFmtUyvyAlpha709,
     {{kFmtRgb32, kMatrixYcbcrToFullRgb709},
      {kFmtRgb32Studio, kMatrixYcbcrToStudioRgb709},
      {kFmtRgb24, kMatrixYcbcrToFullRgb709},
      {kFmtUyvy709, kMatrixIdentity},
      {kFmtUyvyAlpha709, kMatrixIdentity},
      {kFmtUyvyAlphaPremul709, kMatrixIdentity},
      {kFmtUyvyAlphaGrey709, kMatrixIdentity},
      {kFmtYuva32_709, kMatrixIdentity}}},
    {kFmtUyvyAlphaPremul709,
     {{kFmtRgb32, kMatrixYcbcrToFullRgb709},
      {kFmtRgb32Studio, kMatrixYcbcrToStudioRgb709},
      {kFmtUyvyAlpha709, kMatrixIdentity},
      {kFmtUyvyAlphaPremul709, kMatrixIdentity},
      {kFmtUyvyAlphaGreyPremul709, kMatrixIdentity}}},
    {kFmtUyvyGrey709, {{kFmtUyvyGrey709, kMatrixIdentity}}},
    {kFmtUyvyAlphaGrey709, {{kFmtUyvyAlphaGrey709, kMatrixIdentity}}},
    {kFmtYuva32_709,
     {{kFmtRgb32, kMatrixYcbcrToFullRgb709},
      {kFmtRgb32Studio, kMatrixYcbcrToStudioRgb709},
      {kFmtUyvy709, kMatrixIdentity},
      {kFmtUyvyAlpha709, kMatrixIdentity},
      {kFmtYuva32_709, kMatrixIdentity}}},
};

// What the road must have stored for a pair: the two values that holdsKind passes to
// buildMatrixForKind to rebuild the expected matrix.
struct Kind {
    int kind;
    bool unquantised;
};

// Flattens the nested list into a lookup by (source, destination). A pair listed twice would
// silently keep its last kind, but the map would then be smaller than the asserted 142.
std::map<Pair, Kind> pairKinds() {
    std::map<Pair, Kind> out;
    for (const ListedSource& line : kPairList)
        for (const ListedDestination& d : line.dsts)
            out[{line.src, d.dst}] = Kind{d.kind, d.unquantised};
    return out;
}

// ---------------------------------------------------------------------------
// The kernels called directly, each with the argument list its call shape
// gives, from a context whose planes are the direct run's.
using Direct = std::function<void(const EngineContext&)>;

// The lambda holds just the kernel pointer and reads planes, counts and pitches from the context
// when it is called. That lets one static table entry serve pictures of any size or placement.
Direct p(KernPackedFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.dstPlanes[0], x.width, x.lines, x.srcPitches[0], x.dstPitches[0]);
    };
}
// Row copies counting 32-bit units (one per 4:2:2 pair) or bytes.
Direct pairUnits(KernPackedFn* k) {
    // The kernel counts 32-bit units and a 4:2:2 pixel takes 2 bytes, so 16 pixels are 8 units.
    // The division truncates: width 9 gives 4 units, and the ninth pixel is not copied.
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.dstPlanes[0], x.width / 2, x.lines, x.srcPitches[0], x.dstPitches[0]);
    };
}
Direct tripleBytes(KernPackedFn* k) {
    // Three bytes per pixel, copied as plain bytes: 16 pixels make a row of 48.
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.dstPlanes[0], 3 * x.width, x.lines, x.srcPitches[0], x.dstPitches[0]);
    };
}
// The kernel's status is dropped here. runPair makes the direct call only after the road reported
// success, and the road's own result is what the tests compare.
Direct pStatus(KernPackedStatusFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.dstPlanes[0], x.width, x.lines, x.srcPitches[0], x.dstPitches[0]);
    };
}
// The matrix and offsets come from the context, so they are whatever the road stored there.
// Whether those are the right ones is checked separately by holdsKind.
Direct pm(KernPackedMatrixFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.dstPlanes[0], x.width, x.lines, x.srcPitches[0], x.dstPitches[0],
          x.matrix, x.offsets);
    };
}
// For destinations whose alpha the source cannot supply: the context's fill byte follows the
// pitches.
Direct pf(KernPackedFillFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.dstPlanes[0], x.width, x.lines, x.srcPitches[0], x.dstPitches[0],
          x.alphaFill);
    };
}
// The fill byte comes before the matrix and offsets, the same order that the packed
// fill-and-matrix form is held to in the kernel tests.
Direct pfm(KernPackedFillMatrixFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.dstPlanes[0], x.width, x.lines, x.srcPitches[0], x.dstPitches[0],
          x.alphaFill, x.matrix, x.offsets);
    };
}
// The source code travels with the call; the mode only for the clipped RGB
// sources into Yuva32.
Direct modeMatrix(bool contextMode) {
    // Takes no kernel because a single one serves all these pairs. The flag is captured, and false
    // hands over mode 0 whatever the context holds, so a road that leaked its alpha mode to an
    // unclipped source could produce different bytes.
    return [contextMode](const EngineContext& x) {
        kernPacked32ToPacked32Matrix(x.srcPlanes[0], x.dstPlanes[0], x.width, x.lines,
                                     x.srcPitches[0], x.dstPitches[0], x.srcFormat,
                                     contextMode ? x.alphaMode : 0, x.matrix, x.offsets);
    };
}
// The planar side is passed as the context's whole plane and pitch arrays, and the packed side as
// slot 0 alone.
Direct pd(KernToPlanarFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.dstPlanes, x.width, x.lines, x.srcPitches[0], x.dstPitches);
    };
}
Direct pdm(KernToPlanarMatrixFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.dstPlanes, x.width, x.lines, x.srcPitches[0], x.dstPitches, x.matrix,
          x.offsets);
    };
}
// The mirror of pd: here the source is the planar side, so the source arrays go over whole and the
// destination is slot 0.
Direct ps(KernFromPlanarFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes, x.dstPlanes[0], x.width, x.lines, x.srcPitches, x.dstPitches[0]);
    };
}
Direct psm(KernFromPlanarMatrixFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes, x.dstPlanes[0], x.width, x.lines, x.srcPitches, x.dstPitches[0], x.matrix,
          x.offsets);
    };
}
// Slot 3 holds the alpha plane. Its pointer follows the packed destination's, and its pitch comes
// last, after the packed destination's pitch.
Direct ad(KernToAlphaPlaneFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.dstPlanes[0], x.dstPlanes[3], x.width, x.lines, x.srcPitches[0],
          x.dstPitches[0], x.dstPitches[3]);
    };
}
Direct adm(KernToAlphaPlaneMatrixFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.dstPlanes[0], x.dstPlanes[3], x.width, x.lines, x.srcPitches[0],
          x.dstPitches[0], x.dstPitches[3], x.matrix, x.offsets);
    };
}
// The alpha plane is on the source side here, so slot 3 of the source arrays gives the second
// pointer and the second pitch.
Direct as(KernFromAlphaPlaneFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.srcPlanes[3], x.dstPlanes[0], x.width, x.lines, x.srcPitches[0],
          x.srcPitches[3], x.dstPitches[0]);
    };
}
// The trailing underscore is needed because asm is a keyword in C++.
Direct asm_(KernFromAlphaPlaneMatrixFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.srcPlanes[3], x.dstPlanes[0], x.width, x.lines, x.srcPitches[0],
          x.srcPitches[3], x.dstPitches[0], x.matrix, x.offsets);
    };
}
// Both sides have an alpha plane. Pointers and pitches each run in the order source, source alpha,
// destination, destination alpha.
Direct aa(KernAlphaPlanesFn* k) {
    return [k](const EngineContext& x) {
        k(x.srcPlanes[0], x.srcPlanes[3], x.dstPlanes[0], x.dstPlanes[3], x.width, x.lines,
          x.srcPitches[0], x.srcPitches[3], x.dstPitches[0], x.dstPitches[3]);
    };
}
// A second step for sources without alpha: it writes the alpha plane and leaves slot 0 alone.
// Alpha takes one byte per pixel, so the width is not halved as it is in pairUnits.
Direct fillAlpha() {
    return [](const EngineContext& x) {
        kernFillRows8(x.dstPlanes[3], x.width, x.lines, x.dstPitches[3], x.alphaFill);
    };
}
// A second step for pairs whose main kernel moves slot 0 only. It needs an alpha plane on both
// sides and copies it unchanged.
Direct copyAlpha() {
    return [](const EngineContext& x) {
        kernCopyRows8(x.srcPlanes[3], x.dstPlanes[3], x.width, x.lines, x.srcPitches[3],
                      x.dstPitches[3]);
    };
}

// Pairs that share the same direct call. When a conversion takes two steps, after holds the second
// one; otherwise it stays empty and runPair skips it.
struct Selection {
    std::vector<Pair> pairs;
    Direct kernel;
    Direct after = nullptr;
};

// The expected kernel of every listed pair, built once on first use and shared by the tests by
// reference. Pairs are grouped by kernel and argument list, so one kernel may appear in several
// rows: kernCopyRows32 counts whole pixels for 32-bit layouts but pairs for 4:2:2. Each pair
// belongs in exactly one row, because the coverage test compares multisets and a repeat fails it.
const std::vector<Selection>& selections() {
    static const std::vector<Selection> table = {
        {{{kFmtRgb32, kFmtRgb32},
          {kFmtYuva32, kFmtYuva32},
          {kFmtRgb32Clip, kFmtRgb32Clip},
          {kFmtRgb32StudioClip, kFmtRgb32StudioClip},
          {kFmtRgb32Studio, kFmtRgb32Studio},
          {kFmtYuva32Luma, kFmtYuva32Luma},
          {kFmtRgb32Premul, kFmtRgb32Premul},
          {kFmtYuva32Premul, kFmtYuva32Premul},
          {kFmtYuva32_709, kFmtYuva32_709}},
         p(kernCopyRows32)},
        {{{kFmtUyvy, kFmtUyvy},
          {kFmtUyvyAlpha, kFmtUyvy},
          {kFmtUyvy709, kFmtUyvy709},
          {kFmtUyvyAlpha709, kFmtUyvy709},
          {kFmtUyvyGrey709, kFmtUyvyGrey709}},
         pairUnits(kernCopyRows32)},
        {{{kFmtRgb24, kFmtRgb24}}, tripleBytes(kernCopyRows8)},
        {{{kFmtRgb32Clip, kFmtYuva32}, {kFmtRgb32StudioClip, kFmtYuva32}}, modeMatrix(true)},
        {{{kFmtRgb32, kFmtYuva32},
          {kFmtRgb32, kFmtYuva32_709},
          {kFmtYuva32, kFmtRgb32},
          {kFmtYuva32, kFmtRgb32Studio},
          {kFmtRgb32Studio, kFmtYuva32},
          {kFmtRgb32Studio, kFmtYuva32_709},
          {kFmtYuva32_709, kFmtRgb32},
          {kFmtYuva32_709, kFmtRgb32Studio}},
         modeMatrix(false)},
        {{{kFmtRgb32, kFmtUyvy},
          {kFmtRgb32, kFmtUyvy709},
          {kFmtRgb32Studio, kFmtUyvy},
          {kFmtRgb32Studio, kFmtUyvy709},
          {kFmtRgb32Premul, kFmtUyvy},
          {kFmtRgb32Premul, kFmtUyvy709}},
         pm(kernRgb32ToUyvy)},
        {{{kFmtRgb32, kFmtPlanar420}}, pdm(kernRgb32ToPlanar420)},
        {{{kFmtRgb32, kFmtPlanar422}}, pdm(kernRgb32ToPlanar422)},
        {{{kFmtRgb32, kFmtPlanar420Interlaced}}, pdm(kernRgb32ToPlanar420Interlaced)},
        {{{kFmtRgb32, kFmtPlanar411}, {kFmtRgb32Studio, kFmtPlanar411}}, pdm(kernRgb32ToPlanar411)},
        {{{kFmtRgb32, kFmtRgb24}}, p(kernRgb32ToRgb24)},
        {{{kFmtRgb32, kFmtYuy2}, {kFmtRgb32Studio, kFmtYuy2}}, pm(kernRgb32ToYuy2)},
        {{{kFmtRgb32, kFmtBlock422}, {kFmtRgb32Studio, kFmtBlock422}}, pdm(kernRgb32ToBlock422)},
        {{{kFmtRgb32, kFmtYuva32Luma}, {kFmtRgb32Premul, kFmtYuva32LumaPremul}},
         pm(kernRgb32ToYuva32Luma)},
        {{{kFmtRgb32, kFmtRgb32Premul}}, p(kernRgb32ToRgb32Premul)},
        {{{kFmtRgb32, kFmtUyvyAlphaPremul},
          {kFmtRgb32, kFmtUyvyAlphaPremul709},
          {kFmtRgb32Studio, kFmtUyvyAlphaPremul},
          {kFmtRgb32Studio, kFmtUyvyAlphaPremul709}},
         adm(kernRgb32ToUyvyAlphaPremul)},
        {{{kFmtRgb32, kFmtUyvyAlpha},
          {kFmtRgb32, kFmtUyvyAlpha709},
          {kFmtRgb32Studio, kFmtUyvyAlpha},
          {kFmtRgb32Studio, kFmtUyvyAlpha709}},
         adm(kernRgb32ToUyvyAlpha)},
        {{{kFmtRgb32, kFmtYuva32LumaPremul}}, pm(kernRgb32ToYuva32LumaPremul)},
        {{{kFmtYuva32, kFmtUyvy}, {kFmtYuva32_709, kFmtUyvy709}}, p(kernYuva32ToUyvy)},
        {{{kFmtYuva32, kFmtUyvyAlpha},
          {kFmtYuva32Premul, kFmtUyvyAlphaPremul},
          {kFmtYuva32_709, kFmtUyvyAlpha709}},
         ad(kernYuva32ToUyvyAlpha)},
        {{{kFmtUyvy, kFmtRgb32},
          {kFmtUyvy, kFmtRgb32Studio},
          {kFmtUyvy709, kFmtRgb32},
          {kFmtUyvy709, kFmtRgb32Studio},
          {kFmtUyvy709, kFmtRgb32Premul}},
         pfm(kernUyvyToRgb32)},
        {{{kFmtUyvy, kFmtYuva32}, {kFmtUyvy709, kFmtYuva32_709}}, pf(kernUyvyToYuva32)},
        {{{kFmtUyvy, kFmtPlanar420}}, pd(kernUyvyToPlanar420)},
        {{{kFmtUyvy, kFmtPlanar422}}, pd(kernUyvyToPlanar422)},
        {{{kFmtUyvy, kFmtPlanar420Interlaced}}, pd(kernUyvyToPlanar420Interlaced)},
        {{{kFmtUyvy, kFmtRgb24},
          {kFmtUyvyAlpha, kFmtRgb24},
          {kFmtUyvy709, kFmtRgb24},
          {kFmtUyvyAlpha709, kFmtRgb24}},
         pm(kernUyvyToRgb24)},
        {{{kFmtUyvy, kFmtYuy2}}, p(kernUyvyToYuy2)},
        {{{kFmtUyvy, kFmtBlock422}}, pd(kernUyvyToBlock422)},
        {{{kFmtUyvy, kFmtYuva32Luma}}, pf(kernUyvyToYuva32Luma)},
        {{{kFmtUyvy, kFmtUyvyGrey}, {kFmtUyvy709, kFmtUyvyGrey709}}, p(kernUyvyToUyvyGrey)},
        {{{kFmtUyvy, kFmtYuva32LumaPremul}}, pf(kernUyvyToYuva32LumaPremul)},
        {{{kFmtUyvy, kFmtYuv24Luma}}, p(kernUyvyToYuv24Luma)},
        {{{kFmtUyvy, kFmtUyvy709}, {kFmtUyvy709, kFmtUyvy}}, pm(kernUyvyToUyvyMatrix)},
        {{{kFmtUyvy, kFmtUyvy10_601}, {kFmtUyvy709, kFmtUyvy10}}, pStatus(kernUyvyToUyvy10)},
        {{{kFmtPlanar420, kFmtRgb32}, {kFmtPlanar420, kFmtRgb32Studio}}, psm(kernPlanar420ToRgb32)},
        {{{kFmtPlanar420, kFmtUyvy}}, ps(kernPlanar420ToUyvy)},
        {{{kFmtPlanar420, kFmtYuy2}}, ps(kernPlanar420ToYuy2)},
        {{{kFmtPlanar420Interlaced, kFmtRgb32}, {kFmtPlanar420Interlaced, kFmtRgb32Studio}},
         psm(kernPlanar420InterlacedToRgb32)},
        {{{kFmtPlanar411, kFmtRgb32}, {kFmtPlanar411, kFmtRgb32Studio}}, psm(kernPlanar411ToRgb32)},
        {{{kFmtRgb24, kFmtRgb32}, {kFmtRgb24, kFmtRgb32PremulUsage2}}, pf(kernRgb24ToRgb32)},
        {{{kFmtRgb24, kFmtUyvy}, {kFmtRgb24, kFmtUyvy709}}, pm(kernRgb24ToUyvy)},
        {{{kFmtRgb24, kFmtPlanar420}}, pdm(kernRgb24ToPlanar420)},
        {{{kFmtRgb24, kFmtPlanar422}}, pdm(kernRgb24ToPlanar422)},
        {{{kFmtRgb24, kFmtYuy2}}, pm(kernRgb24ToYuy2)},
        {{{kFmtYuy2, kFmtRgb32}, {kFmtYuy2, kFmtRgb32Studio}}, pfm(kernYuy2ToRgb32)},
        {{{kFmtYuy2, kFmtUyvy}}, p(kernYuy2ToUyvy)},
        {{{kFmtYuy2, kFmtPlanar420}}, pd(kernYuy2ToPlanar420)},
        {{{kFmtYuy2, kFmtPlanar422}}, pd(kernYuy2ToPlanar422)},
        {{{kFmtYuy2, kFmtPlanar420Interlaced}}, pd(kernYuy2ToPlanar420Interlaced)},
        {{{kFmtYuy2, kFmtRgb24}}, pm(kernYuy2ToRgb24)},
        {{{kFmtBlock422, kFmtUyvy}}, ps(kernBlock422ToUyvy)},
        {{{kFmtYuva32Luma, kFmtUyvyAlpha}}, ad(kernYuva32LumaToUyvyAlpha)},
        {{{kFmtRgb32Premul, kFmtRgb32}}, p(kernRgb32ToRgb32Unpremul)},
        {{{kFmtRgb32Premul, kFmtUyvyAlpha}, {kFmtRgb32Premul, kFmtUyvyAlpha709}},
         adm(kernRgb32ToUyvyAlphaUnpremul)},
        {{{kFmtUyvyAlphaPremul, kFmtRgb32},
          {kFmtUyvyAlphaPremul, kFmtRgb32Studio},
          {kFmtUyvyAlphaPremul709, kFmtRgb32},
          {kFmtUyvyAlphaPremul709, kFmtRgb32Studio}},
         asm_(kernUyvyAlphaToRgb32Unpremul)},
        {{{kFmtUyvyAlphaPremul, kFmtYuva32Luma}}, as(kernUyvyAlphaToYuva32LumaUnpremul)},
        {{{kFmtUyvyAlphaPremul, kFmtYuva32Premul},
          {kFmtUyvyAlpha, kFmtYuva32},
          {kFmtUyvyAlpha709, kFmtYuva32_709}},
         as(kernUyvyAlphaToYuva32)},
        {{{kFmtUyvyAlphaPremul, kFmtUyvyAlpha}, {kFmtUyvyAlphaPremul709, kFmtUyvyAlpha709}},
         aa(kernUyvyAlphaToUyvyAlphaUnpremul)},
        {{{kFmtUyvyAlphaPremul, kFmtYuva32LumaPremul}, {kFmtUyvyAlpha, kFmtYuva32Luma}},
         as(kernUyvyAlphaToYuva32Luma)},
        {{{kFmtUyvyAlpha, kFmtRgb32},
          {kFmtUyvyAlpha, kFmtRgb32Studio},
          {kFmtUyvyAlpha709, kFmtRgb32},
          {kFmtUyvyAlpha709, kFmtRgb32Studio}},
         asm_(kernUyvyAlphaToRgb32)},
        {{{kFmtUyvyAlpha, kFmtRgb32Premul}}, asm_(kernUyvyAlphaToRgb32Premul)},
        {{{kFmtUyvyAlpha, kFmtUyvyAlphaPremul}, {kFmtUyvyAlpha709, kFmtUyvyAlphaPremul709}},
         aa(kernUyvyAlphaToUyvyAlphaPremul)},
        {{{kFmtUyvyAlpha, kFmtYuva32LumaPremul}}, as(kernUyvyAlphaToYuva32LumaPremul)},
        {{{kFmtYuv24, kFmtUyvy}}, p(kernYuv24ToUyvy)},
        {{{kFmtYuv24Luma, kFmtUyvy}}, p(kernYuv24LumaToUyvy)},
        {{{kFmtUyvy, kFmtUyvyAlpha}, {kFmtUyvy709, kFmtUyvyAlpha709}},
         pairUnits(kernCopyRows32),
         fillAlpha()},
        {{{kFmtUyvyAlphaPremul, kFmtUyvyAlphaGreyPremul},
          {kFmtUyvyAlpha709, kFmtUyvyAlphaGrey709},
          {kFmtUyvyAlphaPremul709, kFmtUyvyAlphaGreyPremul709}},
         p(kernUyvyToUyvyGrey),
         copyAlpha()},
        {{{kFmtUyvyAlpha, kFmtUyvyAlpha},
          {kFmtUyvyAlphaGrey, kFmtUyvyAlphaGrey},
          {kFmtUyvyAlpha709, kFmtUyvyAlpha709},
          {kFmtUyvyAlphaPremul709, kFmtUyvyAlphaPremul709},
          {kFmtUyvyAlphaGrey709, kFmtUyvyAlphaGrey709}},
         pairUnits(kernCopyRows32),
         copyAlpha()},
    };
    return table;
}

// The single-buffer kernels that replace a pair's kernel; the planar side is
// one buffer with the pitch equal to the width.
struct FlatSelection {
    std::vector<Pair> pairs;
    Direct kernel;
};

// The packed wrappers p and pm are right even for planar formats here, because a flat kernel gets
// one pointer and one pitch for the planar side. Planar pairs that are absent have no flat kernel
// and are expected to use their ordinary one even when singleBuffer is set.
const std::vector<FlatSelection>& flatSelections() {
    static const std::vector<FlatSelection> table = {
        {{{kFmtRgb32, kFmtPlanar420}}, pm(kernRgb32ToPlanar420Flat)},
        {{{kFmtRgb32, kFmtPlanar420Interlaced}}, pm(kernRgb32ToPlanar420InterlacedFlat)},
        {{{kFmtRgb32, kFmtPlanar411}, {kFmtRgb32Studio, kFmtPlanar411}},
         pm(kernRgb32ToPlanar411Flat)},
        {{{kFmtUyvy, kFmtPlanar420}}, p(kernUyvyToPlanar420Flat)},
        {{{kFmtUyvy, kFmtPlanar422}}, p(kernUyvyToPlanar422Flat)},
        {{{kFmtPlanar420, kFmtRgb32}, {kFmtPlanar420, kFmtRgb32Studio}},
         pm(kernPlanar420ToRgb32Flat)},
        {{{kFmtPlanar420Interlaced, kFmtRgb32}, {kFmtPlanar420Interlaced, kFmtRgb32Studio}},
         pm(kernPlanar420InterlacedToRgb32Flat)},
    };
    return table;
}

// ---------------------------------------------------------------------------
// Plane shapes of each layout (slots Y or packed, Cb, Cr, alpha).
using Slots = test::EngineSlots;

// A negative rowBytes in slot 0 marks a format for which enginePlanes has no layout. ADD_FAILURE
// records that and carries on, so the shapes are returned in either case.
Slots planesOf(int format, int32_t w, int32_t l) {
    const Slots s = test::enginePlanes(format, w, l);
    if (s[0].rowBytes < 0) ADD_FAILURE() << "no planes for format " << format;
    return s;
}

// A range test on the codes, so it depends on the planar formats keeping neighbouring values from
// kFmtPlanar420 up to kFmtPlanar411.
bool isPlanar(int format) { return format >= kFmtPlanar420 && format <= kFmtPlanar411; }

// A single buffer of a planar layout with the pitch equal to the width.
PlaneGeometry flatBuffer(int format, int32_t w, int32_t l) {
    // At 8x4 the luma takes 32 bytes. 4:2:2 adds two chroma planes of 16, giving 64, while 4:2:0
    // and 4:1:1 add two of 8, giving 48. The multiplication by 3 comes before the halving, so the
    // integer division loses nothing while w * l is even.
    return PlaneGeometry::bytes(format == kFmtPlanar422 ? 2 * w * l : w * l * 3 / 2, 1);
}

// Builds a second picture that starts with the same contents as the first. Bytes that neither run
// writes then compare equal, and a byte written by one run alone can show up as a difference.
std::unique_ptr<TestPicture> copyOf(const char* name, const TestPicture& from, const Slots& s,
                                    const Placement& where, Rng& rng) {
    auto out = test::slotPicture(name, s, where, rng);
    const std::array<Image, 4> images = from.images();
    // Slots with a negative rowBytes are not part of the layout and have nothing to load.
    for (int i = 0; i < 4; ++i)
        if (s[i].rowBytes >= 0) out->load(i, images[i]);
    return out;
}

// One pair on the road and directly: the road's destination, the direct
// run's, and the context the road leaves.
struct PairRun {
    // The outcome of runPair. The context is saved right after the road returns, so its matrix and
    // offsets can be checked even when the road refused the job.
    int32_t result;
    std::array<Image, 4> road;
    std::array<Image, 4> direct;
    EngineContext context;
};

// Size, placement and settings for one run. The defaults give separate planes, and runPair copies
// the fill and mode into the context before the road starts.
struct RunShape {
    int32_t width;
    int32_t lines;
    Placement placement;
    bool flat = false;  // the planar side as one buffer, with singleBuffer set
    uint8_t alphaFill = 0x5A;
    int32_t alphaMode = 0;
};

// Converts one pair twice from the same source, first through the road and then by calling the
// kernels directly into a twin destination. It checks guards and source itself but leaves the
// result code and the comparison of the two destinations to the caller, who knows what to expect.
PairRun runPair(const Pair& pair, const RunShape& s, Rng& rng, const Direct& direct,
                const Direct& after = nullptr) {
    const int32_t w = s.width, l = s.lines;
    Slots src = planesOf(pair.first, w, l), dst = planesOf(pair.second, w, l);
    // Only a planar side becomes a single buffer. The packed side keeps its usual plane, and a
    // pair with no planar side is left as it was.
    if (s.flat) {
        if (isPlanar(pair.first)) src = {flatBuffer(pair.first, w, l), {}, {}, {}};
        if (isPlanar(pair.second)) dst = {flatBuffer(pair.second, w, l), {}, {}, {}};
    }
    auto source = test::slotPicture("source", src, s.placement, rng);
    // The road writes to a picture placed by otherEnd while the source and the twin use the
    // requested placement, so the two destinations are laid out differently and the result must
    // not depend on that.
    auto road = test::slotPicture("road destination", dst, test::otherEnd(s.placement), rng);
    // The twin has to be copied before the road runs. Taken later, it would already hold converted
    // bytes and hide anything the direct call fails to write.
    auto twin = copyOf("direct destination", *road, dst, s.placement, rng);
    // A snapshot for the check below that the conversion left its source alone.
    const std::array<Image, 4> sourceImages = source->images();

    const bool flatSource = s.flat && isPlanar(pair.first);
    const bool flatDestination = s.flat && isPlanar(pair.second);
    // A single buffer is addressed with the width as its pitch.
    EngineContext c = test::contextOn(*source, *road, pair.first, pair.second, w, l);
    // contextOn has set the pitches from the pictures, where a flat buffer is described as a whole
    // rather than by image rows. The flat kernels expect the luma width instead, so slot 0 is
    // overridden on whichever side is flat.
    if (flatSource) c.srcPitches[0] = w;
    if (flatDestination) c.dstPitches[0] = w;
    c.singleBuffer = s.flat ? 1 : 0;
    c.alphaFill = s.alphaFill;
    c.alphaMode = s.alphaMode;

    // Value-initialised, so result is defined even if the checked call ends before assigning it.
    PairRun out{};
    // The source and the road's destination are handed to checkedCall along with the call, so both
    // are watched while the road runs.
    EXPECT_TRUE(test::checkedCall([&] { out.result = roadForPath(kPathScalar)(c); },
                                  {source.get(), road.get()}));
    out.context = c;

    // This copy must be made after the road has run, because the direct call uses the matrix and
    // offsets the road stored. Only the destination is then redirected to the twin.
    EngineContext d = c;  // the matrix and offsets the road stored
    // usePlanes also replaces the pitches with the twin's own, so the flat pitch has to be set
    // again afterwards.
    test::usePlanes(d.dstPlanes, d.dstPitches, *twin);
    if (flatDestination) d.dstPitches[0] = w;
    // If the road refused, the direct kernels are skipped and the twin keeps its starting bytes.
    // Comparing the two destinations then proves that the refusal wrote nothing.
    if (out.result == kEngineDone) {
        direct(d);
        if (after) after(d);
    }
    // checkedCall did not watch the twin, so its guards are tested here, after the direct run. The
    // source check covers both runs.
    EXPECT_TRUE(twin->intact());
    EXPECT_TRUE(source->matches(sourceImages));
    out.road = road->images();
    out.direct = twin->images();
    return out;
}

::testing::AssertionResult sameImages(const std::array<Image, 4>& want,
                                      const std::array<Image, 4>& got) {
    // Stops at the first slot that differs and returns its message, which names the slot.
    for (int i = 0; i < 4; ++i) {
        ::testing::AssertionResult r =
            test::sameImage(want[i], got[i], "destination slot " + std::to_string(i));
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

// The matrix and offsets buildMatrixForKind gives the kind.
::testing::AssertionResult holdsKind(const EngineContext& c, const Kind& k) {
    // Rebuilds the expected values and compares them with exact equality. That is sound because
    // the road is expected to get them from the same builder with the same arguments, so even the
    // last bit should agree.
    ColourMatrix m = {};
    ColourOffsets o = {};
    buildMatrixForKind(m, o, k.kind, k.unquantised, 12);
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            if (c.matrix[r][col] != m[r][col])
                return ::testing::AssertionFailure()
                       << "matrix[" << r << "][" << col << "] is " << c.matrix[r][col] << ", kind "
                       << k.kind << " has " << m[r][col];
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 4; ++col)
            if (c.offsets[r][col] != o[r][col])
                return ::testing::AssertionFailure()
                       << "offsets[" << r << "][" << col << "] is " << c.offsets[r][col]
                       << ", kind " << k.kind << " has " << o[r][col];
    return ::testing::AssertionSuccess();
}

// Tests the destination alone, since both 10-bit layouts have the same limit on width whatever the
// source standard.
bool isUyvy10Pair(const Pair& p) { return p.second == kFmtUyvy10 || p.second == kFmtUyvy10_601; }

// ---------------------------------------------------------------------------
TEST(ScalarRoadTable, KernelTableCoversThePairList) {
    const std::map<Pair, Kind> kinds = pairKinds();
    // The map drops repeats, so this counts distinct pairs. ASSERT ends the test here, as the
    // comparisons below mean little against a wrong list.
    ASSERT_EQ(kinds.size(), 142u);
    // A multiset keeps repeats: a pair placed in two rows of selections() makes this side larger
    // and fails the comparison, where a plain set would hide it.
    std::multiset<Pair> selected;
    for (const Selection& s : selections())
        for (const Pair& p : s.pairs) selected.insert(p);
    std::multiset<Pair> listed;
    for (const auto& [pair, kind] : kinds) listed.insert(pair);
    EXPECT_EQ(selected, listed);

    // The kinds are those of the pair table of buildMatrixForFormats, but for
    // the luma-first destinations of full-range RGB.
    const std::set<Pair> ownKind = {{kFmtRgb32, kFmtYuva32Luma},
                                    {kFmtRgb32, kFmtYuva32LumaPremul},
                                    {kFmtRgb32Premul, kFmtYuva32LumaPremul}};
    // For the three pairs in ownKind the expected kind is fixed at full-range RGB to BT.601. The
    // others are looked up with matrixKindForFormats, so a change to that table which this list
    // does not follow is reported here.
    for (const auto& [pair, kind] : kinds) {
        const int want = ownKind.count(pair) ? kMatrixFullRgbToYcbcr601
                                             : matrixKindForFormats(pair.first, pair.second);
        EXPECT_EQ(kind.kind, want) << pair.first << ">" << pair.second;
    }
}

TEST(ScalarRoad, EveryListedPairRunsItsKernelsAndStoresItsKind) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const std::map<Pair, Kind> kinds = pairKinds();
    Placement bottomUp;
    bottomUp.bottomUp = true;
    // The first shape is a multiple of 8 wide, which every listed pair accepts. The second is odd
    // in both directions and bottom-up, so it reaches the leftover pixel, the leftover line and
    // reversed rows.
    const RunShape setups[] = {{16, 4, Placement{}}, {9, 5, bottomUp}};
    for (const RunShape& setup : setups) {
        for (const Selection& sel : selections()) {
            for (const Pair& pair : sel.pairs) {
                SCOPED_TRACE(testing::Message() << pair.first << ">" << pair.second << " at "
                                                << setup.width << "x" << setup.lines);
                // The loop goes through selections(), so each pair arrives with its own direct
                // call and optional second step. Lookup in kinds by at() would throw for an
                // unlisted pair.
                const PairRun r = runPair(pair, setup, rng, sel.kernel, sel.after);
                // At width 16 the remainder is 0 and the 10-bit pairs convert. At width 9 it is 1
                // and they must be refused, while all other pairs still succeed.
                if (isUyvy10Pair(pair) && setup.width % 8 != 0) {
                    // 10-bit packing takes whole groups of 8 pixels only.
                    EXPECT_EQ(r.result, kEngineBadSetting);
                } else {
                    EXPECT_EQ(r.result, kEngineDone);
                }
                // This holds for refused pairs too: runPair left the twin as it began, so equality
                // means the road did not touch its destination.
                EXPECT_TRUE(sameImages(r.direct, r.road));
                // The kind is expected even after a refusal over width, because the road stores
                // the matrix before the kernel turns the width down.
                EXPECT_TRUE(holdsKind(r.context, kinds.at(pair)));
            }
        }
    }
}

TEST(ScalarRoad, SingleBufferRunsTheFlatKernels) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    // Width 8 with 4 lines divides evenly for all the chroma layouts used here: 4:1:1 has 2 chroma
    // samples per row, and 4:2:0 has 2 chroma rows.
    RunShape setup{8, 4, Placement{}};
    setup.flat = true;
    for (const FlatSelection& sel : flatSelections()) {
        for (const Pair& pair : sel.pairs) {
            SCOPED_TRACE(testing::Message() << pair.first << ">" << pair.second);
            // With flat set, runPair shapes the planar side as one buffer and sets singleBuffer.
            // The direct call is the flat kernel, so equal images show that the road switched
            // kernels.
            const PairRun r = runPair(pair, setup, rng, sel.kernel);
            EXPECT_EQ(r.result, kEngineDone);
            EXPECT_TRUE(sameImages(r.direct, r.road));
        }
    }
    // Pairs without a single-buffer kernel keep theirs, on the planes as given.
    setup.flat = false;
    // None of these three appears in flatSelections(). Each is run with the flag set but with
    // separate planes, so a road that wrongly chose a flat kernel would leave the chroma planes
    // different from the twin's.
    for (const Pair& pair : std::vector<Pair>{
             {kFmtPlanar411, kFmtRgb32}, {kFmtRgb32, kFmtPlanar422}, {kFmtYuy2, kFmtPlanar420}}) {
        SCOPED_TRACE(testing::Message() << pair.first << ">" << pair.second);
        // Found by searching the ordinary table. If the pair were missing there, the function
        // would stay empty and calling it below would throw.
        Direct kernel;
        for (const Selection& sel : selections())
            for (const Pair& q : sel.pairs)
                if (q == pair) kernel = sel.kernel;
        // singleBuffer set by hand on the ordinary planes.
        Slots src = planesOf(pair.first, 8, 4), dst = planesOf(pair.second, 8, 4);
        auto source = test::slotPicture("source", src, Placement{}, rng);
        auto road = test::slotPicture("road destination", dst, Placement{}, rng);
        auto twin = copyOf("direct destination", *road, dst, Placement{}, rng);
        EngineContext c = test::contextOn(*source, *road, pair.first, pair.second, 8, 4);
        c.singleBuffer = 1;
        // ASSERT is used because the direct call below relies on the matrix stored by a successful
        // run.
        ASSERT_EQ(c.convertScalar(), kEngineDone);
        // Copied after the conversion so that the direct kernel sees the same stored matrix, then
        // pointed at the twin's planes.
        EngineContext d = c;
        test::usePlanes(d.dstPlanes, d.dstPitches, *twin);
        kernel(d);
        EXPECT_TRUE(sameImages(twin->images(), road->images()));
        EXPECT_TRUE(road->intact());
    }
}

TEST(ScalarRoad, UnlistedPairsAreDeclinedUntouched) {
    const std::map<Pair, Kind> kinds = pairKinds();
    uint8_t src[64] = {}, dst[64] = {};
    std::vector<int> codes;
    // Goes through codes 0 to 42 plus the unknown code, on both sides, so codes that the list
    // never mentions are tried as well.
    for (int i = 0; i <= 42; ++i) codes.push_back(i);
    codes.push_back(kFmtUnknown);
    for (int s : codes) {
        for (int d : codes) {
            if (kinds.count({s, d})) continue;
            EngineContext c;
            // All four slots on both sides get a valid pointer and pitch, so a refusal must come
            // from the pair itself and cannot be a missing plane.
            for (int i = 0; i < 4; ++i) {
                c.srcPlanes[i] = src;
                c.dstPlanes[i] = dst;
                c.srcPitches[i] = c.dstPitches[i] = 16;
            }
            c.width = 2;
            c.lines = 2;
            c.srcFormat = s;
            c.dstFormat = d;
            // Marker values: a road that built a matrix or offsets before declining would
            // overwrite them. Both arrays have one, since they are stored separately.
            c.matrix[0][0] = 3.0;
            c.offsets[1][0] = 7.0;
            // ASSERT stops at the first wrong pair, so one mistake does not flood the output with
            // the remaining combinations.
            ASSERT_EQ(roadForPath(kPathScalar)(c), kEngineUnsupportedPair) << s << ">" << d;
            ASSERT_EQ(c.matrix[0][0], 3.0);
            ASSERT_EQ(c.offsets[1][0], 7.0);
        }
    }
    // All the calls share this buffer, so a single look at the end covers every declined pair.
    for (uint8_t b : dst) ASSERT_EQ(b, 0);
}

// A small fixture for calls whose exact settings matter. It uses plain arrays instead of guarded
// pictures: four source and four destination planes of 256 bytes, with a context already pointing
// at them. Tests change single fields and call run.
class ScalarRoadCalls : public ::testing::Test {
protected:
    // Tests also call this in mid-body to restore planes, bytes, counts and the matrix marker. It
    // does not build a new context: alphaMode, singleBuffer, the user flags and the offsets keep
    // their last values, so a test must reset those itself.
    void SetUp() override {
        // A value for tests to look for: if it is still 3.0 after a call, no matrix was stored.
        c.matrix[0][0] = 3.0;
        // A pitch of 64 gives four rows in a 256-byte plane. Eight pixels of 32-bit data fill 32
        // bytes of a row, which leaves half of it as padding that must stay unchanged.
        for (int i = 0; i < 4; ++i) {
            c.srcPlanes[i] = src[i];
            c.dstPlanes[i] = dst[i];
            c.srcPitches[i] = c.dstPitches[i] = 64;
        }
        for (auto& plane : dst)
            for (uint8_t& b : plane) b = 0xA5;
        for (auto& plane : src)
            for (uint8_t& b : plane) b = 0x40;
        c.width = 8;
        c.lines = 2;
    }
    // Scans all four planes in full, padding and unused rows included, for the fill byte set in
    // SetUp.
    bool untouched() const {
        for (const auto& plane : dst)
            for (uint8_t b : plane)
                if (b != 0xA5) return false;
        return true;
    }
    // Sets the pair and calls the scalar conversion on the context itself. Everything else in the
    // context carries over from one run to the next.
    int32_t run(int s, int d) {
        c.srcFormat = s;
        c.dstFormat = d;
        return c.convertScalar();
    }

    uint8_t src[4][256];
    uint8_t dst[4][256];
    EngineContext c;
};

TEST_F(ScalarRoadCalls, NegativeCountsAndMissingPlanes) {
    // The sample covers a packed destination, an alpha fill, a planar destination, a two-step copy
    // and a 10-bit kernel, so the checks on counts are tried on different kinds of call.
    for (const Pair& pair : std::vector<Pair>{{kFmtRgb32, kFmtUyvy},
                                              {kFmtUyvy, kFmtRgb32},
                                              {kFmtRgb32, kFmtPlanar420},
                                              {kFmtUyvyAlpha, kFmtUyvyAlpha},
                                              {kFmtUyvy, kFmtUyvy10_601}}) {
        SCOPED_TRACE(testing::Message() << pair.first << ">" << pair.second);
        // The same code reports a negative width and a negative line count. Each is restored
        // before the next is tried, so one bad value is tested at a time.
        c.width = -8;
        EXPECT_EQ(run(pair.first, pair.second), kEngineNegativeWidth);
        c.width = 8;
        c.lines = -2;
        EXPECT_EQ(run(pair.first, pair.second), kEngineNegativeWidth);
        c.lines = 2;
        EXPECT_TRUE(untouched());
        EXPECT_EQ(c.matrix[0][0], 3.0);  // nothing built
    }
    // Two faults at once, to fix the order of the checks: the missing plane must win over the
    // negative width.
    c.width = -1;
    c.dstPlanes[0] = nullptr;
    EXPECT_EQ(run(kFmtRgb32, kFmtUyvy), kEngineMissingPlane);  // before the width
    c.width = 8;
    c.dstPlanes[0] = dst[0];

    // A slot the pair's kernel or second step hands on is missing.
    c.srcPlanes[3] = nullptr;
    // The source alpha is needed by the main kernel here. In the next call the main copy uses slot
    // 0 alone, and the missing plane concerns the second step.
    EXPECT_EQ(run(kFmtUyvyAlpha, kFmtRgb32), kEngineMissingPlane);
    EXPECT_EQ(run(kFmtUyvyAlpha, kFmtUyvyAlpha),
              kEngineMissingPlane);  // the alpha copy after the pairs
    c.srcPlanes[3] = src[3];
    // Now the destination alpha is missing: first for a pair that fills it in a second step, then
    // for one whose kernel writes it directly.
    c.dstPlanes[3] = nullptr;
    EXPECT_EQ(run(kFmtUyvy, kFmtUyvyAlpha), kEngineMissingPlane);  // the fill
    EXPECT_EQ(run(kFmtRgb32, kFmtUyvyAlphaPremul), kEngineMissingPlane);
    c.dstPlanes[3] = dst[3];
    // Slot 2 is the Cr plane. Planar 4:2:0 needs it while the planes are separate, but the same
    // call succeeds once singleBuffer says that everything lies behind slot 0.
    c.dstPlanes[2] = nullptr;
    EXPECT_EQ(run(kFmtRgb32, kFmtPlanar420), kEngineMissingPlane);
    c.singleBuffer = 1;  // one buffer in slot 0
    EXPECT_EQ(run(kFmtRgb32, kFmtPlanar420), kEngineDone);
    // The flag has to be cleared again, since the next call must show that this pair does without
    // slot 2 on ordinary planes.
    c.singleBuffer = 0;
    EXPECT_EQ(run(kFmtUyvy, kFmtBlock422), kEngineDone);  // Block422's chroma is behind slot 1
    c.dstPlanes[2] = dst[2];
}

TEST_F(ScalarRoadCalls, TenBitPackingOfAWidthItCannotPackFails) {
    for (const Pair& pair :
         std::vector<Pair>{{kFmtUyvy, kFmtUyvy10_601}, {kFmtUyvy709, kFmtUyvy10}}) {
        // None of these is a multiple of 8. Width 12 matters most: it is even and made of whole
        // groups of 4, yet it must still be refused.
        for (int32_t width : {1, 7, 9, 12, 15}) {
            c.width = width;
            EXPECT_EQ(run(pair.first, pair.second), kEngineBadSetting) << width;
            EXPECT_TRUE(untouched());
        }
        // The smallest width that is accepted, run with the same context to show that the width
        // alone caused the refusals.
        c.width = 8;
        EXPECT_EQ(run(pair.first, pair.second), kEngineDone);
        EXPECT_FALSE(untouched());
        // Puts the fill byte back, as the second pair's refusals are again checked with
        // untouched().
        SetUp();
    }
    // The worked example: (Cb 128, Y 16, Cr 128, Y 235) packs into 00 02 01 20 EB.
    const uint8_t pair[4] = {128, 16, 128, 235};
    // Eight pixels take 16 source bytes, the pattern four times over. Scaled to 10 bits by four,
    // the values are 512, 64, 512 and 940. Placed at bits 0, 10, 20 and 30 of a little-endian
    // 40-bit group, they give the five bytes expected below.
    for (int i = 0; i < 16; ++i) src[0][i] = pair[i % 4];
    c.width = 8;
    c.lines = 1;
    ASSERT_EQ(run(kFmtUyvy, kFmtUyvy10_601), kEngineDone);
    const uint8_t want[5] = {0x00, 0x02, 0x01, 0x20, 0xEB};
    // Four groups of 5 bytes make 20.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(dst[0][i], want[i % 5]) << i;
    // The byte right after the last group still has the fill value, so packing stops at the exact
    // end.
    EXPECT_EQ(dst[0][20], 0xA5);
}

TEST_F(ScalarRoadCalls, AlphaModeOfTheClippedRgbSources) {
    // Opaque mode makes every alpha 255; the others' mode is not handed on.
    for (int i = 0; i < 32; i += 4) src[0][i + 3] = 9;
    // The mode stays set for both conversions below: the clipped source obeys it and turns alpha 9
    // into 255, while the unclipped source keeps its 9.
    c.alphaMode = kAlphaOpaque;
    ASSERT_EQ(run(kFmtRgb32Clip, kFmtYuva32), kEngineDone);
    for (int i = 0; i < 32; i += 4) EXPECT_EQ(dst[0][i + 3], 255) << i;
    ASSERT_EQ(run(kFmtRgb32, kFmtYuva32), kEngineDone);
    for (int i = 0; i < 32; i += 4) EXPECT_EQ(dst[0][i + 3], 9) << i;

    // A mode the kernel has no treatment for: refused after the kind is stored.
    ColourMatrix kind2 = {};
    ColourOffsets kind2Offsets = {};
    // The source is studio-range RGB going to BT.601, so this is the kind whose first coefficient
    // must be found in the context after the refusal.
    buildMatrixForKind(kind2, kind2Offsets, kMatrixStudioRgbToYcbcr601, false, 12);
    for (int32_t mode : {7, -1, 100}) {
        // Puts the marker 3.0 back in the matrix for each mode. Without that, the coefficient left
        // by the previous round would pass the check even if nothing had been stored this time.
        SetUp();
        c.alphaMode = mode;
        EXPECT_EQ(run(kFmtRgb32StudioClip, kFmtYuva32), kEngineBadSetting) << mode;
        EXPECT_TRUE(untouched());
        EXPECT_EQ(c.matrix[0][0], kind2[0][0]);
    }
}

TEST_F(ScalarRoadCalls, CallerMatrixAndOffsets) {
    // Halves the three colour channels and keeps alpha as it is, which makes the results easy to
    // work out by hand and unlike those of a real colour matrix.
    const double mine[4][4] = {{0.5, 0, 0, 0}, {0, 0.5, 0, 0}, {0, 0, 0.5, 0}, {0, 0, 0, 1}};
    ColourMatrix kind3 = {};
    ColourOffsets kind3Offsets = {};
    // What the road would build for this pair by itself, kept as the reference for the values it
    // has to fill in.
    buildMatrixForKind(kind3, kind3Offsets, kMatrixFullRgbToYcbcr601, false, 12);

    // A matrix without offsets: the kind's offsets are stored, the matrix stays.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) c.matrix[r][k] = mine[r][k];
    c.hasUserMatrix = 1;
    ASSERT_EQ(run(kFmtRgb32, kFmtYuva32Luma), kEngineDone);
    // The caller's coefficient survives. The offset below is the kind's: 128 to centre the chroma,
    // plus 0.5 for rounding.
    EXPECT_EQ(c.matrix[1][1], 0.5);
    EXPECT_EQ(c.offsets[1][0], 128.5);
    // Source bytes 0x40: Y = 0.5 x 64 + 16.5, Cb = Cr = 0.5 x 64 + 128.5, A = 64.5.
    EXPECT_EQ(dst[0][0], 48);
    // The sums end in a half that truncation drops: 32 + 16.5 = 48.5 gives 48, 32 + 128.5 = 160.5
    // gives 160, and 64.5 gives 64.
    EXPECT_EQ(dst[0][1], 160);
    EXPECT_EQ(dst[0][2], 160);
    EXPECT_EQ(dst[0][3], 64);

    // Offsets without a matrix: the kind's matrix is stored, the offsets stay.
    c.hasUserMatrix = 0;
    // The offsets already hold the kind's values from the run above. Only this one is changed, so
    // it reveals whether the road overwrites them.
    c.hasUserOffsets = 1;
    c.offsets[1][0] = 3.0;
    ASSERT_EQ(run(kFmtRgb32, kFmtYuva32Luma), kEngineDone);
    // The coefficient was 0.5 before this call, so equality with the reference shows that the
    // matrix was stored anew.
    EXPECT_EQ(c.matrix[1][1], kind3[1][1]);
    EXPECT_EQ(c.offsets[1][0], 3.0);

    // Both: nothing is built, the context holds what the caller gave.
    c.hasUserMatrix = 1;
    // Another marker. The rest of the matrix and offsets are left from the earlier runs, so the
    // checks below confirm that the one changed entry and its neighbours all stay as they were.
    c.matrix[0][0] = 0.25;
    ASSERT_EQ(run(kFmtRgb32, kFmtYuva32Luma), kEngineDone);
    EXPECT_EQ(c.matrix[0][0], 0.25);
    EXPECT_EQ(c.matrix[1][1], kind3[1][1]);
    EXPECT_EQ(c.offsets[1][0], 3.0);
    EXPECT_EQ(c.offsets[1][1], kind3Offsets[1][1]);

    // A copy stores the identity kind: the identity and the rounding halves.
    c.hasUserMatrix = c.hasUserOffsets = 0;
    // With no width there are no pixels to convert, yet the call succeeds and still stores the
    // kind. Both user flags must be cleared first, or the caller's matrix or offsets would be
    // kept.
    c.width = 0;
    ASSERT_EQ(run(kFmtRgb32, kFmtRgb32), kEngineDone);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(c.matrix[r][k], r == k ? 1.0 : 0.0);
    // These halves are the rounding term of the second offset row. The identity kind adds nothing
    // else to it.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(c.offsets[1][k], 0.5);
}

TEST_F(ScalarRoadCalls, SameBytesOnEveryProcessorClass) {
    std::vector<uint8_t> first;
    // Runs the same conversion under two processor caps. The second round also sets disableMmxExt,
    // so neither the cap nor that flag may change what the scalar road writes.
    for (int32_t cpuClass : {kCpuMmx, kCpuSse2}) {
        setCpuClassCapForTests(cpuClass);
        // Refills the destination, so both rounds start from the same bytes, and bytes outside the
        // picture compare equal as well.
        SetUp();
        // The product wraps at 256: index 37 gives 259, stored as 3. As 7 is odd, all 256 bytes of
        // the plane are different.
        for (int i = 0; i < 256; ++i) src[0][i] = uint8_t(i * 7);
        c.disableMmxExt = uint8_t(cpuClass == kCpuSse2);
        ASSERT_EQ(run(kFmtRgb32, kFmtUyvy), kEngineDone);
        // Takes the whole plane, padding included. The first round supplies the reference, and the
        // second is compared with it.
        std::vector<uint8_t> bytes(dst[0], dst[0] + 256);
        if (first.empty())
            first = bytes;
        else
            EXPECT_EQ(bytes, first);
    }
    // The cap outlives this test, so it is set explicitly at the end for whatever runs next.
    setCpuClassCapForTests(kCpuSse2);
}

// ---------------------------------------------------------------------------
// End to end through EngineContext::convert on pictures.
PictureFormat formatOf(int32_t w, int32_t h, int32_t model, int32_t sampling, int32_t order,
                       int32_t planar) {
    // Fixes the arguments that these tests have in common. A test that needs another colour
    // standard sets the field on the result, as the BT.709 one does.
    return PictureFormat(w, h, model, sampling, order, planar, 0, 0, 0, 1.0f, 0);
}

uint8_t* pixelAt(const Picture& p, uint32_t plane, int32_t x, int32_t y, int32_t bytes) {
    // The row offset is computed as ptrdiff_t, so a large or negative pitch multiplies correctly.
    // With 4 bytes per pixel, pixel (2, 1) lies one pitch plus 8 bytes past the start of the
    // plane.
    return p.planeData(plane) + ptrdiff_t(y) * p.planePitch(plane) + x * bytes;
}

TEST(ScalarRoadColours, Rgb32WhiteAndBlackToPlanar420InStudioRange) {
    PictureFormat rgbFormat = formatOf(8, 4, kColourRgb, kSampling4444, kOrderNone, 0);
    PictureFormat yuvFormat = formatOf(8, 4, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    Picture rgb(&rgbFormat, 16, 16), yuv(&yuvFormat, 16, 16);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            // The edge lies at x = 4, on a boundary between 2x2 chroma blocks, so no chroma sample
            // covers both colours.
            const uint8_t v = x < 4 ? 255 : 0;  // white on the left, black on the right
            uint8_t* px = pixelAt(rgb, 0, x, y, 4);
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
    const PictureView src(&rgb), dst(&yuv);
    EngineContext c;
    // This goes through the full entry point, which works out both format codes from the pictures.
    // The two asserts that follow make sure the intended pair was tested.
    ASSERT_EQ(c.convert(&src, &dst, kPathScalar, nullptr, nullptr), kEngineDone);
    ASSERT_EQ(c.srcFormat, kFmtRgb32);
    ASSERT_EQ(c.dstFormat, kFmtPlanar420);
    // Full-range 255 becomes studio white 235, and 0 becomes studio black 16.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(*pixelAt(yuv, 0, x, y, 1), x < 4 ? 235 : 16) << x << "," << y;
    // Chroma is halved both ways, so 8x4 pixels give 4x2 samples. Black and white have no colour,
    // which puts every sample at the neutral 128.
    for (uint32_t plane : {1u, 2u})
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(*pixelAt(yuv, plane, x, y, 1), 128);
}

TEST(ScalarRoadColours, UyvyStudioWhiteAndBlackToFullRangeRgb32) {
    PictureFormat uyvyFormat = formatOf(4, 2, kColourYuv, kSampling422, kOrderChromaFirst, 0);
    PictureFormat rgbFormat = formatOf(4, 2, kColourRgb, kSampling4444, kOrderNone, 0);
    Picture uyvy(&uyvyFormat, 16, 16), rgb(&rgbFormat, 16, 16);
    for (int32_t y = 0; y < 2; ++y) {
        // The first row is studio white and the second studio black, so a result with its rows
        // swapped would fail.
        const uint8_t luma = y == 0 ? 235 : 16;
        // Counts pairs of pixels: pair 1 starts at pixel 2, which is 4 bytes into the row. Its
        // bytes are Cb, Y, Cr, Y.
        for (int32_t pair = 0; pair < 2; ++pair) {
            uint8_t* u = pixelAt(uyvy, 0, 2 * pair, y, 2);
            u[0] = u[2] = 128;
            u[1] = u[3] = luma;
        }
    }
    const PictureView src(&uyvy), dst(&rgb);
    EngineContext c;
    // The source has no alpha, so the destination's must come from this setting. It is made before
    // convert because the road reads it during the call.
    c.setAlphaFill(200);
    ASSERT_EQ(c.convert(&src, &dst, kPathScalar, nullptr, nullptr), kEngineDone);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const uint8_t* px = pixelAt(rgb, 0, x, y, 4);
            // The range is stretched here: (235 - 16) x 255 / 219 = 255 and (16 - 16) x 255 / 219
            // = 0. Neutral chroma adds nothing, so the three colour bytes are equal.
            const uint8_t v = y == 0 ? 255 : 0;
            EXPECT_EQ(px[0], v);
            EXPECT_EQ(px[1], v);
            EXPECT_EQ(px[2], v);
            EXPECT_EQ(px[3], 200);  // the alpha fill
        }
}

TEST(ScalarRoadColours, Bt709GreyKeepsItsLevelsIntoBt601) {
    PictureFormat f709 = formatOf(4, 1, kColourYuv, kSampling422, kOrderChromaFirst, 0);
    // This field is the only difference between the two formats, and it turns the conversion into
    // a change of matrix instead of a copy.
    f709.matrixStandard = kMatrixBt709;
    PictureFormat f601 = formatOf(4, 1, kColourYuv, kSampling422, kOrderChromaFirst, 0);
    Picture a(&f709, 16, 16), b(&f601, 16, 16);
    // Four pixels with neutral chroma and lumas 100, 180, 16 and 128's neighbour 235. Going
    // between the standards mixes chroma into luma, so with no chroma present each level must come
    // through exactly.
    const uint8_t grey[8] = {128, 100, 128, 180, 128, 16, 128, 235};
    uint8_t* const in = a.planeData(0);
    // Ends the test before the loop writes through a null pointer if the picture has no storage.
    ASSERT_NE(in, nullptr);
    for (int i = 0; i < 8; ++i) in[i] = grey[i];
    const PictureView src(&a), dst(&b);
    EngineContext c;
    ASSERT_EQ(c.convert(&src, &dst, kPathScalar, nullptr, nullptr), kEngineDone);
    // Needed because the expected output equals the input: if the source were taken for BT.601, a
    // plain copy would pass the loop below without testing the matrix.
    ASSERT_EQ(c.srcFormat, kFmtUyvy709);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.planeData(0)[i], grey[i]) << i;
}

}  // namespace
}  // namespace tlx
