/*
 * Checks the per-pixel pieces the scalar kernels are built from: the 32-bit transform, the stores
 * that ignore positions outside the picture, and the plane origins of single-buffer layouts. The
 * transform is held against refTransform and against worked numbers. The store tests keep a copy
 * of the picture, apply to it by hand each change a store should make, and compare everything, so
 * an extra write fails as surely as a missing one.
 */
#include <gtest/gtest.h>

#include "kernels/oracle.h"
#include "kernels/scalar/kernel_frame.h"

namespace tlx::test {
namespace {

// Random words put all kinds of values in all four bytes, so a byte swapped, rounded or lost on
// the way through doubles would show.
TEST(TransformPixel32, IdentityKeepsEveryWordAlphaIncluded) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const Matrix id = identityMatrix();
    for (int i = 0; i < 20000; ++i) {
        const uint32_t w = rng.next();
        ASSERT_EQ(transformPixel32(w, id.m, id.o), w);
    }
}

// 200 drawn matrices with 200 words each; the trace carries the generator's description so that a
// failing draw can be found again.
TEST(TransformPixel32, MatchesTheStatedArithmetic) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (int i = 0; i < 200; ++i) {
        const Matrix mx = pickMatrix(rng);
        for (int j = 0; j < 200; ++j) {
            const uint32_t w = rng.next();
            ASSERT_EQ(transformPixel32(w, mx.m, mx.o), word(refTransform(bytesOf(w), mx)));
        }
    }
}

// The value is first held to 0..255 and then loses its fraction: 255.6 becomes 255 by the limit,
// 254.99 becomes 254 by truncation. Limiting first also keeps 1e9 from reaching a conversion to a
// byte that could not hold it.
TEST(TransformPixel32, LimitsThenTruncates) {
    Matrix mx{};
    struct Row {
        double post;
        uint8_t expected;
    };
    // Only the output offsets act: the matrix is zero.
    const Row rows[] = {{254.99, 254}, {-0.4, 0}, {255.6, 255},
                        {100.99, 100}, {-1e9, 0}, {1e9, 255}};
    for (const Row& r : rows) {
        for (int i = 0; i < 4; ++i) mx.o[1][i] = r.post;
        // The multiplication repeats the expected byte in all four places: 254 gives 0xFEFEFEFE.
        EXPECT_EQ(transformPixel32(0, mx.m, mx.o), 0x01010101u * r.expected) << r.post;
    }
}

TEST(TransformPixel32, AlphaTakesOnlyTheTwoAlphaOffsets) {
    Matrix mx = identityMatrix();
    // Row 3 and column 3 get values that would show at once if they were used: column 3 would add
    // 9 x alpha to each colour, and row 3 would mix colour into alpha.
    for (int i = 0; i < 4; ++i) {
        mx.m[3][i] = 7.0;
        mx.m[i][3] = 9.0;
    }
    mx.o[0][3] = 10.25;
    mx.o[1][3] = 20.5;
    // Colour bytes 1, 2, 3 pass; alpha 100 + 10.25 + 20.5 truncates to 130.
    EXPECT_EQ(transformPixel32(0x64030201u, mx.m, mx.o), 0x82030201u);
    // 100 + 10.25 + 200 is 310.25, which is held to 255 instead of wrapping round.
    mx.o[1][3] = 200.0;
    EXPECT_EQ(transformPixel32(0x64030201u, mx.m, mx.o) >> 24, 255u);
}

// rng must stay declared before pic, since members are built in that order and pic draws from it.
// The chroma planes of the 5 x 3 picture are rounded up to 3 x 2, so the last column and line have
// samples of their own.
struct Planar420Fixture {
    Rng rng = Rng::forTest();
    TestPicture pic{"planar",
                    {bytePlane(5, 3), PlaneGeometry::bytes(3, 2), PlaneGeometry::bytes(3, 2)},
                    Placement{},
                    rng};
};

