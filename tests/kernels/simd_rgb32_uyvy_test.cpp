#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/engine_format.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

enum class Kernel { Mmx, Sse2 };

struct Words {
    int32_t pre[4];   // (P0, P1, P2, P1)
    int32_t post[4];  // (Q0, Q1, Q2, Q1)
};

Words wordsOf(const KernelCoefs& k) {
    Words w;
    for (int c = 0; c < 3; ++c) {
        w.pre[c] = refOffsetWord(k.offsets[0][c]);
        w.post[c] = refOffsetWord(k.offsets[1][c]);
    }
    w.pre[3] = w.pre[1];
    w.post[3] = w.post[1];
    return w;
}

// The 32-bit result as a word: its low 16 bits (MMX) or saturated (SSE2).
int32_t toWord(Kernel kernel, int32_t v) { return kernel == Kernel::Mmx ? wrap16(v) : sat16(v); }

// One pair word from pixels a and b by the loops' arithmetic.
uint32_t refStepPair(const Px& a, const Px& b, Kernel kernel, const KernelCoefs& k,
                     const Words& w) {
    int32_t wa[4], wb[4], t[4];
    for (int c = 0; c < 4; ++c) {
        wa[c] = wrap16(a[c] + w.pre[c]);
        wb[c] = wrap16(b[c] + w.pre[c]);
        t[c] = kernel == Kernel::Mmx ? a[c] + b[c] : wrap16(wa[c] + wb[c]);
    }
    const auto luma = [&](const int32_t* lanes) {
        return toWord(kernel, wrap32(int64_t(dot4(lanes, k.coef[1])) + 4096) >> 13);
    };
    const auto chroma = [&](int r) {
        return toWord(kernel, wrap32(int64_t(dot4(t, k.coef[r])) + 8192) >> 14);
    };
    const int32_t words[4] = {chroma(0) + w.post[0], luma(wa) + w.post[1], chroma(2) + w.post[2],
                              luma(wb) + w.post[3]};
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t byte = satU8(wrap16(words[i]));
        if (kernel == Kernel::Mmx) byte = limit1To254(byte);
        out |= uint32_t(byte) << (8 * i);
    }
    return out;
}

// Pairs of whole steps by the loops, the pixels after them one by one by the
// row tail: an even pixel writes Cb, Y, Cr of its pair word, an odd one Y.
void expectRgb32ToUyvy(const Image& in, Image& out, int32_t w, int32_t l, Kernel kernel,
                       const KernelCoefs& k) {
    const Words words = wordsOf(k);
    const int32_t x0 = w - w % (kernel == Kernel::Mmx ? 4 : 16);
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < x0; x += 2)
            out.setUnit(
                x / 2, y,
                refStepPair(bytesOf(in.unit(x, y)), bytesOf(in.unit(x + 1, y)), kernel, k, words));
        for (int32_t x = x0; x < w; ++x) {
            const Px yuv = refTailOffsetInner(bytesOf(in.unit(x, y)), k);
            if (x % 2)
                setPackedLuma(out, false, x, y, yuv[1]);
            else {
                setPackedLuma(out, false, x, y, yuv[1]);
                setPackedChroma(out, false, x, y, yuv[0], yuv[2]);
            }
        }
    }
}

void run(Kernel kernel, const uint8_t* src, uint8_t* dst, int32_t w, int32_t l, int32_t srcPitch,
         int32_t dstPitch, const KernelCoefs& k, uint8_t useMmxExt) {
    if (kernel == Kernel::Sse2)
        kernRgb32ToUyvySse2(src, dst, w, l, srcPitch, dstPitch, k);
    else
        kernRgb32ToUyvyMmx(src, dst, w, l, srcPitch, dstPitch, k, useMmxExt);
}

constexpr int32_t kSources[] = {kFmtRgb32, kFmtRgb32Studio, kFmtRgb32Premul};
constexpr int32_t kDestinations[] = {kFmtUyvy, kFmtUyvy709};

