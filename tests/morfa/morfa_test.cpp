/*
 * Scales 8-bit planes through the library's C entry points and compares the output with arithmetic
 * done in the tests: pair averages, footprint averages, quarter-way blends, and kernels evaluated
 * in doubles. GuardedPlane supplies the samples, the descriptor and the guard bytes, while Scaler
 * holds one handle and chains MorfaInit to MorfaDo, because a run is accepted only for sizes that
 * were prepared before it. The last two tests call the entry points directly to pin their result
 * codes: which arguments are refused, and when tables are built or reused. Each test makes its own
 * planes and handles, so their order does not matter.
 */
#include "vltrMorfa.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Fills the whole buffer at construction, sample area included. That is why untouched() can notice
// a write inside the picture as well as outside it.
constexpr uint8_t kGuard = 0xA5;
constexpr int kGuardBytes = 64;

// A plane whose lines sit in a buffer with padding past each line's width and
// guard bytes before and after, so any write outside the picture shows.
class GuardedPlane {
public:
    // The default padding keeps the pitch different from the width, so code that steps lines by
    // width gives wrong samples. A 16x18 plane gets a stride of 21 and a buffer of 128 + 21 * 18 =
    // 506 bytes.
    GuardedPlane(int32_t width, int32_t height, bool bottomUp = false, int32_t padding = 5)
        : width_(width),
          height_(height),
          stride_(width + padding),
          buffer_(static_cast<size_t>(kGuardBytes * 2 + stride_ * height), kGuard) {
        desc_ = FrameDesc{};
        desc_.width = width;
        desc_.height = height;
        desc_.pitch = bottomUp ? -stride_ : stride_;
        // line0() looks at the sign of desc_.pitch, so the pitch has to be set before this call.
        desc_.plane0 = line0();
        desc_.colourSpace = MORFA_COLOUR_SPACE;
        desc_.layout = 1;
    }

    FrameDesc* desc() { return &desc_; }
    // Takes y in picture order, from the top line down. With a negative pitch a higher y moves
    // back through the buffer, so callers need not know the direction.
    uint8_t* line(int32_t y) { return desc_.plane0 + static_cast<ptrdiff_t>(y) * desc_.pitch; }
    uint8_t& at(int32_t x, int32_t y) { return line(y)[x]; }

    // Calls value(x, y) for the samples alone and keeps the low 8 bits of the result. Padding
    // stays at the guard value, so guardsIntact() can still be used on a filled plane.
    template <typename F>
    void fill(F value) {
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x) at(x, y) = static_cast<uint8_t>(value(x, y));
    }
    // Every byte that is not a sample of the picture still holds the guard.
    bool guardsIntact() {
        // Marks sample positions through at(), which makes the check right for both line
        // directions. Whatever stays unmarked is padding or guard area and must be unchanged.
        std::vector<bool> inside(buffer_.size(), false);
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x)
                inside[static_cast<size_t>(&at(x, y) - buffer_.data())] = true;
        for (size_t i = 0; i < buffer_.size(); ++i)
            if (!inside[i] && buffer_[i] != kGuard) return false;
        return true;
    }
    // Stricter than guardsIntact(): sample bytes count too, so it suits only a destination that
    // was never filled.
    bool untouched() {
        for (uint8_t b : buffer_)
            if (b != kGuard) return false;
        return true;
    }

private:
    // A bottom-up picture starts at the line stored last. For 36 lines of stride 21 that is offset
    // 64 + 35 * 21 = 799, and the negative pitch then walks down to offset 64.
    uint8_t* line0() {
        uint8_t* first = buffer_.data() + kGuardBytes;
        return desc_.pitch < 0 ? first + static_cast<ptrdiff_t>(height_ - 1) * stride_ : first;
    }

    // Members are initialised in declaration order, and buffer_ is sized from stride_. Moving
    // stride_ below buffer_ would size the buffer from an unset value.
    int32_t width_, height_, stride_;
    std::vector<uint8_t> buffer_;
    FrameDesc desc_;
};

