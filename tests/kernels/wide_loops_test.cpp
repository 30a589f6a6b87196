// The x86-64 build's full-width loops against the one-group loops they
// replaced, and streamed stores against ordinary ones: every registered SIMD
// version, on every byte argument it is registered with, with the
// library's transforms and with any coefficient words, leaves the same
// bytes each way over the harness's pictures (every width and tail, bottom-up,
// guard pages, unaligned origins) and over aligned ones, where the streamed
// stores run. The 32-bit build has only the one-group loops; its streaming
// choice is still compared.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "kernels/kernel_registry.h"
#include "kernels/simd/call_settings.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// Lines of whole cache lines and more, 16-byte aligned, both ways up.
std::vector<KernelCase> streamingCases() {
    std::vector<KernelCase> cases;
    for (int32_t w : {16, 31, 32, 48, 63, 64, 96, 130})
        for (bool bottomUp : {false, true})
            cases.push_back({w, 3, Placement{bottomUp, Anchor::Start, 0, 64}});
    cases.push_back({1912, 2, Placement{false, Anchor::Start, 0, 64}});
    return cases;
}

struct Settings {
    bool wide;
    bool stream;
    const char* name;
};

class LoopForms : public ::testing::TestWithParam<const KernelVersion*> {
protected:
    void SetUp() override {
        const KernelVersion& v = *GetParam();
        if (machineClass() < v.cpuClass)
            GTEST_SKIP() << v.label() << " needs processor class " << v.cpuClass;
    }
    void TearDown() override { simd::setWideLoopsForTests(true); }
};

// Any 16-bit word, the ends of the range more often than not.
int16_t anyWord(Rng& rng) {
    switch (rng.below(4)) {
    case 0: return -32768;
    case 1: return 32767;
    default: return int16_t(uint16_t(rng.next()));
    }
}

// Words no transform of the library makes but a caller's may: every sum and
// wrap of the loops is reached. The doubles (for the tails) stay as drawn.
void anyWords(KernelCoefs& k, Rng& rng) {
    for (auto& row : k.coef)
        for (int16_t& w : row) w = anyWord(rng);
    for (int i = 0; i < 4; ++i) {
        k.preOffset[i] = anyWord(rng);
        k.postOffset[i] = anyWord(rng);
    }
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 8; ++i) k.coefPaired[r][i] = k.coef[r][i % 4];
    for (int i = 0; i < 8; ++i) {
        k.offsetPaired[0][i] = k.preOffset[i % 4];
        k.offsetPaired[1][i] = k.postOffset[i % 4];
    }
    // The kernels that take their offset words from the doubles.
    for (auto& row : k.offsets)
        for (double& o : row) o = anyWord(rng) + 0.5 * rng.coin();
}

void compareWithOneGroupLoops(const KernelVersion& v, bool anyCoefWords) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const Settings forms[] = {{true, true, "full width, streamed"},
                              {true, false, "full width, through the caches"},
                              {false, false, "one group, through the caches"}};
    for (size_t b = 0; b < v.bytes.size(); ++b) {
        for (const auto& cases : {kernelCases(rng), streamingCases()}) {
            for (const KernelCase& c : cases) {
                if (!runsAt(v, c.width, c.lines)) continue;
                SCOPED_TRACE(c.describe());
                KernelRun run = drawRun(v, b, c.width, c.lines, rng);
                if (anyCoefWords) anyWords(run.coefs, rng);
                const Sides s = sidesOf(v, c.width, c.lines);
                TestPicture src("source", s.src, c.placement, rng);
                TestPicture dst("destination", s.dst, otherEnd(c.placement), rng);
                src.randomize(rng);
                dst.randomize(rng);
                const Images in = src.images(), before = dst.images();
                const PlaneSet srcPlanes = planeSetOf(src), dstPlanes = planeSetOf(dst);
                const KernelArgs a = argsOf(v, srcPlanes, dstPlanes, run);
                // The reference: the one-group loops, streamed as they always were.
                simd::setWideLoopsForTests(false);
                ASSERT_TRUE(checkedCall([&] { v.fn(a); }, {&src, &dst}));
                const Images oneGroup = dst.images();
                for (const Settings& f : forms) {
                    SCOPED_TRACE(f.name);
                    for (int i = 0; i < 4; ++i)
                        if (!before[i].bytes.empty()) dst.load(i, before[i]);
                    simd::setWideLoopsForTests(f.wide);
                    const simd::StreamingForCall stores(f.stream);
                    ASSERT_TRUE(checkedCall([&] { v.fn(a); }, {&src, &dst}));
                    EXPECT_TRUE(dst.matches(oneGroup));
                }
                EXPECT_TRUE(src.matches(in));
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

TEST_P(LoopForms, GiveTheOneGroupLoopsBytes) { compareWithOneGroupLoops(*GetParam(), false); }

// A caller's transform reaches the engine's kernels as any words at all.
TEST_P(LoopForms, GiveTheOneGroupLoopsBytesForAnyCoefWords) {
    compareWithOneGroupLoops(*GetParam(), true);
}

std::string paramName(const ::testing::TestParamInfo<const KernelVersion*>& info) {
    std::string name = std::string(info.param->family->name) + "_" + info.param->label();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Registry, LoopForms, ::testing::ValuesIn(registeredVersions()), paramName);

}  // namespace
}  // namespace tlx::test
