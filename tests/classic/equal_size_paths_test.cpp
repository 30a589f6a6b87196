// The equal-size paths against the roads they stand in for (the
// resamplers, the frame-sized Yuy2 scratch, the MMX loops, the scalar double
// form), byte for byte: random frames of many sizes and placements in every
// coefficient set, each converted twice from the same bytes through
// TlxConvert, once with the paths switched off. Packed destinations are
// compared whole, padding included; every plane of either side ends at a
// guard page, and bytes between lines hold a pattern that must survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "classic/equal_size_paths.h"
#include "classic_frame.h"
#include "engine_switch.h"
#include "scaler_on_offer.h"
#include "support/kernel_harness.h"
#include "tlxconv.h"

namespace tlx::test {
namespace {

class WithoutEqualSizePaths {
public:
    WithoutEqualSizePaths() { setEqualSizePathsEnabledForTests(false); }
    ~WithoutEqualSizePaths() { setEqualSizePathsEnabledForTests(true); }
    WithoutEqualSizePaths(const WithoutEqualSizePaths&) = delete;
    WithoutEqualSizePaths& operator=(const WithoutEqualSizePaths&) = delete;
};

class Selector {
public:
    explicit Selector(int32_t s) { EXPECT_EQ(TlxSwitchCSCoef(s), 0); }
    ~Selector() { TlxSwitchCSCoef(0); }
    Selector(const Selector&) = delete;
    Selector& operator=(const Selector&) = delete;
};

constexpr Format kRgb565{TLX_CS_RGB565, TLX_LAYOUT_PACKED, "Rgb565"};

struct Pair {
    const char* name;
    Format source;
    Format destination;
    int32_t bytesPerPixel;       // of a packed destination; 0: planar
    int32_t quality;             // one that reaches the converter with the path
    int32_t widthStep = 1;       // widths off this step take a road without a path
    bool withoutEngine = false;  // the converter offers the pair to the engine first
    bool exactLines = false;     // a packed destination's lines hold the width, not more
    bool withScaler = false;     // the image scaler is found (its road, not the fall-back)
};

// 4:2:0 and 4:1:1 to Bgra resample below quality 7500; 4:2:2 goes to the
// engine first, which declines the pair, and takes the double form at widths
// off the MMX loop's step of 8.
const Pair kPairs[] = {
    {"4:2:0 to Bgra", kPlanar420, kBgra, 4, 0},
    {"4:1:1 to Bgra", kPlanar411, kBgra, 4, 5000},
    {"4:2:2 to Bgra", kPlanar422, kBgra, 4, 10000, 8},
    {"4:2:2 with alpha to Bgra", kPlanar422Alpha, kBgra, 4, 10000},
    {"4:2:0 to Rgb565", kPlanar420, kRgb565, 2, 10000},
    {"4:1:1 to Rgb565", kPlanar411, kRgb565, 2, 0},
    {"4:2:0 to Bgr24", kPlanar420, kBgr24, 3, 5000},
    {"4:1:1 to Bgr24", kPlanar411, kBgr24, 3, 10000},
    {"4:2:2 to Bgr24", kPlanar422, kBgr24, 3, 0},
    {"Bgra to 4:2:0", kBgra, kPlanar420, 0, 10000, 1, true},
    {"Bgra to 4:1:1", kBgra, kPlanar411, 0, 0, 1, true},
    {"Bgr24 to 4:2:0", kBgr24, kPlanar420, 0, 5000, 1, true},
    {"Bgr24 to 4:1:1", kBgr24, kPlanar411, 0, 10000, 1, true},
    {"Bgra to 4:2:2", kBgra, kPlanar422, 0, 10000, 8, true},
    {"Bgra to 4:2:2 with alpha", kBgra, kPlanar422Alpha, 0, 0, 8, true},
    {"Bgra to Bgr24", kBgra, kBgr24, 3, 10000, 1, false, true},
    {"Bgr24 to Bgra", kBgr24, kBgra, 4, 0},
    {"4:2:0 to Yuva", kPlanar420, kYuva, 4, 0},
    {"4:2:0 to Yuva at quality 10000", kPlanar420, kYuva, 4, 10000, 1, false, false, true},
    {"4:2:2 to Yuva", kPlanar422, kYuva, 4, 0},
    {"4:1:1 to Yuva", kPlanar411, kYuva, 4, 10000},
    {"Yuy2 to Yuva", kYuy2, kYuva, 4, 0},
    {"Uyvy to Yuva", kUyvy, kYuva, 4, 10000},
    {"4:2:0 to Yuy2", kPlanar420, kYuy2, 2, 0, 1, false, true},
    {"4:2:0 to Uyvy", kPlanar420, kUyvy, 2, 10000, 1, false, true},
    {"4:2:2 to Yuy2", kPlanar422, kYuy2, 2, 0, 1, false, true},
    {"4:2:2 to Uyvy", kPlanar422, kUyvy, 2, 10000, 1, false, true},
    {"4:1:1 to Yuy2", kPlanar411, kYuy2, 2, 10000, 1, false, true},
    {"4:1:1 to Uyvy", kPlanar411, kUyvy, 2, 0, 1, false, true},
    {"4:2:0 to 4:1:1", kPlanar420, kPlanar411, 0, 0, 1, true},
    {"4:1:1 to 4:2:0", kPlanar411, kPlanar420, 0, 10000, 1, true},
    {"4:2:2 to 4:1:1", kPlanar422, kPlanar411, 0, 10000, 1, true},
    {"4:2:2 to 4:2:0", kPlanar422, kPlanar420, 0, 0, 1, true},
    {"4:2:0 to Block422", kPlanar420, kBlock422, 0, 10000, 1, true},
    {"4:2:2 to Block422", kPlanar422, kBlock422, 0, 0, 1, true},
    {"4:1:1 to Block422", kPlanar411, kBlock422, 0, 5000, 1, true},
    {"Yuva to Yuy2", kYuva, kYuy2, 2, 10000, 1, true, true},
    {"Yuva to Uyvy", kYuva, kUyvy, 2, 0, 1, true, true},
    {"Yuva to 4:2:2", kYuva, kPlanar422, 0, 0, 1, true},
    {"Yuva to 4:2:0", kYuva, kPlanar420, 0, 10000, 1, true, false, true},
};

struct Shape {
    int32_t width, height;
    FrameCase source;
    int32_t padding;  // destination bytes past the pixels of a line
    Placement destination;
    // 16-bit and 24-bit destinations: lines narrower than the rounded-up
    // width, by this many pixels at most, get only the pixels that fit.
    int32_t narrower = 0;
};

// Widths through every remainder of 16, small and large, odd and even
// heights, tight and padded lines, both line directions and guard ends.
std::vector<Shape> shapes(Rng& rng, int32_t widthStep) {
    std::vector<int32_t> widths;
    for (int32_t w = 1; w <= 40; ++w) widths.push_back(w);
    for (int32_t w : {56, 64, 72, 88, 104, 720, 722, 1912}) widths.push_back(w);
    for (int32_t w = 1920; w < 1936; ++w) widths.push_back(w);
    std::vector<Shape> out;
    for (int32_t w : widths) {
        if (w % widthStep != 0) continue;
        const int32_t h = w > 700 ? 1 + int32_t(rng.below(4)) : 1 + int32_t(rng.below(9));
        Shape s{w, h, {}, rng.below(3) == 0 ? 0 : int32_t(rng.below(40)), {}};
        s.source = FrameCase{w,
                             h,
                             rng.coin(),
                             rng.coin() ? Anchor::End : Anchor::Start,
                             rng.below(3) == 0 ? Storage::kContiguous : Storage::kSeparate,
                             4 + int32_t(rng.below(32))};
        s.destination = Placement{rng.coin(), rng.coin() ? Anchor::End : Anchor::Start,
                                  rng.below(64), 1 + int32_t(rng.below(16))};
        if (rng.below(4) == 0) s.narrower = int32_t(rng.below(uint32_t(((w + 7) & ~7) - w + 1)));
        out.push_back(s);
    }
    return out;
}

std::string describe(const Shape& s) {
    return s.source.describe() + "; destination padding " + std::to_string(s.padding) +
           ", narrower by " + std::to_string(s.narrower) +
           (s.destination.bottomUp ? ", bottom-up" : ", top-down");
}

// One guarded packed plane, its rows as wide as the 16-bit and 24-bit
// converters round them up to plus the padding (or narrower, to take only
// what fits), or a planar frame's guarded planes.
class Destination {
public:
    Destination(const Pair& p, const Shape& shape, Rng& rng) : format_(p.destination) {
        if (p.bytesPerPixel != 0) {
            const bool exact = p.bytesPerPixel == 4 || p.exactLines;
            const int32_t narrower = exact ? 0 : shape.narrower;
            const int32_t pixels = exact ? shape.width : ((shape.width + 7) & ~7) - narrower;
            // A narrowed line's pitch holds no pixel past its bytes.
            const int32_t padding = narrower > 0 ? 0 : shape.padding;
            Placement placement = shape.destination;
            if (narrower > 0) placement.gap = 1;
            packed_ = std::make_unique<GuardedPlane>(p.bytesPerPixel * pixels + padding,
                                                     shape.height, 1, placement, rng);
            packed_->randomize(rng);
        } else {
            const FrameCase fc{shape.width,
                               shape.height,
                               shape.destination.bottomUp,
                               shape.destination.anchor,
                               shape.padding % 3 == 0 ? Storage::kContiguous : Storage::kSeparate,
                               4 + shape.padding};
            planar_ = std::make_unique<ClassicFrame>("destination", format_, shape.width,
                                                     shape.height, fc, rng);
            planar_->randomize(rng);
        }
    }
    FrameDesc desc(int32_t width, int32_t height) const {
        if (planar_) return planar_->desc();
        return FrameDesc{width,   height,  packed_->pitch(),    packed_->origin(),
                         nullptr, nullptr, format_.colourSpace, format_.layout,
                         0};
    }
    Planes images() const { return planar_ ? planar_->images() : Planes{packed_->image()}; }
    void load(const Planes& p) { planar_ ? planar_->load(p) : packed_->load(p[0]); }
    ::testing::AssertionResult intact() const {
        return planar_ ? planar_->intact() : packed_->intact("destination");
    }

private:
    Format format_;
    std::unique_ptr<GuardedPlane> packed_;
    std::unique_ptr<ClassicFrame> planar_;
};

struct Outcome {
    int32_t result;
    FrameDesc destination;
    Planes bytes;
};

Outcome convert(const Pair& p, const ClassicFrame& source, Destination& destination,
                const Planes& before, const Shape& shape) {
    destination.load(before);
    FrameDesc s = source.desc();
    FrameDesc d = destination.desc(shape.width, shape.height);
    const CpuState state = captureCpuState();
    const int32_t r = TlxConvert(&s, &d, p.quality);
    EXPECT_TRUE(cpuStateClean(state));
    return {r, d, destination.images()};
}

::testing::AssertionResult sameOutcome(const Outcome& expected, const Outcome& actual) {
    if (actual.result != expected.result)
        return ::testing::AssertionFailure()
               << "result " << actual.result << ", the old road's " << expected.result;
    if (actual.destination.width != expected.destination.width)
        return ::testing::AssertionFailure() << "width " << actual.destination.width
                                             << ", the old road's " << expected.destination.width;
    for (int i = 0; i < 4; ++i) {
        const auto same =
            sameImage(expected.bytes[i], actual.bytes[i], "destination slot " + std::to_string(i));
        if (!same) return same;
    }
    return ::testing::AssertionSuccess();
}

void compareRoads(const Pair& p, const Shape& shape, Rng& rng) {
    std::optional<WithoutEngine> engineOff;
    if (p.withoutEngine) engineOff.emplace();
    std::optional<ScalerOnOffer> scaler;
    if (p.withScaler) {
        scaler.emplace(Scaler::kCompanion);
        ASSERT_TRUE(scaler->ready());
    }
    ClassicFrame source("source", p.source, shape.width, shape.height, shape.source, rng);
    source.randomize(rng);
    const Planes sourceBytes = source.images();
    Destination destination(p, shape, rng);
    const Planes before = destination.images();
    Outcome old;
    {
        const WithoutEqualSizePaths off;
        old = convert(p, source, destination, before, shape);
    }
    const Outcome fresh = convert(p, source, destination, before, shape);
    EXPECT_TRUE(sameOutcome(old, fresh));
    EXPECT_TRUE(destination.intact());
    EXPECT_TRUE(source.matches(sourceBytes));
    EXPECT_TRUE(source.intact());
}

class EqualSizePaths : public ::testing::TestWithParam<Pair> {};

INSTANTIATE_TEST_SUITE_P(EveryConverter, EqualSizePaths, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST_P(EqualSizePaths, GiveTheBytesOfTheRoadsTheyReplace) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (int32_t selector : {TLX_COEF_BT601, TLX_COEF_BT601_SCALED, TLX_COEF_BT709}) {
        SCOPED_TRACE("coefficients " + std::to_string(selector));
        const Selector coefficients(selector);
        for (const Shape& shape : shapes(rng, GetParam().widthStep)) {
            SCOPED_TRACE(describe(shape));
            compareRoads(GetParam(), shape, rng);
            if (HasFailure()) return;
        }
    }
}

#ifdef TLX_EXHAUSTIVE_TESTS
TEST_P(EqualSizePaths, GiveTheBytesOfTheRoadsTheyReplaceOnWholeFrames) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (int32_t selector : {TLX_COEF_BT601, TLX_COEF_BT601_SCALED, TLX_COEF_BT709}) {
        SCOPED_TRACE("coefficients " + std::to_string(selector));
        const Selector coefficients(selector);
        for (const auto& [w, h] :
             {std::pair{1920, 1080}, std::pair{720, 576}, std::pair{712, 575}}) {
            Shape shape{w, h, FrameCase{w, h, rng.coin(), Anchor::End, Storage::kSeparate, 4},
                        int32_t(rng.below(3)) * 16, Placement{rng.coin(), Anchor::End, 0, 1}};
            SCOPED_TRACE(describe(shape));
            compareRoads(GetParam(), shape, rng);
            if (HasFailure()) return;
        }
    }
}
#endif

}  // namespace
}  // namespace tlx::test
