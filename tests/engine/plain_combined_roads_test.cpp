// The plain road (path 1), the combined road (path 5) falling through on 4,
// and the SIMD road's twin for path values without a road of their own.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/colour_matrix.h"
#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/roads.h"
#include "kernels/scalar/bt601.h"
#include "support/engine_planes.h"
#include "support/fake_kernels.h"
#include "support/kernel_harness.h"

namespace tlx {
namespace {

using test::Image;
using test::Rng;
using test::TestPicture;
using Images = std::array<Image, 4>;

// Guarded pictures of both codes, random contents, and a context on them.
struct RoadRun {
    // The pictures own the planes that the context points into, so they must live as long as any
    // road runs on it.
    std::unique_ptr<TestPicture> src;
    std::unique_ptr<TestPicture> dst;
    EngineContext c;

    // The destination takes the opposite placement of the source through otherEnd. The context is
    // built last, since it takes its planes and pitches from the two finished pictures.
    RoadRun(int32_t srcFormat, int32_t dstFormat, int32_t w, int32_t l, Rng& rng,
            test::Placement where = {}) {
        src = test::enginePicture("source", srcFormat, w, l, where, rng);
        dst = test::enginePicture("destination", dstFormat, w, l, test::otherEnd(where), rng);
        c = test::contextOn(*src, *dst, srcFormat, dstFormat, w, l);
    }
    // The road of `path` on this context, the guards and processor state checked.
    int32_t on(int32_t path) {
        // The -1 stays if the checked call never reaches the road's answer. A test may change the
        // context between construction and this call, for instance by giving it a matrix or a
        // negative width.
        int32_t r = -1;
        EXPECT_TRUE(test::checkedCall([&] { r = roadForPath(path)(c); }, {src.get(), dst.get()}));
        return r;
    }
};

// ---------------------------------------------------------------------------
// Plain road.

TEST(PlainRoad, ConvertsItsSevenPairs) {
    // Small sizes, zero included, cover empty pictures, odd widths and remainders after whole
    // groups. Each copied layout is compared with bytes worked out here, and the one real
    // conversion with a direct call of its kernel.
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t copies[] = {kFmtRgb32,           kFmtYuva32,      kFmtRgb32Clip,
                              kFmtRgb32StudioClip, kFmtRgb32Studio, kFmtUyvy};
    for (int32_t w = 0; w <= 9; ++w)
        for (int32_t l = 0; l <= 3; ++l) {
            SCOPED_TRACE(testing::Message() << w << "x" << l);
            // Bottom-up and top-down pictures alternate with the parity of w + l, so neighbouring
            // sizes run in opposite directions.
            test::Placement where;
            where.bottomUp = (w + l) % 2 != 0;
            for (const int32_t f : copies) {
                RoadRun r(f, f, w, l, rng, where);
                // The expectation starts from the destination's own random bytes and takes only
                // what the road should copy. A road that wrote further would fail: for Uyvy at
                // width 5, bytes 0 to 7 change and the rest of the line must stay.
                Images expected = r.dst->images();
                const Images in = r.src->images();
                // 4:2:2 copies whole pairs: the last pixel of an odd width is left.
                const int32_t bytes = f == kFmtUyvy ? 4 * (w / 2) : 4 * w;
                for (int32_t y = 0; y < l; ++y)
                    for (int32_t x = 0; x < bytes; ++x) expected[0].at(x, y) = in[0].at(x, y);
                ASSERT_EQ(r.on(kPathPlain), kEngineDone) << f;
                EXPECT_TRUE(r.dst->matches(expected)) << f;
                EXPECT_TRUE(r.src->matches(in)) << f;
            }
            // 0>1 through the fixed weights, whatever matrix is stored.
            RoadRun r(kFmtRgb32, kFmtYuva32, w, l, rng, where);
            // The twin gets the same source and destination contents, so bytes that the kernel
            // leaves alone agree as well.
            RoadRun twin(kFmtRgb32, kFmtYuva32, w, l, rng, where);
            twin.src->load(0, r.src->images()[0]);
            twin.dst->load(0, r.dst->images()[0]);
            kernRgb32ToYuva32Fixed601(twin.c.srcPlanes[0], twin.c.dstPlanes[0], w, l,
                                      twin.c.srcPitches[0], twin.c.dstPitches[0], kFmtRgb32,
                                      kFmtYuva32, 0);
            const double doubled[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
            // A doubling matrix marked as the caller's would change the colours visibly if the
            // road used it. Matching the twin, whose kernel is handed no matrix, shows that the
            // stored one has no influence here.
            r.c.hasUserMatrix = 1;
            for (int i = 0; i < 4; ++i)
                for (int k = 0; k < 4; ++k) r.c.matrix[i][k] = doubled[i][k];
            ASSERT_EQ(r.on(kPathPlain), kEngineDone);
            EXPECT_TRUE(r.dst->matches(twin.dst->images()));
        }
}

TEST(PlainRoad, WhiteKeepsItsAlpha) {
    // Bytes run blue, green, red, alpha on the way in and Cb, Y, Cr, alpha on the way out. White
    // becomes Y 235 and black Y 16, both with neutral chroma 128, while alpha 77 passes through
    // unscaled.
    uint8_t src[8] = {255, 255, 255, 77, 0, 0, 0, 255}, dst[8] = {};
    EngineContext c;
    c.srcPlanes[0] = src;
    c.dstPlanes[0] = dst;
    c.srcPitches[0] = c.dstPitches[0] = 8;
    c.width = 2;
    c.lines = 1;
    c.srcFormat = kFmtRgb32;
    c.dstFormat = kFmtYuva32;
    ASSERT_EQ(c.convertPlain(), kEngineDone);
    const uint8_t want[8] = {128, 235, 128, 77, 128, 16, 128, 255};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(dst[i], want[i]) << i;
}

TEST(PlainRoad, StoresThePairsKindWhereTheCallerGaveNone) {
    uint8_t src[16] = {}, dst[16] = {};
    const auto context = [&] {
        EngineContext c;
        c.srcPlanes[0] = src;
        c.dstPlanes[0] = dst;
        c.srcPitches[0] = c.dstPitches[0] = 16;
        c.width = 4;
        c.lines = 1;
        c.srcFormat = kFmtRgb32;
        c.dstFormat = kFmtYuva32;
        return c;
    };
    // The expected matrix comes from the builder itself, so the test pins which kind and settings
    // the road picks and not the coefficients.
    ColourMatrix kind3 = {};
    ColourOffsets kind3Offsets = {};
    buildMatrixForKind(kind3, kind3Offsets, kMatrixFullRgbToYcbcr601, false, 12);

    EngineContext c = context();
    ASSERT_EQ(c.convertPlain(), kEngineDone);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(c.matrix[r][k], kind3[r][k]) << r << k;
    // These are the studio offsets 128, 16, 128 and 0 in the byte order of Yuva32, each raised by
    // a half.
    const double post[4] = {128.5, 16.5, 128.5, 0.5};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c.offsets[0][k], 0.0);
        EXPECT_EQ(c.offsets[1][k], post[k]);
    }

