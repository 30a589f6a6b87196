#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "classic/converters.h"
#include "classic/yuv_to_bgra.h"
#include "colour/coef_set.h"
#include "colour_oracle.h"
#include "colour_test_frames.h"
#include "platform/library_slots.h"
#include "scaler_on_offer.h"
#include "support/processor_state.h"

namespace tlx {
namespace {

using testing::Bgr;
using testing::edgePattern;
using testing::PackedFrame;
using testing::PlanarFrame;

constexpr int32_t kQualities[] = {0, 5000, 10000};

Bgr bgrAt(PackedFrame& f, int32_t x, int32_t y) {
    const uint8_t* p = f.pixel(x, y);
    return {p[0], p[1], p[2]};
}

void fillEdges(PlanarFrame& s) {
    s.fill([](int32_t x, int32_t y) { return edgePattern(x, y, 0); },
           [](int32_t x, int32_t y) { return edgePattern(x, y, 5); },
           [](int32_t x, int32_t y) { return edgePattern(x, y, 11); });
}

// `s` through TlxConvert into a Bgra frame of its width and `height` lines:
// pixel (x, y) of the first `lines` lines is want(x, y), and nothing past
// them is written.
template <typename Want>
void expectResampled(PlanarFrame& s, int32_t height, int32_t pitch, int32_t lines, Want want) {
    const int32_t width = s.desc.width;
    PackedFrame d = testing::bgraFrame(width, height, pitch);
    FrameDesc src = s.desc, dst = d.desc;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    for (int32_t y = 0; y < lines; ++y)
        for (int32_t x = 0; x < width; ++x) ASSERT_EQ(bgrAt(d, x, y), want(x, y)) << x << "," << y;
    EXPECT_TRUE(d.untouchedBeyond(width, lines));
}

// Each selector in turn on the calling thread; the thread is left on 0. No
// image scaler is findable unless a test offers one.
class YuvToBgra : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        ASSERT_EQ(TlxSwitchCSCoef(GetParam()), 0);
        buildCoefSet(GetParam(), &set);
        offerScaler(test::Scaler::kNone);
    }
    void TearDown() override { ASSERT_EQ(TlxSwitchCSCoef(0), 0); }

    void offerScaler(test::Scaler scaler) {
        scaler_.reset();
        scaler_.emplace(scaler);
        ASSERT_TRUE(scaler_->ready());
    }

    // Converts through TlxConvert in every quality class and runs `check`
    // on each result.
    template <typename Check>
    void convertInEveryClass(PlanarFrame& s, PackedFrame& d, Check check) {
        for (int32_t q : kQualities) {
            SCOPED_TRACE(::testing::Message() << "quality " << q);
            d.reset();
            FrameDesc src = s.desc, dst = d.desc;
            ASSERT_EQ(TlxConvert(&src, &dst, q), 0);
            check();
        }
    }

    // Every pixel of `d` against the form applied to the sample that the
    // equal-size mapping gives it; `step` is the pixel's index in its step.
    // The last pixel of an odd width (the last line of an odd 4:2:0 height)
    // takes the last chroma sample the line holds.
    template <typename Form>
    void expectEqualSizeForm(PlanarFrame& s, PackedFrame& d, int32_t width, int32_t height,
                             Form form) {
        const int32_t lastColumn = width / PlanarFrame::chromaDivisor(s.colourSpace) - 1;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int32_t cx = std::min(s.chromaX(x), lastColumn);
                const int32_t cy = std::min(s.chromaY(y), s.cb.lines - 1);
                const Bgr want = form(s.y.at(x, y), s.cb.at(cx, cy), s.cr.at(cx, cy), x % 4);
                ASSERT_EQ(bgrAt(d, x, y), want) << "pixel " << x << "," << y;
                ASSERT_EQ(d.pixel(x, y)[3], 0) << "alpha " << x << "," << y;
            }
    }

    CoefSet set{};
    std::optional<test::ScalerOnOffer> scaler_;
};

INSTANTIATE_TEST_SUITE_P(EverySelector, YuvToBgra, ::testing::Values(0, 1, 2));

TEST_P(YuvToBgra, Planar422InStepsOfEightUsesTheIntegerForm) {
    for (int32_t pitch : {-112, 112}) {
        SCOPED_TRACE(::testing::Message() << "destination pitch " << pitch);
        PlanarFrame s(TLX_CS_YUV422, 24, 3, 32);
        fillEdges(s);
        PackedFrame d = testing::bgraFrame(24, 3, pitch);
        convertInEveryClass(s, d, [&] {
            expectEqualSizeForm(s, d, 24, 3, [&](int Y, int Cb, int Cr, int i) {
                return testing::integerForm(set, 5, Y, Cb, Cr, i);
            });
            EXPECT_TRUE(d.untouchedBeyond(24, 3));
        });
    }
}

