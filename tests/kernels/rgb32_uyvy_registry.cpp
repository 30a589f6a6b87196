// RGB32 to UYVY: the scalar twin, the MMX kernel's two loop copies and the
// SSE2 kernel, with the arithmetic each states.
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

enum class Kernel { Mmx, Sse2 };

// The 32-bit result as a word: its low 16 bits (MMX) or saturated (SSE2).
int32_t toWord(Kernel kernel, int32_t v) { return kernel == Kernel::Mmx ? wrap16(v) : sat16(v); }

// One pair word from pixels a and b by the loops' arithmetic.
uint32_t refStepPair(const Px& a, const Px& b, Kernel kernel, const KernelCoefs& k,
                     const PairOffsetWords& w) {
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
    const PairOffsetWords words = pairOffsetWords(k);
    const int32_t x0 = w - w % (kernel == Kernel::Mmx ? 4 : 16);
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < x0; x += 2)
            out.setUnit(
                x / 2, y,
                refStepPair(bytesOf(in.unit(x, y)), bytesOf(in.unit(x + 1, y)), kernel, k, words));
        for (int32_t x = x0; x < w; ++x) {
            const Px yuv = refTailOffsetInner(bytesOf(in.unit(x, y)), k);
            setPackedLuma(out, false, x, y, yuv[1]);
            if (x % 2 == 0) setPackedChroma(out, false, x, y, yuv[0], yuv[2]);
        }
    }
}

void refTwin(const Images& in, Images& out, const KernelRun& r) {
    refRgbToPacked(in[0], out[0], r.width, r.lines, false, false, false, matrixOf(r.coefs));
}

void refMmx(const Images& in, Images& out, const KernelRun& r) {
    expectRgb32ToUyvy(in[0], out[0], r.width, r.lines, Kernel::Mmx, r.coefs);
}

void refSse2(const Images& in, Images& out, const KernelRun& r) {
    expectRgb32ToUyvy(in[0], out[0], r.width, r.lines, Kernel::Sse2, r.coefs);
}

Sides sides(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {packed422Plane(w, l)}}; }

const RegisterKernels kRegistered{
    {"Rgb32ToUyvy",
     sides,
     {{kFmtRgb32, kFmtUyvy},
      {kFmtRgb32, kFmtUyvy709},
      {kFmtRgb32Studio, kFmtUyvy},
      {kFmtRgb32Studio, kFmtUyvy709},
      {kFmtRgb32Premul, kFmtUyvy},
      {kFmtRgb32Premul, kFmtUyvy709}}},
    {
        scalarTwin(TLX_KERNEL(kernRgb32ToUyvy), refTwin),
        loopCopies(TLX_KERNEL(kernRgb32ToUyvyMmx), refMmx),
        simdVersion(TLX_KERNEL(kernRgb32ToUyvySse2), kCpuSse2, refSse2),
    }};

}  // namespace
}  // namespace tlx::test