// Owns one handle from construction to destruction. Several scale() calls on one object go through
// the same handle, as the halving and round-trip tests do.
class Scaler {
public:
    Scaler() : handle_(MorfaCreate()) {}
    ~Scaler() { MorfaClose(handle_); }
    MorfaHandle get() const { return handle_; }
    // MorfaInit has two successful results, tables built and tables reused, and neither is
    // negative. Only a negative result stops here; otherwise the caller sees what MorfaDo
    // returned, which the tests expect to be 0.
    int32_t scale(GuardedPlane& src, GuardedPlane& dst, int32_t quality) {
        int32_t r = MorfaInit(handle_, src.desc(), dst.desc(), quality, 0);
        return r < 0 ? r : MorfaDo(handle_, src.desc(), dst.desc());
    }

private:
    MorfaHandle handle_;
};

struct SizePair {
    int32_t srcWidth, srcHeight, dstWidth, dstHeight;
};

// Doubling and halving the height as the conversion library asks, and other
// pairs on either axis.
const SizePair kPairs[] = {
    {16, 18, 16, 36}, {16, 36, 16, 18}, {9, 1, 9, 2},  {9, 2, 9, 1},   {7, 7, 7, 3},   {7, 3, 7, 7},
    {5, 10, 5, 10},   {12, 8, 6, 8},    {6, 8, 12, 8}, {10, 9, 4, 20}, {3, 20, 11, 5},
};
// The tests below check 0 as linear interpolation, 5000 against a cubic of radius 2 and 10000
// against a windowed sinc of radius 3.
const int32_t kQualities[] = {0, 5000, 10000};

TEST(Morfa, EntryPointsAreExportedByName) {
    // The lookup needs the plain names in the dynamic symbol table. A C++-mangled or hidden
    // function would give null here even though the direct calls in this program still link.
    for (const char* name : {"MorfaCreate", "MorfaInit", "MorfaDo", "MorfaCheck", "MorfaClose"}) {
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
    }
}

TEST(Morfa, FlatPlanesStayFlat) {
    for (const SizePair& p : kPairs) {
        for (int32_t quality : kQualities) {
            // Equality is exact, so the weights of each output sample must still add up to one
            // after rounding. The values at and next to 0 and 255 would show a sum that drifts or
            // wraps.
            for (int value : {0, 1, 128, 254, 255}) {
                SCOPED_TRACE(testing::Message()
                             << p.srcWidth << "x" << p.srcHeight << " -> " << p.dstWidth << "x"
                             << p.dstHeight << " q" << quality << " v" << value);
                // The source is stored top-down and the destination bottom-up, so each case also
                // crosses the two line directions.
                GuardedPlane src(p.srcWidth, p.srcHeight), dst(p.dstWidth, p.dstHeight, true);
                src.fill([&](int, int) { return value; });
                Scaler s;
                ASSERT_EQ(s.scale(src, dst, quality), 0);
                for (int32_t y = 0; y < p.dstHeight; ++y)
                    for (int32_t x = 0; x < p.dstWidth; ++x)
                        ASSERT_EQ(dst.at(x, y), value) << x << "," << y;
                EXPECT_TRUE(dst.guardsIntact());
            }
        }
    }
}