// Every Cb value in the first and in the second chroma pair of a step: the
// pairs multiply with different lanes, which differ where the packing of
// the coefficient words borrowed.
TEST_P(YuvToBgra, EachChromaPairUsesItsOwnLanes) {
    const int32_t width = 1024;
    PlanarFrame s(TLX_CS_YUV422, width, 16, width);
    s.fill([](int32_t x, int32_t y) { return uint8_t(16 + (x * 5 + y * 29) % 224); },
           [](int32_t x, int32_t) { return uint8_t(x / 2); },
           [](int32_t, int32_t y) { return uint8_t(y * 17); });
    PackedFrame d = testing::bgraFrame(width, 16, 4 * width);
    FrameDesc src = s.desc, dst = d.desc;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    expectEqualSizeForm(s, d, width, 16, [&](int Y, int Cb, int Cr, int i) {
        return testing::integerForm(set, 5, Y, Cb, Cr, i);
    });

    int differing = 0;
    for (int Cb = 0; Cb < 256; ++Cb)
        for (int Cr = 0; Cr < 256; Cr += 17)
            differing += !(testing::integerForm(set, 5, 128, Cb, Cr, 0) ==
                           testing::integerForm(set, 5, 128, Cb, Cr, 2));
    EXPECT_GT(differing, 0) << "the two pairs' lanes should matter";
}

TEST_P(YuvToBgra, Planar422DoublesOrHalvesLinesOfEqualWidth) {
    PlanarFrame s(TLX_CS_YUV422, 16, 3, 16);
    fillEdges(s);
    const auto integer = [&](int Y, int Cb, int Cr, int i) {
        return testing::integerForm(set, 5, Y, Cb, Cr, i);
    };
    for (int32_t height : {6, 7}) {
        SCOPED_TRACE(::testing::Message() << "destination height " << height);
        // An odd last line has no source line of its own.
        expectResampled(s, height, 80, 6, [&](int32_t x, int32_t y) {
            return integer(s.y.at(x, y / 2), s.cb.at(x / 2, y / 2), s.cr.at(x / 2, y / 2), x % 4);
        });
    }

    PlanarFrame tall(TLX_CS_YUV422, 16, 6, 16);
    fillEdges(tall);
    expectResampled(tall, 3, 64, 3, [&](int32_t x, int32_t y) {
        return integer(tall.y.at(x, 2 * y), tall.cb.at(x / 2, 2 * y), tall.cr.at(x / 2, 2 * y),
                       x % 4);
    });
}

// Widths that are not a multiple of 8 leave the MMX converter for the
// double form (equal sizes) or the table-driven resampler (other sizes).
TEST_P(YuvToBgra, Planar422OutsideTheMmxGeometryTakesTheScalarForms) {
    PlanarFrame s(TLX_CS_YUV422, 13, 3, 16);
    fillEdges(s);
    PackedFrame same = testing::bgraFrame(13, 3, 56);
    convertInEveryClass(s, same, [&] {
        expectEqualSizeForm(s, same, 13, 3, [&](int Y, int Cb, int Cr, int) {
            return testing::doubleForm(set, Y, Cb, Cr);
        });
        EXPECT_TRUE(same.untouchedBeyond(13, 3));
    });

    // 16 x 3 into 16 x 5: neither doubled nor halved.
    PlanarFrame t(TLX_CS_YUV422, 16, 3, 16);
    fillEdges(t);
    expectResampled(t, 5, 68, 5, [&](int32_t x, int32_t y) {
        const int32_t sy = y * (3 * 65536 / 5) >> 16;
        return testing::tableForm(set, t.y.at(x, sy), t.cb.at(x / 2, sy), t.cr.at(x / 2, sy));
    });
}

