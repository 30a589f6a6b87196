// The SIMD road with recording stand-ins for its kernels: which kernel runs
// per pair and processor class, what it is handed, the steps that follow,
// and the order of the road's answers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/simd_road_table.h"
#include "support/fake_kernels.h"
#include "support/processor_state.h"

namespace tlx {
namespace {

using test::FakeSimdKernels;
using test::KernelCall;
using test::kFenceCall;
using Pair = std::pair<int, int>;

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::vector<Pair> pairs(const std::string& text) {
    std::vector<Pair> out;
    for (const std::string& w : words(text)) {
        const size_t gt = w.find('>');
        out.emplace_back(std::stoi(w.substr(0, gt)), std::stoi(w.substr(gt + 1)));
    }
    return out;
}

// The road's pair list, as the road's contract states it (140 pairs).
const char* const kPairList[] = {
    "0>0 0>1 0>2 0>6 0>7 0>8 0>9 0>10 0>11 0>12 0>14 0>16 0>17 0>26 0>27 0>28 0>31",
    "1>0 1>1 1>2 1>5 1>17",
    "2>0 2>1 2>2 2>5 2>6 2>7 2>10 2>11 2>12 2>14 2>16 2>17 2>18 2>26",
    "3>1 3>3",
    "4>1 4>4",
    "5>1 5>2 5>5 5>9 5>11 5>12 5>16 5>17 5>26 5>27 5>28 5>31",
    "6>0 6>2 6>5 6>11",
    "7>2",
    "8>0 8>5",
    "9>0 9>5",
    "10>0 10>2 10>6 10>7 10>10 10>11 10>14 10>20 10>26",
    "11>0 11>2 11>5 11>6 11>7 11>10",
    "12>2",
    "13>13 13>17",
    "14>0 14>2 14>14 14>16 14>17 14>26 14>27",
    "15>15 15>16",
    "16>0 16>2 16>5 16>14 16>15 16>16 16>17 16>22 16>23",
    "17>0 17>1 17>2 17>5 17>10 17>13 17>14 17>16 17>17 17>19",
    "18>18",
    "19>19",
    "25>25",
    "26>0 26>2 26>5 26>10 26>14 26>26 26>27 26>28 26>29 26>31",
    "27>0 27>5 27>10 27>26 27>27 27>28 27>30 27>31",
    "28>0 28>5 28>27 28>28 28>32",
    "29>29",
    "30>30",
    "31>0 31>5 31>26 31>27 31>31",
};

std::set<Pair> pairList() {
    std::set<Pair> out;
    for (const char* line : kPairList)
        for (const Pair& p : pairs(line)) out.insert(p);
    return out;
}

// The kernels each pair runs: on class 4, on classes 1 to 3 (empty: the
// same), and on class 3 with SSE allowed where that differs. Alpha fill 255,
// straight destination, alpha mode 0.
struct Selection {
    const char* pairs;
    const char* class4;
    const char* below;
    const char* class3WithSse;
};

const Selection kSelections[] = {
    {"3>1 4>1", "kernRgb32ToYuva32KeepAlphaMmx", "", ""},
    {"6>0 6>5", "kernPlanar420ToRgb32AltMmx", "kernPlanar420ToRgb32Mmx", ""},
    {"8>0 8>5", "kernPlanar420InterlacedToRgb32Mmx", "", ""},
    {"9>0 9>5", "kernPlanar411ToRgb32Mmx", "", ""},
    {"0>6", "kernRgb32ToPlanar420Mmx", "", ""},
    {"0>7", "kernRgb32ToPlanar422Mmx", "", ""},
    {"0>8", "kernRgb32ToPlanar420InterlacedMmx", "", ""},
    {"0>9 5>9", "kernRgb32ToPlanar411Mmx", "", ""},
    {"0>12 5>12", "kernRgb32ToBlock422Mmx", "", ""},
    {"10>6", "kernRgb24ToPlanar420Mmx", "", ""},
    {"10>7", "kernRgb24ToPlanar422Mmx", "", ""},
    {"0>2 0>26 5>2 5>26 14>2 14>26", "kernRgb32ToUyvySse2", "kernRgb32ToUyvyMmx", ""},
    {"0>11 5>11", "kernRgb32ToYuy2Mmx", "", ""},
    {"10>2 10>26", "kernRgb24ToUyvyMmx", "", ""},
    {"10>11", "kernRgb24ToYuy2Mmx", "", ""},
    {"2>0 2>5 2>14 26>0 26>5 26>14", "kernUyvyToRgb32Sse2", "kernUyvyToRgb32Mmx", ""},
    {"11>0 11>5", "kernYuy2ToRgb32Sse2", "kernYuy2ToRgb32Mmx", ""},
    {"2>10 17>10 26>10 27>10", "kernUyvyToRgb24Sse2", "kernUyvyToRgb24Mmx", ""},
    {"11>10", "kernYuy2ToRgb24Sse2", "kernYuy2ToRgb24Mmx", ""},
    {"2>26 26>2", "kernUyvyToUyvyMatrixSse2", "kernUyvyToUyvyMatrixMmx", ""},
    {"16>0 16>5 28>0 28>5", "kernUyvyAlphaToRgb32UnpremulSse", "", ""},
    {"16>14 17>0 17>5 27>0 27>5", "kernUyvyAlphaToRgb32Mmx", "", ""},
    {"17>14", "kernUyvyAlphaToRgb32PremulMmx", "", ""},
    {"0>17 0>27 5>17 5>27", "kernRgb32ToUyvyAlphaMmx", "", ""},
    {"0>16 0>28 5>16 5>28", "kernRgb32ToUyvyAlphaPremulMmx", "", ""},
    {"14>17 14>27", "kernRgb32ToUyvyAlphaUnpremulSse", "", ""},
    {"0>1 0>31 1>0 1>5 5>1 5>31 31>0 31>5", "kernPacked32ToPacked32MatrixSse2",
     "kernPacked32ToPacked32MatrixMmx", ""},
    {"6>2", "kernPlanar420ToUyvySse2", "kernPlanar420ToUyvy", ""},
    {"6>11", "kernPlanar420ToYuy2Sse2", "kernPlanar420ToYuy2", ""},
    {"11>6", "kernYuy2ToPlanar420Mmx", "", ""},
    {"11>7", "kernYuy2ToPlanar422Sse2", "kernYuy2ToPlanar422Mmx", ""},
    {"2>6", "kernUyvyToPlanar420Mmx", "", ""},
    {"2>7", "kernUyvyToPlanar422Mmx", "", ""},
    {"2>12", "kernUyvyToBlock422Mmx", "", ""},
    {"12>2", "kernBlock422ToUyvyMmx", "", ""},
    {"7>2", "kernPlanar422ToUyvyMmx", "", ""},
    {"2>11 11>2", "kernUyvyToYuy2Mmx", "", ""},
    {"1>2 31>26", "kernYuva32ToUyvyMmx", "", ""},
    {"2>1 26>31", "kernUyvyToYuva32Mmx", "", ""},
    {"16>15 17>1 27>31", "kernUyvyAlphaToYuva32Mmx", "", ""},
    {"1>17 15>16 31>27", "kernYuva32ToUyvyAlphaMmx", "", ""},
    {"13>17", "kernYuva32LumaToUyvyAlphaMmx", "", ""},
    {"16>23 17>13", "kernUyvyAlphaToYuva32LumaSse2", "", ""},
    {"0>10", "kernRgb32ToRgb24Mmx", "", ""},
    {"10>0 10>20", "kernRgb24ToRgb32Mmx", "", ""},
    {"0>14", "kernRgb32ToRgb32PremulMmx", "", ""},
    {"14>0", "kernRgb32ToRgb32UnpremulSse2", "kernRgb32ToRgb32Unpremul", ""},
    {"17>16 27>28", "kernUyvyAlphaToUyvyAlphaPremulMmx", "", ""},
    {"16>17 28>27", "kernUyvyAlphaToUyvyAlphaUnpremulSse2", "kernUyvyAlphaToUyvyAlphaUnpremul",
     "kernUyvyAlphaToUyvyAlphaUnpremulSse"},
    {"2>18 26>29 18>18 29>29", "kernUyvyToUyvyGreyMmx", "", ""},
    {"0>0 1>1 3>3 4>4 5>5 13>13 14>14 15>15 31>31 2>2 16>2 26>26 17>2 27>26",
     "kernCopyRows32StreamMmx", "kernCopyRows32Mmx", ""},
    {"10>10 25>25", "kernCopyRows8", "", ""},
    {"16>16 17>17 27>27 28>28", "kernCopyRows32StreamMmx kernCopyRows8",
     "kernCopyRows32Mmx kernCopyRows8", ""},
    {"16>22 17>19 19>19 27>30 28>32 30>30", "kernUyvyToUyvyGreyMmx kernCopyRows8", "", ""},
    {"2>17 26>27 2>16 26>28", "kernCopyRows32StreamMmx kernFillRows8",
     "kernCopyRows32Mmx kernFillRows8", ""},
    {"10>14", "kernRgb24ToRgb32Mmx", "", ""},
};

uint8_t* fakeAddress(uintptr_t a) { return reinterpret_cast<uint8_t*>(a); }
intptr_t w(const void* p) { return reinterpret_cast<intptr_t>(p); }

class SimdRoad : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            c.srcPlanes[i] = fakeAddress(0x100000 + 0x1000 * uintptr_t(i));
            c.dstPlanes[i] = fakeAddress(0x200000 + 0x1000 * uintptr_t(i));
        }
        const int32_t srcPitches[4] = {400, 200, 204, 100};
        const int32_t dstPitches[4] = {-800, -400, -404, -200};
        for (int i = 0; i < 4; ++i) {
            c.srcPitches[i] = srcPitches[i];
            c.dstPitches[i] = dstPitches[i];
        }
        c.width = 37;
        c.lines = 5;
    }

    int32_t run(int src, int dst, int32_t cpuClass, uint8_t disable = 0) {
        setCpuClassCapForTests(cpuClass);
        c.srcFormat = src;
        c.dstFormat = dst;
        c.disableMmxExt = disable;
        fakes.clear();
        return c.convertSimd();
    }

    // The only kernel call of the last run.
    const KernelCall& kernelCall(size_t index = 0) {
        size_t seen = 0;
        for (const KernelCall& k : fakes.calls())
            if (k.id != kFenceCall && seen++ == index) return k;
        ADD_FAILURE() << "no kernel call " << index;
        static const KernelCall none{};
        return none;
    }

    const intptr_t s0 = w(fakeAddress(0x100000)), s3 = w(fakeAddress(0x103000));
    const intptr_t d0 = w(fakeAddress(0x200000)), d3 = w(fakeAddress(0x203000));
    FakeSimdKernels fakes;
    EngineContext c;
};

