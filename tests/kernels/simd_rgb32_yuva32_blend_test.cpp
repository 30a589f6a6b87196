// Rgb32 with a clip range into Yuva32 with the alpha treatments blend to
// black, blend to white and opaque: the steps' fixed-point arithmetic, the
// pixels after them as the scalar alpha treatment converts them.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine_format.h"
#include "kernels/simd/rgb32_yuva32_blend.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

struct BlendKernel {
    const char* name;
    KernPackedCoefsFlagFn* kernel;
    int32_t mode;
    int32_t k[3];  // the colour blended towards; none for opaque
};

const BlendKernel kKernels[] = {
    {"kernRgb32ToYuva32BlendBlackMmx",
     kernRgb32ToYuva32BlendBlackMmx,
     kAlphaBlendBlack,
     {128, 16, 128}},
    {"kernRgb32ToYuva32BlendWhiteMmx",
     kernRgb32ToYuva32BlendWhiteMmx,
     kAlphaBlendWhite,
     {128, 235, 128}},
    {"kernRgb32ToYuva32OpaqueMmx", kernRgb32ToYuva32OpaqueMmx, kAlphaOpaque, {0, 0, 0}},
};

// t / 255 to the nearest integer (t = K x ia is never a half).
int32_t nearestDiv255(int32_t t) { return (2 * t + 255) / 510; }

// One pixel of the steps: lanes 128 x byte, colour lanes limited to the
// studio range, plus preOffset (16-bit); each colour row's dot product
// >> 16, saturated to 16 bits, plus postOffset (16-bit), >> 4; alpha
// (lane >> 3 + postOffset) >> 4. Opaque: colour saturated, alpha 255. Blend:
// as = alpha saturated, colour less round(K (255 - as) / 255), saturated;
// alpha as.
Px refStepPixel(const Px& in, const BlendKernel& b, const KernelCoefs& k) {
    int32_t w[4];
    for (int c = 0; c < 3; ++c)
        w[c] = wrap16(128 * std::min(235, std::max(16, int32_t(in[c]))) + k.preOffset[c]);
    w[3] = wrap16(128 * in[3] + k.preOffset[3]);
    int32_t y[3];
    for (int r = 0; r < 3; ++r)
        y[r] = wrap16(sat16(dot4(w, k.coef[r]) >> 16) + k.postOffset[r]) >> 4;
    const int32_t a = wrap16((w[3] >> 3) + k.postOffset[3]) >> 4;
    if (b.mode == kAlphaOpaque) return {satU8(y[0]), satU8(y[1]), satU8(y[2]), 255};
    const uint8_t as = satU8(a);
    Px out;
    for (int r = 0; r < 3; ++r) out[r] = satU8(y[r] - nearestDiv255(b.k[r] * (255 - as)));
    out[3] = as;
    return out;
}

void expectBlend(const Image& in, Image& out, int32_t w, int32_t l, const BlendKernel& b,
                 uint8_t useMmxExt, const KernelCoefs& k) {
    const int32_t x0 = w - w % (useMmxExt ? 8 : 2);
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Px p = bytesOf(in.unit(x, y));
            out.setUnit(x, y,
                        word(x < x0 ? refStepPixel(p, b, k)
                                    : refAlphaMode(p, kFmtRgb32Clip, b.mode, matrixOf(k))));
        }
}

TEST(SimdRgb32ToYuva32Blend, StepsInFixedPointThenTheScalarTreatment) {
    for (const BlendKernel& b : kKernels)
        for (const uint8_t flag : flagValues()) {
            SCOPED_TRACE(std::string(b.name) + " useMmxExt " + std::to_string(flag));
            forEachKernelCase([&](const KernelCase& c, Rng& rng) {
                const int32_t src = rng.coin() ? kFmtRgb32Clip : kFmtRgb32StudioClip;
                const KernelCoefs k = pickCoefs(rng, src, kFmtYuva32);
                const int32_t w = c.width, l = c.lines;
                checkKernel(
                    c, rng, {rgb32Plane(w, l)}, {rgb32Plane(w, l)},
                    [&](const Images& in, Images& out) {
                        expectBlend(in[0], out[0], w, l, b, flag, k);
                    },
                    [&](TestPicture& s, TestPicture& d) {
                        b.kernel(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), k, flag);
                    });
            });
            if (::testing::Test::HasFailure()) return;
        }
}

