// The SIMD road with recording stand-ins for its kernels: which kernel runs
// per pair and processor class, what it is handed, the steps that follow,
// and the order of the road's answers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/simd_road_table.h"
#include "kernels/simd/call_settings.h"
#include "support/fake_kernels.h"
#include "support/processor_state.h"

namespace tlx {
namespace {

using test::FakeSimdKernels;
using test::KernelCall;
using test::kFenceCall;
using Pair = std::pair<int, int>;

// Expected kernel sequences are written as one string with blanks between names. Splitting keeps
// their order, so "kernCopyRows32Mmx kernFillRows8" compares as two calls, copy first, and a
// swapped order fails.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The road's pair list by source, as the road's contract states it (140
// pairs).
struct SourcePairs {
    int src;
    std::vector<int> dsts;
};

// Typed out apart from the road's own table, so a row lost or gained there shows up as a
// difference. A new conversion has to be entered here, in kSelections below and in the count that
// HoldsExactlyThePairList expects.
const SourcePairs kPairList[] = {
    {kFmtRgb32,
     {kFmtRgb32, kFmtYuva32, kFmtUyvy, kFmtPlanar420, kFmtPlanar422, kFmtPlanar420Interlaced,
      kFmtPlanar411, kFmtRgb24, kFmtYuy2, kFmtBlock422, kFmtRgb32Premul, kFmtUyvyAlphaPremul,
      kFmtUyvyAlpha, kFmtUyvy709, kFmtUyvyAlpha709, kFmtUyvyAlphaPremul709, kFmtYuva32_709}},
    {kFmtYuva32, {kFmtRgb32, kFmtYuva32, kFmtUyvy, kFmtRgb32Studio, kFmtUyvyAlpha}},
    {kFmtUyvy,
     {kFmtRgb32, kFmtYuva32, kFmtUyvy, kFmtRgb32Studio, kFmtPlanar420, kFmtPlanar422, kFmtRgb24,
      kFmtYuy2, kFmtBlock422, kFmtRgb32Premul, kFmtUyvyAlphaPremul, kFmtUyvyAlpha, kFmtUyvyGrey,
      kFmtUyvy709}},
    {kFmtRgb32Clip, {kFmtYuva32, kFmtRgb32Clip}},
    {kFmtRgb32StudioClip, {kFmtYuva32, kFmtRgb32StudioClip}},
    {kFmtRgb32Studio,
     {kFmtYuva32, kFmtUyvy, kFmtRgb32Studio, kFmtPlanar411, kFmtYuy2, kFmtBlock422,
      kFmtUyvyAlphaPremul, kFmtUyvyAlpha, kFmtUyvy709, kFmtUyvyAlpha709, kFmtUyvyAlphaPremul709,
      kFmtYuva32_709}},
    {kFmtPlanar420, {kFmtRgb32, kFmtUyvy, kFmtRgb32Studio, kFmtYuy2}},
    {kFmtPlanar422, {kFmtUyvy}},
    {kFmtPlanar420Interlaced, {kFmtRgb32, kFmtRgb32Studio}},
    {kFmtPlanar411, {kFmtRgb32, kFmtRgb32Studio}},
    {kFmtRgb24,
     {kFmtRgb32, kFmtUyvy, kFmtPlanar420, kFmtPlanar422, kFmtRgb24, kFmtYuy2, kFmtRgb32Premul,
      kFmtRgb32PremulUsage2, kFmtUyvy709}},
    {kFmtYuy2, {kFmtRgb32, kFmtUyvy, kFmtRgb32Studio, kFmtPlanar420, kFmtPlanar422, kFmtRgb24}},
    {kFmtBlock422, {kFmtUyvy}},
    {kFmtYuva32Luma, {kFmtYuva32Luma, kFmtUyvyAlpha}},
    {kFmtRgb32Premul,
     {kFmtRgb32, kFmtUyvy, kFmtRgb32Premul, kFmtUyvyAlphaPremul, kFmtUyvyAlpha, kFmtUyvy709,
      kFmtUyvyAlpha709}},
    {kFmtYuva32Premul, {kFmtYuva32Premul, kFmtUyvyAlphaPremul}},
    {kFmtUyvyAlphaPremul,
     {kFmtRgb32, kFmtUyvy, kFmtRgb32Studio, kFmtRgb32Premul, kFmtYuva32Premul, kFmtUyvyAlphaPremul,
      kFmtUyvyAlpha, kFmtUyvyAlphaGreyPremul, kFmtYuva32LumaPremul}},
    {kFmtUyvyAlpha,
     {kFmtRgb32, kFmtYuva32, kFmtUyvy, kFmtRgb32Studio, kFmtRgb24, kFmtYuva32Luma, kFmtRgb32Premul,
      kFmtUyvyAlphaPremul, kFmtUyvyAlpha, kFmtUyvyAlphaGrey}},
    {kFmtUyvyGrey, {kFmtUyvyGrey}},
    {kFmtUyvyAlphaGrey, {kFmtUyvyAlphaGrey}},
    {kFmtAlphaOnly, {kFmtAlphaOnly}},
    {kFmtUyvy709,
     {kFmtRgb32, kFmtUyvy, kFmtRgb32Studio, kFmtRgb24, kFmtRgb32Premul, kFmtUyvy709,
      kFmtUyvyAlpha709, kFmtUyvyAlphaPremul709, kFmtUyvyGrey709, kFmtYuva32_709}},
    {kFmtUyvyAlpha709,
     {kFmtRgb32, kFmtRgb32Studio, kFmtRgb24, kFmtUyvy709, kFmtUyvyAlpha709, kFmtUyvyAlphaPremul709,
      kFmtUyvyAlphaGrey709, kFmtYuva32_709}},
    {kFmtUyvyAlphaPremul709,
     {kFmtRgb32, kFmtRgb32Studio, kFmtUyvyAlpha709, kFmtUyvyAlphaPremul709,
      kFmtUyvyAlphaGreyPremul709}},
    {kFmtUyvyGrey709, {kFmtUyvyGrey709}},
    {kFmtUyvyAlphaGrey709, {kFmtUyvyAlphaGrey709}},
    {kFmtYuva32_709, {kFmtRgb32, kFmtRgb32Studio, kFmtUyvy709, kFmtUyvyAlpha709, kFmtYuva32_709}},
};

// A set drops repeats, so a pair entered twice above leaves fewer than 140 elements and the size
// check notices it.
std::set<Pair> pairList() {
    std::set<Pair> out;
    for (const SourcePairs& line : kPairList)
        for (int dst : line.dsts) out.insert({line.src, dst});
    return out;
}

// The kernels each pair runs: on class 4, on classes 1 to 3 (empty: the
// same), and on class 3 with SSE allowed where that differs. Alpha fill 255,
// straight destination, alpha mode 0.
struct Selection {
    // The strings are picked in a fixed order: class4 is the start value, below replaces it under
    // class 4, and class3WithSse replaces either on class 3 with the switch off. UyvyAlphaPremul
    // into UyvyAlpha uses all three: Sse2 on class 4, Sse on class 3, and the plain kernel on
    // classes 1 and 2 or on class 3 with the switch on.
    std::vector<Pair> pairs;
    const char* class4;
    const char* below;
    const char* class3WithSse;
};

// Lets a row leave out the columns that don't differ. The tests read the first character of below
// and class3WithSse without a null check, so both must point at a string. The struct keeps the
// bare pointers, so the strings must outlive the table, as literals do.
Selection sel(std::vector<Pair> pairs, const char* class4, const char* below = "",
              const char* class3WithSse = "") {
    return Selection{std::move(pairs), class4, below, class3WithSse};
}

// Two names in one string mean two steps in that order, for instance the samples and then the
// alpha plane. A kernel's name doesn't tell its class: several Mmx kernels stand in the class 4
// column because no other kernel replaces them there, and kernUyvyAlphaToRgb32UnpremulSse runs on
// all four classes and learns through its last argument whether SSE may be used. Each pair may
// stand in one row only, which HoldsExactlyThePairList enforces.
const Selection kSelections[] = {
    sel({{kFmtRgb32Clip, kFmtYuva32}, {kFmtRgb32StudioClip, kFmtYuva32}},
        "kernRgb32ToYuva32KeepAlphaMmx"),
    sel({{kFmtPlanar420, kFmtRgb32}, {kFmtPlanar420, kFmtRgb32Studio}},
        "kernPlanar420ToRgb32AltMmx", "kernPlanar420ToRgb32Mmx"),
    sel({{kFmtPlanar420Interlaced, kFmtRgb32}, {kFmtPlanar420Interlaced, kFmtRgb32Studio}},
        "kernPlanar420InterlacedToRgb32Mmx"),
    sel({{kFmtPlanar411, kFmtRgb32}, {kFmtPlanar411, kFmtRgb32Studio}}, "kernPlanar411ToRgb32Mmx"),
    sel({{kFmtRgb32, kFmtPlanar420}}, "kernRgb32ToPlanar420Mmx"),
    sel({{kFmtRgb32, kFmtPlanar422}}, "kernRgb32ToPlanar422Mmx"),
    sel({{kFmtRgb32, kFmtPlanar420Interlaced}}, "kernRgb32ToPlanar420InterlacedMmx"),
    sel({{kFmtRgb32, kFmtPlanar411}, {kFmtRgb32Studio, kFmtPlanar411}}, "kernRgb32ToPlanar411Mmx"),
    sel({{kFmtRgb32, kFmtBlock422}, {kFmtRgb32Studio, kFmtBlock422}}, "kernRgb32ToBlock422Mmx"),
    sel({{kFmtRgb24, kFmtPlanar420}}, "kernRgb24ToPlanar420Mmx"),
    sel({{kFmtRgb24, kFmtPlanar422}}, "kernRgb24ToPlanar422Mmx"),
    sel({{kFmtRgb32, kFmtUyvy},
         {kFmtRgb32, kFmtUyvy709},
         {kFmtRgb32Studio, kFmtUyvy},
         {kFmtRgb32Studio, kFmtUyvy709},
         {kFmtRgb32Premul, kFmtUyvy},
         {kFmtRgb32Premul, kFmtUyvy709}},
        "kernRgb32ToUyvySse2", "kernRgb32ToUyvyMmx"),
    sel({{kFmtRgb32, kFmtYuy2}, {kFmtRgb32Studio, kFmtYuy2}}, "kernRgb32ToYuy2Mmx"),
    sel({{kFmtRgb24, kFmtUyvy}, {kFmtRgb24, kFmtUyvy709}}, "kernRgb24ToUyvyMmx"),
    sel({{kFmtRgb24, kFmtYuy2}}, "kernRgb24ToYuy2Mmx"),
    sel({{kFmtUyvy, kFmtRgb32},
         {kFmtUyvy, kFmtRgb32Studio},
         {kFmtUyvy, kFmtRgb32Premul},
         {kFmtUyvy709, kFmtRgb32},
         {kFmtUyvy709, kFmtRgb32Studio},
         {kFmtUyvy709, kFmtRgb32Premul}},
        "kernUyvyToRgb32Sse2", "kernUyvyToRgb32Mmx"),
    sel({{kFmtYuy2, kFmtRgb32}, {kFmtYuy2, kFmtRgb32Studio}}, "kernYuy2ToRgb32Sse2",
        "kernYuy2ToRgb32Mmx"),
    sel({{kFmtUyvy, kFmtRgb24},
         {kFmtUyvyAlpha, kFmtRgb24},
         {kFmtUyvy709, kFmtRgb24},
         {kFmtUyvyAlpha709, kFmtRgb24}},
        "kernUyvyToRgb24Sse2", "kernUyvyToRgb24Mmx"),
    sel({{kFmtYuy2, kFmtRgb24}}, "kernYuy2ToRgb24Sse2", "kernYuy2ToRgb24Mmx"),
    sel({{kFmtUyvy, kFmtUyvy709}, {kFmtUyvy709, kFmtUyvy}}, "kernUyvyToUyvyMatrixSse2",
        "kernUyvyToUyvyMatrixMmx"),
    sel({{kFmtUyvyAlphaPremul, kFmtRgb32},
         {kFmtUyvyAlphaPremul, kFmtRgb32Studio},
         {kFmtUyvyAlphaPremul709, kFmtRgb32},
         {kFmtUyvyAlphaPremul709, kFmtRgb32Studio}},
        "kernUyvyAlphaToRgb32UnpremulSse"),
    sel({{kFmtUyvyAlphaPremul, kFmtRgb32Premul},
         {kFmtUyvyAlpha, kFmtRgb32},
         {kFmtUyvyAlpha, kFmtRgb32Studio},
         {kFmtUyvyAlpha709, kFmtRgb32},
         {kFmtUyvyAlpha709, kFmtRgb32Studio}},
        "kernUyvyAlphaToRgb32Mmx"),
    sel({{kFmtUyvyAlpha, kFmtRgb32Premul}}, "kernUyvyAlphaToRgb32PremulMmx"),
    sel({{kFmtRgb32, kFmtUyvyAlpha},
         {kFmtRgb32, kFmtUyvyAlpha709},
         {kFmtRgb32Studio, kFmtUyvyAlpha},
         {kFmtRgb32Studio, kFmtUyvyAlpha709}},
        "kernRgb32ToUyvyAlphaMmx"),
    sel({{kFmtRgb32, kFmtUyvyAlphaPremul},
         {kFmtRgb32, kFmtUyvyAlphaPremul709},
         {kFmtRgb32Studio, kFmtUyvyAlphaPremul},
         {kFmtRgb32Studio, kFmtUyvyAlphaPremul709}},
        "kernRgb32ToUyvyAlphaPremulMmx"),
    sel({{kFmtRgb32Premul, kFmtUyvyAlpha}, {kFmtRgb32Premul, kFmtUyvyAlpha709}},
        "kernRgb32ToUyvyAlphaUnpremulSse"),
    sel({{kFmtRgb32, kFmtYuva32},
         {kFmtRgb32, kFmtYuva32_709},
         {kFmtYuva32, kFmtRgb32},
         {kFmtYuva32, kFmtRgb32Studio},
         {kFmtRgb32Studio, kFmtYuva32},
         {kFmtRgb32Studio, kFmtYuva32_709},
         {kFmtYuva32_709, kFmtRgb32},
         {kFmtYuva32_709, kFmtRgb32Studio}},
        "kernPacked32ToPacked32MatrixSse2", "kernPacked32ToPacked32MatrixMmx"),
    sel({{kFmtPlanar420, kFmtUyvy}}, "kernPlanar420ToUyvySse2", "kernPlanar420ToUyvy"),
    sel({{kFmtPlanar420, kFmtYuy2}}, "kernPlanar420ToYuy2Sse2", "kernPlanar420ToYuy2"),
    sel({{kFmtYuy2, kFmtPlanar420}}, "kernYuy2ToPlanar420Mmx"),
    sel({{kFmtYuy2, kFmtPlanar422}}, "kernYuy2ToPlanar422Sse2", "kernYuy2ToPlanar422Mmx"),
    sel({{kFmtUyvy, kFmtPlanar420}}, "kernUyvyToPlanar420Mmx"),
    sel({{kFmtUyvy, kFmtPlanar422}}, "kernUyvyToPlanar422Mmx"),
    sel({{kFmtUyvy, kFmtBlock422}}, "kernUyvyToBlock422Mmx"),
    sel({{kFmtBlock422, kFmtUyvy}}, "kernBlock422ToUyvyMmx"),
    sel({{kFmtPlanar422, kFmtUyvy}}, "kernPlanar422ToUyvyMmx"),
    sel({{kFmtUyvy, kFmtYuy2}, {kFmtYuy2, kFmtUyvy}}, "kernUyvyToYuy2Mmx"),
    sel({{kFmtYuva32, kFmtUyvy}, {kFmtYuva32_709, kFmtUyvy709}}, "kernYuva32ToUyvyMmx"),
    sel({{kFmtUyvy, kFmtYuva32}, {kFmtUyvy709, kFmtYuva32_709}}, "kernUyvyToYuva32Mmx"),
    sel({{kFmtUyvyAlphaPremul, kFmtYuva32Premul},
         {kFmtUyvyAlpha, kFmtYuva32},
         {kFmtUyvyAlpha709, kFmtYuva32_709}},
        "kernUyvyAlphaToYuva32Mmx"),
    sel({{kFmtYuva32, kFmtUyvyAlpha},
         {kFmtYuva32Premul, kFmtUyvyAlphaPremul},
         {kFmtYuva32_709, kFmtUyvyAlpha709}},
        "kernYuva32ToUyvyAlphaMmx"),
    sel({{kFmtYuva32Luma, kFmtUyvyAlpha}}, "kernYuva32LumaToUyvyAlphaMmx"),
    sel({{kFmtUyvyAlphaPremul, kFmtYuva32LumaPremul}, {kFmtUyvyAlpha, kFmtYuva32Luma}},
        "kernUyvyAlphaToYuva32LumaSse2"),
    sel({{kFmtRgb32, kFmtRgb24}}, "kernRgb32ToRgb24Mmx"),
    sel({{kFmtRgb24, kFmtRgb32}, {kFmtRgb24, kFmtRgb32PremulUsage2}}, "kernRgb24ToRgb32Mmx"),
    sel({{kFmtRgb32, kFmtRgb32Premul}}, "kernRgb32ToRgb32PremulMmx"),
    sel({{kFmtRgb32Premul, kFmtRgb32}}, "kernRgb32ToRgb32UnpremulSse2", "kernRgb32ToRgb32Unpremul"),
    sel({{kFmtUyvyAlpha, kFmtUyvyAlphaPremul}, {kFmtUyvyAlpha709, kFmtUyvyAlphaPremul709}},
        "kernUyvyAlphaToUyvyAlphaPremulMmx"),
    sel({{kFmtUyvyAlphaPremul, kFmtUyvyAlpha}, {kFmtUyvyAlphaPremul709, kFmtUyvyAlpha709}},
        "kernUyvyAlphaToUyvyAlphaUnpremulSse2", "kernUyvyAlphaToUyvyAlphaUnpremul",
        "kernUyvyAlphaToUyvyAlphaUnpremulSse"),
    sel({{kFmtUyvy, kFmtUyvyGrey},
         {kFmtUyvy709, kFmtUyvyGrey709},
         {kFmtUyvyGrey, kFmtUyvyGrey},
         {kFmtUyvyGrey709, kFmtUyvyGrey709}},
        "kernUyvyToUyvyGreyMmx"),
    sel({{kFmtRgb32, kFmtRgb32},
         {kFmtYuva32, kFmtYuva32},
         {kFmtRgb32Clip, kFmtRgb32Clip},
         {kFmtRgb32StudioClip, kFmtRgb32StudioClip},
         {kFmtRgb32Studio, kFmtRgb32Studio},
         {kFmtYuva32Luma, kFmtYuva32Luma},
         {kFmtRgb32Premul, kFmtRgb32Premul},
         {kFmtYuva32Premul, kFmtYuva32Premul},
         {kFmtYuva32_709, kFmtYuva32_709},
         {kFmtUyvy, kFmtUyvy},
         {kFmtUyvyAlphaPremul, kFmtUyvy},
         {kFmtUyvy709, kFmtUyvy709},
         {kFmtUyvyAlpha, kFmtUyvy},
         {kFmtUyvyAlpha709, kFmtUyvy709}},
        "kernCopyRows32StreamMmx", "kernCopyRows32Mmx"),
    sel({{kFmtRgb24, kFmtRgb24}, {kFmtAlphaOnly, kFmtAlphaOnly}}, "kernCopyRows8"),
    sel({{kFmtUyvyAlphaPremul, kFmtUyvyAlphaPremul},
         {kFmtUyvyAlpha, kFmtUyvyAlpha},
         {kFmtUyvyAlpha709, kFmtUyvyAlpha709},
         {kFmtUyvyAlphaPremul709, kFmtUyvyAlphaPremul709}},
        "kernCopyRows32StreamMmx kernCopyRows8", "kernCopyRows32Mmx kernCopyRows8"),
    sel({{kFmtUyvyAlphaPremul, kFmtUyvyAlphaGreyPremul},
         {kFmtUyvyAlpha, kFmtUyvyAlphaGrey},
         {kFmtUyvyAlphaGrey, kFmtUyvyAlphaGrey},
         {kFmtUyvyAlpha709, kFmtUyvyAlphaGrey709},
         {kFmtUyvyAlphaPremul709, kFmtUyvyAlphaGreyPremul709},
         {kFmtUyvyAlphaGrey709, kFmtUyvyAlphaGrey709}},
        "kernUyvyToUyvyGreyMmx kernCopyRows8"),
    sel({{kFmtUyvy, kFmtUyvyAlpha},
         {kFmtUyvy709, kFmtUyvyAlpha709},
         {kFmtUyvy, kFmtUyvyAlphaPremul},
         {kFmtUyvy709, kFmtUyvyAlphaPremul709}},
        "kernCopyRows32StreamMmx kernFillRows8", "kernCopyRows32Mmx kernFillRows8"),
    sel({{kFmtRgb24, kFmtRgb32Premul}}, "kernRgb24ToRgb32Mmx"),
};

// Makes a recognisable pointer value with no memory behind it. That works while the kernels merely
// record what they are handed. A test that runs a real kernel must first put real buffers into the
// slots that kernel uses.
uint8_t* fakeAddress(uintptr_t a) { return reinterpret_cast<uint8_t*>(a); }
// Turns a pointer into the integer type of the recorded arguments, so that addresses, sizes and
// pitches can be compared in a single vector.
intptr_t w(const void* p) { return reinterpret_cast<intptr_t>(p); }

// The fixture holds a filled-in context and the recording kernels. gtest builds a new fixture for
// each test, so settings don't leak between tests, but within one test everything written to the
// context, including the matrix the road stores back, lasts from one run to the next.
class SimdRoad : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            // The slots lie 0x1000 apart and the destinations start at 0x200000, so a recorded
            // address tells both side and slot: 0x203000 is destination slot 3.
            c.srcPlanes[i] = fakeAddress(0x100000 + 0x1000 * uintptr_t(i));
            c.dstPlanes[i] = fakeAddress(0x200000 + 0x1000 * uintptr_t(i));
        }
        // All eight pitches differ, so a pitch taken from the wrong slot or side can't pass by
        // chance. The destination ones are negative, which also shows that the sign survives on
        // the way to the kernel.
        const int32_t srcPitches[4] = {400, 200, 204, 100};
        const int32_t dstPitches[4] = {-800, -400, -404, -200};
        for (int i = 0; i < 4; ++i) {
            c.srcPitches[i] = srcPitches[i];
            c.dstPitches[i] = dstPitches[i];
        }
        // Both sizes are odd so that rounding shows: 37 pixels make 18 whole pairs for the 4:2:2
        // copies, and 5 lines have 3 lines of 4:2:0 chroma.
        c.width = 37;
        c.lines = 5;
    }

    // Sets the class cap on every run, since haveClass and earlier runs leave their own behind.
    // Clearing drops the recorded calls only: a kernel taken out with fakes.remove stays out,
    // which OrderOfTheAnswers depends on. The context isn't reset, so matrix, offsets, fill and
    // mode carry over from the run before.
    int32_t run(int src, int dst, int32_t cpuClass, uint8_t disable = 0) {
        setCpuClassCapForTests(cpuClass);
        c.srcFormat = src;
        c.dstFormat = dst;
        c.disableMmxExt = disable;
        fakes.clear();
        return c.convertSimd();
    }

    // The only kernel call of the last run.
    const KernelCall& kernelCall(size_t index = 0) {
        size_t seen = 0;
        // Fences are recorded in the same list but don't advance the index, so index 1 is the
        // second step whether or not a fence stands between the two. Read the result before the
        // next run, which clears the record it refers to.
        for (const KernelCall& k : fakes.calls())
            if (k.id != kFenceCall && seen++ == index) return k;
        // This failure doesn't end the test, so something must still be returned. The static empty
        // call outlives the function, which a local one would not.
        ADD_FAILURE() << "no kernel call " << index;
        static const KernelCall none{};
        return none;
    }

    // These repeat the addresses SetUp computes for slots 0 and 3 and must change along with it.
    // Slot 0 holds the packed samples and slot 3 the separate alpha plane.
    const intptr_t s0 = w(fakeAddress(0x100000)), s3 = w(fakeAddress(0x103000));
    const intptr_t d0 = w(fakeAddress(0x200000)), d3 = w(fakeAddress(0x203000));
    FakeSimdKernels fakes;
    EngineContext c;
};

