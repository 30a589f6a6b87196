// The premultiply and un-premultiply kernels on one picture (the road's
// in-place steps and the picture-wide operations) and, for UYVY with an
// alpha plane, without a destination alpha plane: the bytes of a separate
// destination, on every width through the steps and their line ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cpu/cpu_info.h"
#include "kernels/oracle.h"
#include "kernels/simd/premultiply_rgb32.h"
#include "kernels/simd/premultiply_uyvy_alpha.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

using Rgb32Run = std::function<void(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t)>;

// One kernel under test. `cpuClass` is the lowest processor class it may run on, and the run takes
// source, destination, width, lines, source pitch and destination pitch, in that order.
struct Rgb32Version {
    const char* name;
    int32_t cpuClass;
    Rgb32Run run;
};

struct UyvyVersion {
    const char* name;
    int32_t cpuClass;
    // A plain function pointer, so a kernel with an extra argument needs a named wrapper such as
    // `premulPlain` to fit here.
    KernAlphaPlanesFn* run;
};

// Fixes the eleventh argument at 1, which leaves the ten parameters of the function pointer in
// `UyvyVersion`.
void premulMmx(const uint8_t* s, const uint8_t* sa, uint8_t* d, uint8_t* da, int32_t w, int32_t l,
               int32_t sp, int32_t sap, int32_t dp, int32_t dap) {
    kernUyvyAlphaToUyvyAlphaPremulMmx(s, sa, d, da, w, l, sp, sap, dp, dap, 1);
}
// The same kernel with the last argument 0, the path listed for plain MMX machines.
void premulPlain(const uint8_t* s, const uint8_t* sa, uint8_t* d, uint8_t* da, int32_t w, int32_t l,
                 int32_t sp, int32_t sap, int32_t dp, int32_t dap) {
    kernUyvyAlphaToUyvyAlphaPremulMmx(s, sa, d, da, w, l, sp, sap, dp, dap, 0);
}

// The MMX kernel stands here twice because its last argument selects the path: 0 needs only
// `kCpuMmx`, 1 needs `kCpuMmxExt`, so each has its own class to be skipped by.
const Rgb32Version kRgb32[] = {
    {"kernRgb32ToRgb32PremulMmx plain", kCpuMmx,
     [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp) {
         kernRgb32ToRgb32PremulMmx(s, d, w, l, sp, dp, 0);
     }},
    {"kernRgb32ToRgb32PremulMmx integer SSE", kCpuMmxExt,
     [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp) {
         kernRgb32ToRgb32PremulMmx(s, d, w, l, sp, dp, 1);
     }},
    {"kernRgb32ToRgb32PremulSse2", kCpuSse2, kernRgb32ToRgb32PremulSse2},
    {"kernRgb32ToRgb32UnpremulSse2", kCpuSse2, kernRgb32ToRgb32UnpremulSse2},
};

const UyvyVersion kUyvy[] = {
    {"kernUyvyAlphaToUyvyAlphaPremulMmx plain", kCpuMmx, premulPlain},
    {"kernUyvyAlphaToUyvyAlphaPremulMmx integer SSE", kCpuMmxExt, premulMmx},
    {"kernUyvyAlphaToUyvyAlphaPremulSse2", kCpuSse2, kernUyvyAlphaToUyvyAlphaPremulSse2},
    {"kernUyvyAlphaToUyvyAlphaPremulAlignedSse2", kCpuSse2,
     kernUyvyAlphaToUyvyAlphaPremulAlignedSse2},
    {"kernUyvyAlphaToUyvyAlphaPremulUnalignedSse2", kCpuSse2,
     kernUyvyAlphaToUyvyAlphaPremulUnalignedSse2},
    {"kernUyvyAlphaToUyvyAlphaUnpremulSse2", kCpuSse2, kernUyvyAlphaToUyvyAlphaUnpremulSse2},
    {"kernUyvyAlphaToUyvyAlphaUnpremulSse", kCpuSse, kernUyvyAlphaToUyvyAlphaUnpremulSse},
};

// Takes the last reachable class as the highest, so the list must be ascending and not empty. The
// tests compare classes with `>`, which relies on the same order.
int32_t machineClass() { return reachableClasses().back(); }

