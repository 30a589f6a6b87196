// The per-pixel converter: known colours through the full-range intermediate
// (each component rounded once), equal codes copying, codes without a
// layout, refusals, lines at their own pitch, and every pair of codes on
// planes that end at guard pages.
#include "engine/per_pixel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/roads.h"
#include "support/engine_planes.h"
#include "support/kernel_harness.h"

namespace tlx {
namespace {

using Bytes = std::vector<uint8_t>;

// A one-line picture: plane 0 and, for the alpha-plane codes, plane 3.
struct Line {
    int32_t format;
    Bytes plane0;
    Bytes alpha = {};
};

struct Known {
    const char* what;
    int32_t width;
    Line src;
    Line expected;
};

// Runs the per-pixel road from src into a destination of the expected's
// shape filled with 0xEE.
Line convertLine(const Known& k) {
    Line src = k.src;
    Line dst{k.expected.format, Bytes(k.expected.plane0.size(), 0xEE),
             Bytes(k.expected.alpha.size(), 0xEE)};
    EngineContext c;
    c.srcPlanes[0] = src.plane0.data();
    c.srcPlanes[3] = src.alpha.empty() ? nullptr : src.alpha.data();
    c.dstPlanes[0] = dst.plane0.data();
    c.dstPlanes[3] = dst.alpha.empty() ? nullptr : dst.alpha.data();
    c.srcPitches[0] = int32_t(src.plane0.size());
    c.dstPitches[0] = int32_t(dst.plane0.size());
    c.srcPitches[3] = c.dstPitches[3] = k.width;
    c.width = k.width;
    c.lines = 1;
    c.srcFormat = src.format;
    c.dstFormat = dst.format;
    EXPECT_EQ(roadForPath(kPathPerPixel)(c), kEngineDone);
    return dst;
}

TEST(PerPixel, KnownColours) {
    const Known table[] = {
        // The pair takes the chroma of its even (red) pixel; BT.601 red has
        // Y 81.48 and blue Y 40.97.
        {"red then blue into Uyvy",
         2,
         {kFmtRgb32, {0, 0, 255, 255, 255, 0, 0, 255}},
         {kFmtUyvy, {90, 81, 240, 41}}},
        {"that word back",
         2,
         {kFmtUyvy, {90, 81, 240, 41}},
         {kFmtRgb32, {0, 0, 254, 255, 0, 0, 208, 255}}},
        // Both identity kinds: the bytes go through unchanged, 255 stays 255.
        {"Rgb32 into clip-range Rgb32",
         2,
         {kFmtRgb32, {0, 10, 200, 100, 255, 255, 255, 255}},
         {kFmtRgb32Clip, {0, 10, 200, 100, 255, 255, 255, 255}}},
        {"studio white with alpha",
         1,
         {kFmtYuva32, {128, 235, 128, 200}},
         {kFmtRgb32, {255, 255, 255, 200}}},
        {"studio black stays black",
         2,
         {kFmtUyvy, {128, 16, 128, 16}},
         {kFmtRgb32, {0, 0, 0, 255, 0, 0, 0, 255}}},
        {"full-range black into studio RGB",
         1,
         {kFmtRgb32, {0, 0, 0, 0}},
         {kFmtRgb32Studio, {16, 16, 16, 0}}},
        {"transparent premultiplied stays transparent",
         1,
         {kFmtRgb32Premul, {10, 20, 30, 0}},
         {kFmtRgb32, {0, 0, 0, 0}}},
        {"premultiplied RGB divided out",
         1,
         {kFmtRgb32Premul, {50, 100, 64, 128}},
         {kFmtRgb32, {100, 199, 128, 128}}},
        // Y 81 premultiplied about 16 by 128 / 255: 16 + 32.6.
        {"red at half alpha into premultiplied grey",
         2,
         {kFmtRgb32, {0, 0, 255, 128, 0, 0, 255, 128}},
         {kFmtUyvyAlphaGreyPremul, {128, 49, 128, 49}, {128, 128}}},
        {"premultiplied UYVY with alpha into straight Rgb32",
         2,
         {kFmtUyvyAlphaPremul, {128, 126, 128, 16}, {255, 0}},
         {kFmtRgb32, {128, 128, 128, 255, 0, 0, 0, 0}}},
        {"Yuy2 byte order",
         2,
         {kFmtYuy2, {235, 128, 16, 128}},
         {kFmtYuva32Luma, {235, 128, 128, 255, 16, 128, 128, 255}}},
        {"24-bit layouts read alpha as 255",
         1,
         {kFmtRgb24, {255, 255, 255}},
         {kFmtYuv24Luma, {235, 128, 128}}},
        // BT.709: red has Y 16 + 219 x 0.2126 = 62.6.
        {"red into BT.709 Yuva32",
         1,
         {kFmtRgb32, {0, 0, 255, 255}},
         {kFmtYuva32_709, {102, 63, 240, 255}}},
    };
    for (const Known& k : table) {
        SCOPED_TRACE(k.what);
        const Line got = convertLine(k);
        EXPECT_EQ(got.plane0, k.expected.plane0);
        EXPECT_EQ(got.alpha, k.expected.alpha);
    }
}

TEST(PerPixel, EqualCodesCopyEveryComponent) {
    // Premultiplied and grey codes too: a grey code's chroma is copied, not forced to 128.
    const Known table[] = {
        {"premultiplied Rgb32",
         2,
         {kFmtRgb32Premul, {200, 10, 0, 5, 1, 2, 3, 4}},
         {kFmtRgb32Premul, {200, 10, 0, 5, 1, 2, 3, 4}}},
        {"grey UYVY", 2, {kFmtUyvyGrey, {10, 20, 30, 40}}, {kFmtUyvyGrey, {10, 20, 30, 40}}},
        {"premultiplied grey UYVY with alpha",
         2,
         {kFmtUyvyAlphaGreyPremul709, {1, 250, 3, 4}, {0, 77}},
         {kFmtUyvyAlphaGreyPremul709, {1, 250, 3, 4}, {0, 77}}},
    };
    for (const Known& k : table) {
        SCOPED_TRACE(k.what);
        const Line got = convertLine(k);
        EXPECT_EQ(got.plane0, k.expected.plane0);
        EXPECT_EQ(got.alpha, k.expected.alpha);
    }
}

// Planar and block layouts: every pixel reads its chroma sample, and a
// write stores chroma from the pixel that owns the sample.
TEST(PerPixel, PlanarAndBlockChroma) {
    // Block422, one group of 16: pair 0 is studio black and white, pair 1
    // the word (Cb 90, Y 81, Cr 240, Y 41) of red then blue; Cb in bytes
    // 0..7 of the chroma line, Cr in bytes 8..15.
    Bytes luma(16, 16), chroma(16, 128);
    luma[1] = 235;
    luma[2] = 81;
    luma[3] = 41;
    chroma[1] = 90;
    chroma[9] = 240;
    EngineContext c;
    Bytes rgb(64, 0xEE);
    c.srcPlanes[0] = luma.data();
    c.srcPlanes[1] = c.srcPlanes[2] = chroma.data();
    c.srcPitches[0] = c.srcPitches[1] = c.srcPitches[2] = 16;
    c.dstPlanes[0] = rgb.data();
    c.dstPitches[0] = 64;
    c.width = 16;
    c.lines = 1;
    c.srcFormat = kFmtBlock422;
    c.dstFormat = kFmtRgb32;
    ASSERT_EQ(c.convertPerPixel(), kEngineDone);
    EXPECT_EQ(Bytes(rgb.begin(), rgb.begin() + 16),
              (Bytes{0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 254, 255, 0, 0, 208, 255}));

    // Rgb32 into planar 4:2:0, 2 x 2: the top-left pixel gives the block its chroma.
    Bytes src = {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    Bytes y(4, 0xEE), cb(1, 0xEE), cr(1, 0xEE);
    EngineContext p;
    p.srcPlanes[0] = src.data();
    p.srcPitches[0] = 8;
    p.dstPlanes[0] = y.data();
    p.dstPlanes[1] = cb.data();
    p.dstPlanes[2] = cr.data();
    p.dstPitches[0] = 2;
    p.dstPitches[1] = p.dstPitches[2] = 1;
    p.width = p.lines = 2;
    p.srcFormat = kFmtRgb32;
    p.dstFormat = kFmtPlanar420;
    ASSERT_EQ(p.convertPerPixel(), kEngineDone);
    EXPECT_EQ(y, (Bytes{41, 81, 81, 81}));  // blue, then red
    EXPECT_EQ(cb, Bytes{240});
    EXPECT_EQ(cr, Bytes{110});
}

TEST(PerPixel, CodesWithoutALayout) {
    // Interlaced 4:2:0 reads as the presets: studio black, opaque.
    Bytes y(4, 200), cb(1, 30), cr(1, 220), rgb(16, 0xEE);
    EngineContext c;
    c.srcPlanes[0] = y.data();
    c.srcPlanes[1] = cb.data();
    c.srcPlanes[2] = cr.data();
    c.srcPitches[0] = 2;
    c.srcPitches[1] = c.srcPitches[2] = 1;
    c.dstPlanes[0] = rgb.data();
    c.dstPitches[0] = 8;
    c.width = c.lines = 2;
    c.srcFormat = kFmtPlanar420Interlaced;
    c.dstFormat = kFmtRgb32;
    ASSERT_EQ(c.convertPerPixel(), kEngineDone);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Bytes(rgb.begin() + 4 * i, rgb.begin() + 4 * i + 4), (Bytes{0, 0, 0, 255})) << i;

    // Destinations without a layout are left as they were.
    for (int32_t code :
         {int32_t(kFmtPlanar420Interlaced), int32_t(kFmtAlphaOnly), 33, 40, 100, -1}) {
        Bytes src(16, 0x11), dst(16, 0xEE);
        EngineContext d;
        d.srcPlanes[0] = src.data();
        d.dstPlanes[0] = d.dstPlanes[1] = d.dstPlanes[2] = d.dstPlanes[3] = dst.data();
        d.srcPitches[0] = d.dstPitches[0] = 8;
        d.width = d.lines = 2;
        d.srcFormat = kFmtRgb32;
        d.dstFormat = code;
        EXPECT_EQ(d.convertPerPixel(), kEngineDone) << code;
        EXPECT_EQ(dst, Bytes(16, 0xEE)) << code;
    }
}

TEST(PerPixel, RefusesBeforeWriting) {
    Bytes src(64, 0x40), dst(64, 0xEE);
    const auto context = [&](int32_t srcFormat, int32_t dstFormat) {
        EngineContext c;
        for (int i = 0; i < 4; ++i) {
            c.srcPlanes[i] = src.data();
            c.dstPlanes[i] = dst.data();
            c.srcPitches[i] = c.dstPitches[i] = 8;
        }
        c.width = c.lines = 2;
        c.srcFormat = srcFormat;
        c.dstFormat = dstFormat;
        return c;
    };
    EngineContext c = context(kFmtRgb32, kFmtUyvy);
    c.width = -1;
    EXPECT_EQ(c.convertPerPixel(), kEngineNegativeWidth);
    c = context(kFmtRgb32, kFmtUyvy);
    c.lines = -1;
    EXPECT_EQ(c.convertPerPixel(), kEngineNegativeWidth);
    c = context(kFmtRgb32, kFmtUyvy);
    c.srcPlanes[0] = nullptr;
    EXPECT_EQ(c.convertPerPixel(), kEngineMissingPlane);
    // The other slots a layout addresses are tested too.
    const struct {
        int32_t src, dst, side, slot;
    } missing[] = {
        {kFmtPlanar420, kFmtRgb32, 0, 1},    {kFmtRgb32, kFmtPlanar411, 1, 2},
        {kFmtBlock422, kFmtRgb32, 0, 2},     {kFmtUyvyAlpha, kFmtRgb32, 0, 3},
        {kFmtRgb32, kFmtUyvyAlpha709, 1, 3},
    };
    for (const auto& m : missing) {
        c = context(m.src, m.dst);
        (m.side == 0 ? c.srcPlanes : c.dstPlanes)[m.slot] = nullptr;
        EXPECT_EQ(c.convertPerPixel(), kEngineMissingPlane) << m.src << ">" << m.dst;
    }
    EXPECT_EQ(dst, Bytes(64, 0xEE));
}

// Every line starts at its plane plus pitch x line, whatever the pitch:
// pitches off the 32-bit units and bottom-up ones.
TEST(PerPixel, LinesAtTheirOwnPitch) {
    test::Rng rng = test::Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t w = 5, l = 4;
    for (const bool bottomUp : {false, true})
        for (const int32_t gap : {1, 2, 3, 6}) {
            test::Placement where;
            where.bottomUp = bottomUp;
            where.gap = gap;
            const test::PlaneGeometry rgbLine = test::PlaneGeometry::bytes(4 * w, l);
            const test::PlaneGeometry uyvyLine = test::PlaneGeometry::bytes(4 * ((w + 1) / 2), l);
            test::TestPicture src("source", {rgbLine}, where, rng);
            test::TestPicture mid("Uyvy", {uyvyLine}, test::otherEnd(where), rng);
            test::TestPicture dst("destination", {rgbLine}, where, rng);
            src.randomize(rng);
            mid.randomize(rng);
            dst.randomize(rng);
            // Rgb32 into its clip-range twin is the identity; Uyvy into Yuy2 a byte swap.
            EngineContext c;
            c.srcPlanes[0] = src.plane(0);
            c.srcPitches[0] = src.pitch(0);
            c.dstPlanes[0] = dst.plane(0);
            c.dstPitches[0] = dst.pitch(0);
            c.width = w;
            c.lines = l;
            c.srcFormat = kFmtRgb32;
            c.dstFormat = kFmtRgb32Clip;
            ASSERT_EQ(c.convertPerPixel(), kEngineDone);
            EXPECT_TRUE(dst.matches(src.images()));
            EXPECT_TRUE(dst.intact());

            const test::Image before = mid.images()[0];
            c.srcPlanes[0] = mid.plane(0);
            c.srcPitches[0] = mid.pitch(0);
            c.srcFormat = kFmtUyvy;
            c.dstFormat = kFmtYuy2;
            ASSERT_EQ(c.convertPerPixel(), kEngineDone);
            const test::Image after = dst.images()[0];
            for (int32_t y = 0; y < l; ++y)
                for (int32_t x = 0; x < 4 * (w / 2); x += 2) {
                    EXPECT_EQ(after.at(x, y), before.at(x + 1, y)) << x << "," << y;
                    EXPECT_EQ(after.at(x + 1, y), before.at(x, y)) << x << "," << y;
                }
            EXPECT_TRUE(dst.intact());
        }
}

// Every pair of codes, on planes exactly as large as each layout: nothing
// is read or written outside them and the source is unchanged.
TEST(PerPixel, EveryPairStaysInsideItsPlanes) {
    test::Rng rng = test::Rng::forTest();
    SCOPED_TRACE(rng.describe());
    std::vector<int32_t> codes;
    for (int32_t code = 0; code <= kFmtUyvyAlphaGreyPremul709; ++code) codes.push_back(code);
    codes.push_back(kFmtUyvy10);
    codes.push_back(kFmtUnknown);
    const struct { int32_t w, l; } sizes[] = {{1, 1}, {3, 3}, {17, 2}};
    int run = 0;
    for (const int32_t s : codes)
        for (const int32_t d : codes)
            for (const auto& size : sizes) {
                test::Placement where;
                where.bottomUp = (run & 1) != 0;
                where.anchor = (run & 2) != 0 ? test::Anchor::Start : test::Anchor::End;
                ++run;
                auto src = test::enginePicture("source", s, size.w, size.l, where, rng);
                auto dst = test::enginePicture("destination", d, size.w, size.l,
                                               test::otherEnd(where), rng);
                const std::array<test::Image, 4> in = src->images();
                EngineContext c = test::contextOn(*src, *dst, s, d, size.w, size.l);
                const bool planes = src->plane(0) != nullptr && dst->plane(0) != nullptr;
                int32_t result = -1;
                ASSERT_TRUE(test::checkedCall([&] { result = c.convertPerPixel(); },
                                              {src.get(), dst.get()}))
                    << s << ">" << d << " " << size.w << "x" << size.l;
                EXPECT_EQ(result, planes ? kEngineDone : kEngineMissingPlane) << s << ">" << d;
                EXPECT_TRUE(src->matches(in)) << s << ">" << d;
            }
}

}  // namespace
}  // namespace tlx