// The cap can lower the reported class but not raise it, so it is first lifted to the top to read
// what the machine really has. Without this check, a class 4 case on a class 2 machine would be
// compared with the kernels of class 2. The cap stays lifted afterwards, and run() sets it anew.
bool haveClass(int32_t cpuClass) {
    setCpuClassCapForTests(kCpuSse2);
    return engineCpuInfo().getCpuClass() >= cpuClass;
}

TEST(SimdRoadTable, HoldsExactlyThePairList) {
    std::set<Pair> want = pairList();
    // An assertion that stops the test, because the comparisons below mean nothing if the list
    // itself has the wrong size.
    ASSERT_EQ(want.size(), 140u);
    // Rgb32Premul into UyvyAlphaPremul has no kernel that writes its destination layout.
    want.erase({kFmtRgb32Premul, kFmtUyvyAlphaPremul});
    // Tries all 101 x 101 combinations of codes, whether or not a format has that code, so a table
    // row outside the list fails just like an absent one.
    for (int s = 0; s <= 100; ++s)
        for (int d = 0; d <= 100; ++d)
            EXPECT_EQ(findSimdRow(s, d) != nullptr, want.count({s, d}) == 1) << s << ">" << d;

    // A multiset keeps repeats, so a pair that stands in two rows of kSelections fails here. With
    // a set it would go unnoticed, and the kernel test would check it against two expectations.
    std::multiset<Pair> selected;
    for (const Selection& sel : kSelections)
        for (const Pair& p : sel.pairs) selected.insert(p);
    EXPECT_EQ(selected, std::multiset<Pair>(want.begin(), want.end()));
}