bool haveClass(int32_t cpuClass) {
    setCpuClassCapForTests(kCpuSse2);
    return engineCpuInfo().getCpuClass() >= cpuClass;
}

TEST(SimdRoadTable, HoldsExactlyThePairList) {
    std::set<Pair> want = pairList();
    ASSERT_EQ(want.size(), 140u);
    // 14>16 has no kernel that writes its destination layout.
    want.erase({14, 16});
    for (int s = 0; s <= 100; ++s)
        for (int d = 0; d <= 100; ++d)
            EXPECT_EQ(findSimdRow(s, d) != nullptr, want.count({s, d}) == 1) << s << ">" << d;

    std::multiset<Pair> selected;
    for (const Selection& sel : kSelections)
        for (const Pair& p : pairs(sel.pairs)) selected.insert(p);
    EXPECT_EQ(selected, std::multiset<Pair>(want.begin(), want.end()));
}

TEST_F(SimdRoad, KernelPerProcessorClassAndSwitch) {
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        if (!haveClass(cpuClass)) continue;
        for (uint8_t disable = 0; disable <= 1; ++disable) {
            for (const Selection& sel : kSelections) {
                const char* want = sel.class4;
                if (cpuClass < kCpuSse2 && *sel.below) want = sel.below;
                if (cpuClass == kCpuSse && !disable && *sel.class3WithSse) want = sel.class3WithSse;
                for (const Pair& p : pairs(sel.pairs)) {
                    EXPECT_EQ(run(p.first, p.second, cpuClass, disable), kEngineDone);
                    EXPECT_EQ(fakes.names(), words(want)) << p.first << ">" << p.second << " class "
                                                          << cpuClass << " switch " << int(disable);
                }
            }
        }
    }
}

