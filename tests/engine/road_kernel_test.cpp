// One entry for every kernel family: each form hands its kernel the
// arguments of its family, in its family's order. The SIMD road's tests
// cover the forms it uses; these are the ones only the scalar kernels have.
#include "engine/road_kernel.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/road_step.h"
#include "support/fake_kernels.h"

namespace tlx {
namespace {

using test::FakeKernel;
using test::gFakeKernelLog;

// Runs one fake through the wrapper and returns the argument words it logged, in call order. The
// log is global, so it is emptied first, and entry 0 then belongs to this call.
template <class Fn>
std::vector<intptr_t> wordsOf(Fn* fake, const KernelArgs& a) {
    gFakeKernelLog.calls.clear();
    RoadKernel k(fake);
    k(a);
    EXPECT_EQ(gFakeKernelLog.calls.size(), 1u);
    // EXPECT_EQ does not leave the function, so an empty log has to be caught here before it is
    // indexed. The empty vector then fails the caller's comparison.
    return gFakeKernelLog.calls.empty() ? std::vector<intptr_t>{} : gFakeKernelLog.calls[0].words;
}

intptr_t w(const void* p) { return reinterpret_cast<intptr_t>(p); }

TEST(RoadKernel, ScalarFormsTakeTheirFamiliesArguments) {
    uint8_t planes[4][1];
    uint8_t* slots[4] = {planes[0], planes[1], planes[2], planes[3]};
    const int32_t pitches[4] = {1, 2, 3, 4};
    const double matrix[4][4] = {};
    const double offsets[2][4] = {};
    KernelArgs a;
    a.src = planes[0];
    a.srcAlpha = planes[1];
    a.dst = planes[2];
    a.dstAlpha = planes[3];
    // Both sides share one plane table and one pitch table, so sp and pp are the expected words
    // for source and destination alike.
    a.srcPlanes = slots;
    a.dstPlanes = slots;
    a.srcPitches = pitches;
    a.dstPitches = pitches;
    // The counts and pitches all differ, so two arguments swapped by a form show up as a wrong
    // word.
    a.width = 11;
    a.lines = 12;
    a.srcPitch = 13;
    a.srcAlphaPitch = 14;
    a.dstPitch = 15;
    a.dstAlphaPitch = 16;
    a.matrix = matrix;
    a.offsets = offsets;
    a.srcFormat = kFmtRgb32Clip;
    a.dstFormat = kFmtYuva32;
    a.alphaMode = 5;
    a.bytes[0] = 77;
    const intptr_t s = w(a.src), sa = w(a.srcAlpha), d = w(a.dst), da = w(a.dstAlpha);
    const intptr_t m = w(matrix), o = w(offsets), sp = w(slots), pp = w(pitches);

    using V = std::vector<intptr_t>;
    EXPECT_EQ(wordsOf(&FakeKernel<1, KernPackedMatrixFn>::call, a),
              (V{s, d, 11, 12, 13, 15, m, o}));
    EXPECT_EQ(wordsOf(&FakeKernel<1, KernPackedFillMatrixFn>::call, a),
              (V{s, d, 11, 12, 13, 15, 77, m, o}));
    EXPECT_EQ(wordsOf(&FakeKernel<1, KernPackedStatusFn>::call, a), (V{s, d, 11, 12, 13, 15}));
    // The last word is 0 although alphaMode is 5: the mode is expected in the mode-and-matrix
    // family below, not in this one.
    EXPECT_EQ(wordsOf(&FakeKernel<1, KernPackedFormatsFn>::call, a),
              (V{s, d, 11, 12, 13, 15, kFmtRgb32Clip, kFmtYuva32, 0}));
    EXPECT_EQ(wordsOf(&FakeKernel<1, KernPackedModeMatrixFn>::call, a),
              (V{s, d, 11, 12, 13, 15, kFmtRgb32Clip, 5, m, o}));
    EXPECT_EQ(wordsOf(&FakeKernel<1, KernToPlanarMatrixFn>::call, a),
              (V{s, sp, 11, 12, 13, pp, m, o}));
    EXPECT_EQ(wordsOf(&FakeKernel<1, KernFromPlanarMatrixFn>::call, a),
              (V{sp, d, 11, 12, pp, 15, m, o}));
    EXPECT_EQ(wordsOf(&FakeKernel<1, KernToAlphaPlaneFn>::call, a),
              (V{s, d, da, 11, 12, 13, 15, 16}));
    EXPECT_EQ(wordsOf(&FakeKernel<1, KernToAlphaPlaneMatrixFn>::call, a),
              (V{s, d, da, 11, 12, 13, 15, 16, m, o}));
    // The source's alpha pitch, 14, goes between the two main pitches. With a destination alpha
    // plane, as above, the alpha pitch, 16, follows the destination's instead.
    EXPECT_EQ(wordsOf(&FakeKernel<1, KernFromAlphaPlaneMatrixFn>::call, a),
              (V{s, sa, d, 11, 12, 13, 14, 15, m, o}));
}

TEST(RoadStep, FormOfEachArgumentList) {
    using S = StepShape;
    using E = StepExtra;
    using B = StepBytes;
    EXPECT_EQ(stepForm(roadStep(1, S::kP, E::kMatrix, B::kF)), KernelForm::kP1M);
    EXPECT_EQ(stepForm(roadStep(1, S::kP, E::kModeMatrix)), KernelForm::kPModeM);
    EXPECT_EQ(stepForm(roadStep(1, S::kPD, E::kMatrix)), KernelForm::kPDM);
    EXPECT_EQ(stepForm(roadStep(1, S::kAD, E::kNone)), KernelForm::kAD);
    // Combinations no family has.
    EXPECT_EQ(stepForm(roadStep(1, S::kPS, E::kCoefs)), KernelForm::kNone);
    EXPECT_EQ(stepForm(roadStep(1, S::kAA, E::kCoefs, B::kX)), KernelForm::kNone);
    EXPECT_EQ(stepForm(roadStep(1, S::kPD, E::kFormats)), KernelForm::kNone);
    // The step without extras accepts kPStatus as well, whereas adding B::kX to the same shape
    // makes the step refuse kP.
    EXPECT_TRUE(stepTakes(roadStep(1, S::kP), KernelForm::kPStatus));
    EXPECT_FALSE(stepTakes(roadStep(1, S::kP, E::kNone, B::kX), KernelForm::kP));
}

}  // namespace
}  // namespace tlx