// The table form's resampler in every chroma mode and bit depth, directly:
// 16.16 steps, 4:2:0 chroma lines addressed with bit 0 of the line cleared,
// 5-6-5 and 5-5-5 words from the sums with 11 and 10 fractional bits.
TEST_P(YuvToBgra, TableFormResamplesEveryModeAndDepth) {
    struct Case {
        int32_t colourSpace;
        ChromaMode mode;
    };
    for (const Case c : {Case{TLX_CS_YUV422, kChroma422}, Case{TLX_CS_YUV411, kChroma411},
                         Case{TLX_CS_YUV420, kChroma420}}) {
        for (int32_t bits : {32, 24, 16, 15}) {
            SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", " << bits << " bits");
            // An odd source carries the last pixels' chroma past the samples
            // a line holds; those are held at the last one.
            PlanarFrame s(c.colourSpace, 11, 5, 16);
            fillEdges(s);
            const int32_t bytes = bits == 32 ? 4 : bits == 24 ? 3 : 2;
            const int32_t dw = 17, dh = 9;
            // A pitch that is not a multiple of 4 still places every line.
            PackedFrame d(TLX_CS_RGB32, TLX_LAYOUT_PACKED, bytes, dw, dh, dw * bytes + 2);
            const PlanarSource src{11,          5,
                                   16,          c.mode,
                                   s.y.data(),  s.cb.data(),
                                   s.cr.data(), 16 / PlanarFrame::chromaDivisor(c.colourSpace)};
            ASSERT_EQ(scalePlanarToBgraScalar(
                          src, PackedTarget{dw, dh, bits, d.desc.pitch, d.desc.plane0}, set),
                      0);
            const int64_t hstep = 11 * 65536 / dw, vstep = 5 * 65536 / dh;
            for (int32_t y = 0; y < dh; ++y)
                for (int32_t x = 0; x < dw; ++x) {
                    const int32_t sy = int32_t(y * vstep >> 16), sx = int32_t(x * hstep >> 16);
                    const int32_t cx =
                        std::min(s.chromaX(sx), 11 / PlanarFrame::chromaDivisor(c.colourSpace) - 1);
                    const int32_t cy = std::min(s.chromaY(sy), s.cb.lines - 1);
                    const uint8_t* p = d.pixel(x, y);
                    if (bytes >= 3) {
                        const Bgr want = testing::tableForm(set, s.y.at(sx, sy), s.cb.at(cx, cy),
                                                            s.cr.at(cx, cy));
                        ASSERT_EQ((Bgr{p[0], p[1], p[2]}), want) << x << "," << y;
                        if (bytes == 4) {
                            ASSERT_EQ(p[3], 0);
                        }
                        continue;
                    }
                    const testing::TableSums t =
                        testing::tableSums(set, s.y.at(sx, sy), s.cb.at(cx, cy), s.cr.at(cx, cy));
                    const auto five = [](int64_t v, int shift, int64_t top) {
                        return std::clamp<int64_t>(testing::floorDiv(v, int64_t{1} << shift), 0,
                                                   top);
                    };
                    const int64_t want = bits == 16
                                             ? (five(t.r, 11, 31) << 11) |
                                                   (five(t.g, 10, 63) << 5) | five(t.b, 11, 31)
                                             : (five(t.r, 11, 31) << 10) |
                                                   (five(t.g, 11, 31) << 5) | five(t.b, 11, 31);
                    ASSERT_EQ(p[0] | p[1] << 8, want) << x << "," << y;
                }
            EXPECT_TRUE(d.untouchedBeyond(dw, dh));
        }
    }
}

// The five-bit form of 4:2:0 resampling, written from its sampling rules:
// line pairs share the chroma line of the upper source line, the lower
// line samples the next source line, a step's chroma pair comes from the
// group's scaled index; every index an enlargement carries past the
// source is held at its edge, and a step's pixels past the last whole one
// are 0.
std::vector<Bgr> expected420(PlanarFrame& s, const CoefSet& set, int32_t dw, int32_t dh) {
    const int32_t sw = s.desc.width, sh = s.desc.height;
    const int64_t hstep = int64_t{sw} * 65536 / dw, vstep = int64_t{sh} * 65536 / dh;
    // Chroma as fill and crop count it: width / 2 samples, height / 2 lines.
    const int64_t lastChroma = sw / 2 - 1, lastChromaLine = sh / 2 - 1;
    std::vector<Bgr> out(size_t(dw) * dh, Bgr{0, 0, 0});
    for (int32_t j = 0; j < dh / 2; ++j) {
        const int64_t line = 2 * j * vstep >> 16;
        const int64_t lines[2] = {line, std::min<int64_t>(line + 1, sh - 1)};
        const int32_t cl = int32_t(std::min(line / 2, lastChromaLine));
        for (int32_t x = 0; x < dw / 4 * 4; ++x) {
            const int64_t c = (x / 4) * hstep >> 16;
            const int32_t cx = int32_t(std::min(2 * c + (x % 4) / 2, lastChroma));
            const int32_t sx = int32_t(std::min<int64_t>(x * hstep >> 16, sw - 1));
            for (int k = 0; k < 2; ++k)
                out[size_t(2 * j + k) * dw + x] = testing::fiveBitForm(
                    set, s.y.at(sx, int32_t(lines[k])), s.cb.at(cx, cl), s.cr.at(cx, cl), x % 4);
        }
    }
    return out;
}