TEST_F(SimdRoad, ProcessorBytes) {
    // useMmxExt on class 2 and up, useSse on class 3 and up, both off with the
    // switch; the SSE2 byte on class 4 whatever the switch says.
    struct Case {
        int32_t cpuClass;
        uint8_t disable;
        intptr_t useMmxExt, useSse, useSse2;
    } cases[] = {{kCpuMmx, 0, 0, 0, 0},  {kCpuMmxExt, 0, 1, 0, 0}, {kCpuSse, 0, 1, 1, 0},
                 {kCpuSse2, 0, 1, 1, 1}, {kCpuSse, 1, 0, 0, 0},    {kCpuSse2, 1, 0, 0, 1}};
    for (const Case& k : cases) {
        if (!haveClass(k.cpuClass)) continue;
        SCOPED_TRACE(testing::Message() << "class " << k.cpuClass << " switch " << int(k.disable));
        ASSERT_EQ(run(0, 11, k.cpuClass, k.disable), kEngineDone);  // P + K + X
        EXPECT_EQ(kernelCall().words.back(), k.useMmxExt);
        ASSERT_EQ(run(11, 6, k.cpuClass, k.disable), kEngineDone);  // PD + S
        EXPECT_EQ(kernelCall().words.back(), k.useSse);
        ASSERT_EQ(run(16, 0, k.cpuClass, k.disable), kEngineDone);  // AS + K + S
        EXPECT_EQ(kernelCall().words.back(), k.useSse);
        ASSERT_EQ(run(17, 13, k.cpuClass, k.disable), kEngineDone);  // AS + the SSE2 byte
        EXPECT_EQ(kernelCall().words.back(), k.useSse2);
    }
}

