// Reference arithmetic for the SIMD kernel tests: the coefficient blocks the
// engine builds, the 16- and 32-bit integer steps of the fixed-point loops
// (with their wrap-around and saturation), the two orders of the double
// tails, and the processor classes a test can reach on this machine.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/kernel_coefs.h"
#include "kernels/oracle.h"

namespace tlx::test {

using Images = std::array<Image, 4>;

// The pair's own transform, and the block of a transform for the pair.
Matrix defaultMatrix(int32_t srcFormat, int32_t dstFormat);
KernelCoefs coefsFor(int32_t srcFormat, int32_t dstFormat, const Matrix& mx);
Matrix matrixOf(const KernelCoefs& k);
// The pair's default transform or, as often, a random caller transform
// (pickMatrix, whose alpha row and column may wrap in their words).
KernelCoefs pickCoefs(Rng& rng, int32_t srcFormat, int32_t dstFormat);

// Integer steps of the loops.
int16_t wrap16(int64_t v);
int32_t wrap32(int64_t v);
int32_t sat16(int64_t v);
uint8_t satU8(int32_t v);
uint8_t limit1To254(uint8_t v);
// (w0 k0 + w1 k1) + (w2 k2 + w3 k3), each sum in 32-bit two's complement (pmaddwd, paddd).
int32_t dot4(const int32_t w[4], const int16_t k[4]);
// The upper 16 bits of the signed product (pmulhw).
int32_t mulHigh(int32_t a, int32_t k);

// The fixed-point colour of the MMX kernels from UYVY (with or without an
// alpha plane) to RGB32, samples (Cb, Y, Cr): lanes 128 x sample + preOffset
// (the alpha input 0), the full dot product of each row, >> 16 saturated,
// + postOffset, >> 4, saturated; byte 3 is `alpha`.
Px refUyvyColourMmx(const Px& uyv, uint8_t alpha, const KernelCoefs& k);

// The rounded pair form of the RGB to 4:2:2 steps, as the words they go on
// to offset: a pixel's luma ((S + 4096) >> 13) over its lanes plus the pre
// words (each lane wrapping in 16 bits), a pair's chroma ((U + 8192) >> 14)
// over the plain lane sums of its two pixels, each the low 16 bits of its
// 32-bit result.
int32_t refPairLumaWord(const Px& p, const int32_t pre[4], const int16_t row[4]);
int32_t refPairChromaWord(const Px& a, const Px& b, const int16_t row[4]);

// The RGB-to-4:2:0 and 4:1:1 steps: Y = min(254, 16 + sat(floor(S / 8192)))
// over a pixel's four lanes; chroma floor(S / 32768) + 128 over a group's
// lane sums (2x2 or 4x1 pixels), limited to 1..254.
uint8_t refStepLuma420(const std::array<int32_t, 4>& lanes, const KernelCoefs& k);
uint8_t refStepChroma420(const std::array<int32_t, 4>& sums, const int16_t row[4]);

// The steps of the RGB32-with-clip-range to YUVA32 kernels of every alpha
// mode, one pixel: lanes 128 x byte, the colour lanes limited to 16..235 in
// those units, plus preOffset (16-bit); each colour row's dot product >> 16,
// saturated to 16 bits, plus postOffset (16-bit), >> 4; alpha (lane >> 3 +
// postOffset) >> 4. Keep (0): both saturated. Invert (1): alpha 255 - the
// saturated alpha. Premultiply (2, and 3 with the inverted alpha): each
// saturated colour byte times that alpha / 255 to the nearest integer.
// Opaque (6): colour saturated, alpha 255. Blend (4, 5): as = the alpha
// saturated, colour less round(K (255 - as) / 255), saturated; alpha as.
Px refAlphaModeStep(const Px& in, int32_t mode, const KernelCoefs& k);
// A line of those kernels: steps of `group` pixels, the rest by the scalar
// alpha treatment of the source format with the block's doubles.
void refAlphaModeSteps(const Image& in, Image& out, int32_t w, int32_t l, int32_t srcFormat,
                       int32_t mode, int32_t group, const KernelCoefs& k);

// Double tails of the SIMD kernels, pixel (c0, c1, c2, A):
// ((m0 s0 + m1 s1) + m2 s2) + o, the 4:2:0 and UYVY-to-RGB kernels;
Px refTailColumnOrder(const Px& in, const KernelCoefs& k);
// ((m2 t2 + o) + m1 t1) + m0 t0, the RGB-to-UYVY kernels.
Px refTailOffsetInner(const Px& in, const KernelCoefs& k);
// A prologue's offset word: truncated toward zero, low 16 bits.
int16_t refOffsetWord(double v);
// The offset words of the RGB-to-4:2:2 pair form: input (P0, P1, P2, P1),
// output (Q0, Q1, Q2, Q1), lane 3 repeating the luma's.
struct PairOffsetWords {
    int32_t pre[4];
    int32_t post[4];
};
PairOffsetWords pairOffsetWords(const KernelCoefs& k);

// The flag bytes each kernel with two loop copies is run with: 0, 1 and
// another non-zero value.
const std::vector<uint8_t>& flagValues();

// body(case) for each case in turn with the case in the failure trace, up to
// the first failure (forEachCase over a list of one's own).
void forCases(const std::vector<KernelCase>& cases,
              const std::function<void(const KernelCase&)>& body);

// Top-down cases whose lines lie 1 to 3 bytes past their pixels, so that a
// plane of 32-bit units (given as bytes) has a pitch off the multiples of 4;
// widths below one step of 16, one step, and steps with a rest.
std::vector<KernelCase> offGridPitchCases();

// The processor class of this machine, whatever the cap.
int32_t machineClass();
// Every processor class this machine can be capped to, lowest first.
std::vector<int32_t> reachableClasses();

// Runs body with the engine's processor record capped to each class in turn,
// restoring the cap afterwards.
void forEachCpuClass(const std::function<void(int32_t cpuClass)>& body);

}  // namespace tlx::test

namespace tlx::test {

// Plain (unguarded) planes over an image set, as a kernel takes them: the
// scalar twins are run on them to give the bytes a SIMD kernel hands to its
// twin.
struct ImagePlanes {
    uint8_t* planes[4];
    int32_t pitches[4];
};
ImagePlanes planesOf(Images& images);

// RGB32 to interlaced planar 4:2:0 by the SIMD kernels: in whole groups of
// four lines, lines 4k + f and 4k + 2 + f make chroma line 2k + f by the
// steps over whole 16-pixel steps; everything else (the ends of those line
// pairs, the lines after the last whole group) as the scalar rule gives it.
void refRgb32ToPlanar420InterlacedSteps(const Images& in, Images& out, int32_t w, int32_t l,
                                        const KernelCoefs& k);

}  // namespace tlx::test