void expectPixels(PackedFrame& d, const std::vector<Bgr>& want, int32_t dw, int32_t lines) {
    for (int32_t y = 0; y < lines; ++y)
        for (int32_t x = 0; x < dw; ++x) {
            ASSERT_EQ(bgrAt(d, x, y), want[size_t(y) * dw + x]) << "pixel " << x << "," << y;
            ASSERT_EQ(d.pixel(x, y)[3], 0);
        }
}

TEST_P(YuvToBgra, Planar420ScalesInTheFiveBitForm) {
    struct Size {
        int32_t sw, sh, dw, dh;
    };
    // Equal, reduced, enlarged (odd source sizes carry indices past the
    // edge), tails of 1..3 pixels and an odd last line.
    for (const Size z :
         {Size{16, 6, 16, 6}, Size{24, 12, 12, 6}, Size{7, 5, 17, 11}, Size{9, 3, 30, 9},
          Size{5, 2, 12, 8}, Size{16, 4, 13, 4}, Size{16, 4, 14, 5}, Size{2, 2, 4, 2}}) {
        SCOPED_TRACE(::testing::Message()
                     << z.sw << "x" << z.sh << " into " << z.dw << "x" << z.dh);
        PlanarFrame s(TLX_CS_YUV420, z.sw, z.sh, (z.sw + 9) / 8 * 8);
        fillEdges(s);
        const std::vector<Bgr> want = expected420(s, set, z.dw, z.dh);
        PackedFrame d = testing::bgraFrame(z.dw, z.dh, 4 * z.dw + 8);
        convertInEveryClass(s, d, [&] {
            expectPixels(d, want, z.dw, z.dh / 2 * 2);
            EXPECT_TRUE(d.untouchedBeyond(z.dw, z.dh / 2 * 2));
        });
    }
}

// The 4:2:0 source's chroma plane as an image of width / 2 samples.
test::Image chromaImage(testing::SourcePlane& plane, int32_t samples) {
    test::Image image(samples, plane.lines);
    for (int32_t y = 0; y < plane.lines; ++y)
        for (int32_t x = 0; x < samples; ++x) image.at(x, y) = plane.at(x, y);
    return image;
}

// Planar 4:2:2 with the 4:2:0 source's luma and the given chroma lines, an
// odd width's last pixel taking the last sample of its line.
void load422(PlanarFrame& as422, const PlanarFrame& s, const test::Image& cb,
             const test::Image& cr) {
    as422.y.bytes = s.y.bytes;
    for (int32_t y = 0; y < as422.cb.lines; ++y)
        for (int32_t x = 0; x < cb.rowBytes + 1 && x < as422.cb.pitch; ++x) {
            const int32_t c = std::min(x, cb.rowBytes - 1);
            as422.cb.at(x, y) = cb.at(c, y);
            as422.cr.at(x, y) = cr.at(c, y);
        }
}

// The descriptor of the same planes read bottom-up.
FrameDesc bottomUp(const PlanarFrame& f) {
    FrameDesc d = f.desc;
    d.pitch = -f.y.pitch;
    d.plane0 += ptrdiff_t(f.y.lines - 1) * f.y.pitch;
    d.plane1 += ptrdiff_t(f.cb.lines - 1) * f.cb.pitch;
    d.plane2 += ptrdiff_t(f.cr.lines - 1) * f.cr.pitch;
    return d;
}

// Quality class 2 at equal sizes gives the bytes of planar 4:2:2 whose
// chroma is the 4:2:0 chroma doubled in height by the image scaler. Sources
// the scaler road does not take (bottom-up, or a chroma pitch without room
// for an odd width's last sample) get the five-bit scaling of class 0.
TEST_P(YuvToBgra, Planar420QualityTwoConvertsTheScalersChromaAs422) {
    offerScaler(test::Scaler::kCompanion);
    struct Case {
        int32_t w, h, pitch;
        bool flip, throughScaler;
    };
    for (const Case c :
         {Case{16, 6, 16, false, true}, Case{24, 5, 32, false, true}, Case{9, 4, 12, false, true},
          Case{13, 3, 16, false, true}, Case{2, 2, 4, false, true}, Case{9, 4, 9, false, false},
          Case{16, 6, 16, true, false}}) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << ", pitch " << c.pitch
                                          << (c.flip ? ", bottom-up" : ""));
        PlanarFrame s(TLX_CS_YUV420, c.w, c.h, c.pitch);
        fillEdges(s);
        PackedFrame want = testing::bgraFrame(c.w, c.h, 4 * c.w + 8);
        PackedFrame d = testing::bgraFrame(c.w, c.h, 4 * c.w + 8);
        FrameDesc src = c.flip ? bottomUp(s) : s.desc, dst = want.desc;
        if (c.throughScaler) {
            PlanarFrame as422(TLX_CS_YUV422, c.w, c.h, c.pitch);
            const test::Image cb = test::resampledByCompanion(chromaImage(s.cb, c.w / 2), c.h);
            const test::Image cr = test::resampledByCompanion(chromaImage(s.cr, c.w / 2), c.h);
            ASSERT_EQ(cb.lines, c.h);
            ASSERT_EQ(cr.lines, c.h);
            load422(as422, s, cb, cr);
            FrameDesc reference = as422.desc;
            ASSERT_EQ(convPlanar422ToBgra(&reference, &dst), 0);
        } else {
            ASSERT_EQ(convPlanar420ToBgra(&src, &dst), 0);
        }
        for (ConverterFn run : {convPlanar420ToBgraHq, static_cast<ConverterFn>(nullptr)}) {
            d.reset();
            src = c.flip ? bottomUp(s) : s.desc;
            dst = d.desc;
            ASSERT_EQ(run != nullptr ? run(&src, &dst) : TlxConvert(&src, &dst, 10000), 0);
            EXPECT_TRUE(d.buffer.guardsIntact());
            ASSERT_TRUE(
                std::equal(d.buffer.data(), d.buffer.data() + d.buffer.size(), want.buffer.data()))
                << (run != nullptr ? "direct call" : "TlxConvert");
        }
    }
}

