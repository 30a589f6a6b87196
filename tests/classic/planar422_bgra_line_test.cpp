// The SSE2 line of planar 4:2:2 (with or without alpha) to Bgra against the
// integer form pixel by pixel, lane by lane: the converters' coefficient
// sets and sets of raw words whose lanes differ, at widths through the step
// of 16 and its half step, with bytes past the line that must stay.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classic/equal_size_paths.h"
#include "colour/coef_set.h"
#include "colour_oracle.h"
#include "converter_coef_sets.h"
#include "support/kernel_harness.h"

namespace tlx::test {
namespace {

std::vector<CoefSet> coefficientSets(Rng& rng) {
    std::vector<CoefSet> sets = converterCoefSets();
    for (int i = 0; i < 6; ++i) {
        CoefSet c = sets[0];
        for (int w : {1, 2, 5}) c.yuvToRgbFixed[w] = extremeLanesWord(rng);
        sets.push_back(c);
    }
    return sets;
}

TEST(Planar422LineToBgra, GivesTheIntegerForm) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    constexpr size_t kPast = 64;
    for (const CoefSet& set : coefficientSets(rng)) {
        SCOPED_TRACE("words " + std::to_string(set.yuvToRgbFixed[1]) + " " +
                     std::to_string(set.yuvToRgbFixed[2]) + " " +
                     std::to_string(set.yuvToRgbFixed[5]));
        std::vector<int32_t> widths;
        for (int32_t w = 8; w <= 72; w += 8) widths.push_back(w);
        widths.push_back(1920);
        for (int32_t width : widths) {
            for (bool withAlpha : {false, true}) {
                SCOPED_TRACE("width " + std::to_string(width) + (withAlpha ? ", alpha" : ""));
                const size_t n = size_t(width);
                std::vector<uint8_t> y(n), cb(n / 2), cr(n / 2), alpha(n), out(4 * n + kPast, 0x5A);
                rng.fill(y.data(), y.size());
                rng.fill(cb.data(), cb.size());
                rng.fill(cr.data(), cr.size());
                rng.fill(alpha.data(), alpha.size());
                planar422LineToBgraSse2(set, y.data(), cb.data(), cr.data(),
                                        withAlpha ? alpha.data() : nullptr, out.data(), width);
                for (int32_t x = 0; x < width; ++x) {
                    const testing::Bgr e =
                        testing::integerForm(set, 5, y[x], cb[x / 2], cr[x / 2], x % 4);
                    const uint8_t a = withAlpha ? alpha[x] : 0;
                    const uint8_t* p = &out[4 * size_t(x)];
                    ASSERT_TRUE(p[0] == e.b && p[1] == e.g && p[2] == e.r && p[3] == a)
                        << "pixel " << x;
                }
                for (size_t i = 4 * size_t(width); i < out.size(); ++i) ASSERT_EQ(out[i], 0x5A);
            }
        }
    }
}

}  // namespace
}  // namespace tlx::test