TEST_F(SimdRoad, ArgumentsPerShape) {
    c.alphaFill = 77;
    const intptr_t sp = w(c.srcPlanes), spp = w(c.srcPitches);
    const intptr_t dp = w(c.dstPlanes), dpp = w(c.dstPitches);
    const intptr_t W = 37, L = 5;
    struct Case {
        Pair pair;
        int32_t cpuClass;
        std::vector<intptr_t> words;
        bool coefs;
    } cases[] = {
        // P + K + X, P + K, P + K + F, P + K + F + X
        {{0, 11}, kCpuMmxExt, {s0, d0, W, L, 400, -800, 1}, true},
        {{0, 2}, kCpuSse2, {s0, d0, W, L, 400, -800}, true},
        {{2, 0}, kCpuSse2, {s0, d0, W, L, 400, -800, 77}, true},
        {{2, 0}, kCpuMmx, {s0, d0, W, L, 400, -800, 77, 0}, true},
        // PS + K + X, PD + K + X, PS, PD + X, PS + X
        {{6, 0}, kCpuMmxExt, {sp, d0, W, L, spp, -800, 1}, true},
        {{0, 6}, kCpuMmx, {s0, dp, W, L, 400, dpp, 0}, true},
        {{6, 2}, kCpuSse2, {sp, d0, W, L, spp, -800}, false},
        {{2, 7}, kCpuMmxExt, {s0, dp, W, L, 400, dpp, 1}, false},
        {{12, 2}, kCpuMmxExt, {sp, d0, W, L, spp, -800, 1}, false},
        // AS + K + X, AD + K + X, AS + X, AD + X, AS, AA + X, AA
        {{17, 0}, kCpuMmxExt, {s0, s3, d0, W, L, 400, 100, -800, 1}, true},
        {{0, 17}, kCpuMmxExt, {s0, d0, d3, W, L, 400, -800, -200, 1}, true},
        {{17, 1}, kCpuMmxExt, {s0, s3, d0, W, L, 400, 100, -800, 1}, false},
        {{1, 17}, kCpuMmx, {s0, d0, d3, W, L, 400, -800, -200, 0}, false},
        {{16, 23}, kCpuSse, {s0, s3, d0, W, L, 400, 100, -800, 0}, false},
        {{17, 13}, kCpuSse2, {s0, s3, d0, W, L, 400, 100, -800, 1}, false},
        {{17, 16}, kCpuMmxExt, {s0, s3, d0, d3, W, L, 400, 100, -800, -200, 1}, false},
        {{16, 17}, kCpuSse2, {s0, s3, d0, d3, W, L, 400, 100, -800, -200}, false},
        // P + F + X, P + X
        {{2, 11}, kCpuMmxExt, {s0, d0, W, L, 400, -800, 77, 1}, false},
        {{0, 10}, kCpuMmxExt, {s0, d0, W, L, 400, -800, 1}, false},
        // The copies count 32-bit units (one per 4:2:2 pair) or bytes.
        {{0, 0}, kCpuSse2, {s0, d0, W, L, 400, -800}, false},
        {{0, 0}, kCpuMmxExt, {s0, d0, W, L, 400, -800, 1, 1}, false},
        {{0, 0}, kCpuMmx, {s0, d0, W, L, 400, -800, 0, 1}, false},
        {{2, 2}, kCpuSse2, {s0, d0, W / 2, L, 400, -800}, false},
        {{10, 10}, kCpuMmx, {s0, d0, 3 * W, L, 400, -800}, false},
        {{25, 25}, kCpuMmx, {s0, d0, W, L, 400, -800}, false},
    };
    for (const Case& k : cases) {
        if (!haveClass(k.cpuClass)) continue;
        SCOPED_TRACE(testing::Message()
                     << k.pair.first << ">" << k.pair.second << " class " << k.cpuClass);
        ASSERT_EQ(run(k.pair.first, k.pair.second, k.cpuClass), kEngineDone);
        EXPECT_EQ(kernelCall().words, k.words);
        EXPECT_EQ(kernelCall().hasCoefs, k.coefs);
    }
}

