// EngineContext::premultiplyInPlace and unpremultiplyInPlace: the pictures
// they take, the kernel each path and processor class runs on the picture's
// own planes, the values on every class, and the premultiplied flag.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cpu/cpu_info.h"
#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/roads.h"
#include "engine/simd_kernels.h"
#include "picture/picture.h"
#include "support/fake_kernels.h"
#include "support/kernel_harness.h"

namespace tlx {
namespace {

// The width has to stay even, because the UYVY checks treat columns as pairs that share one Cb and
// one Cr. Twelve columns also let the five-column alpha pattern of fill() repeat.
constexpr int32_t kW = 12, kH = 6;

// Uses the constructor without a sample size. PicturesItDoesNotTake needs the longer one, which
// takes the size just before the 1.0f.
PictureFormat formatOf(int32_t model, int32_t sampling, int32_t order, int32_t premultiplied,
                       int32_t w = kW, int32_t h = kH) {
    return PictureFormat(w, h, model, sampling, order, 0, 0, 0, 0, 1.0f, premultiplied);
}

PictureFormat rgbaFormat(int32_t premultiplied = 0) {
    return formatOf(kColourRgb, kSampling4444, kOrderNone, premultiplied);
}
// Two bytes a pixel in plane 0 and one alpha byte a pixel in plane 3, so a kernel for it needs two
// plane pointers and two pitches for each side.
PictureFormat uyvyAlphaFormat(int32_t premultiplied = 0) {
    return formatOf(kColourYuv, kSampling422Extra, kOrderChromaFirst, premultiplied);
}

// The sampling alone tells the two layouts of these helpers apart. bytesOf() and fill() treat any
// other picture as four bytes a pixel, so they must be given only RGBA or UYVY with alpha.
bool isUyvyAlpha(const Picture& p) { return p.sampling() == kSampling422Extra; }

// Every byte of plane 0 (and the alpha plane) of the whole picture, line by line.
std::vector<uint8_t> bytesOf(const Picture& p) {
    // The view wants a non-const picture; the cast only serves reading here.
    const PictureView v(const_cast<Picture*>(&p));
    std::vector<uint8_t> out;
    // Only the visible bytes are taken, 24 a line for UYVY and 48 for RGBA at width 12. Bytes
    // between the line's end and the pitch are left out of the comparisons.
    const int32_t rowBytes = isUyvyAlpha(p) ? 2 * v.width() : 4 * v.width();
    for (int32_t y = 0; y < v.lineCount(); ++y) {
        const uint8_t* line = v.planeOrigin(0) + ptrdiff_t(y) * v.planePitch(0);
        out.insert(out.end(), line, line + rowBytes);
    }
    // The alpha lines follow after the last colour line, not after each line. At 12 x 6 the alpha
    // of pixel (x, y) is therefore at 144 + 12 * y + x, and ValuesOnEveryClass computes its
    // indices from that.
    if (isUyvyAlpha(p))
        for (int32_t y = 0; y < v.lineCount(); ++y) {
            const uint8_t* line = v.planeOrigin(3) + ptrdiff_t(y) * v.planePitch(3);
            out.insert(out.end(), line, line + v.width());
        }
    return out;
}

// Random colour; alpha 0 and 255 among the random values.
void fill(Picture& p, test::Rng& rng) {
    const PictureView v(&p);
    for (int32_t y = 0; y < v.lineCount(); ++y) {
        uint8_t* line = v.planeOrigin(0) + ptrdiff_t(y) * v.planePitch(0);
        rng.fill(line, size_t(isUyvyAlpha(p) ? 2 : 4) * v.width());
        if (!isUyvyAlpha(p)) {
            // Byte 3 of a pixel is its alpha. Columns 0, 5 and 10 get 0, columns 1, 6 and 11 get
            // 255, and the others keep their random value.
            for (int32_t x = 0; x < v.width(); ++x)
                if (x % 5 < 2) line[4 * x + 3] = x % 5 == 0 ? 0 : 255;
            continue;
        }
        uint8_t* alpha = v.planeOrigin(3) + ptrdiff_t(y) * v.planePitch(3);
        rng.fill(alpha, size_t(v.width()));
        // The same columns as for RGBA. Because the step is odd and pairs are even, the fixed
        // values fall on both halves: pair 0-1 has 0 then 255, while pair 4-5 has its 0 on the
        // second pixel.
        for (int32_t x = 0; x < v.width(); x += 5) alpha[x] = 0;
        for (int32_t x = 1; x < v.width(); x += 5) alpha[x] = 255;
    }
}

class PremultiplyInPlace : public ::testing::Test {
protected:
    // The cap is set through a free function and outlasts the test body, so it is put back even
    // when an ASSERT ends a test early.
    void TearDown() override { setCpuClassCapForTests(kCpuSse2); }
};

// Which kernel runs, on which planes, with which byte; scalar kernels are
// not in the log.
TEST_F(PremultiplyInPlace, KernelOfEachPathAndClass) {
    // Installed for the whole test, so the log is what gets checked here; the pixel values are
    // checked in ValuesOnEveryClass, which runs without fakes.
    test::FakeSimdKernels fakes;
    using K = SimdKernel;
    struct Expect {
        bool premultiply;
        bool uyvy;
        K sse2;   // class 4, paths other than 0 and 1
        K below;  // classes 1 to 3; none: the scalar kernel
    };
    // Un-premultiplying has no kernel below class 4. For its two rows an empty log is the expected
    // result on classes 1 to 3, even on a SIMD path.
    const Expect table[] = {
        {true, false, K::kernRgb32ToRgb32PremulSse2, K::kernRgb32ToRgb32PremulMmx},
        {true, true, K::kernUyvyAlphaToUyvyAlphaPremulSse2, K::kernUyvyAlphaToUyvyAlphaPremulMmx},
        {false, false, K::kernRgb32ToRgb32UnpremulSse2, K::none},
        {false, true, K::kernUyvyAlphaToUyvyAlphaUnpremulSse2, K::none},
    };
    // Paths 2, 7 and -1 are expected to behave alike: whatever is neither 0 nor 1 takes the SIMD
    // choice. This differs from convertRaw, which refuses 7 and -1.
    for (const Expect& e : table)
        for (const int32_t path : {0, 1, 2, 7, -1})
            for (int32_t cap = kCpuMmx; cap <= kCpuSse2; ++cap)
                for (const uint8_t disable : {0, 1}) {
                    SCOPED_TRACE(testing::Message()
                                 << (e.premultiply ? "premultiply " : "back ")
                                 << (e.uyvy ? "UYVY" : "RGBA") << " path " << path << " class "
                                 << cap << " disabled " << int(disable));
                    setCpuClassCapForTests(cap);
                    // The checks below read the first entry and the size of the log, so calls of
                    // the previous case must be gone.
                    fakes.clear();
                    // The picture starts in the state the operation accepts: flag 0 to
                    // premultiply, flag 1 to go back. With the other value the call would be
                    // refused before any kernel is chosen.
                    PictureFormat f = e.uyvy ? uyvyAlphaFormat(e.premultiply ? 0 : 1)
                                             : rgbaFormat(e.premultiply ? 0 : 1);
                    Picture picture(&f, 16, 16);
                    const PictureView view(&picture);
                    EngineContext c;
                    // Reaches only premultiplyInPlace. unpremultiplyInPlace is a free function
                    // without a context, so both values must give the same result there.
                    c.disableMmxExt = disable;
                    const int32_t r = e.premultiply ? c.premultiplyInPlace(&view, path)
                                                    : unpremultiplyInPlace(&view, path);
                    ASSERT_EQ(r, kEngineDone);
                    // The flag has to change on the scalar road too, so it is checked before the
                    // cases without a logged kernel are left.
                    EXPECT_EQ(picture.alphaPremultiplied(), e.premultiply ? 1 : 0);
                    // For example, path 7 on class 3 with an RGBA premultiply gives
                    // kernRgb32ToRgb32PremulMmx; the same case on path 1 gives none.
                    const K chosen = path == 0 || path == 1 ? K::none
                                     : cap == kCpuSse2      ? e.sse2
                                                            : e.below;
                    if (chosen == K::none) {
                        EXPECT_TRUE(fakes.calls().empty());
                        continue;
                    }
                    // An ASSERT, since the next line reads element 0.
                    ASSERT_FALSE(fakes.calls().empty());
                    const test::KernelCall& call = fakes.calls()[0];
                    EXPECT_EQ(call.id, int(chosen));
                    // Turns pointers into the integer type of the recorded words, so that planes,
                    // sizes and pitches compare as one list.
                    const auto word = [](const void* p) { return reinterpret_cast<intptr_t>(p); };
                    std::vector<intptr_t> want;
                    const intptr_t plane0 = word(view.planeOrigin(0));
                    if (e.uyvy) {
                        const intptr_t plane3 = word(view.planeOrigin(3));
                        // Source planes, destination planes, size, source pitches, destination
                        // pitches. Source and destination repeat the same values because the
                        // kernel works on the picture's own planes; a temporary copy would show up
                        // here as a different pointer.
                        want = {plane0,
                                plane3,
                                plane0,
                                plane3,
                                kW,
                                kH,
                                view.planePitch(0),
                                view.planePitch(3),
                                view.planePitch(0),
                                view.planePitch(3)};
                    } else {
                        // The same order with a single plane on each side, six words in all.
                        want = {plane0, plane0, kW, kH, view.planePitch(0), view.planePitch(0)};
                    }
                    // The loop byte: integer SSE unless switched off; the SSE2
                    // kernels take none.
                    if (cap != kCpuSse2) want.push_back(cap >= kCpuMmxExt && disable == 0 ? 1 : 0);
                    // The whole list is compared, so its length counts as well: an RGBA
                    // premultiply has seven words on an MMX class and six on SSE2, which has no
                    // loop byte.
                    EXPECT_EQ(call.words, want);
                    // The store fence follows on processors with non-temporal stores.
                    const bool fenced =
                        fakes.calls().size() == 2 && fakes.calls()[1].id == test::kFenceCall;
                    // The expectation depends on the class alone. With disableMmxExt set the loop
                    // byte is 0, yet the fence is still expected from kCpuMmxExt upwards.
                    EXPECT_EQ(fenced, cap >= kCpuMmxExt);
                }
}

// The colour against its arithmetic on every class and road.
TEST_F(PremultiplyInPlace, ValuesOnEveryClass) {
    test::Rng rng = test::Rng::forTest();
    SCOPED_TRACE(rng.describe());
    // The real kernels run here, so the classes stop at what the processor has. The scalar road is
    // repeated under each cap and must give values within the same limits.
    for (const bool uyvy : {false, true})
        for (const int32_t path : {kPathScalar, kPathSimd})
            for (int32_t cap = kCpuMmx; cap <= CpuInfo().getCpuClass(); ++cap) {
                SCOPED_TRACE(testing::Message()
                             << (uyvy ? "UYVY" : "RGBA") << " path " << path << " class " << cap);
                setCpuClassCapForTests(cap);
                PictureFormat f = uyvy ? uyvyAlphaFormat() : rgbaFormat();
                Picture picture(&f, 16, 16);
                fill(picture, rng);
                // Kept as the reference for both directions; the picture itself is overwritten in
                // place.
                const std::vector<uint8_t> straight = bytesOf(picture);
                const PictureView view(&picture);
                EngineContext c;
                ASSERT_EQ(c.premultiplyInPlace(&view, path), kEngineDone);
                const std::vector<uint8_t> premultiplied = bytesOf(picture);
                // 144 for UYVY, where the alpha plane's bytes begin in bytesOf(), and 288 for
                // RGBA, which is the whole list.
                const size_t colourBytes = size_t(kH) * (uyvy ? 2 : 4) * kW;
                // The alpha bytes or alpha plane never change.
                for (size_t i = 0; i < straight.size(); ++i) {
                    const bool alpha = uyvy ? i >= colourBytes : i % 4 == 3;
                    if (alpha) {
                        EXPECT_EQ(premultiplied[i], straight[i]) << i;
                        continue;
                    }
                    size_t a;
                    // The value that colour shrinks towards as alpha falls: 0 for RGB, and for YUV
                    // the black point, 16 for luma and 128 for chroma.
                    double base = 0.0;
                    if (uyvy) {
                        // Y0, Cb, Cr by the pair's first alpha, Y1 by its second.
                        const size_t y = i / (2 * kW), x = (i % (2 * kW)) / 4 * 2;
                        // For byte 31, the line is 1, the pair starts at column 2 and 31 % 4 is 3,
                        // so the index is 144 + 12 + 2 + 1 = 159, the alpha of pixel (3, 1).
                        a = colourBytes + y * kW + x + (i % 4 == 3 ? 1 : 0);
                        // The bytes run Cb, Y0, Cr, Y1, so odd offsets are luma and even ones
                        // chroma.
                        base = i % 2 == 1 ? 16.0 : 128.0;
                    } else {
                        // Setting the two low bits leads to the last byte of the same pixel: byte
                        // 5 uses the alpha at byte 7.
                        a = i | 3;
                    }
                    // A luma of 116 with alpha 51 gives 16 + 100 * 51 / 255 = 36. The distance
                    // from the base is scaled, not the stored value.
                    const double exact = base + (straight[i] - base) * straight[a] / 255.0;
                    // One step of tolerance leaves room for kernels that round differently; the
                    // two ends of the alpha range below get none.
                    EXPECT_LE(std::fabs(premultiplied[i] - exact), 1.0)
                        << i << ": " << int(straight[i]) << " x " << int(straight[a]);
                    // Opaque pixels must come through bit for bit, or pictures without
                    // transparency would drift with each round trip.
                    if (straight[a] == 255) {
                        EXPECT_EQ(premultiplied[i], straight[i]) << i;
                    }
                    if (straight[a] == 0) {
                        EXPECT_EQ(premultiplied[i], uint8_t(base)) << i;
                    }
                }
                // Back: alpha 255 gives the colour it had.
                ASSERT_EQ(unpremultiplyInPlace(&view, path), kEngineDone);
                // The flag must be back at 0, or the picture would be refused by a later
                // premultiplication.
                EXPECT_EQ(picture.alphaPremultiplied(), 0);
                const std::vector<uint8_t> again = bytesOf(picture);
                for (size_t i = 0; i < straight.size(); ++i) {
                    // The same index arithmetic as above, folded into one expression. An alpha
                    // byte refers to itself, and the alphas may be read from the first copy
                    // because the loop above found them unchanged.
                    const size_t a = uyvy ? (i >= colourBytes ? i
                                                              : colourBytes + i / (2 * kW) * kW +
                                                                    (i % (2 * kW)) / 4 * 2 +
                                                                    (i % 4 == 3 ? 1 : 0))
                                          : (i | 3);
                    // Lower alphas are left out because the way there rounds: at alpha 0 each
                    // colour became the base, and nothing is left to restore it from.
                    if (straight[a] == 255) {
                        EXPECT_EQ(again[i], straight[i]) << i;
                    }
                }
            }
}

// A kernel that has not landed declines, and nothing changes.
TEST_F(PremultiplyInPlace, MissingKernelChangesNothing) {
    test::FakeSimdKernels fakes;
    // Only the class 4 kernel is taken away. The MMX kernel and the scalar one remain, so the
    // refusal below shows that neither steps in for it.
    fakes.remove(SimdKernel::kernUyvyAlphaToUyvyAlphaPremulSse2);
    setCpuClassCapForTests(kCpuSse2);
    PictureFormat f = uyvyAlphaFormat();
    Picture picture(&f, 16, 16);
    test::Rng rng = test::Rng::forTest();
    // Random pixels make an accidental write visible in the comparison.
    fill(picture, rng);
    const std::vector<uint8_t> before = bytesOf(picture);
    const PictureView view(&picture);
    EngineContext c;
    // Result, flag and pixels are checked together: a flag of 1 over unconverted pixels would make
    // later readers treat straight colour as premultiplied.
    EXPECT_EQ(c.premultiplyInPlace(&view, kPathSimd), kEngineUnsupportedPair);
    EXPECT_EQ(picture.alphaPremultiplied(), 0);
    EXPECT_EQ(bytesOf(picture), before);
    EXPECT_TRUE(fakes.calls().empty());
}

// The flag decides which direction is accepted: premultiplying needs 0, going back needs 1. It
// describes the pixels of the whole picture, which is why a view of only some of them cannot
// change it.
TEST_F(PremultiplyInPlace, FlagBelongsToThePicture) {
    PictureFormat f = rgbaFormat();
    Picture picture(&f, 16, 16);
    test::Rng rng = test::Rng::forTest();
    fill(picture, rng);
    const PictureView view(&picture);
    EngineContext c;
    ASSERT_EQ(c.premultiplyInPlace(&view, kPathScalar), kEngineDone);
    EXPECT_EQ(picture.alphaPremultiplied(), 1);
    // A second premultiplication would multiply twice.
    const std::vector<uint8_t> once = bytesOf(picture);
    // A colour of 200 with alpha 128 becomes about 100; a second pass would bring it to about 50,
    // so the call is refused and the pixels stay.
    EXPECT_EQ(c.premultiplyInPlace(&view, kPathScalar), kEngineUnsupportedPair);
    EXPECT_EQ(bytesOf(picture), once);
    EXPECT_EQ(unpremultiplyInPlace(&view, kPathScalar), kEngineDone);
    EXPECT_EQ(picture.alphaPremultiplied(), 0);
    EXPECT_EQ(unpremultiplyInPlace(&view, kPathScalar), kEngineUnsupportedPair);

    // Views of part of the picture are refused: a field, a rectangle. A
    // rectangle past the picture is clipped to all of it.
    Picture interlaced(&f, 16, 16);
    // A fresh picture with flag 0, so the refusals below come from the views and not from the
    // flag.
    fill(interlaced, rng);
    const std::vector<uint8_t> before = bytesOf(interlaced);
    // The rectangle covers the whole picture here; the field selection alone is the reason for the
    // refusal.
    const PictureView field(&interlaced, ViewRect(0, 0, kW, kH), kViewFirstField);
    const PictureView part(&interlaced, ViewRect(2, 0, 4, kH), kViewWholeFrame);
    PictureView hostRect(&interlaced);
    hostRect.rect = ViewRect(0, 1, kW, kH);  // written by the host, not clipped
    const PictureView host = hostRect;
    for (const PictureView* v : {&field, &part, &host}) {
        EXPECT_EQ(c.premultiplyInPlace(v, kPathSimd), kEngineUnsupportedPair);
        EXPECT_EQ(interlaced.alphaPremultiplied(), 0);
    }
    // Compared before the wide view is used, as that call does convert the pixels.
    EXPECT_EQ(bytesOf(interlaced), before);
    PictureView wide(&interlaced);
    wide.rect = ViewRect(0, 0, 1000, 1000);
    EXPECT_EQ(c.premultiplyInPlace(&wide, kPathScalar), kEngineDone);
    EXPECT_EQ(interlaced.alphaPremultiplied(), 1);
}

// Two different answers are kept apart here: kEngineUnsupportedPair for a picture that is complete
// but of another layout, and kEngineMissingPlane where a view, picture, format or plane is absent.
TEST_F(PremultiplyInPlace, PicturesItDoesNotTake) {
    test::Rng rng = test::Rng::forTest();
    EngineContext c;
    struct Layout {
        int32_t model, sampling, order, planar, size;
    };
    // Several rows differ from the accepted UYVY layout in a single property: the fourth in the
    // order, the fifth in the sampling, the last in the sample size. Each property must be tested
    // on its own.
    const Layout layouts[] = {
        {kColourYuv, kSampling420, kOrderPlanarYuv, 1, kSample8},
        {kColourYuv, kSampling4444, kOrderChromaFirst, 0, kSample8},       // packed YUVA
        {kColourRgb, kSampling444, kOrderNone, 0, kSample8},               // RGB without alpha
        {kColourYuv, kSampling422Extra, kOrderLumaFirst422, 0, kSample8},  // YUY2 with alpha
        {kColourYuv, kSampling422, kOrderChromaFirst, 0, kSample8},        // UYVY without alpha
        {kColourYuv, kSampling422Extra, kOrderChromaFirst, 0, kSample10},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(testing::Message() << l.sampling << " " << l.order << " " << l.size);
        PictureFormat f(kW, kH, l.model, l.sampling, l.order, l.planar, 0, 0, 0, l.size, 1.0f, 0);
        Picture picture(&f, 16, 16);
        // Without a format the calls below would answer kEngineMissingPlane and say nothing about
        // the layout.
        ASSERT_NE(picture.getFormat(), nullptr);
        const PictureView view(&picture);
        EXPECT_EQ(c.premultiplyInPlace(&view, kPathScalar), kEngineUnsupportedPair);
        EXPECT_EQ(picture.alphaPremultiplied(), 0);
        // With the flag at 0 un-premultiplying would be refused anyway; setting it to 1 leaves the
        // layout as the reason.
        picture.setAlphaPremultiplied(1);
        EXPECT_EQ(unpremultiplyInPlace(&view, kPathScalar), kEngineUnsupportedPair);
    }

    // A view without a picture, a picture without a format: 1, as the
    // conversion entry answers them.
    PictureView empty;
    Picture formatless;
    PictureView noFormat;
    noFormat.picture = &formatless;
    EXPECT_EQ(c.premultiplyInPlace(nullptr, kPathScalar), kEngineMissingPlane);
    EXPECT_EQ(c.premultiplyInPlace(&empty, kPathScalar), kEngineMissingPlane);
    EXPECT_EQ(unpremultiplyInPlace(&noFormat, kPathScalar), kEngineMissingPlane);

    // A missing alpha plane: 1, the flag unchanged.
    PictureFormat f = uyvyAlphaFormat();
    Picture picture(&f, 16, 16);
    fill(picture, rng);
    PixelBuffer* alpha = picture.planeBuffer(3);
    ASSERT_NE(alpha, nullptr);
    uint8_t* data = alpha->data;
    // Only the pointer is cleared, so the format still promises an alpha plane. The view is built
    // after this and finds the plane missing.
    alpha->data = nullptr;
    const PictureView view(&picture);
    // An EXPECT rather than an ASSERT: a failure must not skip the line that gives the buffer its
    // pointer back.
    EXPECT_EQ(c.premultiplyInPlace(&view, kPathSimd), kEngineMissingPlane);
    EXPECT_EQ(picture.alphaPremultiplied(), 0);
    alpha->data = data;
}

// Extra planes whose straight and premultiplied forms are the same pixels:
// only the flag changes.
TEST_F(PremultiplyInPlace, ExtraPlanesOfBothForms) {
    test::Rng rng = test::Rng::forTest();
    EngineContext c;
    struct Case {
        int32_t usage, chromaMode;
        bool premultiplyChangesPixels;
    };
    // The chroma mode matters for one usage only: kUsageExtraVariant3 changes pixels with mode 0
    // and not with mode 1.
    const Case cases[] = {{kUsageExtraVariant2, 0, false},
                          {kUsageExtraVariant3, 0, true},
                          {kUsageExtraVariant3, 1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "usage " << k.usage << " chroma " << k.chromaMode);
        PictureFormat f = uyvyAlphaFormat();
        Picture picture(&f, 16, 16);
        ASSERT_EQ(picture.setExtraPlaneUsage(k.usage), 0);
        picture.setChromaMode(k.chromaMode);
        // The alpha 0 columns force their luma to 16 and chroma to 128, so a premultiplication
        // that really runs is visible in the bytes.
        fill(picture, rng);
        const std::vector<uint8_t> before = bytesOf(picture);
        const PictureView view(&picture);
        ASSERT_EQ(c.premultiplyInPlace(&view, kPathScalar), kEngineDone);
        EXPECT_EQ(picture.alphaPremultiplied(), 1);
        // Compares two truths: the bytes must differ where the row says so and must be equal where
        // it does not.
        EXPECT_EQ(bytesOf(picture) != before, k.premultiplyChangesPixels);
        // Un-premultiplying changes only the flag for both usages, without
        // looking at the planes.
        const std::vector<uint8_t> after = bytesOf(picture);
        PixelBuffer* alpha = picture.planeBuffer(3);
        uint8_t* data = alpha->data;
        // Elsewhere a missing alpha plane gives kEngineMissingPlane. Success without it shows that
        // the planes are not consulted for these usages.
        alpha->data = nullptr;
        EXPECT_EQ(unpremultiplyInPlace(&view, kPathScalar), kEngineDone);
        // Has to happen before bytesOf(), which reads plane 3.
        alpha->data = data;
        EXPECT_EQ(picture.alphaPremultiplied(), 0);
        // Measured against the premultiplied bytes, not the original ones: where premultiplying
        // changed the pixels, they stay changed although the flag returns to 0.
        EXPECT_EQ(bytesOf(picture), after);
    }
}

}  // namespace
}  // namespace tlx
