// Rgb32 with a clip range into Yuva32 with the alpha treatments blend to
// black, blend to white and opaque. The steps and the pixels after them
// against their arithmetic are in the registry
// (rgb32_yuva32_blend_registry.cpp); here every alpha weight and worked
// pixels.
#include <gtest/gtest.h>

#include "engine/engine_format.h"
#include "kernels/simd/rgb32_yuva32_blend.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

struct BlendKernel {
    const char* name;
    KernPackedCoefsFlagFn* kernel;
    int32_t mode;
};

const BlendKernel kKernels[] = {
    {"kernRgb32ToYuva32BlendBlackMmx", kernRgb32ToYuva32BlendBlackMmx, kAlphaBlendBlack},
    {"kernRgb32ToYuva32BlendWhiteMmx", kernRgb32ToYuva32BlendWhiteMmx, kAlphaBlendWhite},
    {"kernRgb32ToYuva32OpaqueMmx", kernRgb32ToYuva32OpaqueMmx, kAlphaOpaque},
};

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
            refAlphaModeSteps(in, want, 256, 1, kFmtRgb32Clip, b.mode, flag ? 8 : 2, k);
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