TEST_F(SimdRoad, KernelPerProcessorClassAndSwitch) {
    // Counting upwards relies on the class constants being consecutive, from kCpuMmx as 1 to
    // kCpuSse2 as 4.
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        if (!haveClass(cpuClass)) continue;
        for (uint8_t disable = 0; disable <= 1; ++disable) {
            for (const Selection& sel : kSelections) {
                const char* want = sel.class4;
                // The order of these two tests matters. Class 3 first takes the string for the
                // lower classes, and the SSE string then replaces it if the switch is off. The
                // other way round, the SSE kernel would be overwritten again wherever both are
                // given.
                if (cpuClass < kCpuSse2 && *sel.below) want = sel.below;
                if (cpuClass == kCpuSse && !disable && *sel.class3WithSse) want = sel.class3WithSse;
                for (const Pair& p : sel.pairs) {
                    EXPECT_EQ(run(p.first, p.second, cpuClass, disable), kEngineDone);
                    // The names leave out fences, so the same string holds on class 1, where none
                    // is issued, and on the classes that stream.
                    EXPECT_EQ(fakes.names(), words(want)) << p.first << ">" << p.second << " class "
                                                          << cpuClass << " switch " << int(disable);
                }
            }
        }
    }
}

// Each conversion below was picked because its kernel takes the byte in question as the last
// argument, which is why looking at the end of the recorded words is enough.
TEST_F(SimdRoad, ProcessorBytes) {
    // useMmxExt on class 2 and up, useSse on class 3 and up, both off with the
    // switch; the SSE2 byte on class 4 whatever the switch says.
    struct Case {
        int32_t cpuClass;
        uint8_t disable;
        intptr_t useMmxExt, useSse, useSse2;
    } cases[] = {{kCpuMmx, 0, 0, 0, 0},  {kCpuMmxExt, 0, 1, 0, 0}, {kCpuSse, 0, 1, 1, 0},
                 {kCpuSse2, 0, 1, 1, 1}, {kCpuSse, 1, 0, 0, 0},    {kCpuSse2, 1, 0, 0, 1}};
    for (const Case& k : cases) {
        if (!haveClass(k.cpuClass)) continue;
        SCOPED_TRACE(testing::Message() << "class " << k.cpuClass << " switch " << int(k.disable));
        ASSERT_EQ(run(kFmtRgb32, kFmtYuy2, k.cpuClass, k.disable), kEngineDone);  // P + K + X
        EXPECT_EQ(kernelCall().words.back(), k.useMmxExt);
        // The same pair runs the same kernel on all four classes, so only the byte changes between
        // the cases. The next two pairs are chosen in the same way.
        ASSERT_EQ(run(kFmtYuy2, kFmtPlanar420, k.cpuClass, k.disable), kEngineDone);  // PD + S
        EXPECT_EQ(kernelCall().words.back(), k.useSse);
        ASSERT_EQ(run(kFmtUyvyAlphaPremul, kFmtRgb32, k.cpuClass, k.disable),
                  kEngineDone);  // AS + K + S
        EXPECT_EQ(kernelCall().words.back(), k.useSse);
        ASSERT_EQ(run(kFmtUyvyAlpha, kFmtYuva32Luma, k.cpuClass, k.disable),
                  kEngineDone);  // AS + the SSE2 byte
        EXPECT_EQ(kernelCall().words.back(), k.useSse2);
    }
}