// Flat chroma comes through the scaler exactly: the 4:2:2 conversion of the
// same flat colour, on every line.
TEST_P(YuvToBgra, Planar420QualityTwoKeepsFlatChromaExact) {
    offerScaler(test::Scaler::kCompanion);
    for (const int32_t height : {6, 7}) {
        PlanarFrame s(TLX_CS_YUV420, 24, height, 24), as422(TLX_CS_YUV422, 24, height, 24);
        const auto luma = [](int32_t x, int32_t y) { return testing::edgePattern(x, y, 0); };
        const auto blue = [](int32_t, int32_t) { return uint8_t(60); };
        const auto red = [](int32_t, int32_t) { return uint8_t(180); };
        s.fill(luma, blue, red);
        as422.fill(luma, blue, red);
        PackedFrame want = testing::bgraFrame(24, height, 100),
                    d = testing::bgraFrame(24, height, 100);
        FrameDesc src = as422.desc, dst = want.desc;
        ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
        src = s.desc;
        dst = d.desc;
        ASSERT_EQ(TlxConvert(&src, &dst, 10000), 0);
        EXPECT_TRUE(
            std::equal(d.buffer.data(), d.buffer.data() + d.buffer.size(), want.buffer.data()));
        EXPECT_TRUE(d.untouchedBeyond(24, height));
    }
}

TEST_P(YuvToBgra, Planar420EqualSizesMapEachPixelToItsChromaQuarter) {
    PlanarFrame s(TLX_CS_YUV420, 20, 6, 24);
    fillEdges(s);
    PackedFrame d = testing::bgraFrame(20, 6, 88);
    FrameDesc src = s.desc, dst = d.desc;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    expectEqualSizeForm(s, d, 20, 6, [&](int Y, int Cb, int Cr, int i) {
        return testing::fiveBitForm(set, Y, Cb, Cr, i);
    });
}

TEST_P(YuvToBgra, Planar420Layout1TakesTheSameConverter) {
    // Layout 1 gets its planes derived as planar 4:2:0.
    std::vector<uint8_t> frame(16 * 4 * 3 / 2);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = testing::kEdgeValues[i % testing::kEdgeCount];
    FrameDesc src =
        testing::makeFrameDesc(TLX_CS_YUV420, TLX_LAYOUT_PACKED, 16, 4, 16, frame.data());
    PackedFrame d = testing::bgraFrame(16, 4, 64);
    for (int32_t q : kQualities) {
        d.reset();
        FrameDesc s = src, dst = d.desc;
        ASSERT_EQ(TlxConvert(&s, &dst, q), 0);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const size_t c = size_t(y / 2) * 8 + x / 2;
                ASSERT_EQ(bgrAt(d, x, y),
                          testing::fiveBitForm(set, frame[size_t(y) * 16 + x], frame[64 + c],
                                               frame[80 + c], x % 4));
            }
    }
}

