#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_format.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/rgb32_planar411.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

struct Planes411 {
    std::vector<uint8_t> y, cb, cr;
};

// One line of 8 pixels (two groups) through the array kernel with every
// flag value, which must agree.
Planes411 convert8(const std::vector<Px>& pixels, const KernelCoefs& k) {
    std::vector<uint8_t> in;
    for (const Px& p : pixels) in.insert(in.end(), p.begin(), p.end());
    Planes411 first;
    for (uint8_t flag : flagValues()) {
        Planes411 out{std::vector<uint8_t>(8), std::vector<uint8_t>(2), std::vector<uint8_t>(2)};
        uint8_t* const planes[4] = {out.y.data(), out.cb.data(), out.cr.data(), nullptr};
        const int32_t pitches[4] = {8, 2, 2, 0};
        kernRgb32ToPlanar411Mmx(in.data(), planes, 8, 1, 32, pitches, k, flag);
        if (first.y.empty()) first = out;
        EXPECT_EQ(out.y, first.y) << "useMmxExt " << int(flag);
        EXPECT_EQ(out.cb, first.cb) << "useMmxExt " << int(flag);
        EXPECT_EQ(out.cr, first.cr) << "useMmxExt " << int(flag);
    }
    return first;
}

// The block's input offsets added to every pixel's bytes before the rows,
// the kernels' own output offsets: 16 added to luma after its saturation,
// 128 to chroma, each byte limited to 1..254, nothing rounded. Rows and
// input offsets (B, G, R, A) over 8 pixels: the first group's bytes are
// checked.
TEST(SimdRgb32ToPlanar411, FloorsOwnOffsetsAndLimits) {
    struct Case {
        const char* what;
        double cb[4], y[4], cr[4];
        Px group[4];
        int luma0, cb0, cr0;
        double in[4] = {};  // the input offsets
    };
    const Case cases[] = {
        {"all zero, whatever the rows",
         {0.5, -1, 2, 0.25},
         {1, 1, -1, 0},
         {-2, 1, 0.5, 1},
         {},
         16,
         128,
         128},
        {"G 100", {}, {0, 1, 0, 0}, {}, {{0, 100, 0, 0}}, 116, 128, 128},
        {"G 238 reaches 254", {}, {0, 1, 0, 0}, {}, {{0, 238, 0, 0}}, 254, 128, 128},
        {"G 239 stays 254", {}, {0, 1, 0, 0}, {}, {{0, 239, 0, 0}}, 254, 128, 128},
        {"saturation before the offset", {}, {-1, 0, 0, 0}, {}, {{10, 0, 0, 0}}, 16, 128, 128},
        {"the group's mean floored",
         {-1, 0, 0, 0},
         {},
         {},
         {{10, 0, 0, 0}, {11, 0, 0, 0}, {12, 0, 0, 0}, {13, 0, 0, 0}},
         16,
         116,
         128},
        {"R 7, 9, 11, 13",
         {},
         {},
         {0, 0, 1, 0},
         {{0, 0, 7, 0}, {0, 0, 9, 0}, {0, 0, 11, 0}, {0, 0, 13, 0}},
         16,
         128,
         138},
        {"saturated to 0, limited to 1",
         {},
         {},
         {0, 0, -4, 0},
         {{0, 0, 255, 0}, {0, 0, 255, 0}, {0, 0, 255, 0}, {0, 0, 255, 0}},
         16,
         128,
         1},
        {"alpha as a fourth component",
         {0, 0, 0, 0.25},
         {0, 0, 0, 0.5},
         {},
         {{0, 0, 0, 200}, {0, 0, 0, 200}, {0, 0, 0, 200}, {0, 0, 0, 200}},
         116,
         178,
         128},
        {"input offset before the rows",
         {},
         {0, 1, 0, 0},
         {},
         {{0, 100, 0, 0}},
         100,
         128,
         128,
         {0, -16, 0, 0}},
        {"input offset before the saturation",
         {},
         {0, 1, 0, 0},
         {},
         {{0, 10, 0, 0}},
         16,
         128,
         128,
         {0, -16, 0, 0}},
        {"input offsets truncated, in the group's sums",
         {-1, 0, 0, 0},
         {},
         {0, 0, 0, 1},
         {{10, 0, 0, 4}, {11, 0, 0, 4}, {12, 0, 0, 4}, {13, 0, 0, 4}},
         16,
         132,
         140,
         {-16.9, 0, 0, 8.5}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const Matrix mx = rowsMatrix(t.cb, t.y, t.cr);
        std::vector<Px> pixels(t.group, t.group + 4);
        pixels.resize(8, Px{});
        // The source code and the caller's output offsets do not reach the
        // kernel.
        for (int32_t source : {kFmtRgb32, kFmtRgb32Studio}) {
            Matrix withOffsets = mx;
            for (int c = 0; c < 4; ++c) withOffsets.o[0][c] = t.in[c];
            for (int c = 0; c < 3; ++c) withOffsets.o[1][c] = c == 1 ? 40.5 : 100.5;
            const Planes411 out = convert8(pixels, coefsFor(source, kFmtPlanar411, withOffsets));
            EXPECT_EQ(out.y[0], t.luma0) << "source " << source;
            EXPECT_EQ(out.cb[0], t.cb0) << "source " << source;
            EXPECT_EQ(out.cr[0], t.cr0) << "source " << source;
        }
    }
}

// Studio-range RGB with the pair's own transform: its input offsets reach
// the kernel, so studio black gives luma 16 (not 32) and every group is
// within one of the scalar twin, as full-range RGB is.
TEST(SimdRgb32ToPlanar411, StudioRangeTakesItsInputOffsets) {
    // Groups of four equal pixels (B, G, R, A): black, white, grey, red,
    // green, blue, then two of four different pixels.
    const Px colours[8][4] = {
        {{16, 16, 16, 0}, {16, 16, 16, 0}, {16, 16, 16, 0}, {16, 16, 16, 0}},
        {{235, 235, 235, 255}, {235, 235, 235, 255}, {235, 235, 235, 255}, {235, 235, 235, 255}},
        {{126, 126, 126, 9}, {126, 126, 126, 9}, {126, 126, 126, 9}, {126, 126, 126, 9}},
        {{16, 16, 235, 0}, {16, 16, 235, 0}, {16, 16, 235, 0}, {16, 16, 235, 0}},
        {{16, 235, 16, 0}, {16, 235, 16, 0}, {16, 235, 16, 0}, {16, 235, 16, 0}},
        {{235, 16, 16, 0}, {235, 16, 16, 0}, {235, 16, 16, 0}, {235, 16, 16, 0}},
        {{20, 200, 90, 1}, {100, 30, 220, 2}, {60, 60, 61, 3}, {233, 17, 140, 4}},
        {{16, 17, 18, 0}, {19, 20, 21, 0}, {22, 23, 24, 0}, {25, 26, 27, 0}},
    };
    std::vector<uint8_t> in;
    for (const auto& group : colours)
        for (const Px& p : group) in.insert(in.end(), p.begin(), p.end());
    const KernelCoefs k =
        coefsFor(kFmtRgb32Studio, kFmtPlanar411, defaultMatrix(kFmtRgb32Studio, kFmtPlanar411));
    std::vector<uint8_t> y(32), cb(8), cr(8), twinY(32), twinCb(8), twinCr(8);
    uint8_t* const planes[4] = {y.data(), cb.data(), cr.data(), nullptr};
    uint8_t* const twinPlanes[4] = {twinY.data(), twinCb.data(), twinCr.data(), nullptr};
    const int32_t pitches[4] = {32, 8, 8, 0};
    kernRgb32ToPlanar411(in.data(), twinPlanes, 32, 1, 128, pitches, k.matrix, k.offsets);
    for (uint8_t flag : flagValues()) {
        SCOPED_TRACE("useMmxExt " + std::to_string(flag));
        kernRgb32ToPlanar411Mmx(in.data(), planes, 32, 1, 128, pitches, k, flag);
        EXPECT_EQ(y[0], 16);
        EXPECT_EQ(cb[0], 128);
        EXPECT_EQ(cr[0], 128);
        EXPECT_EQ(y[4], 235);
        for (size_t i = 0; i < 32; ++i) EXPECT_NEAR(y[i], twinY[i], 1) << "pixel " << i;
        for (size_t g = 0; g < 8; ++g) {
            EXPECT_NEAR(cb[g], twinCb[g], 1) << "group " << g;
            EXPECT_NEAR(cr[g], twinCr[g], 1) << "group " << g;
        }
    }
}

// The single buffer of width and pitch 16 and 2 lines: luma at bytes 0 to
// 31, Cb lines at 32 and 36, Cr lines at 40 and 44, 4 bytes each.
TEST(SimdRgb32ToPlanar411, SingleBufferPlaces) {
    std::vector<uint8_t> in(size_t(4 * 16 * 2));
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(7 * i);
    Matrix mx = identityMatrix();
    mx.m[0][0] = 0.5;
    mx.m[1][1] = 0.5;
    mx.m[2][2] = 0.5;
    const KernelCoefs k = coefsFor(kFmtRgb32, kFmtPlanar411, mx);
    for (uint8_t flag : flagValues()) {
        std::vector<uint8_t> flat(48 + 8, 0xA5), y(32), cb(8), cr(8);
        kernRgb32ToPlanar411FlatMmx(in.data(), flat.data(), 16, 2, 64, 16, k, flag);
        uint8_t* const planes[4] = {y.data(), cb.data(), cr.data(), nullptr};
        const int32_t pitches[4] = {16, 4, 4, 0};
        kernRgb32ToPlanar411Mmx(in.data(), planes, 16, 2, 64, pitches, k, flag);
        std::vector<uint8_t> want = y;
        want.insert(want.end(), cb.begin(), cb.end());
        want.insert(want.end(), cr.begin(), cr.end());
        want.resize(want.size() + 8, 0xA5);
        EXPECT_EQ(flat, want) << "useMmxExt " << int(flag);
    }
}

}  // namespace
}  // namespace tlx::test