// The shape letters in the notes can be read off the cases. P is source, destination, width, lines
// and the two pitches; K is the coefficient block, F the alpha fill and X the useMmxExt byte. PS
// and PD pass a whole array of planes and pitches for the source or destination, while AS, AD and
// AA add the alpha plane of the source, the destination or both.
TEST_F(SimdRoad, ArgumentsPerShape) {
    // A value that no other argument has, so a 77 in the record can only be the fill.
    c.alphaFill = 77;
    // Planar kernels are handed the addresses of the context's own plane and pitch arrays, not the
    // values in them, so these words must equal the array addresses exactly.
    const intptr_t sp = w(c.srcPlanes), spp = w(c.srcPitches);
    const intptr_t dp = w(c.dstPlanes), dpp = w(c.dstPitches);
    const intptr_t W = 37, L = 5;
    // One pair can appear on two classes because another kernel with another shape runs there.
    // Uyvy into Rgb32 ends with the fill 77 on class 4, while the MMX kernel of class 1 takes a
    // useMmxExt byte after it, here 0.
    struct Case {
        Pair pair;
        int32_t cpuClass;
        std::vector<intptr_t> words;
        bool coefs;
    } cases[] = {
        // P + K + X, P + K, P + K + F, P + K + F + X
        {{kFmtRgb32, kFmtYuy2}, kCpuMmxExt, {s0, d0, W, L, 400, -800, 1}, true},
        {{kFmtRgb32, kFmtUyvy}, kCpuSse2, {s0, d0, W, L, 400, -800}, true},
        {{kFmtUyvy, kFmtRgb32}, kCpuSse2, {s0, d0, W, L, 400, -800, 77}, true},
        {{kFmtUyvy, kFmtRgb32}, kCpuMmx, {s0, d0, W, L, 400, -800, 77, 0}, true},
        // PS + K + X, PD + K + X, PS, PD + X, PS + X
        {{kFmtPlanar420, kFmtRgb32}, kCpuMmxExt, {sp, d0, W, L, spp, -800, 1}, true},
        {{kFmtRgb32, kFmtPlanar420}, kCpuMmx, {s0, dp, W, L, 400, dpp, 0}, true},
        {{kFmtPlanar420, kFmtUyvy}, kCpuSse2, {sp, d0, W, L, spp, -800}, false},
        {{kFmtUyvy, kFmtPlanar422}, kCpuMmxExt, {s0, dp, W, L, 400, dpp, 1}, false},
        {{kFmtBlock422, kFmtUyvy}, kCpuMmxExt, {sp, d0, W, L, spp, -800, 1}, false},
        // AS + K + X, AD + K + X, AS + X, AD + X, AS, AA + X, AA
        {{kFmtUyvyAlpha, kFmtRgb32}, kCpuMmxExt, {s0, s3, d0, W, L, 400, 100, -800, 1}, true},
        {{kFmtRgb32, kFmtUyvyAlpha}, kCpuMmxExt, {s0, d0, d3, W, L, 400, -800, -200, 1}, true},
        {{kFmtUyvyAlpha, kFmtYuva32}, kCpuMmxExt, {s0, s3, d0, W, L, 400, 100, -800, 1}, false},
        {{kFmtYuva32, kFmtUyvyAlpha}, kCpuMmx, {s0, d0, d3, W, L, 400, -800, -200, 0}, false},
        {{kFmtUyvyAlphaPremul, kFmtYuva32LumaPremul},
         kCpuSse,
         {s0, s3, d0, W, L, 400, 100, -800, 0},
         false},
        {{kFmtUyvyAlpha, kFmtYuva32Luma}, kCpuSse2, {s0, s3, d0, W, L, 400, 100, -800, 1}, false},
        {{kFmtUyvyAlpha, kFmtUyvyAlphaPremul},
         kCpuMmxExt,
         {s0, s3, d0, d3, W, L, 400, 100, -800, -200, 1},
         false},
        {{kFmtUyvyAlphaPremul, kFmtUyvyAlpha},
         kCpuSse2,
         {s0, s3, d0, d3, W, L, 400, 100, -800, -200},
         false},
        // P + F + X, P + X
        {{kFmtUyvy, kFmtYuy2}, kCpuMmxExt, {s0, d0, W, L, 400, -800, 77, 1}, false},
        {{kFmtRgb32, kFmtRgb24}, kCpuMmxExt, {s0, d0, W, L, 400, -800, 1}, false},
        // The copies count 32-bit units (one per 4:2:2 pair) or bytes.
        {{kFmtRgb32, kFmtRgb32}, kCpuSse2, {s0, d0, W, L, 400, -800}, false},
        {{kFmtRgb32, kFmtRgb32}, kCpuMmxExt, {s0, d0, W, L, 400, -800, 1, 1}, false},
        {{kFmtRgb32, kFmtRgb32}, kCpuMmx, {s0, d0, W, L, 400, -800, 0, 1}, false},
        {{kFmtUyvy, kFmtUyvy}, kCpuSse2, {s0, d0, W / 2, L, 400, -800}, false},
        {{kFmtRgb24, kFmtRgb24}, kCpuMmx, {s0, d0, 3 * W, L, 400, -800}, false},
        {{kFmtAlphaOnly, kFmtAlphaOnly}, kCpuMmx, {s0, d0, W, L, 400, -800}, false},
    };
    for (const Case& k : cases) {
        if (!haveClass(k.cpuClass)) continue;
        SCOPED_TRACE(testing::Message()
                     << k.pair.first << ">" << k.pair.second << " class " << k.cpuClass);
        ASSERT_EQ(run(k.pair.first, k.pair.second, k.cpuClass), kEngineDone);
        // Looks at the first kernel of the run. The arguments of later steps are checked in
        // StepsOnTheDestination.
        EXPECT_EQ(kernelCall().words, k.words);
        EXPECT_EQ(kernelCall().hasCoefs, k.coefs);
    }
}