TEST_P(YuvToBgra, Planar411ScalesWithLumaAveragedOverTwoColumns) {
    struct Size {
        int32_t sw, sh, dw, dh;
    };
    for (const Size z :
         {Size{16, 3, 16, 3}, Size{32, 4, 16, 2}, Size{10, 3, 23, 5}, Size{4, 1, 6, 2}}) {
        SCOPED_TRACE(::testing::Message()
                     << z.sw << "x" << z.sh << " into " << z.dw << "x" << z.dh);
        PlanarFrame s(TLX_CS_YUV411, z.sw, z.sh, (z.sw + 11) / 8 * 8);
        fillEdges(s);
        const int64_t hstep = int64_t{z.sw} * 65536 / z.dw, vstep = int64_t{z.sh} * 65536 / z.dh;
        std::vector<Bgr> want(size_t(z.dw) * z.dh, Bgr{0, 0, 0});
        for (int32_t y = 0; y < z.dh; ++y)
            for (int32_t x = 0; x < z.dw / 4 * 4; ++x) {
                const int32_t sy = int32_t(y * vstep >> 16);
                const int32_t c = int32_t(std::min<int64_t>(x * hstep >> 16, z.sw - 1));
                const int luma = (s.y.at(c, sy) + s.y.at(std::min(c + 1, z.sw - 1), sy)) / 2;
                const int32_t cx = int32_t(std::min<int64_t>((x / 4) * hstep >> 16, z.sw / 4 - 1));
                want[size_t(y) * z.dw + x] =
                    testing::fiveBitForm(set, luma, s.cb.at(cx, sy), s.cr.at(cx, sy), x % 4);
            }
        PackedFrame d = testing::bgraFrame(z.dw, z.dh, 4 * z.dw + 4);
        convertInEveryClass(s, d, [&] {
            expectPixels(d, want, z.dw, z.dh);
            EXPECT_TRUE(d.untouchedBeyond(z.dw, z.dh));
        });
    }
}

TEST_P(YuvToBgra, Planar422AlphaTakesAlphaFromItsPlane) {
    // One frame: Y, Cb, Cr, then the alpha plane at plane0 + 2 x height x pitch.
    const int32_t width = 20, height = 3, pitch = 24;
    std::vector<uint8_t> frame(size_t(3) * height * pitch);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = testing::kEdgeValues[(i * 7) % testing::kEdgeCount];
    uint8_t* alpha = frame.data() + 2 * height * pitch;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < pitch; ++x) alpha[y * pitch + x] = uint8_t(y * 50 + x);
    const FrameDesc source = testing::makeFrameDesc(TLX_CS_YUV422, TLX_LAYOUT_PLANAR_ALPHA, width,
                                                    height, pitch, frame.data());
    PackedFrame d = testing::bgraFrame(width, height, 4 * width + 4);
    for (int32_t q : kQualities) {
        d.reset();
        FrameDesc s = source, dst = d.desc;
        ASSERT_EQ(TlxConvert(&s, &dst, q), 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const uint8_t* cb = frame.data() + height * pitch + y * pitch / 2 + x / 2;
                const Bgr want = testing::integerForm(set, 5, frame[size_t(y) * pitch + x], cb[0],
                                                      cb[height * pitch / 2], x % 4);
                ASSERT_EQ(bgrAt(d, x, y), want) << x << "," << y;
                ASSERT_EQ(d.pixel(x, y)[3], y * 50 + x);
            }
        // Whole steps of eight: pixels 16..19 are left as they were.
        EXPECT_TRUE(d.untouchedBeyond(16, height));
    }

    // A destination of another size would be written with the source's size.
    PackedFrame other = testing::bgraFrame(16, 2, 64);
    FrameDesc s = source, dst = other.desc;
    EXPECT_EQ(TlxConvert(&s, &dst, 0), E_NOTIMPL);
    EXPECT_TRUE(other.untouched());
}

TEST_P(YuvToBgra, FixedScalarFormReads420OrElse411Chroma) {
    const auto fixed = [&](int Y, int Cb, int Cr, int) {
        return testing::fixedForm(set, Y, Cb, Cr);
    };
    PlanarFrame s420(TLX_CS_YUV420, 12, 4, 16);
    fillEdges(s420);
    PackedFrame d = testing::bgraFrame(12, 4, 52);
    FrameDesc src = s420.desc, dst = d.desc;
    ASSERT_EQ(convPlanarToBgraFixed(&src, &dst, kChroma420, set), 0);
    expectEqualSizeForm(s420, d, 12, 4, fixed);
    EXPECT_TRUE(d.untouchedBeyond(12, 4));

    PlanarFrame s411(TLX_CS_YUV411, 12, 4, 16);
    fillEdges(s411);
    for (ChromaMode mode : {kChroma422, kChroma411}) {
        d.reset();
        src = s411.desc;
        dst = d.desc;
        ASSERT_EQ(convPlanarToBgraFixed(&src, &dst, mode, set), 0);
        expectEqualSizeForm(s411, d, 12, 4, fixed);
    }
    // Read at the destination's coordinates, a smaller source is refused.
    PackedFrame larger = testing::bgraFrame(16, 4, 64);
    src = s411.desc;
    dst = larger.desc;
    EXPECT_EQ(convPlanarToBgraFixed(&src, &dst, kChroma411, set), E_NOTIMPL);
    EXPECT_TRUE(larger.untouched());
}