TEST(GuardedStores, Planar420WritesChromaWithEvenPixelsOnly) {
    Planar420Fixture f;
    f.pic.randomize(f.rng);
    // expected gathers the changes of all the stores so far, so each later comparison also shows
    // that earlier pixels were left alone.
    auto expected = f.pic.images();
    // Outside: nothing.
    putPixelPlanar420(f.pic.planes(), 5, 3, f.pic.pitches(), 5, 0, 1, 2, 3);
    putPixelPlanar420(f.pic.planes(), 5, 3, f.pic.pitches(), 0, 3, 1, 2, 3);
    EXPECT_TRUE(f.pic.matches(expected));
    // Odd x or odd y: luma only.
    putPixelPlanar420(f.pic.planes(), 5, 3, f.pic.pitches(), 1, 0, 11, 2, 3);
    putPixelPlanar420(f.pic.planes(), 5, 3, f.pic.pitches(), 2, 1, 12, 2, 3);
    expected[0].at(1, 0) = 11;
    expected[0].at(2, 1) = 12;
    EXPECT_TRUE(f.pic.matches(expected));
    // Even x and y: luma and the chroma sample (x / 2, y / 2).
    putPixelPlanar420(f.pic.planes(), 5, 3, f.pic.pitches(), 4, 2, 13, 14, 15);
    expected[0].at(4, 2) = 13;
    expected[1].at(2, 1) = 14;
    expected[2].at(2, 1) = 15;
    EXPECT_TRUE(f.pic.matches(expected));
    EXPECT_TRUE(f.pic.intact());
}

TEST(GuardedStores, UyvyOddPixelWritesOnlyByte3) {
    Rng rng = Rng::forTest();
    TestPicture pic("uyvy", {packed422Plane(3, 2)}, Placement{true}, rng);
    pic.randomize(rng);
    auto expected = pic.images();
    putPixelUyvy(pic.plane(0), 3, 2, pic.pitch(0), 1, 1, 0xA1, 0xA2, 0xA3);
    // Pixel 1 shares the first unit with pixel 0, so only its luma at byte 3 is stored and its
    // chroma is dropped. Pixel 2 opens the next unit and writes Cb, Y and Cr at bytes 4, 5 and 6.
    expected[0].at(3, 1) = 0xA1;
    putPixelUyvy(pic.plane(0), 3, 2, pic.pitch(0), 2, 0, 0xB1, 0xB2, 0xB3);
    expected[0].at(4, 0) = 0xB2;
    expected[0].at(5, 0) = 0xB1;
    expected[0].at(6, 0) = 0xB3;
    putPixelUyvy(pic.plane(0), 3, 2, pic.pitch(0), 3, 0, 0xC1, 0, 0);  // x = width
    EXPECT_TRUE(pic.matches(expected));
    EXPECT_TRUE(pic.intact());
}

TEST(GuardedStores, Planar411AndFlatFormsAgree) {
    Rng rng = Rng::forTest();
    // With the pitch equal to the width the single-buffer stores are the
    // planar stores on planes laid end to end.
    const uint32_t w = 8, h = 4;
    // Either layout fills 48 bytes of an 8 x 4 picture (32 luma, 8 and 8 chroma). The 16 spare
    // bytes must stay zero, which catches stores past the end.
    std::vector<uint8_t> flat(w * h * 3 / 2 + w * h / 2, 0);
    std::vector<uint8_t> expect(flat.size(), 0);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t v = rng.byte();
            putPixelPlanar420Flat(flat.data(), w, h, int32_t(w), x, y, v, uint8_t(v + 1),
                                  uint8_t(v + 2));
            expect[y * w + x] = v;
            if (x % 2 == 0 && y % 2 == 0) {
                // The chroma planes start at 32 and 40. Pixel (2, 2) puts its first sample at 32 +
                // 1 x 4 + 1 = 37.
                expect[w * h + (y / 2) * (w / 2) + x / 2] = uint8_t(v + 1);
                expect[w * h + w * h / 4 + (y / 2) * (w / 2) + x / 2] = uint8_t(v + 2);
            }
        }
    }
    EXPECT_EQ(flat, expect);
    // Both buffers are cleared because the two layouts overlap: bytes left from the first could
    // hide a store missing from the second.
    std::fill(flat.begin(), flat.end(), 0);
    std::fill(expect.begin(), expect.end(), 0);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t v = rng.byte();
            putPixelPlanar411Flat(flat.data(), w, h, int32_t(w), x, y, v, uint8_t(v + 1),
                                  uint8_t(v + 2));
            expect[y * w + x] = v;
            if (x % 4 == 0) {
                // One sample for four pixels across and one line down: pixel (4, 1) goes to 32 + 1
                // x 2 + 1 = 35.
                expect[w * h + y * (w / 4) + x / 4] = uint8_t(v + 1);
                expect[w * h + w * h / 4 + y * (w / 4) + x / 4] = uint8_t(v + 2);
            }
        }
    }
    EXPECT_EQ(flat, expect);
}