void checkRgb32ToUyvy(Kernel kernel, uint8_t useMmxExt, const std::vector<KernelCase>& cases,
                      Rng& rng) {
    SCOPED_TRACE("useMmxExt " + std::to_string(useMmxExt));
    forCases(cases, [&](const KernelCase& c) {
        const KernelCoefs k = pickCoefs(rng, kSources[rng.below(3)], kDestinations[rng.below(2)]);
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {rgb32Plane(w, l)}, {packed422Plane(w, l)},
            [&](const Images& in, Images& out) {
                expectRgb32ToUyvy(in[0], out[0], w, l, kernel, k);
            },
            [&](TestPicture& s, TestPicture& d) {
                run(kernel, s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), k, useMmxExt);
            });
    });
}

TEST(SimdRgb32ToUyvy, MmxStepsThenTheRowTail) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (uint8_t flag : flagValues()) checkRgb32ToUyvy(Kernel::Mmx, flag, kernelCases(rng), rng);
}

TEST(SimdRgb32ToUyvy, Sse2StepsThenTheRowTail) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    checkRgb32ToUyvy(Kernel::Sse2, 0, kernelCases(rng), rng);
}

// A source plane and pitch that are multiples of 16 take the aligned loads.
TEST(SimdRgb32ToUyvy, Sse2AlignedSourceGivesTheSameBytes) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    std::vector<KernelCase> cases;
    for (int32_t w = 4; w <= 68; w += 4)
        for (int32_t l = 1; l <= 3; ++l)
            cases.push_back({w, l, Placement{l == 2, Anchor::Start, 0, 16}});
    checkRgb32ToUyvy(Kernel::Sse2, 0, cases, rng);
}

