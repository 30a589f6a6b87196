// The harness must see what it is there to see: stray writes, reads past
// either end of a plane, leftover MMX state, changed control words.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "support/kernel_harness.h"

namespace tlx::test {
namespace {

// Each stray byte is flipped by an exclusive-or. A second flip restores it, so the check for the
// next stray starts from an intact plane.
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
    // The threadsafe style runs the test anew in the child process, which builds its own planes
    // before the fatal read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Rng rng = Rng::forTest();
    GuardedPlane end(10, 2, 1, Placement{false, Anchor::End}, rng);
    GuardedPlane start(10, 2, 1, Placement{false, Anchor::Start, 0}, rng);
    // Volatile keeps the compiler from dropping reads whose value is not used; without it nothing
    // might fault.
    volatile uint8_t sink = 0;
    EXPECT_DEATH(sink = end.line(1)[10], "");
    EXPECT_DEATH(sink = start.line(0)[-1], "");
    // The outermost bytes inside the planes must still read, so the fault begins exactly at the
    // edge.
    sink = end.line(1)[9];
    sink = start.line(0)[0];
    (void)sink;
}

// Equal seeds must give equal sequences, or a failure could not be run again from its seed.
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
    // Widths 0 to 70 and line counts 0 to 5, empty pictures included: 71 x 6 = 426 cases.
    EXPECT_EQ(cases.size(), 71u * 6u);
    int bottomUp = 0, start = 0;
    for (const KernelCase& c : cases) {
        bottomUp += c.placement.bottomUp;
        start += c.placement.anchor == Anchor::Start;
    }
    // Placements vary from case to case, so the test asks only for a good share of each kind, not
    // an exact count.
    EXPECT_GT(bottomUp, 100);
    EXPECT_GT(start, 100);
}

// A plane that cannot be made (here slot 2, whose bytes are not whole
// units) throws, and the planes made before it are unmapped (the sanitizer
// build would also see their records leak).
TEST(Harness, PictureFailingPartWayFreesWhatItMade) {
    Rng rng = Rng::forTest();
    // Compared with the count before, not with zero, so planes alive elsewhere do not matter.
    const size_t before = GuardedPlane::live();
    EXPECT_THROW(TestPicture("broken",
                             {PlaneGeometry::bytes(64, 4), PlaneGeometry::bytes(32, 2),
                              PlaneGeometry{6, 2, 4, -1}},
                             Placement{}, rng),
                 std::invalid_argument);
    EXPECT_EQ(GuardedPlane::live(), before);
}

// Failures name the bytes in hex.
TEST(Harness, FailuresPrintBytesInHex) {
    Rng rng = Rng::forTest();
    Image a(4, 1, 0xAB), b(4, 1, 0xAB);
    b.at(2, 0) = 0x0C;
    const std::string diff = sameImage(a, b, "plane").message();
    EXPECT_NE(diff.find("0x0C, expected 0xAB"), std::string::npos) << diff;
    // 0xAB - 0x0C is exactly the one difference present, so a tolerance equal to the difference
    // must pass.
    EXPECT_TRUE(sameImage(a, b, "plane", 0xAB - 0x0C, 0));
    GuardedPlane plane(8, 2, 1, Placement{}, rng);
    const uint8_t was = plane.line(0)[8];
    // Byte 8 is the first past the 8-byte line. Inverting all its bits changes it whatever value
    // the guard held.
    plane.line(0)[8] = uint8_t(was ^ 0xFF);
    const std::string stray = plane.intact("plane").message();
    char want[32];
    std::snprintf(want, sizeof want, "to 0x%02X", uint8_t(was ^ 0xFF));
    EXPECT_NE(stray.find(want), std::string::npos) << stray;
    dirtyMmxState();
    // The message is taken while the MMX tags are still in use. emms follows before the
    // expectation, because x87 code would misbehave with the registers marked full.
    const std::string state = cpuStateClean(captureCpuState()).message();
    asm volatile("emms");
    EXPECT_NE(state.find("tags 0x"), std::string::npos) << state;
}

TEST(Harness, LeftoverMmxStateAndControlChangesAreReported) {
    CpuState before = captureCpuState();
    EXPECT_TRUE(cpuStateClean(before));
    // An MMX instruction marks the x87 registers as in use even when it only clears one; emms
    // marks them empty again.
    asm volatile("pxor %%mm0, %%mm0" ::: "memory");
    EXPECT_FALSE(cpuStateClean(before));
    asm volatile("emms");
    EXPECT_TRUE(cpuStateClean(before));
    // 0x6000 covers both rounding bits, so the default, nearest (00), becomes toward zero (11).
    uint32_t mxcsr = before.mxcsr, changed = before.mxcsr ^ 0x6000u;  // rounding mode
    asm volatile("ldmxcsr %0" : : "m"(changed));
    // The result is held until the control word is restored, so the test framework's own code does
    // not run under the changed rounding.
    const ::testing::AssertionResult r = cpuStateClean(before);
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
    EXPECT_FALSE(r);
}

}  // namespace
}  // namespace tlx::test
