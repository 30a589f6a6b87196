// TlxConvertRvo as a host calls it: pictures built with the public headers,
// handed across the shared library's boundary.
#include <gtest/gtest.h>

#include "tlxconv.h"
#include "tlxconv_picture.h"

namespace {

TEST(HostConvertRvo, PlanarToPackedAcrossTheBoundary) {
    constexpr int W = 32, H = 4;
    PictureFormat planarFormat(W, H, kColourYuv, kSampling420, kOrderPlanarYuv, 1, 0, 0, 0, 1.0f,
                               0);
    PictureFormat uyvyFormat(W, H, kColourYuv, kSampling422, kOrderChromaFirst, 0, 0, 0, 0, 1.0f,
                             0);
    Picture planar(&planarFormat, 16, 16), uyvy(&uyvyFormat, 16, 16);
    ASSERT_NE(planar.getFormat(), nullptr);
    ASSERT_NE(uyvy.getFormat(), nullptr);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            planar.planeData(0)[y * planar.planePitch(0) + x] = uint8_t(20 + 8 * y + x);
    // Chroma that only changes along a line: every road gives the same pairs.
    for (int y = 0; y < H / 2; ++y)
        for (int x = 0; x < W / 2; ++x) {
            planar.planeData(1)[y * planar.planePitch(1) + x] = uint8_t(100 + x);
            planar.planeData(2)[y * planar.planePitch(2) + x] = uint8_t(200 + x);
        }
    // Chroma pitches of half the luma pitch, as frames have them.
    ASSERT_EQ(planar.planePitch(1) * 2, planar.planePitch(0));
    const PictureView source(&planar), destination(&uyvy);
    ASSERT_EQ(TlxConvertRvo(&source, &destination, nullptr, nullptr, 0), 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; x += 2) {
            const uint8_t* u = uyvy.planeData(0) + y * uyvy.planePitch(0) + 2 * x;
            EXPECT_EQ(u[0], 100 + x / 2) << y << "," << x;
            EXPECT_EQ(u[1], 20 + 8 * y + x);
            EXPECT_EQ(u[2], 200 + x / 2);
            EXPECT_EQ(u[3], 20 + 8 * y + x + 1);
        }

    EXPECT_EQ(TlxConvertRvo(nullptr, &destination, nullptr, nullptr, 0), E_POINTER);
    // Planar 4:2:0 into the alpha-only layout: neither road has it.
    PictureFormat alphaFormat(W, H, kColourExtraOnly, 0, 0, 0, 0, 0, 0, 1.0f, 0);
    Picture alpha(&alphaFormat, 16, 16);
    const PictureView alphaView(&alpha);
    const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(TlxConvertRvo(&source, &alphaView, identity, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(TlxConvertRvo(&source, &alphaView, nullptr, nullptr, 0), E_UNSUPPORTED_PICTURE);
}

}  // namespace
