// The five-bit form's shortcut (one unsigned luma multiply, chroma centred by
// a sign flip) against the form as the MMX loops make it: pairs of 4:2:0
// lines converted both ways, byte for byte, for the converters' coefficient
// sets and for sets of extreme words, where the shortcut must either prove
// itself or stand aside. The output buffers run past the pixels, so a step
// that writes too far shows too.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classic/equal_size_paths.h"
#include "colour/coef_set.h"
#include "converter_coef_sets.h"
#include "support/kernel_harness.h"

namespace tlx::test {
namespace {

uint64_t lanes(int16_t a, int16_t b, int16_t c, int16_t d) {
    return uint64_t(uint16_t(a)) | uint64_t(uint16_t(b)) << 16 | uint64_t(uint16_t(c)) << 32 |
           uint64_t(uint16_t(d)) << 48;
}

struct NamedSet {
    std::string name;
    CoefSet set;
};

// The three sets, then sets whose luma factor the shortcut takes (even, not
// negative) or must refuse, beside chroma words at their limits: green
// factors of -32768 in both lanes of a pair, or in one.
std::vector<NamedSet> coefficientSets(Rng& rng) {
    std::vector<NamedSet> sets;
    const std::vector<CoefSet> converters = converterCoefSets();
    for (size_t i = 0; i < converters.size(); ++i)
        sets.push_back({"selector " + std::to_string(kConverterSelectors[i]), converters[i]});
    const int16_t lumas[] = {0, 2, 16384, 19070, 32766, INT16_MAX, -2, INT16_MIN, 9};
    const uint64_t greens[] = {lanes(INT16_MIN, INT16_MIN, 100, -100),
                               lanes(INT16_MIN, INT16_MIN + 1, INT16_MIN + 1, INT16_MIN),
                               lanes(INT16_MAX, INT16_MAX, INT16_MAX, INT16_MAX)};
    for (int16_t luma : lumas) {
        for (int i = 0; i < 4; ++i) {
            CoefSet c{};
            buildCoefSet(kCoefBt601, &c);
            c.yuvToRgbFixed[0] = lanes(luma, luma, luma, luma);
            c.yuvToRgbFixed[3] = extremeLanesWord(rng);
            c.yuvToRgbFixed[4] = i < 3 ? greens[i] : extremeLanesWord(rng);
            sets.push_back(
                {"luma " + std::to_string(luma) + ", chroma words " + std::to_string(i), c});
        }
    }
    // Lanes of the luma word that differ.
    CoefSet uneven{};
    buildCoefSet(kCoefBt601, &uneven);
    uneven.yuvToRgbFixed[0] = lanes(19070, 19070, 19072, 19070);
    sets.push_back({"uneven luma lanes", uneven});
    return sets;
}

struct LinePair {
    int32_t groups;
    int64_t lastChromaColumn;
    std::vector<uint8_t> upper, lower, cb, cr;
};

constexpr size_t kPast = 80;  // output bytes past a line's pixels

std::vector<uint8_t> convert(const CoefSet& set, const FiveBitShortcut& shortcut,
                             const LinePair& p) {
    const size_t line = 16 * size_t(p.groups) + kPast;
    std::vector<uint8_t> out(2 * line, 0xA5);
    planar420PairToBgraSse2(set, shortcut, p.upper.data(), p.lower.data(), p.cb.data(), p.cr.data(),
                            out.data(), out.data() + line, p.groups, p.lastChromaColumn);
    return out;
}

// Every width through the step of 16 and its tails, chroma held short of
// the line or not, and one sweep of every Cb and Cr pair beside every luma
// byte.
std::vector<LinePair> linePairs(Rng& rng) {
    std::vector<LinePair> pairs;
    auto add = [&](int32_t groups, int64_t lastChromaColumn) {
        LinePair p{groups, lastChromaColumn, {}, {}, {}, {}};
        for (auto* v : {&p.upper, &p.lower}) {
            v->resize(4 * size_t(groups));
            rng.fill(v->data(), v->size());
        }
        for (auto* v : {&p.cb, &p.cr}) {
            v->resize(size_t(lastChromaColumn) + 1);
            rng.fill(v->data(), v->size());
        }
        pairs.push_back(std::move(p));
        return &pairs.back();
    };
    for (int32_t groups = 1; groups <= 24; ++groups) {
        add(groups, 2 * int64_t{groups} - 1);
        add(groups, std::max<int64_t>(0, 2 * int64_t{groups} - 1 - rng.below(9)));
    }
    for (int32_t line = 0; line < 64; ++line) {
        LinePair* p = add(512, 1023);
        for (int32_t i = 0; i < 1024; ++i) {
            p->cb[i] = uint8_t(i);
            p->cr[i] = uint8_t(i / 256 + 4 * line);
        }
        for (int32_t i = 0; i < 2048; ++i)
            p->upper[i] = uint8_t(i + line), p->lower[i] = uint8_t(~i);
    }
    return pairs;
}

TEST(FiveBitShortcut, GivesTheBytesOfTheForm) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const std::vector<LinePair> pairs = linePairs(rng);
    const FiveBitShortcut off{false, 0, 0, 0};
    for (const NamedSet& s : coefficientSets(rng)) {
        SCOPED_TRACE(s.name);
        const FiveBitShortcut shortcut = fiveBitShortcutOf(s.set);
        for (const LinePair& p : pairs) {
            SCOPED_TRACE("groups " + std::to_string(p.groups) + ", last chroma column " +
                         std::to_string(p.lastChromaColumn));
            ASSERT_EQ(convert(s.set, shortcut, p), convert(s.set, off, p));
        }
    }
}

// The sets of the common selectors are the ones the shortcut is for.
TEST(FiveBitShortcut, ProvesItselfForBt601AndBt709) {
    for (int32_t selector : {kCoefBt601, kCoefBt709}) {
        CoefSet c{};
        buildCoefSet(selector, &c);
        EXPECT_TRUE(fiveBitShortcutOf(c).exact) << "selector " << selector;
    }
}

}  // namespace
}  // namespace tlx::test