TEST_F(SimdRoad, CoefficientBlockOfThePair) {
    // Planar 4:2:0 into RGB32 takes the matrix column by column; the context
    // keeps it row by row.
    ASSERT_EQ(run(kFmtPlanar420, kFmtRgb32, kCpuMmx), kEngineDone);
    const KernelCoefs& k = kernelCall().coefs;
    // The coefficients are the matrix times 8192, so 1.0 becomes the 8192 in the last corner. Rows
    // and columns are swapped against the context: c.matrix[0][1] is 4769 / 4096, and its 9538
    // stands at coef[1][0], while coef[0][1] holds the -3210 of another row.
    const int16_t want[4][4] = {
        {16526, -3210, 0, 0}, {9538, 9538, 9538, 0}, {0, -6660, 13074, 0}, {0, 0, 0, 8192}};
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) EXPECT_EQ(k.coef[r][col], want[r][col]);
    EXPECT_EQ(k.preOffset[1], -256);
    // Comparing doubles for equality is sound here, because dividing a small integer by 4096, a
    // power of two, is exact.
    EXPECT_EQ(c.matrix[0][0], 8263.0 / 4096);
    EXPECT_EQ(c.matrix[0][1], 4769.0 / 4096);
    // The block also carries the matrix as doubles, and that copy keeps the context's order; only
    // the integer coefficients are turned round.
    EXPECT_EQ(k.matrix[0][1], c.matrix[0][1]);

    // A caller matrix reaches the kernel; the pair's offsets are stored back.
    c.hasUserMatrix = 1;
    // With all elements equal, the check holds whichever way round the kernel takes the matrix:
    // 0.25 x 8192 = 2048 at every place.
    for (auto& row : c.matrix)
        for (double& e : row) e = 0.25;
    ASSERT_EQ(run(kFmtRgb32, kFmtUyvy, kCpuSse2), kEngineDone);
    EXPECT_EQ(kernelCall().coefs.coef[2][1], 2048);
    // The caller's matrix replaces the pair's matrix but not its offsets. The context keeps 128.5
    // as a double, and the kernel's integer field receives 128.
    EXPECT_EQ(c.offsets[1][0], 128.5);
    EXPECT_EQ(kernelCall().coefs.postOffset[0], 128);
}