// The cases named with the kernels: rows (B, G, R, A), offsets row 0 zero
// and row 1 (128.5, 16.5, 128.5, 0.5) unless a case says otherwise.
TEST(SimdRgb32ToUyvy, RoundingLimitsAndChromaOfThePair) {
    struct Case {
        const char* what;
        double cb[3], y[3], cr[3];
        double pre, lumaPost;
        Px a, b;
        int32_t width;
        uint8_t mmx[4], sse2[4];
    };
    const double k = 1.0 / 8192.0;
    const Case cases[] = {
        {"luma rounds halves up",
         {0, 0, 0},
         {0, 4096 * k, 0},
         {0, 0, 0},
         0,
         16.5,
         {0, 1, 0, 0},
         {0, 3, 0, 0},
         16,
         {128, 17, 128, 18},
         {128, 17, 128, 18}},
        {"luma limits",
         {0, 0, 0},
         {0, 1, 0},
         {0, 0, 0},
         0,
         16.5,
         {0, 255, 0, 0},
         {0, 255, 0, 0},
         16,
         {128, 254, 128, 254},
         {128, 255, 128, 255}},
        {"luma low limit",
         {0, 0, 0},
         {0, 1, 0},
         {0, 0, 0},
         0,
         0.5,
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         16,
         {128, 1, 128, 1},
         {128, 0, 128, 0}},
        {"the pair's mean rounded once",
         {-1, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         0,
         16.5,
         {1, 0, 0, 0},
         {4, 0, 0, 0},
         16,
         {126, 16, 128, 16},
         {126, 16, 128, 16}},
        {"the row tail takes the even pixel",
         {-1, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         0,
         16.5,
         {1, 0, 0, 0},
         {4, 0, 0, 0},
         2,
         {127, 16, 128, 16},
         {127, 16, 128, 16}},
        {"pre words in the chroma sums",
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1},
         -16,
         16.5,
         {50, 60, 70, 0},
         {50, 60, 70, 0},
         16,
         {178, 60, 198, 60},
         {162, 60, 182, 60}},
        {"pre words in the row tail",
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1},
         -16,
         16.5,
         {50, 60, 70, 0},
         {50, 60, 70, 0},
         2,
         {162, 60, 182, 60},
         {162, 60, 182, 60}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Matrix mx = identityMatrix();
        for (int c = 0; c < 3; ++c) {
            mx.m[0][c] = t.cb[c];
            mx.m[1][c] = t.y[c];
            mx.m[2][c] = t.cr[c];
            mx.o[0][c] = t.pre;
        }
        mx.o[1][0] = 128.5;
        mx.o[1][1] = t.lumaPost;
        mx.o[1][2] = 128.5;
        mx.o[1][3] = 0.5;
        const KernelCoefs coefs = coefsFor(kFmtRgb32, kFmtUyvy, mx);
        std::vector<uint32_t> in(size_t(t.width));
        for (int32_t x = 0; x < t.width; ++x) in[size_t(x)] = word(x % 2 ? t.b : t.a);
        const uint8_t* src = reinterpret_cast<const uint8_t*>(in.data());
        for (Kernel kernel : {Kernel::Mmx, Kernel::Sse2}) {
            for (uint8_t flag : flagValues()) {
                std::vector<uint8_t> out(size_t(2 * t.width));
                run(kernel, src, out.data(), t.width, 1, 4 * t.width, 2 * t.width, coefs, flag);
                const uint8_t* want = kernel == Kernel::Mmx ? t.mmx : t.sse2;
                EXPECT_EQ(std::vector<uint8_t>(want, want + 4),
                          std::vector<uint8_t>(out.begin(), out.begin() + 4))
                    << (kernel == Kernel::Mmx ? "MMX" : "SSE2") << ", useMmxExt " << int(flag);
            }
        }
    }
}

// Width 5: one MMX step (bytes 0..7), pixel 4 in the row tail (bytes 8..10,
// byte 11 kept); the SSE2 kernel takes all five pixels in the tail. Width 17:
// one SSE2 step, pixel 16 in the tail. Width 1: bytes 0..2 only.
TEST(SimdRgb32ToUyvy, OddWidthsKeepTheLastPairsByte3) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (int32_t w : {1, 5, 17, 33}) {
        const KernelCoefs k = coefsFor(kFmtRgb32, kFmtUyvy, defaultMatrix(kFmtRgb32, kFmtUyvy));
        std::vector<uint8_t> in(size_t(4 * w));
        rng.fill(in.data(), in.size());
        for (Kernel kernel : {Kernel::Mmx, Kernel::Sse2}) {
            std::vector<uint8_t> out(size_t(4 * ((w + 1) / 2)) + 4, 0xA5);
            run(kernel, in.data(), out.data(), w, 1, 4 * w, 2 * w + 2, k, 1);
            EXPECT_EQ(0xA5, out[size_t(2 * w + 1)]) << "byte 3 of the last pair, width " << w;
            EXPECT_EQ(std::vector<uint8_t>(4, 0xA5),
                      std::vector<uint8_t>(out.end() - 4, out.end()));
        }
    }
}

// The MMX and SSE2 loops agree on full-range and premultiplied sources (all
// pre words 0) but for the MMX limit to 1..254. On studio sources the SSE2
// chroma also carries the pre words' share, which the chroma rows of the
// engine's own matrices (summing to about 0) keep within one step.
TEST(SimdRgb32ToUyvy, MmxAndSse2AgreeWherePreWordsAreZero) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t w = 64;
    std::vector<uint8_t> in(size_t(4 * w));
    rng.fill(in.data(), in.size());
    for (int32_t src : kSources) {
        const KernelCoefs k = coefsFor(src, kFmtUyvy, defaultMatrix(src, kFmtUyvy));
        std::vector<uint8_t> mmx(size_t(2 * w)), sse2(size_t(2 * w));
        run(Kernel::Mmx, in.data(), mmx.data(), w, 1, 4 * w, 2 * w, k, 1);
        run(Kernel::Sse2, in.data(), sse2.data(), w, 1, 4 * w, 2 * w, k, 0);
        for (size_t i = 0; i < mmx.size(); ++i) {
            const int32_t d = int32_t(limit1To254(sse2[i])) - mmx[i];
            if (src != kFmtRgb32Studio || i % 2 == 1)
                EXPECT_EQ(0, d) << "byte " << i << ", source " << src;
            else
                EXPECT_LE(std::abs(d), 1) << "chroma byte " << i;
        }
    }
}

}  // namespace
}  // namespace tlx::test