// The double form and Tlx_YUV_RGB multiply the same doubles.
TEST_P(YuvToBgra, DoubleFormAgreesWithTheSingleColourExport) {
    const int values[] = {16, 17, 50, 128, 200, 235, 240, 255};
    PlanarFrame s(TLX_CS_YUV422, 4, 1, 4);
    PackedFrame d = testing::bgraFrame(4, 1, 16);
    for (int Y : values)
        for (int Cb : {0, 16, 90, 128, 200, 240, 255})
            for (int Cr : {0, 16, 100, 128, 240, 255}) {
                s.fill([&](int32_t, int32_t) { return uint8_t(Y); },
                       [&](int32_t, int32_t) { return uint8_t(Cb); },
                       [&](int32_t, int32_t) { return uint8_t(Cr); });
                FrameDesc src = s.desc, dst = d.desc;
                ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
                uint8_t a = uint8_t(Cb), b = uint8_t(Y), c = uint8_t(Cr);
                ASSERT_EQ(Tlx_YUV_RGB(&a, &b, &c), 0);
                ASSERT_EQ(bgrAt(d, 3, 0), (Bgr{c, b, a})) << Y << " " << Cb << " " << Cr;
            }
}

TEST(YuvToBgraValues, KnownPixels) {
    CoefSet set{};
    buildCoefSet(0, &set);
    // Grey: trunc(1.164 x 112 + 0.5) in the double form, 112 x 4 x 19070 >> 16
    // in the integer form.
    EXPECT_EQ(testing::doubleForm(set, 128, 128, 128), (Bgr{130, 130, 130}));
    EXPECT_EQ(testing::integerForm(set, 5, 128, 128, 128, 0), (Bgr{130, 130, 130}));
    EXPECT_EQ(testing::doubleForm(set, 0, 128, 128), testing::doubleForm(set, 16, 128, 128));
    EXPECT_LT(testing::fiveBitForm(set, 0, 240, 128, 0).b,
              testing::fiveBitForm(set, 16, 240, 128, 0).b);

    // The same through the converters.
    PlanarFrame s(TLX_CS_YUV422, 8, 2, 8);
    s.fill([](int32_t x, int32_t) { return uint8_t(x < 4 ? 128 : 235); },
           [](int32_t, int32_t) { return uint8_t(128); },
           [](int32_t, int32_t) { return uint8_t(128); });
    PackedFrame d = testing::bgraFrame(8, 2, 32);
    FrameDesc src = s.desc, dst = d.desc;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    EXPECT_EQ(bgrAt(d, 0, 0), (Bgr{130, 130, 130}));
    // 219 x 4 x 19070 >> 16: the integer form's white stops one short.
    EXPECT_EQ(bgrAt(d, 7, 1), (Bgr{254, 254, 254}));
}

// The resampling converters hold indices at the source's last samples; a
// source without a chroma sample to hold at is refused.
TEST(YuvToBgraValues, SourcesWithoutChromaSamplesAreRefused) {
    for (const auto& [cs, w, h] : {std::tuple{TLX_CS_YUV420, 1, 4}, std::tuple{TLX_CS_YUV420, 4, 1},
                                   std::tuple{TLX_CS_YUV411, 3, 2}}) {
        PlanarFrame s(cs, w, h, 8);
        PackedFrame d = testing::bgraFrame(8, 4, 32);
        for (int32_t q : kQualities) {
            FrameDesc src = s.desc, dst = d.desc;
            EXPECT_EQ(TlxConvert(&src, &dst, q), E_NOTIMPL) << cs << ": " << w << "x" << h;
        }
        EXPECT_TRUE(d.untouched());
    }
}

// Every converter of the family, with the frames each accepts.
struct Family {
    const char* name;
    ConverterFn fn;
    int32_t colourSpace;
    int32_t layout;
    test::Scaler scaler = test::Scaler::kNone;
};
const Family kFamily[] = {
    {"4:2:0", convPlanar420ToBgra, TLX_CS_YUV420, TLX_LAYOUT_PLANAR3},
    {"4:2:0 twin", convPlanar420TwinToBgra, TLX_CS_YUV420, TLX_LAYOUT_PLANAR3},
    {"4:2:0 quality 2", convPlanar420ToBgraHq, TLX_CS_YUV420, TLX_LAYOUT_PLANAR3},
    {"4:2:0 quality 2 with the scaler", convPlanar420ToBgraHq, TLX_CS_YUV420, TLX_LAYOUT_PLANAR3,
     test::Scaler::kCompanion},
    {"4:1:1", convPlanar411ToBgra, TLX_CS_YUV411, TLX_LAYOUT_PLANAR3},
    {"4:2:2", convPlanar422ToBgra, TLX_CS_YUV422, TLX_LAYOUT_PLANAR3},
    {"4:2:2 alpha", convPlanar422AlphaToBgra, TLX_CS_YUV422, TLX_LAYOUT_PLANAR_ALPHA},
};