TEST(Morfa, RampsStayMonotone) {
    for (const SizePair& p : kPairs) {
        for (int32_t quality : kQualities) {
            SCOPED_TRACE(testing::Message() << p.srcWidth << "x" << p.srcHeight << " -> "
                                            << p.dstWidth << "x" << p.dstHeight << " q" << quality);
            // Rising down the plane and falling across it, each levelling off
            // halfway: a windowed sinc overshoots at such a bend unless held.
            GuardedPlane src(p.srcWidth, p.srcHeight), dst(p.dstWidth, p.dstHeight);
            src.fill([&](int x, int y) {
                return 20 + std::min(2 * y, p.srcHeight) * 180 / p.srcHeight +
                       (p.srcWidth - std::min(2 * x, p.srcWidth)) * 40 / p.srcWidth;
            });
            Scaler s;
            ASSERT_EQ(s.scale(src, dst, quality), 0);
            for (int32_t y = 0; y < p.dstHeight; ++y) {
                for (int32_t x = 0; x < p.dstWidth; ++x) {
                    if (y > 0) {
                        // Equal neighbours are allowed, because half of each ramp is level and
                        // rounding can repeat a value.
                        EXPECT_GE(dst.at(x, y), dst.at(x, y - 1)) << x << "," << y;
                    }
                    if (x > 0) {
                        EXPECT_LE(dst.at(x, y), dst.at(x - 1, y)) << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(Morfa, HalvingAveragesLinePairsAndColumnPairs) {
    GuardedPlane src(10, 12), tall(10, 6), wide(5, 12);
    src.fill([](int x, int y) { return (x * 37 + y * 101 + x * y * 13) % 256; });
    Scaler s;
    // One handle serves both reductions, first in height and then in width, with new sizes
    // prepared between them.
    ASSERT_EQ(s.scale(src, tall, 10000), 0);
    ASSERT_EQ(s.scale(src, wide, 10000), 0);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            if (y < 6) {
                // The added 1 rounds halves up: source samples 0 and 101 in the first column give
                // (0 + 101 + 1) / 2 = 51. At this quality a reduction must be the plain average
                // and not the wide kernel used for enlarging.
                EXPECT_EQ(tall.at(x, y), (src.at(x, 2 * y) + src.at(x, 2 * y + 1) + 1) / 2);
            }
            if (x < 5) {
                EXPECT_EQ(wide.at(x, y), (src.at(2 * x, y) + src.at(2 * x + 1, y) + 1) / 2);
            }
        }
    }
}

// Output line i covers source lines i*in/out to (i+1)*in/out, each weighted
// by how much of it lies inside.
TEST(Morfa, ReductionAveragesEachFootprint) {
    // The smallest input is 7 and the largest output 6, so each combination is a reduction.
    for (int32_t in : {7, 10, 23}) {
        for (int32_t out : {1, 3, 4, 6}) {
            SCOPED_TRACE(testing::Message() << in << " -> " << out);
            GuardedPlane src(2, in), dst(2, out);
            src.fill([](int x, int y) { return (x * 89 + y * 71 + y * y * 7) % 256; });
            Scaler s;
            ASSERT_EQ(s.scale(src, dst, 10000), 0);
            for (int32_t x = 0; x < 2; ++x) {
                for (int32_t i = 0; i < out; ++i) {
                    double start = double(i) * in / out, end = double(i + 1) * in / out, sum = 0;
                    for (int32_t k = 0; k < in; ++k) {
                        // This is the length shared by source line k and the footprint. The outer
                        // max turns lines that do not touch the footprint into weight 0 instead of
                        // a negative one.
                        sum += std::max(0.0, std::min(end, k + 1.0) - std::max(start, double(k))) *
                               src.at(x, k);
                    }
                    EXPECT_NEAR(dst.at(x, i), std::floor(sum / (end - start) + 0.5), 1.0)
                        << x << "," << i;
                }
            }
        }
    }
}

// Linear doubling puts each new line a quarter of the way from its nearer
// source line: 4:2:0 chroma sits midway between the luma lines.
TEST(Morfa, LinearDoublingFollowsChromaSiting) {
    const int32_t h = 6;
    GuardedPlane src(4, h), dst(4, 2 * h);
    src.fill([](int x, int y) { return (x * 61 + y * 45) % 256; });
    Scaler s;
    ASSERT_EQ(s.scale(src, dst, 0), 0);
    for (int32_t x = 0; x < 4; ++x) {
        for (int32_t j = 0; j < h; ++j) {
            // Past either end the edge line stands in for its missing neighbour, so the first and
            // last output lines equal the edge lines exactly.
            int above = src.at(x, j > 0 ? j - 1 : 0), here = src.at(x, j),
                below = src.at(x, j + 1 < h ? j + 1 : j);
            EXPECT_EQ(dst.at(x, 2 * j), (3 * here + above + 2) / 4) << x << "," << j;
            EXPECT_EQ(dst.at(x, 2 * j + 1), (3 * here + below + 2) / 4) << x << "," << j;
        }
    }
}

// Enlargement at the two higher qualities against the kernels in doubles:
// within one step (the weights are rounded to 14 bits), held between the
// source lines each result lies between.
TEST(Morfa, EnlargementFollowsItsKernel) {
    struct Kernel {
        int32_t quality;
        int radius;
        double (*at)(double);
    } kernels[] = {
        {10000, 3,
         [](double x) {
             double ax = std::fabs(x);
             // The formula divides by the square of the distance, so the centre needs its limit
             // value of 1 given directly.
             if (ax < 1e-12) return 1.0;
             return ax >= 3 ? 0.0
                            : 3 * std::sin(M_PI * ax) * std::sin(M_PI * ax / 3) /
                                  (M_PI * M_PI * ax * ax);
         }},
        {5000, 2,
         [](double x) {
             double ax = std::fabs(x);
             // The two cubic pieces meet at zero at distance 1, and the outer one ends at zero at
             // distance 2. A sample that falls exactly on a source line therefore takes that line
             // alone.
             if (ax < 1) return 1.5 * ax * ax * ax - 2.5 * ax * ax + 1;
             return ax < 2 ? -0.5 * ax * ax * ax + 2.5 * ax * ax - 4 * ax + 2 : 0.0;
         }},
    };
    const unsigned seed = 20240611u;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    uint32_t state = seed;
    // Takes the top 8 bits, because the low bits of such a generator repeat after short periods.
    // The fixed seed makes a failure repeatable.
    auto next = [&] { return (state = state * 1664525u + 1013904223u) >> 24; };
    for (const Kernel& k : kernels) {
        for (int32_t dstHeight : {26, 31, 50}) {
            SCOPED_TRACE(testing::Message() << "q" << k.quality << " 13 -> " << dstHeight);
            const int32_t h = 13;
            GuardedPlane src(3, h), dst(3, dstHeight);
            src.fill([&](int, int) { return next(); });
            Scaler s;
            ASSERT_EQ(s.scale(src, dst, k.quality), 0);
            for (int32_t x = 0; x < 3; ++x) {
                for (int32_t y = 0; y < dstHeight; ++y) {
                    auto sample = [&](long i) {
                        return src.at(x, static_cast<int32_t>(std::clamp<long>(i, 0, h - 1)));
                    };
                    // Maps the middle of an output line to source line numbers. For 13 to 26
                    // lines, y = 0 gives -0.25 and y = 1 gives 0.25.
                    double centre = ((2.0 * y + 1) * h - dstHeight) / (2.0 * dstHeight);
                    // floor is needed for the negative centres at the top: -0.25 must give -1,
                    // where a plain conversion would give 0. sample() then repeats the edge line
                    // for -1.
                    long below = static_cast<long>(std::floor(centre));
                    double sum = 0, weights = 0;
                    // Visits 2 * radius lines around the centre, such as below - 2 to below + 3
                    // for radius 3.
                    for (long i = below - k.radius + 1; i <= below + k.radius; ++i) {
                        sum += k.at(i - centre) * sample(i);
                        weights += k.at(i - centre);
                    }
                    double lo = std::min(sample(below), sample(below + 1)),
                           hi = std::max(sample(below), sample(below + 1));
                    // Dividing by the summed weights is needed because sampled sinc weights do not
                    // add up to exactly one. The clamp then removes overshoot beyond the two lines
                    // next to the centre.
                    double expected = std::clamp(std::floor(sum / weights + 0.5), lo, hi);
                    EXPECT_NEAR(dst.at(x, y), expected, 1.0) << x << "," << y;
                }
            }
        }
    }
}

TEST(Morfa, DoublingThenHalvingReturnsThePlane) {
    for (int32_t quality : kQualities) {
        for (bool bottomUp : {false, true}) {
            SCOPED_TRACE(testing::Message() << "q" << quality << (bottomUp ? " bottom-up" : ""));
            const int32_t w = 24, h = 40;
            // Smooth content: what chroma planes carry.
            GuardedPlane src(w, h, bottomUp), up(w, 2 * h, !bottomUp), back(w, h, bottomUp);
            // Values stay within 128 plus or minus 100, so fill() wraps none of them.
            src.fill([](int x, int y) {
                return std::lround(128 + 70 * std::cos(2 * M_PI * y / 80.0) +
                                   30 * std::sin(2 * M_PI * (x + y) / 60.0));
            });
            Scaler s;
            ASSERT_EQ(s.scale(src, up, quality), 0);
            ASSERT_EQ(s.scale(up, back, quality), 0);
            int worst = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    worst = std::max(worst, std::abs(back.at(x, y) - src.at(x, y)));
            EXPECT_LE(worst, 1);
            EXPECT_TRUE(up.guardsIntact());
            EXPECT_TRUE(back.guardsIntact());
        }
    }
}

TEST(Morfa, BadDescriptorsAreRefusedWithoutWrites) {
    struct Case {
        const char* what;
        // Changes one field of a copied descriptor, so each case has a single reason to be
        // refused.
        void (*spoil)(FrameDesc&);
        int32_t result;
    } cases[] = {
        {"colour space", [](FrameDesc& d) { d.colourSpace = 5; }, MORFA_E_INVALIDARG},
        {"zero width", [](FrameDesc& d) { d.width = 0; }, MORFA_E_INVALIDARG},
        {"negative height", [](FrameDesc& d) { d.height = -4; }, MORFA_E_INVALIDARG},
        {"pitch below width", [](FrameDesc& d) { d.pitch = d.width - 1; }, MORFA_E_INVALIDARG},
        {"zero pitch", [](FrameDesc& d) { d.pitch = 0; }, MORFA_E_INVALIDARG},
        {"huge plane", [](FrameDesc& d) { d.height = MORFA_MAX_DIMENSION + 1; },
         MORFA_E_INVALIDARG},
        {"no plane", [](FrameDesc& d) { d.plane0 = nullptr; }, MORFA_E_POINTER},
        // Line offsets beyond a 32-bit address space (x86-64 can address them).
        {"lines beyond memory",
         [](FrameDesc& d) {
             d.pitch = INT32_MIN;
             d.height = 60000;
         },
         sizeof(void*) == 4 ? MORFA_E_INVALIDARG : MORFA_OK},
    };
    for (const Case& c : cases) {
        // MORFA_OK marks a case that does not apply at this pointer size; the checks below expect
        // a refusal.
        if (c.result == MORFA_OK) continue;
        for (bool spoilSource : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << c.what << (spoilSource ? " in source" : " in destination"));
            GuardedPlane src(8, 4), dst(8, 8);
            Scaler s;
            FrameDesc bad = spoilSource ? *src.desc() : *dst.desc();
            c.spoil(bad);
            const FrameDesc* from = spoilSource ? &bad : src.desc();
            const FrameDesc* to = spoilSource ? dst.desc() : &bad;
            EXPECT_EQ(MorfaCheck(from, to), c.result);
            EXPECT_EQ(MorfaInit(s.get(), from, to, 10000, 0), c.result);
            // Prepares the good pair first, so that the refusal from MorfaDo comes from its own
            // look at the descriptors and not from missing tables. The result also shows that the
            // refused MorfaInit kept nothing for these sizes.
            ASSERT_EQ(MorfaInit(s.get(), src.desc(), dst.desc(), 10000, 0), MORFA_TABLES_BUILT);
            EXPECT_EQ(MorfaDo(s.get(), from, to), c.result);
            EXPECT_TRUE(dst.untouched());
        }
    }
    GuardedPlane src(8, 4), dst(8, 8);
    Scaler s;
    EXPECT_EQ(MorfaInit(s.get(), nullptr, dst.desc(), 10000, 0), MORFA_E_POINTER);
    EXPECT_EQ(MorfaInit(s.get(), src.desc(), nullptr, 10000, 0), MORFA_E_POINTER);
    EXPECT_EQ(MorfaDo(s.get(), src.desc(), nullptr), MORFA_E_POINTER);
    EXPECT_EQ(MorfaInit(nullptr, src.desc(), dst.desc(), 10000, 0), MORFA_E_POINTER);
    EXPECT_EQ(MorfaDo(nullptr, src.desc(), dst.desc()), MORFA_E_POINTER);
    EXPECT_EQ(MorfaClose(nullptr), MORFA_E_POINTER);

    // MorfaDo runs only the sizes MorfaInit prepared.
    EXPECT_EQ(MorfaDo(s.get(), src.desc(), dst.desc()), MORFA_E_UNEXPECTED);
    GuardedPlane other(8, 2);
    // Tables for a destination of 2 lines must not admit one of 8 lines.
    ASSERT_EQ(MorfaInit(s.get(), src.desc(), other.desc(), 10000, 0), MORFA_TABLES_BUILT);
    EXPECT_EQ(MorfaDo(s.get(), src.desc(), dst.desc()), MORFA_E_UNEXPECTED);
    EXPECT_TRUE(dst.untouched());
}

TEST(Morfa, RepeatedSizesReuseTheInstancesTables) {
    GuardedPlane half(16, 9), full(16, 18), wide(32, 18);
    half.fill([](int x, int y) { return x * 7 + y * 11; });
    Scaler s;
    EXPECT_EQ(MorfaInit(s.get(), half.desc(), full.desc(), 10000, 0), MORFA_TABLES_BUILT);
    EXPECT_EQ(MorfaDo(s.get(), half.desc(), full.desc()), MORFA_OK);
    // Keeps the first output line, so that the later runs can show that reused tables give the
    // same samples.
    std::vector<uint8_t> first(full.line(0), full.line(0) + 16);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(MorfaInit(s.get(), half.desc(), full.desc(), 10000, 0),
                  MORFA_OK);  // Cb, Cr, next frame
        EXPECT_EQ(MorfaDo(s.get(), half.desc(), full.desc()), MORFA_OK);
    }
    EXPECT_EQ(std::vector<uint8_t>(full.line(0), full.line(0) + 16), first);

    // The other direction and another quality are other tables; the first
    // ones are still kept.
    EXPECT_EQ(MorfaInit(s.get(), full.desc(), half.desc(), 10000, 0), MORFA_TABLES_BUILT);
    // Sizes match the first call and only the quality differs, so quality is part of what
    // identifies a set of tables.
    EXPECT_EQ(MorfaInit(s.get(), half.desc(), full.desc(), 0, 0), MORFA_TABLES_BUILT);
    EXPECT_EQ(MorfaInit(s.get(), half.desc(), wide.desc(), 10000, 0), MORFA_TABLES_BUILT);
    // Four sets have been built by now. Asking for the first two again must build nothing.
    EXPECT_EQ(MorfaInit(s.get(), half.desc(), full.desc(), 10000, 0), MORFA_OK);
    EXPECT_EQ(MorfaInit(s.get(), full.desc(), half.desc(), 10000, 0), MORFA_OK);

    // Instances do not share state.
    Scaler other;
    EXPECT_EQ(MorfaInit(other.get(), half.desc(), full.desc(), 10000, 0), MORFA_TABLES_BUILT);
}

}  // namespace