TEST_F(SimdRoad, CoefficientBlockOfThePair) {
    // Planar 4:2:0 into RGB32 takes the matrix column by column; the context
    // keeps it row by row.
    ASSERT_EQ(run(6, 0, kCpuMmx), kEngineDone);
    const KernelCoefs& k = kernelCall().coefs;
    const int16_t want[4][4] = {
        {16526, -3210, 0, 0}, {9538, 9538, 9538, 0}, {0, -6660, 13074, 0}, {0, 0, 0, 8192}};
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) EXPECT_EQ(k.coef[r][col], want[r][col]);
    EXPECT_EQ(k.preOffset[1], -256);
    EXPECT_EQ(c.matrix[0][0], 8263.0 / 4096);
    EXPECT_EQ(c.matrix[0][1], 4769.0 / 4096);
    EXPECT_EQ(k.matrix[0][1], c.matrix[0][1]);

    // A caller matrix reaches the kernel; the pair's offsets are stored back.
    c.hasUserMatrix = 1;
    for (auto& row : c.matrix)
        for (double& e : row) e = 0.25;
    ASSERT_EQ(run(0, 2, kCpuSse2), kEngineDone);
    EXPECT_EQ(kernelCall().coefs.coef[2][1], 2048);
    EXPECT_EQ(c.offsets[1][0], 128.5);
    EXPECT_EQ(kernelCall().coefs.postOffset[0], 128);
}