TEST_F(SimdRoad, EqualCodesBuildNoMatrix) {
    // A marker that no default matrix of this pair would leave in place, so finding it afterwards
    // shows that nothing was written.
    c.matrix[0][1] = 7.0;
    ASSERT_EQ(run(kFmtUyvy, kFmtUyvy, kCpuMmx), kEngineDone);
    EXPECT_EQ(c.matrix[0][1], 7.0);
    EXPECT_EQ(c.offsets[1][0], 0.0);
    // Both runs end in a plain row copy, so what decides is whether the two format codes are
    // equal, not whether the kernel needs a matrix. Here the marker gives way to the 0.0 of the
    // default matrix.
    ASSERT_EQ(run(kFmtUyvyAlphaPremul, kFmtUyvy, kCpuMmx),
              kEngineDone);  // different codes: the defaults go in
    EXPECT_EQ(c.matrix[0][1], 0.0);
    EXPECT_EQ(c.offsets[1][0], 0.5);
}

// With all planes in one buffer, pairs with a planar side switch to a Flat kernel if there is one
// and otherwise keep the usual kernel. The class still counts: Planar420 into Rgb32 takes the Alt
// form on class 4 and the plain form on class 1.
TEST_F(SimdRoad, SingleBufferVariants) {
    c.singleBuffer = 1;
    struct Case {
        Pair pair;
        int32_t cpuClass;
        const char* name;
    } cases[] = {
        {{kFmtPlanar420, kFmtRgb32}, kCpuSse2, "kernPlanar420ToRgb32AltFlatMmx"},
        {{kFmtPlanar420, kFmtRgb32Studio}, kCpuMmx, "kernPlanar420ToRgb32FlatMmx"},
        {{kFmtPlanar420Interlaced, kFmtRgb32Studio},
         kCpuSse2,
         "kernPlanar420InterlacedToRgb32FlatMmx"},
        {{kFmtRgb32, kFmtPlanar420}, kCpuMmx, "kernRgb32ToPlanar420FlatMmx"},
        {{kFmtRgb32, kFmtPlanar420Interlaced}, kCpuMmx, "kernRgb32ToPlanar420InterlacedFlatMmx"},
        {{kFmtRgb32Studio, kFmtPlanar411}, kCpuMmx, "kernRgb32ToPlanar411FlatMmx"},
        {{kFmtUyvy, kFmtPlanar420}, kCpuSse2, "kernUyvyToPlanar420FlatMmx"},
        {{kFmtUyvy, kFmtPlanar422}, kCpuMmx, "kernUyvyToPlanar422FlatMmx"},
        {{kFmtPlanar411, kFmtRgb32}, kCpuMmx, "kernPlanar411ToRgb32Mmx"},  // no variant
    };
    for (const Case& k : cases) {
        if (!haveClass(k.cpuClass)) continue;
        ASSERT_EQ(run(k.pair.first, k.pair.second, k.cpuClass), kEngineDone);
        EXPECT_EQ(fakes.names(), words(k.name));
    }
    // The variants take plane 0 and pitch 0 of the planar side.
    ASSERT_EQ(run(kFmtUyvy, kFmtPlanar420, kCpuMmx), kEngineDone);
    // The third-to-last and last-but-one words show the difference in shape: the usual planar
    // kernel would get the address of the pitch array where this one gets -800, and the plane
    // array where this one gets d0.
    EXPECT_EQ(kernelCall().words, (std::vector<intptr_t>{s0, d0, 37, 5, 400, -800, 0}));
}

TEST_F(SimdRoad, StepsOnTheDestination) {
    // The alpha plane is copied, filled, or the samples premultiplied by a fill below 255.
    ASSERT_EQ(run(kFmtUyvyAlphaPremul, kFmtUyvyAlphaPremul, kCpuMmx), kEngineDone);
    // The samples are copied as 37 / 2 = 18 units of 32 bits. The alpha plane then goes as 37
    // single bytes, with the pitches of slot 3 instead of slot 0.
    EXPECT_EQ(kernelCall(0).words, (std::vector<intptr_t>{s0, d0, 18, 5, 400, -800, 0, 1}));
    EXPECT_EQ(kernelCall(1).words, (std::vector<intptr_t>{s3, d3, 37, 5, 100, -200}));

    c.alphaFill = 255;
    // A fill of 255 is full opacity, which premultiplying would leave unchanged, so the run ends
    // after the fill.
    ASSERT_EQ(run(kFmtUyvy, kFmtUyvyAlphaPremul, kCpuMmxExt), kEngineDone);
    EXPECT_EQ(fakes.names(), words("kernCopyRows32Mmx kernFillRows8"));
    EXPECT_EQ(kernelCall(1).words, (std::vector<intptr_t>{d3, 37, 5, -200, 255}));
    c.alphaFill = 128;
    // The third step works in place: destination planes and pitches are passed as source and
    // destination alike. It must come after the fill, because the alpha it multiplies by is the
    // 128 just written to d3.
    ASSERT_EQ(run(kFmtUyvy, kFmtUyvyAlphaPremul, kCpuMmxExt), kEngineDone);
    EXPECT_EQ(fakes.names(),
              words("kernCopyRows32Mmx kernFillRows8 kernUyvyAlphaToUyvyAlphaPremulMmx"));
    EXPECT_EQ(kernelCall(1).words.back(), 128);
    EXPECT_EQ(kernelCall(2).words,
              (std::vector<intptr_t>{d0, d3, d0, d3, 37, 5, -800, -200, -800, -200, 1}));

    c.alphaFill = 255;
    ASSERT_EQ(run(kFmtRgb24, kFmtRgb32Premul, kCpuMmx), kEngineDone);
    EXPECT_EQ(fakes.names(), words("kernRgb24ToRgb32Mmx"));
    // The lower end of the range: a fill of 0 still counts as below 255. Rgb32Premul keeps its
    // alpha inside the packed pixel, so this step gets d0 twice and no alpha plane.
    c.alphaFill = 0;
    ASSERT_EQ(run(kFmtRgb24, kFmtRgb32Premul, kCpuMmx), kEngineDone);
    EXPECT_EQ(fakes.names(), words("kernRgb24ToRgb32Mmx kernRgb32ToRgb32PremulMmx"));
    EXPECT_EQ(kernelCall(1).words, (std::vector<intptr_t>{d0, d0, 37, 5, -800, -800, 0}));
}