// Compares each kernel with itself, in place against separate planes, so a value that is wrong in
// both runs passes here. The expected values are checked in the tests of the single kernels.
TEST(SimdPremultiplyInPlace, Rgb32GivesTheBytesOfASeparateDestination) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (const Rgb32Version& v : kRgb32) {
        // A kernel above the machine's class would execute instructions the processor lacks, so it
        // is passed over and the test can still succeed.
        if (v.cpuClass > machineClass()) continue;
        SCOPED_TRACE(v.name);
        for (const KernelCase& c : kernelCases(rng, 70, 3)) {
            SCOPED_TRACE(c.describe());
            const int32_t w = c.width, l = c.lines;
            TestPicture src("source", {rgb32Plane(w, l)}, c.placement, rng);
            TestPicture dst("destination", {rgb32Plane(w, l)}, otherEnd(c.placement), rng);
            TestPicture one("in place", {rgb32Plane(w, l)}, c.placement, rng);
            src.randomize(rng);
            // Random bytes in the destination expose a pixel the kernel fails to write: it would
            // keep these bytes here but the source's bytes in place.
            dst.randomize(rng);
            // Must follow the filling of the source, so that both runs start from the same pixels.
            one.load(0, src.images()[0]);
            ASSERT_TRUE(checkedCall(
                [&] { v.run(src.plane(0), dst.plane(0), w, l, src.pitch(0), dst.pitch(0)); },
                {&src, &dst}));
            ASSERT_TRUE(checkedCall(
                [&] { v.run(one.plane(0), one.plane(0), w, l, one.pitch(0), one.pitch(0)); },
                {&one}));
            ASSERT_TRUE(sameImage(dst.images()[0], one.images()[0], "in place"));
        }
    }
}

// Runs each kernel three times on the same input: to separate planes, in place, and with a null
// destination alpha. The first result is the reference for the colour of the other two.
TEST(SimdPremultiplyInPlace, UyvyAlphaInPlaceAndWithoutADestinationAlphaPlane) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (const UyvyVersion& v : kUyvy) {
        if (v.cpuClass > machineClass()) continue;
        SCOPED_TRACE(v.name);
        for (const KernelCase& c : kernelCases(rng, 70, 3)) {
            SCOPED_TRACE(c.describe());
            const int32_t w = c.width, l = c.lines;
            // The alpha plane has index 3, and planes 1 and 2 stay empty.
            const PlaneSpec uyvy = packed422Plane(w, l), alpha = bytePlane(w, l);
            TestPicture src("source", {uyvy, {}, {}, alpha}, c.placement, rng);
            TestPicture dst("destination", {uyvy, {}, {}, alpha}, otherEnd(c.placement), rng);
            TestPicture one("in place", {uyvy, {}, {}, alpha}, c.placement, rng);
            TestPicture colour("colour only", {uyvy}, otherEnd(c.placement), rng);
            src.randomize(rng);
            dst.randomize(rng);
            colour.randomize(rng);
            const Images in = src.images();
            one.load(0, in[0]);
            one.load(3, in[3]);
            // Copies the destination before the first run. The Y1 kept at an odd width is then the
            // same in both pictures, and the colour plane does not already hold the result it is
            // compared with.
            colour.load(0, dst.images()[0]);
            ASSERT_TRUE(checkedCall(
                [&] {
                    v.run(src.plane(0), src.plane(3), dst.plane(0), dst.plane(3), w, l,
                          src.pitch(0), src.pitch(3), dst.pitch(0), dst.pitch(3));
                },
                {&src, &dst}));
            ASSERT_TRUE(checkedCall(
                [&] {
                    v.run(one.plane(0), one.plane(3), one.plane(0), one.plane(3), w, l,
                          one.pitch(0), one.pitch(3), one.pitch(0), one.pitch(3));
                },
                {&one}));
            ASSERT_TRUE(checkedCall(
                [&] {
                    // No destination alpha: a null plane with pitch 0. The source alpha is still
                    // needed to scale the colour.
                    v.run(src.plane(0), src.plane(3), colour.plane(0), nullptr, w, l, src.pitch(0),
                          src.pitch(3), colour.pitch(0), 0);
                },
                {&src, &colour}));
            const Images out = dst.images();
            // An odd width keeps the last word's Y1: the destination's own,
            // which in place is the source's.
            Image inPlace = out[0];
            // For w = 5 the line has three words, bytes 0 to 11, and the kept Y1 is byte 2 * 5 + 1
            // = 11. At an even width the line ends at byte 2 * w - 1, so the index would lie
            // outside it.
            if (w % 2)
                for (int32_t y = 0; y < l; ++y) inPlace.at(2 * w + 1, y) = in[0].at(2 * w + 1, y);
            ASSERT_TRUE(sameImage(inPlace, one.images()[0], "in place"));
            // The kernels scale only the colour, so alpha must come out as it went in, even when
            // it is read and written in the same plane.
            ASSERT_TRUE(sameImage(in[3], one.images()[3], "alpha in place"));
            ASSERT_TRUE(sameImage(in[3], out[3], "alpha copied"));
            // Uses the unpatched result, since this picture began with the destination's own Y1
            // bytes.
            ASSERT_TRUE(sameImage(out[0], colour.images()[0], "colour only"));
        }
    }
}

}  // namespace
}  // namespace tlx::test
