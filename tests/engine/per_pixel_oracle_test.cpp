// The per-pixel converter as a second oracle: every pair that the SIMD road
// (on every processor class) or the scalar road converts, and that the
// per-pixel converter reads and writes, gives within its rounding the
// per-pixel converter's bytes. The pictures are made of 4 x 2 blocks of one
// colour, so that a pair, a 2 x 2 block or a group of four takes one colour
// whether a road averages it or takes its first pixel.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cpu/cpu_info.h"
#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/per_pixel.h"
#include "engine/roads.h"
#include "support/engine_planes.h"
#include "support/kernel_harness.h"

namespace tlx {
namespace {

using test::Image;
using test::Rng;
using test::TestPicture;
using Images = std::array<Image, 4>;

constexpr int32_t kWidth = 32, kLines = 4;  // whole groups of every kernel's steps

// A source of `format` holding 4 x 2 blocks of random straight RGBA colours,
// made through the per-pixel converter (so premultiplied codes hold valid
// premultiplied samples). Alphas other than 0 are at least lowestAlpha.
std::unique_ptr<TestPicture> blockPicture(int32_t format, Rng& rng, int lowestAlpha) {
    std::vector<uint8_t> rgba(size_t(4) * kWidth * kLines);
    for (int32_t by = 0; by < kLines; by += 2)
        for (int32_t bx = 0; bx < kWidth; bx += 4) {
            uint8_t colour[4];
            for (uint8_t& b : colour) b = rng.byte();
            if (colour[3] != 0 && colour[3] < lowestAlpha)
                colour[3] = uint8_t(lowestAlpha + colour[3] % (256 - lowestAlpha));
            for (int32_t y = by; y < by + 2; ++y)
                for (int32_t x = bx; x < bx + 4; ++x)
                    for (int k = 0; k < 4; ++k) rgba[size_t(4) * (y * kWidth + x) + k] = colour[k];
        }
    auto out = test::enginePicture("source", format, kWidth, kLines, {}, rng);
    EngineContext c;
    c.srcPlanes[0] = rgba.data();
    c.srcPitches[0] = 4 * kWidth;
    test::usePlanes(c.dstPlanes, c.dstPitches, *out);
    c.width = kWidth;
    c.lines = kLines;
    c.srcFormat = kFmtRgb32;
    c.dstFormat = format;
    EXPECT_EQ(c.convertPerPixel(), kEngineDone);
    return out;
}

// Codes the per-pixel converter reads and writes, with the roads' meaning.
bool comparable(int32_t code) {
    return code >= 0 && code <= kFmtUyvyAlphaGreyPremul709 && code != kFmtPlanar420Interlaced &&
           code != kFmtAlphaOnly;
}

bool premultipliedCode(int32_t code) {
    switch (code) {
    case kFmtRgb32Premul:
    case kFmtYuva32Premul:
    case kFmtUyvyAlphaPremul:
    case kFmtUyvyAlphaGreyPremul:
    case kFmtYuva32LumaPremul:
    case kFmtUyvyAlphaPremul709:
    case kFmtUyvyAlphaGreyPremul709: return true;
    default: return false;
    }
}

bool hasAlpha(int32_t code) {
    switch (code) {
    case kFmtUyvy:
    case kFmtYuy2:
    case kFmtUyvyGrey:
    case kFmtUyvy709:
    case kFmtUyvyGrey709:
    case kFmtRgb24:
    case kFmtYuv24:
    case kFmtYuv24Luma:
    case kFmtPlanar420:
    case kFmtPlanar422:
    case kFmtPlanar411:
    case kFmtBlock422: return false;
    default: return true;
    }
}

bool planarCode(int32_t code) {
    return code == kFmtPlanar420 || code == kFmtPlanar422 || code == kFmtPlanar411 ||
           code == kFmtBlock422;
}

// One 32-bit word per pixel.
bool packed32(int32_t code) {
    const test::PlaneGeometry p = test::enginePlanes(code, 2, 1)[0];
    return p.unit == 4 && p.rowBytes == 8;
}

// The roads that may convert a pair: the scalar road, the SIMD road capped
// to each class this processor has, the plain road and the floating-point
// road.
struct Road {
    int32_t path;
    int32_t cap;
};

std::vector<Road> roads() {
    std::vector<Road> out = {{kPathScalar, kCpuSse2}, {kPathPlain, kCpuSse2}};
    for (int32_t cap = kCpuMmx; cap <= CpuInfo().getCpuClass(); ++cap)
        out.push_back({kPathSimd, cap});
    if (CpuInfo().hasSse()) out.push_back({kPathSseFloat, kCpuSse});
    return out;
}

// How far a road's bytes may lie from the per-pixel converter's. Each
// rounds once per step, so one in general. From premultiplied into
// premultiplied samples the roads convert the samples as they stand, where
// the per-pixel converter divides the alpha out and multiplies it in again,
// each rounded: two. The SSE kernels that divide the alpha out round the
// straight samples in single precision by the processor's reciprocal
// estimate, ties to even, where the per-pixel converter rounds them in
// double precision, half away from zero: a sample one apart moves B by two
// through the matrix, so four.
int tolerance(int32_t s, int32_t d, const Road& road) {
    if (!premultipliedCode(s)) return 1;
    if (premultipliedCode(d)) return 2;
    return road.path == kPathSimd && road.cap >= kCpuSse ? 4 : 1;
}

TEST(PerPixelOracle, RoadsAgreeWithinTheRounding) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (int32_t s = 0; s <= kFmtUyvyAlphaGreyPremul709; ++s)
        for (int32_t d = 0; d <= kFmtUyvyAlphaGreyPremul709; ++d) {
            if (!comparable(s) || !comparable(d) || s == d) continue;
            // The alpha modes of the clipped RGB sources have no per-pixel meaning.
            if (s == kFmtRgb32Clip || s == kFmtRgb32StudioClip) continue;
            // Into a layout without alpha the roads take premultiplied colour
            // as it stands (over black); the per-pixel converter divides it out.
            if (premultipliedCode(s) && !hasAlpha(d)) continue;
            SCOPED_TRACE(testing::Message() << s << ">" << d);
            // Below half alpha, premultiplied samples keep too little of the
            // colour for two ways of dividing it out to be compared.
            auto src = blockPicture(s, rng, premultipliedCode(s) ? 128 : 0);
            auto expected = test::enginePicture("per-pixel", d, kWidth, kLines, {}, rng);
            const Images before = expected->images();
            EngineContext reference = test::contextOn(*src, *expected, s, d, kWidth, kLines);
            ASSERT_EQ(reference.convertPerPixel(), kEngineDone);
            Images oracle = expected->images();

            for (const Road& road : roads()) {
                SCOPED_TRACE(testing::Message() << "path " << road.path << " class " << road.cap);
                auto dst = test::enginePicture("road", d, kWidth, kLines, {}, rng);
                for (int i = 0; i < 4; ++i)
                    if (!before[i].bytes.empty()) dst->load(i, before[i]);
                EngineContext c = test::contextOn(*src, *dst, s, d, kWidth, kLines);
                c.dstPremultiplied = premultipliedCode(d) ? 1 : 0;
                setCpuClassCapForTests(road.cap);
                const int32_t r = roadForPath(road.path)(c);
                setCpuClassCapForTests(kCpuSse2);
                if (r == kEngineUnsupportedPair) continue;
                ASSERT_EQ(r, kEngineDone);
                Images got = dst->images();
                // Planar sources give the kernels alpha input 0; the
                // per-pixel converter presets 255.
                if (planarCode(s) && packed32(d))
                    for (size_t k = 3; k < got[0].bytes.size(); k += 4)
                        got[0].bytes[k] = oracle[0].bytes[k];
                const int within = tolerance(s, d, road);
                for (int i = 0; i < 4; ++i)
                    EXPECT_TRUE(test::sameImage(oracle[i], got[i], "slot " + std::to_string(i),
                                                within, within));
            }
        }
}

}  // namespace
}  // namespace tlx