// Uyvy has nowhere to store alpha, so when a premultiplied result is asked for, the samples are
// multiplied by the source alpha during the conversion. Otherwise the alpha is dropped and the
// samples are merely copied.
TEST_F(SimdRoad, PremultipliedDestinationOfUyvyAlphaIntoUyvy) {
    for (const Pair& p :
         std::vector<Pair>{{kFmtUyvyAlpha, kFmtUyvy}, {kFmtUyvyAlpha709, kFmtUyvy709}}) {
        c.dstPremultiplied = 1;
        ASSERT_EQ(run(p.first, p.second, kCpuMmxExt), kEngineDone);
        EXPECT_EQ(fakes.names(), words("kernUyvyAlphaToUyvyAlphaPremulMmx"));
        // No destination alpha plane.
        EXPECT_EQ(kernelCall().words,
                  (std::vector<intptr_t>{s0, s3, d0, 0, 37, 5, 400, 100, -800, 0, 1}));
        c.dstPremultiplied = 0;
        ASSERT_EQ(run(p.first, p.second, kCpuMmxExt), kEngineDone);
        EXPECT_EQ(fakes.names(), words("kernCopyRows32Mmx"));
    }
}

TEST_F(SimdRoad, AlphaModeChoosesTheKernel) {
    // The index is the alpha mode, so the order of the names is part of the expectation, and a new
    // mode goes at the end together with the loop's upper limit.
    const char* const names[] = {
        "kernRgb32ToYuva32KeepAlphaMmx",  "kernRgb32ToYuva32InvertAlphaMmx",
        "kernRgb32ToYuva32PremulMmx",     "kernRgb32ToYuva32InvertPremulMmx",
        "kernRgb32ToYuva32BlendBlackMmx", "kernRgb32ToYuva32BlendWhiteMmx",
        "kernRgb32ToYuva32OpaqueMmx"};
    for (int32_t mode = 0; mode <= 6; ++mode) {
        c.alphaMode = mode;
        ASSERT_EQ(run(kFmtRgb32StudioClip, kFmtYuva32, kCpuMmx), kEngineDone);
        EXPECT_EQ(fakes.names(), words(names[mode]));
    }
    // The nearest values outside 0 to 6 on either side.
    for (int32_t mode : {7, -1}) {
        c.alphaMode = mode;
        // The loop above already stored this pair's matrix, so the field is spoiled first; finding
        // 1799 / 4096 later proves that this run wrote it.
        c.matrix[0][0] = 5.0;
        // The matrix is built and stored, then no kernel runs.
        EXPECT_EQ(run(kFmtRgb32Clip, kFmtYuva32, kCpuMmx), kEngineBadSetting);
        EXPECT_TRUE(fakes.calls().empty());
        EXPECT_EQ(c.matrix[0][0], 1799.0 / 4096);
    }
    // Other pairs ignore the mode.
    EXPECT_EQ(run(kFmtRgb32, kFmtYuva32, kCpuMmx), kEngineDone);
    EXPECT_EQ(fakes.names(), words("kernPacked32ToPacked32MatrixMmx"));
}

// Gives several reasons to refuse at once and takes them away one by one, so each answer shows
// which check comes first: plane 0, then the sizes, then the pair, then the slots and kernels the
// pair needs, then the transform.
TEST_F(SimdRoad, OrderOfTheAnswers) {
    // Holds after any refusal that comes before the matrix is built: no kernel was called, and the
    // context still has the marker 3.0 and the zero offset.
    const auto untouched = [&] {
        EXPECT_TRUE(fakes.calls().empty());
        EXPECT_EQ(c.matrix[0][0], 3.0);
        EXPECT_EQ(c.offsets[1][0], 0.0);
    };
    c.matrix[0][0] = 3.0;

    // Plane, width and pair are all unusable here, and the plane is reported.
    c.srcPlanes[0] = nullptr;
    c.width = -1;
    EXPECT_EQ(run(kFmtPlanar422, kFmtPlanar411, kCpuMmx), kEngineMissingPlane);
    untouched();
    c.srcPlanes[0] = fakeAddress(0x100000);
    EXPECT_EQ(run(kFmtPlanar422, kFmtPlanar411, kCpuMmx), kEngineNegativeWidth);
    c.width = 37;
    c.lines = -1;
    // A negative line count shares its answer with a negative width.
    EXPECT_EQ(run(kFmtPlanar422, kFmtPlanar411, kCpuMmx), kEngineNegativeWidth);
    c.lines = 5;
    // Plane and sizes are in order now, so the pair itself is what gets refused.
    EXPECT_EQ(run(kFmtPlanar422, kFmtPlanar411, kCpuMmx), kEngineUnsupportedPair);
    EXPECT_EQ(run(kFmtUnknown, kFmtRgb32, kCpuMmx), kEngineUnsupportedPair);
    EXPECT_EQ(run(kFmtRgb32Premul, kFmtUyvyAlphaPremul, kCpuMmx), kEngineUnsupportedPair);
    untouched();

    // A slot the pair's kernel or steps use is missing.
    c.srcPlanes[3] = nullptr;
    EXPECT_EQ(run(kFmtUyvyAlpha, kFmtRgb32, kCpuMmx), kEngineMissingPlane);
    EXPECT_EQ(run(kFmtUyvyAlphaPremul, kFmtUyvyAlphaPremul, kCpuMmx),
              kEngineMissingPlane);  // the alpha copy after the copy
    EXPECT_EQ(run(kFmtUyvy, kFmtUyvyAlpha, kCpuMmx),
              kEngineDone);  // the fill reads no source alpha
    c.srcPlanes[3] = fakeAddress(0x103000);
    c.dstPlanes[2] = nullptr;
    EXPECT_EQ(run(kFmtRgb32, kFmtPlanar420, kCpuMmx), kEngineMissingPlane);
    EXPECT_EQ(run(kFmtRgb32, kFmtBlock422, kCpuMmx), kEngineDone);  // Block422 uses slots 0 and 1
    c.dstPlanes[2] = fakeAddress(0x202000);
    // The runs that succeeded stored their own matrix and offsets, so the markers have to be put
    // back before the next refusals are checked.
    c.matrix[0][0] = 3.0;
    c.offsets[1][0] = 0.0;
    fakes.clear();
    untouched();

    // A kernel that has not landed: declined before anything is built.
    fakes.remove(SimdKernel::kernRgb32ToUyvyMmx);
    // What counts is the kernel chosen for the class, not the pair as a whole: the same pair still
    // converts on class 4, where the SSE2 kernel runs.
    EXPECT_EQ(run(kFmtRgb32, kFmtUyvy, kCpuMmx), kEngineUnsupportedPair);
    untouched();
    if (haveClass(kCpuSse2)) {
        EXPECT_EQ(run(kFmtRgb32, kFmtUyvy, kCpuSse2), kEngineDone);
    }
    c.matrix[0][0] = 3.0;
    c.offsets[1][0] = 0.0;
    // The copy that comes first is still available, yet it must not run. All steps are looked up
    // before any of them starts, so a refusal never leaves a half-written destination.
    fakes.remove(SimdKernel::kernFillRows8);  // a later step counts too
    EXPECT_EQ(run(kFmtUyvy, kFmtUyvyAlpha, kCpuMmx), kEngineUnsupportedPair);
    untouched();

    // A caller transform the block cannot hold.
    c.hasUserMatrix = 1;
    // NaN has no integer coefficient. It also differs from itself, so the marker check can't be
    // used here and isnan takes its place.
    c.matrix[0][0] = NAN;
    EXPECT_EQ(run(kFmtUyvy, kFmtRgb32, kCpuMmx), kEngineUnsupportedPair);
    EXPECT_TRUE(fakes.calls().empty());
    EXPECT_TRUE(std::isnan(c.matrix[0][0]));

    c.matrix[0][0] = 1.0;
    // A width of 0 isn't refused or cut short: the kernel is called with 0 and has to cope with
    // it.
    c.width = 0;
    EXPECT_EQ(run(kFmtUyvy, kFmtRgb32, kCpuMmx), kEngineDone);
    EXPECT_EQ(kernelCall().words[2], 0);
}

