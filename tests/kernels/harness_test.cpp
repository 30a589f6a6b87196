// The harness must see what it is there to see: stray writes, reads past
// either end of a plane, leftover MMX state, changed control words.
#include <gtest/gtest.h>

#include "support/kernel_harness.h"

namespace tlx::test {
namespace {

TEST(Harness, StrayWritesAroundLinesAreReported) {
    Rng rng = Rng::forTest();
    for (bool bottomUp : {false, true}) {
        GuardedPlane plane(12, 3, 4, Placement{bottomUp, Anchor::Start, 8, 4}, rng);
        EXPECT_TRUE(plane.intact("plane"));
        plane.line(1)[12] ^= 1;  // one past the end of a middle line
        EXPECT_FALSE(plane.intact("plane"));
        plane.line(1)[12] ^= 1;
        EXPECT_TRUE(plane.intact("plane"));
        plane.line(0)[-1] ^= 1;  // one before line 0
        EXPECT_FALSE(plane.intact("plane"));
    }
}

TEST(Harness, PitchSignFollowsTheOrientation) {
    Rng rng = Rng::forTest();
    GuardedPlane down(8, 4, 4, Placement{false}, rng);
    GuardedPlane up(8, 4, 4, Placement{true}, rng);
    EXPECT_GT(down.pitch(), 0);
    EXPECT_LT(up.pitch(), 0);
    EXPECT_EQ(up.pitch() % 4, 0);
    EXPECT_LT(up.line(3), up.line(0));
}

TEST(HarnessDeathTest, ReadsPastEitherEndFault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Rng rng = Rng::forTest();
    GuardedPlane end(10, 2, 1, Placement{false, Anchor::End}, rng);
    GuardedPlane start(10, 2, 1, Placement{false, Anchor::Start, 0}, rng);
    volatile uint8_t sink = 0;
    EXPECT_DEATH(sink = end.line(1)[10], "");
    EXPECT_DEATH(sink = start.line(0)[-1], "");
    sink = end.line(1)[9];
    sink = start.line(0)[0];
    (void)sink;
}

TEST(Harness, SeedsReplay) {
    Rng a(42), b(42), c(43);
    for (int i = 0; i < 100; ++i) {
        const uint32_t v = a.next();
        EXPECT_EQ(v, b.next());
        EXPECT_NE(v, c.next());
    }
    EXPECT_EQ(Rng::forTest().next(), Rng::forTest().next());
}

TEST(Harness, CasesCoverEveryWidthAndLineCount) {
    Rng rng = Rng::forTest();
    const std::vector<KernelCase> cases = kernelCases(rng, 70, 5);
    EXPECT_EQ(cases.size(), 71u * 6u);
    int bottomUp = 0, start = 0;
    for (const KernelCase& c : cases) {
        bottomUp += c.placement.bottomUp;
        start += c.placement.anchor == Anchor::Start;
    }
    EXPECT_GT(bottomUp, 100);
    EXPECT_GT(start, 100);
}

TEST(Harness, LeftoverMmxStateAndControlChangesAreReported) {
    CpuState before = captureCpuState();
    EXPECT_TRUE(cpuStateClean(before));
    asm volatile("pxor %%mm0, %%mm0" ::: "memory");
    EXPECT_FALSE(cpuStateClean(before));
    asm volatile("emms");
    EXPECT_TRUE(cpuStateClean(before));
    uint32_t mxcsr = before.mxcsr, changed = before.mxcsr ^ 0x6000u;  // rounding mode
    asm volatile("ldmxcsr %0" : : "m"(changed));
    const ::testing::AssertionResult r = cpuStateClean(before);
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
    EXPECT_FALSE(r);
}

}  // namespace
}  // namespace tlx::test
