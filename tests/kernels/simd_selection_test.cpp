/*
 * Tests the path from a processor class and a disable byte to a running kernel. simdChoice turns
 * the two into a SimdChoice, and the select functions turn that into kernel pointers with a
 * useMmxExt byte. The first two tests only compare flags and pointers, calling no kernel, so they
 * go through the classes whatever the machine is. The last one calls what was selected and
 * therefore keeps to the classes that forEachCpuClass hands it.
 */
#include <gtest/gtest.h>

#include "cpu/cpu_info.h"
#include "engine/engine_format.h"
#include "kernels/simd/planar420_rgb32.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd/rgb_planar420.h"
#include "kernels/simd/simd_choice.h"
#include "kernels/simd/uyvy_rgb32.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

using simd::SimdChoice;
using simd::simdChoice;

TEST(SimdChoice, FlagBytesFollowTheClassAndTheSwitch)
{
    struct Case {
        int32_t cpuClass;
        uint8_t disable;
        uint8_t useMmxExt, useSse;
        bool sse2;
    };
    // A nonzero disable clears useMmxExt and useSse but leaves sse2 alone: kCpuSse2 goes from 1,
    // 1, true to 0, 0, true. The row with 7 expects the same as the row with 1, so the byte is not
    // limited to 0 and 1.
    const Case cases[] = {
        {kCpuMmx, 0, 0, 0, false}, {kCpuMmxExt, 0, 1, 0, false}, {kCpuSse, 0, 1, 1, false},
        {kCpuSse2, 0, 1, 1, true}, {kCpuMmx, 1, 0, 0, false},    {kCpuMmxExt, 1, 0, 0, false},
        {kCpuSse, 1, 0, 0, false}, {kCpuSse2, 1, 0, 0, true},    {kCpuSse2, 7, 0, 0, true},
    };
    for (const Case& t : cases) {
        const SimdChoice c = simdChoice(t.cpuClass, t.disable);
        // The casts to int print disable as a number; a uint8_t would go to the stream as a
        // character.
        EXPECT_EQ(t.useMmxExt, c.useMmxExt)
            << "class " << t.cpuClass << ", disable " << int(t.disable);
        EXPECT_EQ(t.useSse, c.useSse) << "class " << t.cpuClass << ", disable " << int(t.disable);
        EXPECT_EQ(t.sse2, c.sse2) << "class " << t.cpuClass << ", disable " << int(t.disable);
    }
}

TEST(SimdChoice, EachClassSelectsItsKernels)
{
    // Stepping with ++ relies on the class constants being consecutive integers in ascending
    // order; a gap would test a value that names no class.
    for (int32_t cls = kCpuMmx; cls <= kCpuSse2; ++cls) {
        for (uint8_t disable : {0, 1}) {
            SCOPED_TRACE("class " + std::to_string(cls) + ", disable " + std::to_string(disable));
            const SimdChoice c = simdChoice(cls, disable);
            // kCpuMmx expects 0 either way, while kCpuSse expects 1 with disable 0 and 0 with
            // disable 1.
            const uint8_t ext = cls >= kCpuMmxExt && !disable ? 1 : 0;

            const auto toPlanar = simd::selectRgb32ToPlanar420(c);
            EXPECT_EQ(toPlanar.planes, kernRgb32ToPlanar420Mmx);
            EXPECT_EQ(toPlanar.flat, kernRgb32ToPlanar420FlatMmx);
            EXPECT_EQ(toPlanar.useMmxExt, ext);
            const auto fromRgb24 = simd::selectRgb24ToPlanar420(c);
            EXPECT_EQ(fromRgb24.planes, kernRgb24ToPlanar420Mmx);
            EXPECT_EQ(fromRgb24.flat, nullptr);
            EXPECT_EQ(fromRgb24.useMmxExt, ext);

            // The class alone decides here: sse2 survives disable, so kCpuSse2 keeps the Alt
            // kernels even when useMmxExt drops to 0.
            const auto toRgb = simd::selectPlanar420ToRgb32(c);
            EXPECT_EQ(toRgb.planes,
                      cls == kCpuSse2 ? kernPlanar420ToRgb32AltMmx : kernPlanar420ToRgb32Mmx);
            EXPECT_EQ(toRgb.flat, cls == kCpuSse2 ? kernPlanar420ToRgb32AltFlatMmx
                                                  : kernPlanar420ToRgb32FlatMmx);
            EXPECT_EQ(toRgb.useMmxExt, ext);

            // One of the two pointers is set and the other is null. Beside the SSE2 kernel
            // useMmxExt is 0 even with disable 0, where the choice itself carries 1.
            const auto fromUyvy = simd::selectUyvyToRgb32(c);
            EXPECT_EQ(fromUyvy.sse2, cls == kCpuSse2 ? kernUyvyToRgb32Sse2 : nullptr);
            EXPECT_EQ(fromUyvy.mmx, cls == kCpuSse2 ? nullptr : kernUyvyToRgb32Mmx);
            EXPECT_EQ(fromUyvy.useMmxExt, cls == kCpuSse2 ? 0 : ext);

            const auto toUyvy = simd::selectRgb32ToUyvy(c);
            EXPECT_EQ(toUyvy.sse2, cls == kCpuSse2 ? kernRgb32ToUyvySse2 : nullptr);
            EXPECT_EQ(toUyvy.mmx, cls == kCpuSse2 ? nullptr : kernRgb32ToUyvyMmx);
            EXPECT_EQ(toUyvy.useMmxExt, cls == kCpuSse2 ? 0 : ext);
        }
    }
}

