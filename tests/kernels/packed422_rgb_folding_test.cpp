// The packed 4:2:2 to RGB kernels' folded step against the step it replaced
// (the test seam), byte for byte: the registered coefficients, random words
// over the whole 16-bit range, and post words set so that a row's extreme
// sums land on, just inside or just outside the edges of 16 bits, over the
// harness's pictures with random bytes and with bytes 0 and 255 only, where
// those extremes are reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "kernels/kernel_registry.h"
#include "kernels/simd/call_settings.h"
#include "kernels/simd/packed422_rgb_bounds.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

enum class Words { kRegistered, kAnyWords, kAtTheEdges };

bool foldingFamily(const KernelVersion& v) {
    const std::string name = v.family->name;
    return v.cpuClass == kCpuSse2 && (name == "UyvyToRgb32" || name == "UyvyToRgb24" ||
                                      name == "Yuy2ToRgb24" || name == "Yuy2ToRgb32");
}

std::vector<const KernelVersion*> foldingVersions() {
    std::vector<const KernelVersion*> out;
    for (const KernelVersion* v : registeredVersions())
        if (foldingFamily(*v)) out.push_back(v);
    return out;
}

int16_t anyWord(Rng& rng) {
    switch (rng.below(4)) {
    case 0: return rng.coin() ? int16_t(32767) : int16_t(-32768);
    case 1: return int16_t(int32_t(rng.below(16385)) - 8192);
    default: return int16_t(uint16_t(rng.below(65536)));
    }
}

int16_t clamp16(int64_t v) {
    return int16_t(std::max<int64_t>(-32768, std::min<int64_t>(32767, v)));
}

// Row r's lowest and highest sum >> 9 over bytes 0..255, worked out here
// from the words as the step uses them.
void rowBounds(const KernelCoefs& k, int r, int64_t& lo, int64_t& hi) {
    const int64_t weights[3][3] = {{k.coef[0][0], k.coef[0][1], 0},
                                   {k.coef[1][0], k.coef[0][1], k.coef[1][2]},
                                   {0, k.coef[0][1], k.coef[2][2]}};
    lo = hi = 0;
    for (int i = 0; i < 3; ++i) {
        const int64_t q = k.preOffset[i] >> 7;
        const int64_t a = weights[r][i] * q, b = weights[r][i] * (255 + q);
        lo += std::min(a, b);
        hi += std::max(a, b);
    }
    lo >>= 9;
    hi >>= 9;
}

void drawWords(KernelCoefs& k, Words words, Rng& rng) {
    if (words == Words::kRegistered) return;
    for (int16_t* w : {&k.coef[0][0], &k.coef[0][1], &k.coef[1][0], &k.coef[1][2], &k.coef[2][2],
                       &k.preOffset[0], &k.preOffset[1], &k.preOffset[2]})
        *w = anyWord(rng);
    for (int r = 0; r < 3; ++r) {
        int16_t post = anyWord(rng);
        if (words == Words::kAtTheEdges) {
            int64_t lo, hi;
            rowBounds(k, r, lo, hi);
            // The top or bottom sum on an edge, one past it, or where the
            // row's bytes turn: saturated sums then differ from exact ones.
            const int64_t step = int64_t(rng.below(3)) - 1;
            switch (rng.below(3)) {
            case 0: post = clamp16(32767 + step - hi); break;
            case 1: post = clamp16(-32768 + step - lo); break;
            default: post = clamp16(int64_t(rng.below(4097)) - hi); break;
            }
        }
        k.offsetPaired[1][r] = k.offsetPaired[1][r + 4] = k.postOffset[r] = post;
    }
}

// Bytes 0 and 255 only: every corner of a row's sums.
void cornerBytes(TestPicture& picture, Rng& rng) {
    std::array<Image, 4> images = picture.images();
    for (int i = 0; i < 4; ++i) {
        if (images[i].bytes.empty()) continue;
        for (uint8_t& b : images[i].bytes) b = rng.coin() ? 255 : 0;
        picture.load(i, images[i]);
    }
}

// The kernel on src into dst with the paired step, then with the folded
// one over the same destination bytes: the same bytes either way.
void expectSameBytes(const KernelVersion& v, const KernelRun& run, TestPicture& src,
                     TestPicture& dst) {
    const Images in = src.images(), before = dst.images();
    const KernelArgs a = argsOf(v, planeSetOf(src), planeSetOf(dst), run);
    simd::setPacked422FoldedStepForTests(false);
    ASSERT_TRUE(checkedCall([&] { v.fn(a); }, {&src, &dst}));
    const Images paired = dst.images();
    for (int i = 0; i < 4; ++i)
        if (!before[i].bytes.empty()) dst.load(i, before[i]);
    simd::setPacked422FoldedStepForTests(true);
    ASSERT_TRUE(checkedCall([&] { v.fn(a); }, {&src, &dst}));
    EXPECT_TRUE(dst.matches(paired));
    EXPECT_TRUE(src.matches(in));
}