TEST_F(SimdRoad, EqualCodesBuildNoMatrix) {
    c.matrix[0][1] = 7.0;
    ASSERT_EQ(run(2, 2, kCpuMmx), kEngineDone);
    EXPECT_EQ(c.matrix[0][1], 7.0);
    EXPECT_EQ(c.offsets[1][0], 0.0);
    ASSERT_EQ(run(16, 2, kCpuMmx), kEngineDone);  // different codes: the defaults go in
    EXPECT_EQ(c.matrix[0][1], 0.0);
    EXPECT_EQ(c.offsets[1][0], 0.5);
}

TEST_F(SimdRoad, SingleBufferVariants) {
    c.singleBuffer = 1;
    struct Case {
        Pair pair;
        int32_t cpuClass;
        const char* name;
    } cases[] = {
        {{6, 0}, kCpuSse2, "kernPlanar420ToRgb32AltFlatMmx"},
        {{6, 5}, kCpuMmx, "kernPlanar420ToRgb32FlatMmx"},
        {{8, 5}, kCpuSse2, "kernPlanar420InterlacedToRgb32FlatMmx"},
        {{0, 6}, kCpuMmx, "kernRgb32ToPlanar420FlatMmx"},
        {{0, 8}, kCpuMmx, "kernRgb32ToPlanar420InterlacedFlatMmx"},
        {{5, 9}, kCpuMmx, "kernRgb32ToPlanar411FlatMmx"},
        {{2, 6}, kCpuSse2, "kernUyvyToPlanar420FlatMmx"},
        {{2, 7}, kCpuMmx, "kernUyvyToPlanar422FlatMmx"},
        {{9, 0}, kCpuMmx, "kernPlanar411ToRgb32Mmx"},  // no variant
    };
    for (const Case& k : cases) {
        if (!haveClass(k.cpuClass)) continue;
        ASSERT_EQ(run(k.pair.first, k.pair.second, k.cpuClass), kEngineDone);
        EXPECT_EQ(fakes.names(), words(k.name));
    }
    // The variants take plane 0 and pitch 0 of the planar side.
    ASSERT_EQ(run(2, 6, kCpuMmx), kEngineDone);
    EXPECT_EQ(kernelCall().words, (std::vector<intptr_t>{s0, d0, 37, 5, 400, -800, 0}));
}

TEST_F(SimdRoad, StepsOnTheDestination) {
    // The alpha plane is copied, filled, or the samples premultiplied by a fill below 255.
    ASSERT_EQ(run(16, 16, kCpuMmx), kEngineDone);
    EXPECT_EQ(kernelCall(0).words, (std::vector<intptr_t>{s0, d0, 18, 5, 400, -800, 0, 1}));
    EXPECT_EQ(kernelCall(1).words, (std::vector<intptr_t>{s3, d3, 37, 5, 100, -200}));

    c.alphaFill = 255;
    ASSERT_EQ(run(2, 16, kCpuMmxExt), kEngineDone);
    EXPECT_EQ(fakes.names(), words("kernCopyRows32Mmx kernFillRows8"));
    EXPECT_EQ(kernelCall(1).words, (std::vector<intptr_t>{d3, 37, 5, -200, 255}));
    c.alphaFill = 128;
    ASSERT_EQ(run(2, 16, kCpuMmxExt), kEngineDone);
    EXPECT_EQ(fakes.names(),
              words("kernCopyRows32Mmx kernFillRows8 kernUyvyAlphaToUyvyAlphaPremulMmx"));
    EXPECT_EQ(kernelCall(1).words.back(), 128);
    EXPECT_EQ(kernelCall(2).words,
              (std::vector<intptr_t>{d0, d3, d0, d3, 37, 5, -800, -200, -800, -200, 1}));

    c.alphaFill = 255;
    ASSERT_EQ(run(10, 14, kCpuMmx), kEngineDone);
    EXPECT_EQ(fakes.names(), words("kernRgb24ToRgb32Mmx"));
    c.alphaFill = 0;
    ASSERT_EQ(run(10, 14, kCpuMmx), kEngineDone);
    EXPECT_EQ(fakes.names(), words("kernRgb24ToRgb32Mmx kernRgb32ToRgb32PremulMmx"));
    EXPECT_EQ(kernelCall(1).words, (std::vector<intptr_t>{d0, d0, 37, 5, -800, -800, 0}));
}

