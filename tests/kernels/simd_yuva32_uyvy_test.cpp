#include <gtest/gtest.h>

#include <functional>

#include "kernels/repack_oracle.h"
#include "kernels/simd/yuva32_uyvy.h"

namespace tlx::test {
namespace {

void forEachFlag(const std::vector<uint8_t>& flags,
                 const std::function<void(const KernelCase&, Rng&, uint8_t flag)>& check) {
    for (uint8_t flag : flags) {
        SCOPED_TRACE("flag " + std::to_string(flag));
        forEachKernelCase([&](const KernelCase& c, Rng& rng) { check(c, rng, flag); });
        if (::testing::Test::HasFailure()) return;
    }
}

// 4:4:4:4 to 4:2:2: the even pixel's own chroma, every pixel's alpha into
// the plane, pixel by pixel after the steps (an odd width keeps byte 3 of
// the last pair word).
TEST(SimdYuva32Uyvy, Yuva32ToUyvyKeepsTheEvenPixelsChroma) {
    forEachFlag(flagValues(), [](const KernelCase& c, Rng& rng, uint8_t flag) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {pixels32Bytes(w, l)}, {uyvyBytes(w, l)},
            [&](const Images& in, Images& out) { refYuva32ToUyvy(in, out, w, l, false); },
            [&](TestPicture& s, TestPicture& d) {
                kernYuva32ToUyvyMmx(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), flag);
            });
    });
}

TEST(SimdYuva32Uyvy, Yuva32ToUyvyAlphaMovesEveryAlphaByteToThePlane) {
    forEachFlag(flagValues(), [](const KernelCase& c, Rng& rng, uint8_t flag) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {pixels32Bytes(w, l)}, {uyvyBytes(w, l), {}, {}, bytePlane(w, l)},
            [&](const Images& in, Images& out) { refYuva32ToUyvy(in, out, w, l, true); },
            [&](TestPicture& s, TestPicture& d) {
                kernYuva32ToUyvyAlphaMmx(s.plane(0), d.plane(0), d.plane(3), w, l, s.pitch(0),
                                         d.pitch(0), d.pitch(3), flag);
            });
    });
}

// 4:2:2 to 4:4:4:4 converts every pixel, an odd width's last one from its
// pair word's Y0 and chroma, on both paths: useMmxExt 0 hands the lines to
// the scalar kernel, which leaves that pixel, and converts it itself.
TEST(SimdYuva32Uyvy, UyvyToYuva32ConvertsEveryPixelOnBothPaths) {
    forEachFlag(flagValues(), [](const KernelCase& c, Rng& rng, uint8_t flag) {
        const int32_t w = c.width, l = c.lines;
        const uint8_t fill = rng.coin() ? 255 : rng.byte();
        checkKernel(
            c, rng, {uyvyBytes(w, l)}, {pixels32Bytes(w, l)},
            [&](const Images& in, Images& out) {
                refUyvyToYuva32(in, out, w, l, AlphaFrom{false, fill});
            },
            [&](TestPicture& s, TestPicture& d) {
                kernUyvyToYuva32Mmx(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), fill,
                                    flag);
            });
    });
}

TEST(SimdYuva32Uyvy, UyvyAlphaToYuva32ConvertsEveryPixelOnBothPaths) {
    forEachFlag(flagValues(), [](const KernelCase& c, Rng& rng, uint8_t flag) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {uyvyBytes(w, l), {}, {}, bytePlane(w, l)}, {pixels32Bytes(w, l)},
            [&](const Images& in, Images& out) {
                refUyvyToYuva32(in, out, w, l, AlphaFrom{true, 0});
            },
            [&](TestPicture& s, TestPicture& d) {
                kernUyvyAlphaToYuva32Mmx(s.plane(0), s.plane(3), d.plane(0), w, l, s.pitch(0),
                                         s.pitch(3), d.pitch(0), flag);
            });
    });
}

TEST(SimdYuva32Uyvy, UyvyAlphaToLumaFirstConvertsEveryPixel) {
    forEachFlag({0, 1}, [](const KernelCase& c, Rng& rng, uint8_t flag) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {uyvyBytes(w, l), {}, {}, bytePlane(w, l)}, {pixels32Bytes(w, l)},
            [&](const Images& in, Images& out) { refUyvyAlphaToYuva32Luma(in, out, w, l); },
            [&](TestPicture& s, TestPicture& d) {
                kernUyvyAlphaToYuva32LumaSse2(s.plane(0), s.plane(3), d.plane(0), w, l, s.pitch(0),
                                              s.pitch(3), d.pitch(0), flag);
            });
    });
}

// The SSE2 steps: aligned planes and pitches, the alpha lines ending at a
// guard page. Whole steps of 8 pixels run in SSE2 and the rest of each line
// pair by pair, so no width reads an alpha byte past its line or writes past
// the destination's; the bytes are those of the integer path.
TEST(SimdYuva32Uyvy, LumaFirstSse2StepsStayInsideTheLine) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const auto roundUp16 = [](int32_t n) { return (n + 15) / 16 * 16; };
    for (int32_t w = 1; w <= 40; ++w)
        for (int32_t l = 1; l <= 3; ++l) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(l));
            const int32_t uyvyRow = 4 * ((w + 1) / 2), dstRow = 4 * w;
            const int32_t uyvyPitch = roundUp16(std::max(uyvyRow, 2 * ((w + 7) / 8 * 8)));
            const int32_t dstPitch = roundUp16(dstRow);
            const auto gapTo = [](int32_t pitch, int32_t row) {
                return pitch > row ? pitch - row : 16;
            };
            TestPicture uyvy("uyvy", {uyvyBytes(w, l)},
                             Placement{false, Anchor::Start, 0, gapTo(uyvyPitch, uyvyRow)}, rng);
            TestPicture alpha("alpha", {bytePlane(w, l)}, Placement{false, Anchor::End, 0, 3}, rng);
            TestPicture dst("destination", {pixels32Bytes(w, l)},
                            Placement{false, Anchor::Start, 0, gapTo(dstPitch, dstRow)}, rng);
            ASSERT_EQ(uyvy.pitch(0) % 16, 0);
            ASSERT_EQ(dst.pitch(0) % 16, 0);
            uyvy.randomize(rng);
            alpha.randomize(rng);
            dst.randomize(rng);
            Images in = uyvy.images();
            in[3] = alpha.images()[0];
            Images expected = dst.images();
            refUyvyAlphaToYuva32Luma(in, expected, w, l);
            ASSERT_TRUE(checkedCall(
                [&] {
                    kernUyvyAlphaToYuva32LumaSse2(uyvy.plane(0), alpha.plane(0), dst.plane(0), w, l,
                                                  uyvy.pitch(0), alpha.pitch(0), dst.pitch(0), 1);
                },
                {&uyvy, &alpha, &dst}));
            ASSERT_TRUE(dst.matches(expected));
        }
}

}  // namespace
}  // namespace tlx::test