class FoldedStep : public ::testing::TestWithParam<const KernelVersion*> {
protected:
    void SetUp() override {
        if (machineClass() < GetParam()->cpuClass)
            GTEST_SKIP() << GetParam()->label() << " needs processor class "
                         << GetParam()->cpuClass;
    }
    void TearDown() override { simd::setPacked422FoldedStepForTests(true); }
};

TEST_P(FoldedStep, GivesTheBytesOfThePairedStep) {
    const KernelVersion& v = *GetParam();
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    int folded = 0, kept = 0;
    for (Words words : {Words::kRegistered, Words::kAnyWords, Words::kAtTheEdges}) {
        SCOPED_TRACE(int(words));
        for (size_t b = 0; b < v.bytes.size(); ++b) {
            for (const KernelCase& c : kernelCases(rng)) {
                if (!runsAt(v, c.width, c.lines)) continue;
                SCOPED_TRACE(c.describe());
                KernelRun run = drawRun(v, b, c.width, c.lines, rng);
                drawWords(run.coefs, words, rng);
                (simd::postFoldsIntoSums(run.coefs) ? folded : kept)++;
                const Sides s = sidesOf(v, c.width, c.lines);
                TestPicture src("source", s.src, c.placement, rng);
                TestPicture dst("destination", s.dst, otherEnd(c.placement), rng);
                src.randomize(rng);
                if (rng.coin()) cornerBytes(src, rng);
                dst.randomize(rng);
                expectSameBytes(v, run, src, dst);
                if (HasFailure()) return;
            }
        }
    }
    // Both sides of the check ran.
    EXPECT_GT(folded, 0);
    EXPECT_GT(kept, 0);
}

// Every luma byte against every Cb and every Cr byte, on each registered
// pair's own transform: a rounding off by one shows only on the few sums
// that sit on a multiple of 2^13, which random pictures rarely reach.
TEST_P(FoldedStep, GivesThePairedBytesForEverySampleValue) {
    const KernelVersion& v = *GetParam();
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t w = 512, l = 256;  // pair j of line i: Y j and 255 - j, Cb i, Cr i + 3j
    const Sides s = sidesOf(v, w, l);
    TestPicture src("source", s.src, Placement{}, rng);
    TestPicture dst("destination", s.dst, Placement{}, rng);
    src.randomize(rng);
    Images sweep = src.images();
    const bool yuy2 = std::string(v.family->name).rfind("Yuy2", 0) == 0;
    for (int32_t i = 0; i < l; ++i)
        for (int32_t j = 0; j < w / 2; ++j) {
            const uint8_t pair[4] = {uint8_t(i), uint8_t(j), uint8_t(i + 3 * j), uint8_t(255 - j)};
            for (int32_t n = 0; n < 4; ++n)
                sweep[0].at(4 * j + (yuy2 ? (n + 1) % 4 : n), i) = pair[n];
        }
    src.load(0, sweep[0]);
    for (const FormatPair& p : v.family->pairs)
        for (bool odd : {false, true}) {
            SCOPED_TRACE(std::to_string(p.src) + " > " + std::to_string(p.dst) +
                         (odd ? ", odd words" : ""));
            KernelRun run = drawRun(v, 0, w, l, rng);
            run.coefs = coefsFor(p.src, p.dst, defaultMatrix(p.src, p.dst));
            // The transforms' own words are even, so their sums never sit
            // one below a multiple of 2^13; a caller's may be odd.
            if (odd)
                for (int16_t* k :
                     {&run.coefs.coef[0][0], &run.coefs.coef[0][1], &run.coefs.coef[1][0],
                      &run.coefs.coef[1][2], &run.coefs.coef[2][2]})
                    *k = int16_t(*k | 1);
            dst.randomize(rng);
            expectSameBytes(v, run, src, dst);
            if (HasFailure()) return;
        }
}

// Every registered pair's own transform folds: the fast step is the one
// the conversions run.
TEST(FoldedStep, TakesEveryRegisteredPairsOwnTransform) {
    for (const KernelVersion* v : foldingVersions())
        for (const FormatPair& p : v->family->pairs) {
            SCOPED_TRACE(std::string(v->family->name) + " " + std::to_string(p.src) + " > " +
                         std::to_string(p.dst));
            EXPECT_TRUE(
                simd::postFoldsIntoSums(coefsFor(p.src, p.dst, defaultMatrix(p.src, p.dst))));
        }
}

std::string paramName(const ::testing::TestParamInfo<const KernelVersion*>& info) {
    std::string name = std::string(info.param->family->name) + "_" + info.param->label();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Registry, FoldedStep, ::testing::ValuesIn(foldingVersions()), paramName);

}  // namespace
}  // namespace tlx::test
