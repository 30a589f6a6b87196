// Converters between planar 4:2:0, 4:1:1 and 4:2:2, into Block422, and into
// planar 4:2:2 with an alpha plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "classic/converters.h"
#include "classic_frame.h"

namespace tlx::test {
namespace {

// Halves the sum downwards: 10 and 11 give 10. The sum is taken in int, so two samples of 255 add
// up to 510 without wrapping before the division.
uint8_t truncating(int a, int b) { return uint8_t((a + b) / 2); }
// Halves the sum upwards: 10 and 11 give 11. Of the rules below, only k411To420 uses it, so
// swapping the two helpers shows up wherever the two samples differ by an odd amount.
uint8_t rounding(int a, int b) { return uint8_t((a + b + 1) / 2); }

// Writes one destination chroma plane from the same source plane.
using ChromaRule = std::function<void(const Image& in, Image& out, int32_t width, int32_t height)>;

// Builds the expected frame from a single chroma rule, run once for Cb and once for Cr, so a
// converter that treats the two planes differently fails. The rule receives the size of the run
// and works out its own sample counts from it.
Oracle planarOracle(const ChromaRule& rule) {
    return [rule](const Planes& in, Planes& out, const RunInfo& run) {
        out[0] = in[0];  // luma copied
        rule(in[1], out[1], run.width, run.height);
        rule(in[2], out[2], run.width, run.height);
        return 0;
    };
}

// Covers whole spans of 16 pixels, four source samples each, and writes every sample twice. At
// width 40, w / 16 is 2, so source samples 0..7 fill destination samples 0..15 and the rest of the
// chroma line is left as it was.
const ChromaRule k411To422 = [](const Image& in, Image& out, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y)
        for (int32_t i = 0; i < 4 * (w / 16); ++i)
            out.at(2 * i, y) = out.at(2 * i + 1, y) = in.at(i, y);
};
const ChromaRule k420To422 = [](const Image& in, Image& out, int32_t w, int32_t h) {
    for (int32_t k = 0; k < h / 2; ++k)
        for (int32_t x = 0; x < 8 * (w / 16); ++x)
            out.at(x, 2 * k) = out.at(x, 2 * k + 1) = in.at(x, k);
};
const ChromaRule k420To411 = [](const Image& in, Image& out, int32_t w, int32_t h) {
    for (int32_t k = 0; k < h / 2; ++k)
        for (int32_t i = 0; i < 4 * (w / 16); ++i)
            out.at(i, 2 * k) = out.at(i, 2 * k + 1) =
                truncating(in.at(2 * i, k), in.at(2 * i + 1, k));
};
// Averages down, then repeats across. This is the rule that rounds up, so 10 above 11 gives 11 in
// both destination samples.
const ChromaRule k411To420 = [](const Image& in, Image& out, int32_t w, int32_t h) {
    for (int32_t k = 0; k < h / 2; ++k)
        for (int32_t i = 0; i < 4 * (w / 16); ++i)
            out.at(2 * i, k) = out.at(2 * i + 1, k) =
                rounding(in.at(i, 2 * k), in.at(i, 2 * k + 1));
};
// Averages neighbours on the same line, so every line is converted, the last one of an odd height
// included.
const ChromaRule k422To411 = [](const Image& in, Image& out, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y)
        for (int32_t i = 0; i < 4 * (w / 16); ++i)
            out.at(i, y) = truncating(in.at(2 * i, y), in.at(2 * i + 1, y));
};
// Counts in spans of 8 pixels, not 16 as its neighbours do. Width 24 gives 12 samples here, where
// a count by 16 would stop at 8 and leave four samples unconverted.
const ChromaRule k422To420 = [](const Image& in, Image& out, int32_t w, int32_t h) {
    for (int32_t k = 0; k < h / 2; ++k)
        for (int32_t i = 0; i < 4 * (w / 8); ++i)
            out.at(i, k) = truncating(in.at(i, 2 * k), in.at(i, 2 * k + 1));
};
// Takes the whole plane whatever the width, so samples after the last full span are expected to be
// copied as well.
const ChromaRule kCopy = [](const Image& in, Image& out, int32_t, int32_t) { out = in; };