TEST_F(SimdRoad, PremultipliedDestinationOfUyvyAlphaIntoUyvy) {
    for (const Pair& p : pairs("17>2 27>26")) {
        c.dstPremultiplied = 1;
        ASSERT_EQ(run(p.first, p.second, kCpuMmxExt), kEngineDone);
        EXPECT_EQ(fakes.names(), words("kernUyvyAlphaToUyvyAlphaPremulMmx"));
        // No destination alpha plane.
        EXPECT_EQ(kernelCall().words,
                  (std::vector<intptr_t>{s0, s3, d0, 0, 37, 5, 400, 100, -800, 0, 1}));
        c.dstPremultiplied = 0;
        ASSERT_EQ(run(p.first, p.second, kCpuMmxExt), kEngineDone);
        EXPECT_EQ(fakes.names(), words("kernCopyRows32Mmx"));
    }
}

TEST_F(SimdRoad, AlphaModeChoosesTheKernel) {
    const char* const names[] = {
        "kernRgb32ToYuva32KeepAlphaMmx",  "kernRgb32ToYuva32InvertAlphaMmx",
        "kernRgb32ToYuva32PremulMmx",     "kernRgb32ToYuva32InvertPremulMmx",
        "kernRgb32ToYuva32BlendBlackMmx", "kernRgb32ToYuva32BlendWhiteMmx",
        "kernRgb32ToYuva32OpaqueMmx"};
    for (int32_t mode = 0; mode <= 6; ++mode) {
        c.alphaMode = mode;
        ASSERT_EQ(run(4, 1, kCpuMmx), kEngineDone);
        EXPECT_EQ(fakes.names(), words(names[mode]));
    }
    for (int32_t mode : {7, -1}) {
        c.alphaMode = mode;
        c.matrix[0][0] = 5.0;
        // The matrix is built and stored, then no kernel runs.
        EXPECT_EQ(run(3, 1, kCpuMmx), kEngineBadSetting);
        EXPECT_TRUE(fakes.calls().empty());
        EXPECT_EQ(c.matrix[0][0], 1799.0 / 4096);
    }
    // Other pairs ignore the mode.
    EXPECT_EQ(run(0, 1, kCpuMmx), kEngineDone);
    EXPECT_EQ(fakes.names(), words("kernPacked32ToPacked32MatrixMmx"));
}

