/*
 * Runs the packed 4:2:2 to RGB SIMD kernels on the engine's default transforms and checks their
 * bytes, once against the scalar twins on random pictures and once against a known colour. A table
 * adapts each kernel and its twin to two common call signatures, so both tests are plain loops
 * over its entries. The SIMD side gets the fixed-point block and the twin the double matrix, both
 * derived from the same format pair. Kernels that take a useMmxExt flag run once per flag value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_format.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/simd/packed422_rgb.h"
#include "kernels/simd_packed422_oracle.h"

namespace tlx::test {
namespace {

using SimdCall = void (*)(const uint8_t* src, uint8_t* dst, int32_t w, int32_t l, int32_t sp,
                          int32_t dp, const KernelCoefs& k, uint8_t alphaFill, uint8_t useMmxExt);
using TwinCall = void (*)(const uint8_t* src, uint8_t* dst, int32_t w, int32_t l, int32_t sp,
                          int32_t dp, uint8_t alphaFill, const Matrix& mx);

// One kernel with its scalar twin. The twin test runs every source with every destination, so each
// listed pair must be one that both functions handle; `sources` must not be empty, because the
// white test takes its first entry.
struct Version {
    const char* name;
    Packed422ToRgb form;
    bool takesFlag;
    SimdCall call;
    TwinCall twin;
    std::vector<int32_t> sources, destinations;  // the engine's pairs
};

// The RGB24 twins take the matrix and offsets as separate arguments and no alpha fill, unlike the
// RGB32 ones, so their table entries go through here.
void twinRgb24(KernPackedMatrixFn* f, const uint8_t* s, uint8_t* d, int32_t w, int32_t l,
               int32_t sp, int32_t dp, const Matrix& mx) {
    f(s, d, w, l, sp, dp, mx.m, mx.o);
}

// Entries are filled by position, so they must follow the field order of Version. The lambdas
// capture nothing, which lets them convert to plain function pointers, and they leave unnamed the
// arguments their kernel has no use for: the fill for RGB24, the flag for SSE2. The table is built
// on the first call and then shared.
const std::vector<Version>& versions() {
    static const std::vector<Version> v = {
        {"kernYuy2ToRgb24Sse2",
         {true, 3, RgbForm::Sse2, 16},
         false,
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp,
            const KernelCoefs& k, uint8_t, uint8_t) { kernYuy2ToRgb24Sse2(s, d, w, l, sp, dp, k); },
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp, uint8_t,
            const Matrix& mx) { twinRgb24(kernYuy2ToRgb24, s, d, w, l, sp, dp, mx); },
         {kFmtYuy2},
         {kFmtRgb24}},
        {"kernYuy2ToRgb24Mmx",
         {true, 3, RgbForm::Mmx, 8},
         true,
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp,
            const KernelCoefs& k, uint8_t,
            uint8_t x) { kernYuy2ToRgb24Mmx(s, d, w, l, sp, dp, k, x); },
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp, uint8_t,
            const Matrix& mx) { twinRgb24(kernYuy2ToRgb24, s, d, w, l, sp, dp, mx); },
         {kFmtYuy2},
         {kFmtRgb24}},
        {"kernUyvyToRgb24Sse2",
         {false, 3, RgbForm::Sse2, 16},
         false,
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp,
            const KernelCoefs& k, uint8_t, uint8_t) { kernUyvyToRgb24Sse2(s, d, w, l, sp, dp, k); },
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp, uint8_t,
            const Matrix& mx) { twinRgb24(kernUyvyToRgb24, s, d, w, l, sp, dp, mx); },
         {kFmtUyvy, kFmtUyvy709, kFmtUyvyAlpha, kFmtUyvyAlpha709},
         {kFmtRgb24}},
        {"kernUyvyToRgb24Mmx",
         {false, 3, RgbForm::Mmx, 8},
         true,
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp,
            const KernelCoefs& k, uint8_t,
            uint8_t x) { kernUyvyToRgb24Mmx(s, d, w, l, sp, dp, k, x); },
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp, uint8_t,
            const Matrix& mx) { twinRgb24(kernUyvyToRgb24, s, d, w, l, sp, dp, mx); },
         {kFmtUyvy, kFmtUyvy709, kFmtUyvyAlpha, kFmtUyvyAlpha709},
         {kFmtRgb24}},
        {"kernYuy2ToRgb32Sse2",
         {true, 4, RgbForm::Sse2, 16},
         false,
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp,
            const KernelCoefs& k, uint8_t a,
            uint8_t) { kernYuy2ToRgb32Sse2(s, d, w, l, sp, dp, k, a); },
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp, uint8_t a,
            const Matrix& mx) { kernYuy2ToRgb32(s, d, w, l, sp, dp, a, mx.m, mx.o); },
         {kFmtYuy2},
         {kFmtRgb32, kFmtRgb32Studio}},
        {"kernYuy2ToRgb32Mmx",
         {true, 4, RgbForm::Mmx, 8},
         true,
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp,
            const KernelCoefs& k, uint8_t a,
            uint8_t x) { kernYuy2ToRgb32Mmx(s, d, w, l, sp, dp, k, a, x); },
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp, uint8_t a,
            const Matrix& mx) { kernYuy2ToRgb32(s, d, w, l, sp, dp, a, mx.m, mx.o); },
         {kFmtYuy2},
         {kFmtRgb32, kFmtRgb32Studio}},
    };
    return v;
}

// A kernel without the flag gets a single run; its lambda drops the 0.
std::vector<uint8_t> flagsOf(const Version& v) {
    return v.takesFlag ? flagValues() : std::vector<uint8_t>{0};
}

// With the engine's own transforms every kernel gives its scalar twin's
// bytes, the SSE2 kernels included: they add the post words with their
// rounding half for full-range destinations too.
TEST(SimdPacked422ToRgb, EngineTransformsGiveTheTwinsBytes) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    // 67 pixels are 64 in whole steps, for steps of 8 and 16 alike, and 3 in the tail. The odd
    // width ends in a half-used pair word, the 34th, and each line has 4 spare bytes after it.
    const int32_t w = 67, l = 3, pitch = 4 * 34 + 4;  // whole words: the twins' source lines
    for (const Version& v : versions())
        for (int32_t src : v.sources)
            for (int32_t dst : v.destinations) {
                SCOPED_TRACE(std::string(v.name) + ", pair " + std::to_string(src) + ">" +
                             std::to_string(dst));
                const Matrix mx = defaultMatrix(src, dst);
                // Built from the same mx the twin gets; with two different transforms the
                // comparison would mean nothing.
                const KernelCoefs k = coefsFor(src, dst, mx);
                // The twin steps 32-bit lines by whole words.
                const int32_t dstPitch = v.form.pixelBytes * w + 4;
                // Random bytes include luma below 16 and above 235, so the clamping at both ends
                // is compared too.
                std::vector<uint8_t> in(size_t(pitch) * l);
                rng.fill(in.data(), in.size());
                const uint8_t fill = rng.byte();
                // Both buffers start as zeros and are compared whole, including the 4 bytes after
                // each line, so a non-zero byte that just one side writes there shows as a
                // difference.
                std::vector<uint8_t> twin(size_t(dstPitch) * l), simd(twin.size());
                v.twin(in.data(), twin.data(), w, l, pitch, dstPitch, fill, mx);
                for (uint8_t flag : flagsOf(v)) {
                    v.call(in.data(), simd.data(), w, l, pitch, dstPitch, k, fill, flag);
                    EXPECT_EQ(twin, simd) << "useMmxExt " << int(flag);
                }
            }
}

// Studio white (Y 235) is full-range white on every kernel, in the steps and
// the tail alike.
TEST(SimdPacked422ToRgb, FullRangeWhiteIs255OnEveryKernel) {
    for (const Version& v : versions()) {
        SCOPED_TRACE(v.name);
        const int32_t src = v.sources[0];
        // Full-range destinations only: studio RGB would keep 235 as 235.
        const int32_t dst = v.form.pixelBytes == 3 ? kFmtRgb24 : kFmtRgb32;
        const KernelCoefs k = coefsFor(src, dst, defaultMatrix(src, dst));
        // 16 pixels in whole steps, for steps of 8 and 16 alike, then 5 through the tail.
        const int32_t w = 21;
        // Words are stored low byte first, so 0x80EB80EB lies in memory as EB 80 EB 80, which is Y
        // Cb Y Cr, and the UYVY word as 80 EB 80 EB.
        const uint32_t white = v.form.yuy2 ? 0x80EB80EBu : 0xEB80EB80u;
        // 21 pixels need 11 pair words, the 44 bytes passed as the source pitch.
        std::vector<uint32_t> in(11, white);
        std::vector<uint8_t> out(size_t(v.form.pixelBytes) * w);
        for (uint8_t flag : flagsOf(v)) {
            // The fill of 255 makes byte 3 of a 32-bit pixel match the colour bytes, so one
            // uniform vector serves both pixel sizes. In the tail that alpha passes through the
            // transform and must still come out as 255.
            v.call(reinterpret_cast<const uint8_t*>(in.data()), out.data(), w, 1, 44,
                   int32_t(out.size()), k, 255, flag);
            // White leaves no slack in the steps: a sum of 4079 sixteenths would shift down to
            // 254, while a post word of 8 lifts it to 4087 and so to 255.
            EXPECT_EQ(std::vector<uint8_t>(out.size(), 255), out) << "useMmxExt " << int(flag);
        }
    }
}

}  // namespace
}  // namespace tlx::test