// Block422: per 16 pixels, 8 Cb then 8 Cr; `perSpan` source samples per span
// (8, or 4 written twice); 4:2:0 rows serve destination rows 2k and 2k + 1.
Oracle blockOracle(int32_t perSpan, bool halfRows) {
    return [=](const Planes& in, Planes& out, const RunInfo& run) {
        out[0] = in[0];
        const int32_t rows = halfRows ? run.height / 2 : run.height;
        for (int32_t k = 0; k < rows; ++k) {
            for (int32_t j = 0; j < run.width / 16; ++j) {
                for (int32_t i = 0; i < 8; ++i) {
                    // The multiplication comes before the division, which is what doubles the
                    // samples of a 4-sample span: for j = 1, i = 4 and i = 5 both give 4 + 2 = 6.
                    // With perSpan 8 the term is simply i.
                    const int32_t sample = perSpan * j + i * perSpan / 8;
                    // Without halfRows both entries are k and the same line is written twice with
                    // equal values, which keeps one loop for both cases.
                    for (int32_t line : {halfRows ? 2 * k : k, halfRows ? 2 * k + 1 : k}) {
                        out[1].at(16 * j + i, line) = in[1].at(sample, k);
                        out[1].at(16 * j + 8 + i, line) = in[2].at(sample, k);
                    }
                }
            }
        }
        return 0;
    };
}

// The colour goes through TlxConvert, which answers lines without a pixel at
// once.
Oracle withOpaqueAlpha(const Oracle& colour) {
    return [colour](const Planes& in, Planes& out, const RunInfo& run) {
        // Comes before the colour oracle and the alpha loop, so for such widths the destination is
        // expected to stay untouched.
        if (run.width <= 0) return E_NOTIMPL;
        const int32_t r = colour(in, out, run);
        // Alpha covers every pixel of the line, also those after the last whole span where the
        // colour rule has stopped.
        for (int32_t y = 0; y < run.height; ++y)
            for (int32_t x = 0; x < run.width; ++x) out[3].at(x, y) = 255;
        return r;
    };
}

TEST(PlanarChromaConverters, EqualSizes) {
    Rng rng = Rng::forTest();
    const auto cases = frameCases(rng, defaultWidths());
    const struct {
        Format s, d;
        ConverterFn fn;
        ChromaRule rule;
    } planar[] = {
        {kPlanar411, kPlanar422, convPlanar411ToPlanar422, k411To422},
        {kPlanar420, kPlanar422, convPlanar420ToPlanar422, k420To422},
        {kPlanar420, kPlanar411, convPlanar420ToPlanar411, k420To411},
        {kPlanar411, kPlanar420, convPlanar411ToPlanar420, k411To420},
        {kPlanar422, kPlanar411, convPlanar422ToPlanar411, k422To411},
        {kPlanar422, kPlanar420, convPlanar422ToPlanar420, k422To420},
        {kPlanar422, kPlanar422, copyPlanar422, kCopy},
        {kPlanar422Alpha, kPlanar422, convPlanar422AlphaToPlanar422, kCopy},
    };
    // The copy rule also serves the source with an alpha plane: the oracle reads planes 0 to 2, so
    // the alpha values must have no effect on the result.
    for (const auto& p : planar)
        checkConversionCases({p.s, p.d, p.fn, kAllClasses}, cases, rng, planarOracle(p.rule));
    checkConversionCases({kPlanar422, kBlock422, convPlanar422ToBlock422, kAllClasses}, cases, rng,
                         blockOracle(8, false));
    checkConversionCases({kPlanar411, kBlock422, convPlanar411ToBlock422, kAllClasses}, cases, rng,
                         blockOracle(4, false));
    checkConversionCases({kPlanar420, kBlock422, convPlanar420ToBlock422, kAllClasses}, cases, rng,
                         blockOracle(8, true));
}

// Each of the two sizes differs from 32 x 4 in one dimension only, so a converter that compared
// just the widths or just the heights would be caught.
TEST(PlanarChromaConverters, OtherSizesAreRefused) {
    Rng rng = Rng::forTest();
    FrameCase fc;
    fc.width = 32;
    fc.height = 4;
    checkEachConversion({{kPlanar411, kPlanar422, convPlanar411ToPlanar422, kAllClasses},
                         {kPlanar420, kPlanar411, convPlanar420ToPlanar411, kAllClasses},
                         {kPlanar422, kPlanar420, convPlanar422ToPlanar420, kAllClasses},
                         {kPlanar422, kPlanar422, copyPlanar422, kAllClasses},
                         {kPlanar420, kBlock422, convPlanar420ToBlock422, kAllClasses}},
                        fc, rng, notImplemented, {{32, 2}, {16, 4}});
}