class YuvToBgraFailures : public ::testing::TestWithParam<Family> {};
INSTANTIATE_TEST_SUITE_P(EveryConverter, YuvToBgraFailures, ::testing::ValuesIn(kFamily),
                         testing::ParamName{});

TEST_P(YuvToBgraFailures, NothingIsWrittenWithoutCoefficientsPixelsOrPlanes) {
    const Family& f = GetParam();
    test::ScalerOnOffer scaler(f.scaler);
    ASSERT_TRUE(scaler.ready());
    std::vector<uint8_t> frame(16 * 4 * 3, 128);
    PackedFrame d = testing::bgraFrame(16, 4, 64);
    const FrameDesc source =
        testing::makeFrameDesc(f.colourSpace, f.layout, 16, 4, 16, frame.data());

    // The thread's coefficients cannot be read.
    const platform::SlotIndex saved = platform::coefSelectorSlot;
    platform::coefSelectorSlot = platform::kNoSlot;
    FrameDesc s = source, dst = d.desc;
    const int32_t r = f.fn(&s, &dst);
    platform::coefSelectorSlot = saved;
    EXPECT_EQ(r, E_FAIL);
    EXPECT_TRUE(d.untouched());

    for (const auto& [w, h] : {std::pair{0, 4}, std::pair{16, 0}, std::pair{-16, 4}}) {
        s = source;
        dst = d.desc;
        dst.width = w;
        dst.height = h;
        EXPECT_EQ(f.fn(&s, &dst), E_NOTIMPL) << w << "x" << h;
        s.width = w;
        s.height = h;
        dst = d.desc;
        EXPECT_EQ(f.fn(&s, &dst), E_NOTIMPL) << "source " << w << "x" << h;
    }
    EXPECT_TRUE(d.untouched());

    s = source;
    dst = d.desc;
    dst.plane0 = nullptr;
    EXPECT_EQ(f.fn(&s, &dst), E_POINTER);
    s.plane0 = nullptr;
    s.plane1 = s.plane2 = nullptr;
    dst = d.desc;
    EXPECT_EQ(f.fn(&s, &dst), E_POINTER);
    EXPECT_TRUE(d.untouched());
}

TEST_P(YuvToBgraFailures, LeavesTheMmxStateEmpty) {
    const Family& f = GetParam();
    test::ScalerOnOffer scaler(f.scaler);
    ASSERT_TRUE(scaler.ready());
    std::vector<uint8_t> frame(16 * 4 * 3, 100);
    PackedFrame d = testing::bgraFrame(16, 4, 64);
    FrameDesc s = testing::makeFrameDesc(f.colourSpace, f.layout, 16, 4, 16, frame.data()),
              dst = d.desc;
    test::dirtyMmxState();
    ASSERT_EQ(f.fn(&s, &dst), 0);
    EXPECT_TRUE(test::x87StackEmpty());
}

// A selector changes the result on its own thread only, and each call
// keeps the set it fetched.
TEST(YuvToBgraThreads, SelectorIsPerThread) {
    PlanarFrame s(TLX_CS_YUV422, 16, 2, 16);
    fillEdges(s);
    const auto run = [&](int32_t selector, std::vector<Bgr>* out) {
        ASSERT_EQ(TlxSwitchCSCoef(selector), 0);
        PackedFrame d = testing::bgraFrame(16, 2, 64);
        FrameDesc src = s.desc, dst = d.desc;
        ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 16; ++x) out->push_back(bgrAt(d, x, y));
    };
    std::vector<Bgr> main709, other601;
    run(2, &main709);
    std::thread([&] { run(0, &other601); }).join();
    std::vector<Bgr> mainAgain;
    run(2, &mainAgain);
    ASSERT_EQ(TlxSwitchCSCoef(0), 0);
    EXPECT_EQ(main709, mainAgain);
    CoefSet c601{}, c709{};
    buildCoefSet(0, &c601);
    buildCoefSet(2, &c709);
    for (int32_t i = 0; i < 32; ++i) {
        const int32_t x = i % 16, y = i / 16;
        EXPECT_EQ(other601[i], testing::integerForm(c601, 5, s.y.at(x, y), s.cb.at(x / 2, y),
                                                    s.cr.at(x / 2, y), x % 4));
        EXPECT_EQ(main709[i], testing::integerForm(c709, 5, s.y.at(x, y), s.cb.at(x / 2, y),
                                                   s.cr.at(x / 2, y), x % 4));
    }
}

}  // namespace
}  // namespace tlx