// Through the engine's processor record, capped to each class this machine
// can reach: the selected kernels run, and where a class changes the bytes
// they are the bytes of that class's kernel. RGB32 to UYVY: G 255 under a
// luma weight of 1 is 255 from the SSE2 kernel, 254 from the MMX one. UYVY
// to RGB32: a blue weight on Cr reaches the MMX kernel only.
TEST(SimdChoice, CappedClassesReachTheirOwnKernels)
{
    ASSERT_FALSE(reachableClasses().empty());
    forEachCpuClass([](int32_t cls) {
        const SimdChoice c = simdChoice(cls, 0);

        Matrix luma = identityMatrix();
        luma.o[1][0] = luma.o[1][2] = 128.5;
        luma.o[1][1] = 16.5;
        const KernelCoefs toUyvyCoefs = coefsFor(kFmtRgb32, kFmtUyvy, luma);
        std::vector<uint32_t> white(16, 0xFFFFFFFFu);
        std::vector<uint8_t> pairs(32);
        // One snapshot, taken before the first kernel runs, serves all three state checks below.
        // MMX registers share storage with the x87 stack, so a kernel that returned without
        // releasing them would upset later floating-point code.
        const CpuState before = captureCpuState();
        simd::selectRgb32ToUyvy(c)(reinterpret_cast<const uint8_t*>(white.data()), pairs.data(), 16,
                                   1, 64, 32, toUyvyCoefs);
        EXPECT_TRUE(cpuStateClean(before));
        EXPECT_EQ(cls == kCpuSse2 ? 255 : 254, pairs[1]);

        // Cr 240 lies 112 above its base, so a weight of 0.5 adds about 56 to blue. Y 160 alone
        // gives about 168, so the sum stays below 255 and saturation cannot hide the difference.
        Matrix blueOnCr = defaultMatrix(kFmtUyvy, kFmtRgb32);
        blueOnCr.m[0][2] = 0.5;
        const KernelCoefs fromUyvyCoefs = coefsFor(kFmtUyvy, kFmtRgb32, blueOnCr);
        std::vector<uint32_t> grey(8, 0xA0F0A080u);  // Cb 128, Y 160, Cr 240, Y 160
        std::vector<uint32_t> rgb(16);
        simd::selectUyvyToRgb32(c)(reinterpret_cast<const uint8_t*>(grey.data()),
                                   reinterpret_cast<uint8_t*>(rgb.data()), 16, 1, 32, 64,
                                   fromUyvyCoefs, 255);
        EXPECT_TRUE(cpuStateClean(before));
        const KernelCoefs plain = coefsFor(kFmtUyvy, kFmtRgb32, defaultMatrix(kFmtUyvy, kFmtRgb32));
        std::vector<uint32_t> reference(16);
        // The reference comes from the MMX kernel in every class, with the unmodified transform
        // and flag 0, the value a kCpuMmx choice carries. The SSE2 kernel must match it despite
        // the extra weight, and the MMX kernel must not.
        kernUyvyToRgb32Mmx(reinterpret_cast<const uint8_t*>(grey.data()),
                           reinterpret_cast<uint8_t*>(reference.data()), 16, 1, 32, 64, plain, 255,
                           0);
        if (cls == kCpuSse2)
            EXPECT_EQ(reference, rgb);
        else
            EXPECT_NE(reference, rgb);

        // Two lines of 16 pixels share one line of 8 chroma samples. This part checks the
        // processor state alone, not the pixels. Unlike the two selections called directly above,
        // this one is used through its planes pointer, so useMmxExt has to be passed by hand.
        std::vector<uint8_t> luma420(32, 100), cb(8, 90), cr(8, 200), out(128);
        const uint8_t* const planes[4] = {luma420.data(), cb.data(), cr.data(), nullptr};
        const int32_t pitches[4] = {16, 8, 8, 0};
        const auto toRgb = simd::selectPlanar420ToRgb32(c);
        toRgb.planes(planes, out.data(), 16, 2, pitches, 64,
                     coefsFor(kFmtPlanar420, kFmtRgb32, defaultMatrix(kFmtPlanar420, kFmtRgb32)),
                     toRgb.useMmxExt);
        EXPECT_TRUE(cpuStateClean(before));
    });
}

}  // namespace
}  // namespace tlx::test