TEST_F(SimdRoad, OrderOfTheAnswers) {
    const auto untouched = [&] {
        EXPECT_TRUE(fakes.calls().empty());
        EXPECT_EQ(c.matrix[0][0], 3.0);
        EXPECT_EQ(c.offsets[1][0], 0.0);
    };
    c.matrix[0][0] = 3.0;

    c.srcPlanes[0] = nullptr;
    c.width = -1;
    EXPECT_EQ(run(7, 9, kCpuMmx), kEngineMissingPlane);
    untouched();
    c.srcPlanes[0] = fakeAddress(0x100000);
    EXPECT_EQ(run(7, 9, kCpuMmx), kEngineNegativeWidth);
    c.width = 37;
    c.lines = -1;
    EXPECT_EQ(run(7, 9, kCpuMmx), kEngineNegativeWidth);
    c.lines = 5;
    EXPECT_EQ(run(7, 9, kCpuMmx), kEngineUnsupportedPair);
    EXPECT_EQ(run(kFmtUnknown, 0, kCpuMmx), kEngineUnsupportedPair);
    EXPECT_EQ(run(14, 16, kCpuMmx), kEngineUnsupportedPair);
    untouched();

    // A slot the pair's kernel or steps use is missing.
    c.srcPlanes[3] = nullptr;
    EXPECT_EQ(run(17, 0, kCpuMmx), kEngineMissingPlane);
    EXPECT_EQ(run(16, 16, kCpuMmx), kEngineMissingPlane);  // the alpha copy after the copy
    EXPECT_EQ(run(2, 17, kCpuMmx), kEngineDone);           // the fill reads no source alpha
    c.srcPlanes[3] = fakeAddress(0x103000);
    c.dstPlanes[2] = nullptr;
    EXPECT_EQ(run(0, 6, kCpuMmx), kEngineMissingPlane);
    EXPECT_EQ(run(0, 12, kCpuMmx), kEngineDone);  // Block422 uses slots 0 and 1
    c.dstPlanes[2] = fakeAddress(0x202000);
    c.matrix[0][0] = 3.0;
    c.offsets[1][0] = 0.0;
    fakes.clear();
    untouched();

    // A kernel that has not landed: declined before anything is built.
    fakes.remove(SimdKernel::kernRgb32ToUyvyMmx);
    EXPECT_EQ(run(0, 2, kCpuMmx), kEngineUnsupportedPair);
    untouched();
    if (haveClass(kCpuSse2)) {
        EXPECT_EQ(run(0, 2, kCpuSse2), kEngineDone);
    }
    c.matrix[0][0] = 3.0;
    c.offsets[1][0] = 0.0;
    fakes.remove(SimdKernel::kernFillRows8);  // a later step counts too
    EXPECT_EQ(run(2, 17, kCpuMmx), kEngineUnsupportedPair);
    untouched();

    // A caller transform the block cannot hold.
    c.hasUserMatrix = 1;
    c.matrix[0][0] = NAN;
    EXPECT_EQ(run(2, 0, kCpuMmx), kEngineUnsupportedPair);
    EXPECT_TRUE(fakes.calls().empty());
    EXPECT_TRUE(std::isnan(c.matrix[0][0]));

    c.matrix[0][0] = 1.0;
    c.width = 0;
    EXPECT_EQ(run(2, 0, kCpuMmx), kEngineDone);
    EXPECT_EQ(kernelCall().words[2], 0);
}

TEST_F(SimdRoad, FenceAndEmptyMmxStateAfterEveryKernel) {
    fakes.dirtyMmxInKernels(true);
    ASSERT_EQ(run(16, 16, kCpuMmx), kEngineDone);
    EXPECT_TRUE(test::x87StackEmpty());
    for (const KernelCall& k : fakes.calls())
        EXPECT_NE(k.id, kFenceCall);  // no streaming on class 1
    for (int32_t cpuClass : {kCpuMmxExt, kCpuSse2}) {
        if (!haveClass(cpuClass)) continue;
        ASSERT_EQ(run(16, 16, cpuClass), kEngineDone);
        EXPECT_TRUE(test::x87StackEmpty());
        ASSERT_EQ(fakes.calls().size(), 4u);
        EXPECT_NE(fakes.calls()[0].id, kFenceCall);
        EXPECT_EQ(fakes.calls()[1].id, kFenceCall);
        EXPECT_NE(fakes.calls()[2].id, kFenceCall);
        EXPECT_EQ(fakes.calls()[3].id, kFenceCall);
    }
}

TEST_F(SimdRoad, LandedKernelsConvert) {
    // The road's own scalar steps: copy Rgb24 lines (3 x width bytes).
    fakes.useRealKernel(SimdKernel::kernCopyRows8);
    uint8_t src[2][12], dst[2][16] = {};
    for (int i = 0; i < 24; ++i) src[i / 12][i % 12] = uint8_t(i + 1);
    c.srcPlanes[0] = src[0];
    c.dstPlanes[0] = dst[0];
    c.srcPitches[0] = 12;
    c.dstPitches[0] = 16;
    c.width = 3;
    c.lines = 2;
    ASSERT_EQ(run(10, 10, kCpuSse2), kEngineDone);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(dst[y][x], x < 9 ? src[y][x] : 0) << y << "," << x;
}

}  // namespace
}  // namespace tlx
