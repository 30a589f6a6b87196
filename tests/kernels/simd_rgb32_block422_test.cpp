/*
 * Checks the MMX RGB32 to 4:2:2 block kernel against worked results for a single group of 16
 * pixels. A table gives matrix rows, an input offset, pixels and the expected bytes. Each entry
 * becomes kernel coefficients and one source line, which is converted once for every flag value,
 * so all loop copies must give the same bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine_format.h"
#include "kernels/simd/rgb32_block422.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// One group of 16 pixels, rows (B, G, R, A), offsets row 0 zero (`pre` where
// given) and row 1 (128.5, 16.5, 128.5, 0.5): the luma bytes and the chroma
// block (8 Cb, then 8 Cr) of both loop copies.
TEST(SimdRgb32ToBlock422, OneGroupOfSixteenPixels) {
    // The entries fill this by position, so a field added in the middle shifts every initializer
    // after it; an empty row means all weights zero.
    struct Case {
        const char* what;
        double cb[4], y[4], cr[4];
        // With -16, G 60 gives luma 60 - 16 + 16.5, cut to 60, while B 50 still gives Cb 178, not
        // 162.
        double pre;
        Px pixels[2];  // even and odd pixels (B, G, R, A), or by index below
        bool byPair;   // pair j: both pixels B = 2j
        std::vector<int> luma;
        std::vector<int> chroma;
    };
    // What a zero row leaves: 16.5 and 128.5 with the half cut off.
    const std::vector<int> y16(16, 16), c128(16, 128);
    const Case cases[] = {
        {"black with the identity-like rows",
         {1, 0, 0, 0},
         {0, 1, 0, 0},
         {0, 0, 1, 0},
         0,
         {{0, 0, 0, 0}, {0, 0, 0, 0}},
         false,
         y16,
         c128},
        {"the pair's mean rounded once",
         {-1, 0, 0, 0},
         {},
         {},
         0,
         {{1, 0, 0, 0}, {2, 0, 0, 0}},
         false,
         y16,
         {127, 127, 127, 127, 127, 127, 127, 127, 128, 128, 128, 128, 128, 128, 128, 128}},
        {"no limit to 1..254",
         {},
         {0, 1, 0, 0},
         {},
         0,
         {{0, 238, 0, 0}, {0, 255, 0, 0}},
         false,
         {254, 255, 254, 255, 254, 255, 254, 255, 254, 255, 254, 255, 254, 255, 254, 255},
         c128},
        {"input offsets reach the luma only",
         {1, 0, 0, 0},
         {0, 1, 0, 0},
         {0, 0, 1, 0},
         -16,
         {{50, 60, 70, 0}, {50, 60, 70, 0}},
         false,
         std::vector<int>(16, 60),
         {178, 178, 178, 178, 178, 178, 178, 178, 198, 198, 198, 198, 198, 198, 198, 198}},
        {"the pairs in block order",
         {1, 0, 0, 0},
         {},
         {},
         0,
         {},
         true,
         y16,
         {128, 130, 132, 134, 136, 138, 140, 142, 128, 128, 128, 128, 128, 128, 128, 128}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const Matrix mx = withYcbcrOffsets(rowsMatrix(t.cb, t.y, t.cr), t.pre);
        const KernelCoefs k = coefsFor(kFmtRgb32, kFmtBlock422, mx);
        std::vector<uint8_t> in;
        for (int32_t x = 0; x < 16; ++x) {
            Px p = t.pixels[x % 2];
            // Integer division gives both pixels of a pair the same B: pixels 4 and 5 get 4, so Cb
            // 2 is 132 and a misplaced pair shows.
            if (t.byPair) p = {uint8_t(x / 2 * 2), 0, 0, 0};
            in.insert(in.end(), p.begin(), p.end());
        }
        for (uint8_t flag : flagValues()) {
            std::vector<uint8_t> luma(16), chroma(16);
            // Cb and Cr share one 16-byte block, so both chroma entries point at its start.
            uint8_t* const planes[4] = {luma.data(), chroma.data(), chroma.data(), nullptr};
            const int32_t pitches[4] = {16, 16, 16, 0};
            kernRgb32ToBlock422Mmx(in.data(), planes, 16, 1, 64, pitches, k, flag);
            EXPECT_EQ(std::vector<int>(luma.begin(), luma.end()), t.luma)
                << "useMmxExt " << int(flag);
            EXPECT_EQ(std::vector<int>(chroma.begin(), chroma.end()), t.chroma)
                << "useMmxExt " << int(flag);
        }
    }
}

}  // namespace
}  // namespace tlx::test