// Every alpha byte, so every weight 255 - alpha, in the steps of both loop
// copies with the engine's own matrix; their two ways of dividing by 255
// give the nearest integer.
TEST(SimdRgb32ToYuva32Blend, EveryAlphaInBothLoopCopies) {
    const KernelCoefs k =
        coefsFor(kFmtRgb32Clip, kFmtYuva32, defaultMatrix(kFmtRgb32Clip, kFmtYuva32));
    std::vector<uint8_t> src(4 * 256);
    for (int32_t a = 0; a < 256; ++a) {
        src[4 * a] = uint8_t(a * 7);
        src[4 * a + 1] = uint8_t(255 - a);
        src[4 * a + 2] = uint8_t(a * 13);
        src[4 * a + 3] = uint8_t(a);
    }
    Image in(4 * 256, 1);
    in.bytes = src;
    for (const BlendKernel& b : kKernels)
        for (const uint8_t flag : {0, 1}) {
            SCOPED_TRACE(std::string(b.name) + " useMmxExt " + std::to_string(flag));
            Image want(4 * 256, 1);
            expectBlend(in, want, 256, 1, b, flag, k);
            std::vector<uint8_t> dst(4 * 256);
            b.kernel(src.data(), dst.data(), 256, 1, 4 * 256, 4 * 256, k, flag);
            EXPECT_EQ(dst, want.bytes);
        }
}

// With the identity, zero offsets and source alpha 0 the colour (128, 16,
// 128) blends to black as 0, 0, 0, 0 in the steps and in the tail alike;
// with alpha 255 it is kept. Source bytes 0 and 255 act as 16 and 235.
// Opaque writes alpha 255 whatever the alpha and its offsets.
TEST(SimdRgb32ToYuva32Blend, WorkedPixels) {
    Matrix mx = identityMatrix();
    const KernelCoefs k = coefsFor(kFmtRgb32Clip, kFmtYuva32, mx);
    mx.o[0][3] = -40;
    mx.o[1][3] = 7;
    const KernelCoefs shifted = coefsFor(kFmtRgb32Clip, kFmtYuva32, mx);
    struct Case {
        const char* what;
        int kernel;
        const KernelCoefs* coefs;
        uint32_t in, out;
    } cases[] = {
        {"black blend, alpha 0", 0, &k, 0x00801080u, 0x00000000u},
        {"black blend, alpha 255", 0, &k, 0xFF801080u, 0xFF801080u},
        {"white blend, alpha 0", 1, &k, 0x00FFFFFFu, 0x006B006Bu},
        {"bytes 0 and 255 act as 16 and 235", 1, &k, 0xFF00FF00u, 0xFF10EB10u},
        {"opaque", 2, &k, 0x00403020u, 0xFF403020u},
        {"opaque with alpha offsets", 2, &shifted, 0x10403020u, 0xFF403020u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 9 pixels: the steps of either copy, then the tail.
        const std::vector<uint32_t> src(9, c.in);
        for (const uint8_t flag : {0, 1}) {
            std::vector<uint32_t> dst(9);
            kKernels[c.kernel].kernel(reinterpret_cast<const uint8_t*>(src.data()),
                                      reinterpret_cast<uint8_t*>(dst.data()), 9, 1, 36, 36,
                                      *c.coefs, flag);
            EXPECT_EQ(dst, std::vector<uint32_t>(9, c.out)) << "useMmxExt " << int(flag);
        }
    }
}

}  // namespace
}  // namespace tlx::test
