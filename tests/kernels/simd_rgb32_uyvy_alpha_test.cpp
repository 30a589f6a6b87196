#include <gtest/gtest.h>

#include <vector>

#include "engine/engine_format.h"
#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/simd/rgb32_uyvy_alpha.h"
#include "kernels/simd_yuv422_oracle.h"

namespace tlx::test {
namespace {

constexpr int32_t kSources[] = {kFmtRgb32, kFmtRgb32Studio};

void run(bool premultiply, const uint8_t* src, uint8_t* dst, uint8_t* alpha, int32_t w, int32_t l,
         int32_t srcPitch, int32_t dstPitch, int32_t alphaPitch, const KernelCoefs& k,
         uint8_t flag) {
    (premultiply ? kernRgb32ToUyvyAlphaPremulMmx : kernRgb32ToUyvyAlphaMmx)(
        src, dst, alpha, w, l, srcPitch, dstPitch, alphaPitch, k, flag);
}

// Rows Cb = B, Y = G, Cr = R and zero offsets, so a pair of equal pixels
// carries its bytes into the premultiplication unchanged.
KernelCoefs identityCoefs() {
    Matrix mx = identityMatrix();
    return coefsFor(kFmtRgb32, kFmtUyvyAlphaPremul, mx);
}

// One line of pixel pairs (a, b) repeated over `width`: pair word 0.
uint32_t firstPairWord(bool premultiply, const Px& a, const Px& b, int32_t width, uint8_t flag) {
    std::vector<uint32_t> in(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) in[size_t(x)] = word(x % 2 ? b : a);
    std::vector<uint32_t> out(size_t(width / 2));
    std::vector<uint8_t> alpha(static_cast<size_t>(width));
    run(premultiply, reinterpret_cast<const uint8_t*>(in.data()),
        reinterpret_cast<uint8_t*>(out.data()), alpha.data(), width, 1, 4 * width, 2 * width, width,
        identityCoefs(), flag);
    return out[0];
}

// The cases named with the premultiplying kernel: in the steps (width 8)
// and in the row tail (width 2).
TEST(SimdRgb32ToUyvyAlpha, PremultiplicationInTheStepsAndTheTail) {
    struct Case {
        const char* what;
        Px a, b;
        Px steps, tail;  // Cb, Y0, Cr, Y1
    };
    const Case cases[] = {
        {"a quotient just beyond -k - 0.5",
         {16, 16, 16, 74},
         {16, 16, 16, 74},
         {96, 16, 96, 16},
         {95, 16, 95, 16}},
        {"alpha 255 keeps the colour",
         {40, 200, 220, 255},
         {40, 100, 220, 255},
         {40, 200, 220, 100},
         {40, 200, 220, 100}},
        {"alpha 0 gives the bases",
         {40, 200, 220, 0},
         {40, 100, 220, 0},
         {128, 16, 128, 16},
         {128, 16, 128, 16}},
        {"the pair's chroma by its first alpha",
         {40, 200, 220, 255},
         {40, 100, 220, 0},
         {40, 200, 220, 16},
         {40, 200, 220, 16}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(word(t.steps), firstPairWord(true, t.a, t.b, 8, 1));
        EXPECT_EQ(word(t.tail), firstPairWord(true, t.a, t.b, 2, 1));
        EXPECT_EQ(word(t.tail), firstPairWord(true, t.a, t.b, 8, 0));
    }
}

// Width 9: one step, then pixel 8 alone with its own chroma: bytes 0 to 2 of
// pair word 4 written, byte 3 kept, nine alpha bytes.
TEST(SimdRgb32ToUyvyAlpha, OddLastPixelKeepsByte3) {
    const Px p = {40, 200, 220, 128};
    for (bool premultiply : {false, true})
        for (uint8_t flag : flagValues()) {
            std::vector<uint32_t> in(9, word(p));
            std::vector<uint32_t> out(6, 0xEEEEEEEEu);
            std::vector<uint8_t> alpha(10, 0xEE);
            run(premultiply, reinterpret_cast<const uint8_t*>(in.data()),
                reinterpret_cast<uint8_t*>(out.data()), alpha.data(), 9, 1, 36, 24, 10,
                identityCoefs(), flag);
            const uint8_t cb = premultiply ? scalar::premultiplyYuvSample(40, 128, 128) : 40;
            const uint8_t y = premultiply ? scalar::premultiplyYuvSample(200, 16, 128) : 200;
            const uint8_t cr = premultiply ? scalar::premultiplyYuvSample(220, 128, 128) : 220;
            EXPECT_EQ(word({cb, y, cr, 0xEE}), out[4]);
            EXPECT_EQ(0xEEEEEEEEu, out[5]);
            EXPECT_EQ(std::vector<uint8_t>(9, 128),
                      std::vector<uint8_t>(alpha.begin(), alpha.end() - 1));
            EXPECT_EQ(0xEE, alpha[9]);
        }
}

#ifdef TLX_EXHAUSTIVE_TESTS
// Every value before the premultiplication and every alpha: the steps give
// the row tail's rounding (half away from zero) but where the product is
// -(255k + 128), whose quotient lies just beyond -k - 0.5: there they give
// -k, one above the tail; then the limit to 1..254.
TEST(SimdRgb32ToUyvyAlpha, EveryValueAndAlphaInTheSteps) {
    const int32_t w = 512;
    std::vector<uint32_t> in(size_t(w) * 256);
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t x = 0; x < w; ++x)
            in[size_t(a * w + x)] =
                word({uint8_t(x / 2), uint8_t(x / 2), uint8_t(x / 2), uint8_t(a)});
    std::vector<uint32_t> out(size_t(w / 2) * 256);
    std::vector<uint8_t> alpha(size_t(w) * 256);
    run(true, reinterpret_cast<const uint8_t*>(in.data()), reinterpret_cast<uint8_t*>(out.data()),
        alpha.data(), w, 256, 4 * w, 2 * w, w, identityCoefs(), 1);
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t v = 0; v < 256; ++v) {
            const Px got = bytesOf(out[size_t(a * w / 2 + v)]);
            for (int32_t base : {kChroma, kLuma}) {
                const int32_t t = (v - base) * a;
                int32_t r = refRoundHalfAway(t / 255.0);
                if (t < 0 && (-t) % 255 == 128) ++r;
                const uint8_t want = limit1To254(uint8_t(r + base));
                ASSERT_EQ(want, base == kChroma ? got[0] : got[1])
                    << "value " << v << ", alpha " << a;
                ASSERT_EQ(want, base == kChroma ? got[2] : got[3])
                    << "value " << v << ", alpha " << a;
            }
        }
}
#endif

}  // namespace
}  // namespace tlx::test