TEST(GuardedStores, InterlacedBlockStoresOnlyItsInsideLuma) {
    Rng rng = Rng::forTest();
    // 3 x 3 picture: the block at (2, 0) reaches column 3 and line 2 of its
    // field; only (2, 0) and (2, 2) are inside.
    TestPicture pic("interlaced",
                    {bytePlane(3, 3), PlaneGeometry::bytes(2, 2), PlaneGeometry::bytes(2, 2)},
                    Placement{}, rng);
    pic.randomize(rng);
    auto expected = pic.images();
    // Left to right, then the second line. The last argument of the store is the distance between
    // the block's two lines, 2 for lines of one field, which puts luma[2] at (2, 2).
    const uint8_t luma[4] = {1, 2, 3, 4};
    putBlockPlanar420Interlaced(pic.plane(0), pic.plane(1), pic.plane(2), 3, 3, pic.pitches(), 2, 0,
                                luma, 50, 60, 2);
    expected[0].at(2, 0) = 1;
    expected[0].at(2, 2) = 3;
    expected[1].at(1, 0) = 50;
    expected[2].at(1, 0) = 60;
    EXPECT_TRUE(pic.matches(expected));
    // A block whose origin is outside stores nothing.
    putBlockPlanar420Interlaced(pic.plane(0), pic.plane(1), pic.plane(2), 3, 3, pic.pitches(), 3, 0,
                                luma, 70, 80, 2);
    EXPECT_TRUE(pic.matches(expected));
    // A chroma line past the chroma planes is not written; luma still is.
    putBlockPlanar420Interlaced(pic.plane(0), pic.plane(1), pic.plane(2), 3, 3, pic.pitches(), 0, 2,
                                luma, 90, 91, 1);
    expected[0].at(0, 2) = 1;
    expected[0].at(1, 2) = 2;
    EXPECT_TRUE(pic.matches(expected));
    EXPECT_TRUE(pic.intact());
}

TEST(FlatLayouts, PlaneOriginsAndChromaPitches) {
    using scalar::FlatLayout;
    // Origins are in bytes from the buffer's start. Planar420Store counts by width: 8 x 4 = 32,
    // then 4 x 2 more is 40. Planar420InterlacedStore counts by pitch: 12 x 4 = 48, then 6 x 2
    // more is 60. Planar420Read takes its origins from the width but its chroma pitch, 6, from
    // half the luma pitch, so the layouts cannot stand in for one another.
    struct Row {
        FlatLayout layout;
        ptrdiff_t cb, cr;
        int32_t chromaPitch;
    };
    // Width 8, 4 lines, pitch 12: the variants place their chroma apart.
    const Row rows[] = {
        {FlatLayout::Planar420Store, 32, 40, 4},           {FlatLayout::Planar420Read, 32, 40, 6},
        {FlatLayout::Planar420InterlacedStore, 48, 60, 6}, {FlatLayout::Planar422, 32, 48, 6},
        {FlatLayout::Planar411Store, 48, 60, 3},
    };
    uint8_t base[1];
    for (const Row& r : rows) {
        const auto f = scalar::flatPlanes(r.layout, base, 8, 4, 12);
        EXPECT_EQ(f.planes[0], base);
        EXPECT_EQ(f.planes[1] - base, r.cb);
        EXPECT_EQ(f.planes[2] - base, r.cr);
        EXPECT_EQ(f.pitches[0], 12);
        EXPECT_EQ(f.pitches[1], r.chromaPitch);
        EXPECT_EQ(f.pitches[2], r.chromaPitch);
    }
}

}  // namespace
}  // namespace tlx::test