    // Both given: the context keeps the caller's values.
    c = context();
    // With both flags set, the entries not assigned here must keep a new context's values as well:
    // 1.0 on the diagonal and 0.0 in the offsets. Storing the pair's kind would turn offsets[1][1]
    // into 16.5.
    c.hasUserMatrix = c.hasUserOffsets = 1;
    c.matrix[0][0] = 3.0;
    c.offsets[1][0] = 7.0;
    ASSERT_EQ(c.convertPlain(), kEngineDone);
    EXPECT_EQ(c.matrix[0][0], 3.0);
    EXPECT_EQ(c.matrix[1][1], 1.0);
    EXPECT_EQ(c.offsets[1][0], 7.0);
    EXPECT_EQ(c.offsets[1][1], 0.0);
}

// The pitch test comes before the width and the pair; nothing is stored or
// written on a refusal.
TEST(PlainRoad, OrderOfTheAnswers) {
    uint8_t src[64] = {}, dst[64] = {};
    struct Case {
        const char* what;
        bool noSource;
        int32_t srcPitch, dstPitch, width, srcFormat;
        int32_t result;
    };
    // The refused pitches 6, 1282 and 2 are not multiples of four, while 16 and -16 are. Several
    // rows break two rules at once, and the expected answer tells which test comes first.
    const Case cases[] = {
        {"missing plane before the pitch", true, 6, 16, 4, kFmtRgb32, kEngineMissingPlane},
        {"destination pitch 1282", false, 16, 1282, 4, kFmtRgb32, kEngineBadPitch},
        {"pitch before the pair", false, 6, 16, 4, kFmtPlanar420, kEngineBadPitch},
        {"pitch before the width", false, 16, 2, -1, kFmtRgb32, kEngineBadPitch},
        {"negative width", false, 16, 16, -1, kFmtRgb32, kEngineNegativeWidth},
        {"bottom-up pitches", false, -16, -16, -1, kFmtRgb32, kEngineNegativeWidth},
        {"a pair it does not know", false, 16, 16, 4, kFmtPlanar420, kEngineUnsupportedPair},
    };
    for (const Case& k : cases) {
        EngineContext c;
        // Planes start in the middle of their buffers, which leaves room on both sides for either
        // sign of pitch.
        c.srcPlanes[0] = k.noSource ? nullptr : src + 32;
        c.dstPlanes[0] = dst + 32;
        c.srcPitches[0] = k.srcPitch;
        c.dstPitches[0] = k.dstPitch;
        c.width = k.width;
        c.lines = 1;
        c.srcFormat = k.srcFormat;
        // Rgb32 goes to Yuva32, a pair the road converts, so those rows are refused for their
        // plane, pitch or width alone.
        c.dstFormat = k.srcFormat == kFmtPlanar420 ? kFmtRgb32 : kFmtYuva32;
        EXPECT_EQ(c.convertPlain(), k.result) << k.what;
        // A new context holds the identity and zero offsets. Had the road stored this pair's kind
        // before refusing, offsets[1][0] would read 128.5.
        EXPECT_EQ(c.matrix[0][0], 1.0) << k.what;
        EXPECT_EQ(c.offsets[1][0], 0.0) << k.what;
    }
    for (uint8_t b : dst) EXPECT_EQ(b, 0);
}

// ---------------------------------------------------------------------------
// Combined road: each stage runs only when the one before answers 4.

TEST(CombinedRoad, FallsThroughOnFourOnly) {
    // Every case runs the combined road and the single road expected to do the work on equal
    // pictures, then compares the bytes. The odd width 13 brings in the line ends, where roads may
    // differ.
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t w = 13, l = 3;
    struct Case {
        const char* what;
        int32_t src, dst;
        int32_t road;  // the road whose bytes the combined road must give
        bool unlandSimdKernel = false;
    };
    const Case cases[] = {
        {"SIMD road converts", kFmtUyvy, kFmtRgb32, kPathSimd},
        {"only the scalar road lists the pair", kFmtRgb32, kFmtYuva32Luma, kPathScalar},
        {"only the scalar road lists the pair", kFmtUyvy, kFmtYuv24Luma, kPathScalar},
        {"the SIMD kernel has not landed", kFmtRgb32, kFmtUyvy, kPathScalar, true},
        {"neither road lists the pair", kFmtPlanar422, kFmtPlanar411, kPathPerPixel},
        {"neither road lists the pair", kFmtYuv24, kFmtRgb24, kPathPerPixel},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::FakeSimdKernels stands;  // puts the road's own kernels back on leaving
        stands.clear();
        clearSimdKernelsForTests();
        if (k.unlandSimdKernel) {
            // Both the SSE2 and the MMX kernel go, because the one left could still serve the pair
            // on some processor class.
            stands.remove(SimdKernel::kernRgb32ToUyvySse2);
            stands.remove(SimdKernel::kernRgb32ToUyvyMmx);
        }
        RoadRun combined(k.src, k.dst, w, l, rng);
        RoadRun alone(k.src, k.dst, w, l, rng);
        for (int i = 0; i < 4; ++i) {
            // Only slots with a plane can be loaded. Destinations are made equal too, so bytes
            // that a road leaves untouched do not count as differences.
            if (combined.src->plane(i) != nullptr) alone.src->load(i, combined.src->images()[i]);
            if (combined.dst->plane(i) != nullptr) alone.dst->load(i, combined.dst->images()[i]);
        }
        ASSERT_EQ(combined.on(kPathCombined), kEngineDone);
        ASSERT_EQ(alone.on(k.road), kEngineDone);
        EXPECT_TRUE(combined.dst->matches(alone.dst->images()));
    }
}

TEST(CombinedRoad, AnswersOtherThanFourEndTheChain) {
    Rng rng = Rng::forTest();
    // The recording kernels write no pixels, so an unchanged destination shows that no later stage
    // converted the picture after them.
    test::FakeSimdKernels fakes;
    // A pair the SIMD road lists: its (recording) kernel runs and nothing after it.
    RoadRun listed(kFmtRgb32, kFmtUyvy, 8, 2, rng);
    const Images untouched = listed.dst->images();
    EXPECT_EQ(listed.on(kPathCombined), kEngineDone);
    EXPECT_EQ(fakes.names().size(), 1u);
    EXPECT_TRUE(listed.dst->matches(untouched));

    // A negative width: 3 from the SIMD road, no later stage runs.
    fakes.clear();
    // The width turns negative only after the planes were made for 8 pixels, so the pictures
    // themselves are valid.
    RoadRun negative(kFmtPlanar422, kFmtPlanar411, 8, 2, rng);
    negative.c.width = -8;
    const Images before = negative.dst->images();
    EXPECT_EQ(negative.on(kPathCombined), kEngineNegativeWidth);
    EXPECT_TRUE(negative.dst->matches(before));

    // An alpha mode the SIMD road refuses: 5, and the per-pixel converter,
    // which would convert the pair, does not run.
    RoadRun mode(kFmtRgb32Clip, kFmtYuva32, 8, 2, rng);
    mode.c.alphaMode = 9;
    const Images kept = mode.dst->images();
    EXPECT_EQ(mode.on(kPathCombined), kEngineBadSetting);
    EXPECT_TRUE(mode.dst->matches(kept));
    // The record was emptied before the negative width, so this covers both refusals: neither
    // reached a kernel.
    EXPECT_TRUE(fakes.calls().empty());
}

// Path values without a road of their own take the SIMD road: the same
// bytes, context and result as path 2.
TEST(TwinRoad, OtherPathValuesGiveThePathTwoResult) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    // The reference runs first because its context is compared as well, and the road fills in the
    // matrix and offsets while it runs.
    RoadRun reference(kFmtUyvy, kFmtRgb32, 11, 3, rng);
    ASSERT_EQ(reference.on(kPathSimd), kEngineDone);
    for (const int32_t path : {4, 7, -1, 1000}) {
        RoadRun twin(kFmtUyvy, kFmtRgb32, 11, 3, rng);
        // Only the source is shared. The destinations start with different random bytes, so a
        // match needs every pixel written, including the eleventh, which has only half a 4:2:2
        // pair.
        twin.src->load(0, reference.src->images()[0]);
        ASSERT_EQ(twin.on(path), kEngineDone) << path;
        EXPECT_TRUE(twin.dst->matches(reference.dst->images())) << path;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_EQ(twin.c.matrix[r][k], reference.c.matrix[r][k]);
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_EQ(twin.c.offsets[r][k], reference.c.offsets[r][k]);
    }
}

}  // namespace
}  // namespace tlx