// One converter serves three source layouts, and each is checked with the chroma rule its direct
// conversion to planar 4:2:2 has in EqualSizes.
TEST(ToPlanar422Alpha, ColourThroughTheTableThenOpaqueAlpha) {
    Rng rng = Rng::forTest();
    const auto cases = frameCases(rng, defaultWidths());
    checkConversionCases({kPlanar420, kPlanar422Alpha, convToPlanar422Alpha, kAllClasses}, cases,
                         rng, withOpaqueAlpha(planarOracle(k420To422)));
    checkConversionCases({kPlanar411, kPlanar422Alpha, convToPlanar422Alpha, kAllClasses}, cases,
                         rng, withOpaqueAlpha(planarOracle(k411To422)));
    checkConversionCases({kPlanar422, kPlanar422Alpha, convToPlanar422Alpha, kAllClasses}, cases,
                         rng, withOpaqueAlpha(planarOracle(kCopy)));
    // No converter takes Bgr24 to planar 4:2:2, so none to the alpha form.
    FrameCase fc;
    // One whole 16-pixel span and one line pair, so the refusal cannot come from a size that is
    // too small.
    fc.width = 16;
    fc.height = 2;
    checkConversion({kBgr24, kPlanar422Alpha, convToPlanar422Alpha, kAllClasses}, fc, rng,
                    notImplemented);
}

// The alpha plane lies where every reader of the layout finds it,
// 2 x height x pitch past plane0, wherever the chroma planes lie.
TEST(ToPlanar422Alpha, AlphaPlaneWhereTheLayoutPutsIt) {
    // With these sizes luma takes 32 bytes and each chroma plane 16, so the source holds 64 bytes,
    // all of them 7.
    const int32_t w = 16, h = 2;
    std::vector<uint8_t> source(size_t(w) * h * 2, 7);
    FrameDesc s{w, h, w, source.data(), nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, 0};

    // Cb placed before the luma, Cr left to derive (right after Cb).
    std::vector<uint8_t> frame(size_t(w) * h * 4, 0);
    // Cb lies at 0..15, Cr is expected at 16..31 and luma starts at 32. The alpha plane then
    // begins 2 x 2 x 16 = 64 bytes after luma, at 96, and ends with the buffer.
    uint8_t* luma0 = frame.data() + w * h;
    FrameDesc d{w, h, w, luma0, frame.data(), nullptr, TLX_CS_YUV422, TLX_LAYOUT_PLANAR_ALPHA, 0};
    ASSERT_EQ(convToPlanar422Alpha(&s, &d), 0);
    // The derived Cr pointer is written back into the descriptor that was passed in.
    EXPECT_EQ(d.plane2, frame.data() + w * h / 2);
    EXPECT_TRUE(
        std::all_of(frame.begin(), frame.begin() + 2 * w * h, [](uint8_t v) { return v == 7; }));
    // Bytes 64..95 follow the luma, where chroma would lie in the usual order. They belong to no
    // plane of this frame and must keep their zeros.
    EXPECT_TRUE(std::all_of(frame.begin() + 2 * w * h, frame.begin() + 3 * w * h,
                            [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(
        std::all_of(frame.begin() + 3 * w * h, frame.end(), [](uint8_t v) { return v == 255; }));

    // Chroma in a block of its own: nothing is written after Cr.
    std::vector<uint8_t> luma(size_t(w) * h * 3, 0), chroma(size_t(w) * h * 2, 0);
    FrameDesc placed{w,
                     h,
                     w,
                     luma.data(),
                     chroma.data(),
                     chroma.data() + w * h / 2,
                     TLX_CS_YUV422,
                     TLX_LAYOUT_PLANAR_ALPHA,
                     0};
    // Set up afresh so that the second call also starts with null chroma pointers, whatever the
    // first call left in the descriptor.
    s = FrameDesc{w, h, w, source.data(), nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, 0};
    ASSERT_EQ(convToPlanar422Alpha(&s, &placed), 0);
    EXPECT_TRUE(
        std::all_of(chroma.begin(), chroma.begin() + w * h, [](uint8_t v) { return v == 7; }));
    // An alpha plane placed right after Cr instead of relative to plane0 would land in these 32
    // bytes.
    EXPECT_TRUE(
        std::all_of(chroma.begin() + w * h, chroma.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(luma.begin() + w * h, luma.begin() + 2 * w * h,
                            [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(
        std::all_of(luma.begin() + 2 * w * h, luma.end(), [](uint8_t v) { return v == 255; }));
}

}  // namespace
}  // namespace tlx::test