TEST_F(SimdRoad, FenceAndEmptyMmxStateAfterEveryKernel) {
    fakes.dirtyMmxInKernels(true);
    ASSERT_EQ(run(kFmtUyvyAlphaPremul, kFmtUyvyAlphaPremul, kCpuMmx), kEngineDone);
    EXPECT_TRUE(test::x87StackEmpty());
    for (const KernelCall& k : fakes.calls())
        EXPECT_NE(k.id, kFenceCall);  // no streaming on class 1
    // Streaming stores are weakly ordered, and a fence makes them visible before later stores. The
    // record must read kernel, fence, kernel, fence, so the samples are fenced before the alpha
    // copy begins instead of once at the end.
    for (int32_t cpuClass : {kCpuMmxExt, kCpuSse2}) {
        if (!haveClass(cpuClass)) continue;
        ASSERT_EQ(run(kFmtUyvyAlphaPremul, kFmtUyvyAlphaPremul, cpuClass), kEngineDone);
        EXPECT_TRUE(test::x87StackEmpty());
        // Stops the test if the count is wrong, since the lines below index the list up to 3.
        ASSERT_EQ(fakes.calls().size(), 4u);
        EXPECT_NE(fakes.calls()[0].id, kFenceCall);
        EXPECT_EQ(fakes.calls()[1].id, kFenceCall);
        EXPECT_NE(fakes.calls()[2].id, kFenceCall);
        EXPECT_EQ(fakes.calls()[3].id, kFenceCall);
    }
}

// What the kernel of a call is told about its stores.
bool gStreamed = false;
// The parameter list must match the shape of the kernel it stands in for, here P + K. The setting
// is read inside the kernel because it applies only while the road is calling it.
void recordStores(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, KernelCoefs) {
    gStreamed = simd::streamsThisCall();
}
// The same for the shape PS + K + X, with plane and pitch arrays for the source and the trailing
// useMmxExt byte.
void recordStoresPlanar(const uint8_t* const[4], uint8_t*, int32_t, int32_t, const int32_t[4],
                        int32_t, KernelCoefs, uint8_t) {
    gStreamed = simd::streamsThisCall();
}

TEST_F(SimdRoad, StreamsOnlyFramesLargerThanTheLastLevelCache) {
    if (!haveClass(kCpuSse2)) GTEST_SKIP() << "needs the SSE2 kernels";
    setSimdKernelForTests(SimdKernel::kernRgb32ToUyvySse2, RoadKernel(&recordStores));
    setSimdKernelForTests(SimdKernel::kernPlanar420ToRgb32AltMmx, RoadKernel(&recordStoresPlanar));
    // Five lines: Rgb32 400 and Uyvy 800 bytes each (6000); planar 4:2:0 luma
    // 400 a line and chroma 200 and 204 on three lines, into 800 (7212).
    struct Case {
        // The size counts whole pitches without their sign, on both sides: 5 x (400 + 800) = 6000,
        // and 5 x 400 + 3 x 200 + 3 x 204 + 5 x 800 = 7212. The comparison is strict, so a frame
        // exactly as large as the cache doesn't stream.
        int src, dst;
        uint64_t cache;
        bool streamed;
    } cases[] = {{kFmtRgb32, kFmtUyvy, 0, true},         {kFmtRgb32, kFmtUyvy, 5999, true},
                 {kFmtRgb32, kFmtUyvy, 6000, false},     {kFmtRgb32, kFmtUyvy, 1u << 30, false},
                 {kFmtPlanar420, kFmtRgb32, 7211, true}, {kFmtPlanar420, kFmtRgb32, 7212, false}};
    for (const Case& k : cases) {
        const uint64_t detected = setLastLevelCacheBytesForTests(k.cache);
        // Starts from the opposite of the expected value, so a run in which the recorder is never
        // called fails instead of passing on a leftover.
        gStreamed = !k.streamed;
        EXPECT_EQ(run(k.src, k.dst, kCpuSse2), kEngineDone);
        // Restored before the checks, so the machine's real cache size is back in place for later
        // tests whatever they find.
        setLastLevelCacheBytesForTests(detected);
        EXPECT_EQ(gStreamed, k.streamed) << k.src << ">" << k.dst << " cache " << k.cache;
        // The choice holds for the call only.
        EXPECT_TRUE(simd::streamsThisCall());
    }
}

TEST_F(SimdRoad, LandedKernelsConvert) {
    // The road's own scalar steps: copy Rgb24 lines (3 x width bytes).
    fakes.useRealKernel(SimdKernel::kernCopyRows8);
    // Real memory this time, as the real kernel reads and writes through these pointers. The
    // destination starts as zeros, so any byte written outside the lines can be seen.
    uint8_t src[2][12], dst[2][16] = {};
    // Numbers the source bytes 1 to 24 across both lines. None is 0, so a copied byte can't be
    // mistaken for an untouched one.
    for (int i = 0; i < 24; ++i) src[i / 12][i % 12] = uint8_t(i + 1);
    c.srcPlanes[0] = src[0];
    c.dstPlanes[0] = dst[0];
    c.srcPitches[0] = 12;
    c.dstPitches[0] = 16;
    // Three pixels make 9 bytes, less than either pitch, so each line has bytes that must be left
    // alone.
    c.width = 3;
    c.lines = 2;
    // No haveClass check is needed, because this pair runs kernCopyRows8 on all four classes.
    ASSERT_EQ(run(kFmtRgb24, kFmtRgb24, kCpuSse2), kEngineDone);
    // Bytes 0 to 8 must equal the source and bytes 9 to 15 must still be 0. A copy of the full
    // source pitch would bring over 12 bytes and fail at x = 9.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(dst[y][x], x < 9 ? src[y][x] : 0) << y << "," << x;
}

}  // namespace
}  // namespace tlx
