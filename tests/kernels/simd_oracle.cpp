/*
 * Works out, in plain integer and double arithmetic, the bytes that the kernel tests expect, and
 * runs test bodies over cases and processor classes. Coefficients come from a format pair and a
 * matrix. The step functions then imitate fixed-point code with explicit wrapping, saturation and
 * shifts, while the tail functions use doubles for the pixels left after the last whole step.
 * Picture-level functions join the two, so the border between them must match the kernel's step
 * size. The processor class cap is shared state, which the class helpers save and restore.
 */
#include "kernels/simd_oracle.h"

#include <algorithm>
#include <cmath>

#include "cpu/cpu_info.h"
#include "engine/colour_matrix.h"
#include "platform/numeric.h"

namespace tlx::test {

// The flat arrays are read row by row, four entries to a row, so entry 6 becomes m[1][2].
Matrix defaultMatrix(int32_t srcFormat, int32_t dstFormat) {
    Matrix mx{};
    double m[16];
    double o[8];
    buildFlatMatrixForFormats(m, o, srcFormat, dstFormat);
    for (int i = 0; i < 16; ++i) mx.m[i / 4][i % 4] = m[i];
    for (int i = 0; i < 8; ++i) mx.o[i / 4][i % 4] = o[i];
    return mx;
}

KernelCoefs coefsFor(int32_t srcFormat, int32_t dstFormat, const Matrix& mx) {
    KernelCoefs k;
    fillKernelCoefs(k, srcFormat, dstFormat, mx.m, mx.o);
    return k;
}

Matrix matrixOf(const KernelCoefs& k) {
    Matrix mx;
    std::copy(&k.matrix[0][0], &k.matrix[0][0] + 16, &mx.m[0][0]);
    std::copy(&k.offsets[0][0], &k.offsets[0][0] + 8, &mx.o[0][0]);
    return mx;
}

// Half of the draws use the matrix the engine builds for the formats, the other half a picked one,
// so both usual and unusual coefficients turn up.
KernelCoefs pickCoefs(Rng& rng, int32_t srcFormat, int32_t dstFormat) {
    return coefsFor(srcFormat, dstFormat,
                    rng.coin() ? defaultMatrix(srcFormat, dstFormat) : pickMatrix(rng));
}

// Keeps the low 16 bits, as a packed add without saturation does: 40000 becomes -25536, where
// sat16 gives 32767.
int16_t wrap16(int64_t v) { return int16_t(uint16_t(uint64_t(v))); }
int32_t wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
int32_t sat16(int64_t v) { return int32_t(std::max<int64_t>(-32768, std::min<int64_t>(32767, v))); }
uint8_t satU8(int32_t v) { return uint8_t(std::max(0, std::min(255, v))); }
uint8_t limit1To254(uint8_t v) { return uint8_t(std::max(1, std::min(254, int32_t(v)))); }

// Follows pmaddwd and paddd: products are added in pairs, then the pairs, wrapping at 32 bits. The
// 64-bit products avoid signed overflow in C++.
int32_t dot4(const int32_t w[4], const int16_t k[4]) {
    const int32_t lo = wrap32(int64_t(w[0]) * k[0] + int64_t(w[1]) * k[1]);
    const int32_t hi = wrap32(int64_t(w[2]) * k[2] + int64_t(w[3]) * k[3]);
    return wrap32(int64_t(lo) + hi);
}

// Rounds towards minus infinity like pmulhw, where plain division would round towards zero: a
// product of -1 gives -1, not 0.
int32_t mulHigh(int32_t a, int32_t k) {
    const int32_t p = a * k;  // both 16-bit: exact
    return p >= 0 ? p / 65536 : -((-int64_t(p) + 65535) / 65536);
}

// Inputs are scaled by 128, so 255 becomes 32640 and still fits a signed word. The offsets wrap
// rather than saturate, and the last shift drops four fraction bits before the clamp.
Px refUyvyColourMmx(const Px& uyv, uint8_t alpha, const KernelCoefs& k) {
    const int32_t w[4] = {wrap16(128 * uyv[0] + k.preOffset[0]),
                          wrap16(128 * uyv[1] + k.preOffset[1]),
                          wrap16(128 * uyv[2] + k.preOffset[2]), k.preOffset[3]};
    Px out;
    for (int r = 0; r < 3; ++r)
        out[r] = satU8(wrap16(sat16(dot4(w, k.coef[r]) >> 16) + k.postOffset[r]) >> 4);
    out[3] = alpha;
    return out;
}

namespace {

double laneOf(const Px& in, const KernelCoefs& k, int c) { return double(in[c]) + k.offsets[0][c]; }

// Alpha skips the matrix rows and takes only its two offsets.
uint8_t alphaOf(const Px& in, const KernelCoefs& k) {
    return refByte((double(in[3]) + k.offsets[0][3]) + k.offsets[1][3]);
}

}  // namespace

// Adds columns 0, 1, 2 and then the offset. Double addition is not associative, so another order
// can change the last bit and, near a rounding border, the byte.
Px refTailColumnOrder(const Px& in, const KernelCoefs& k) {
    Px out;
    for (int r = 0; r < 3; ++r) {
        double v = k.matrix[r][0] * laneOf(in, k, 0);
        v = v + k.matrix[r][1] * laneOf(in, k, 1);
        v = v + k.matrix[r][2] * laneOf(in, k, 2);
        out[r] = refByte(v + k.offsets[1][r]);
    }
    out[3] = alphaOf(in, k);
    return out;
}

// Starts from column 2 with the offset and ends with column 0; it must not be merged with
// refTailColumnOrder.
Px refTailOffsetInner(const Px& in, const KernelCoefs& k) {
    Px out;
    for (int r = 0; r < 3; ++r) {
        double v = k.matrix[r][2] * laneOf(in, k, 2) + k.offsets[1][r];
        v = v + k.matrix[r][1] * laneOf(in, k, 1);
        out[r] = refByte(v + k.matrix[r][0] * laneOf(in, k, 0));
    }
    out[3] = alphaOf(in, k);
    return out;
}

// Adding 4096, half of 8192, rounds to nearest: a dot product of 12288, or 1.5, gives 2.
int32_t refPairLumaWord(const Px& p, const int32_t pre[4], const int16_t row[4]) {
    int32_t lanes[4];
    for (int c = 0; c < 4; ++c) lanes[c] = wrap16(p[c] + pre[c]);
    return wrap16(wrap32(int64_t(dot4(lanes, row)) + 4096) >> 13);
}

// Takes the sum of two pixels, so the shift is one bit larger than for luma and yields their mean.
int32_t refPairChromaWord(const Px& a, const Px& b, const int16_t row[4]) {
    int32_t sums[4];
    for (int c = 0; c < 4; ++c) sums[c] = a[c] + b[c];
    return wrap16(wrap32(int64_t(dot4(sums, row)) + 8192) >> 14);
}

// Clamps before adding 16, so a negative value gives 16. At the top, 245 + 16 saturates to 255 and
// is then limited to 254.
uint8_t refStepLuma420(const std::array<int32_t, 4>& lanes, const KernelCoefs& k) {
    const int32_t v = dot4(lanes.data(), k.coef[1]) >> 13;
    return limit1To254(uint8_t(std::min(255, satU8(v) + 16)));
}

// Adds 128 before the clamp, so negative chroma survives: -40 becomes 88.
uint8_t refStepChroma420(const std::array<int32_t, 4>& sums, const int16_t row[4]) {
    const int32_t v = dot4(sums.data(), row) >> 15;
    return limit1To254(satU8(wrap16(v + 128)));
}

Px refAlphaModeStep(const Px& in, int32_t mode, const KernelCoefs& k) {
    int32_t w[4];
    for (int c = 0; c < 3; ++c)
        w[c] = wrap16(128 * std::min(235, std::max(16, int32_t(in[c]))) + k.preOffset[c]);
    w[3] = wrap16(128 * in[3] + k.preOffset[3]);
    int32_t y[3];
    for (int r = 0; r < 3; ++r)
        y[r] = wrap16(sat16(dot4(w, k.coef[r]) >> 16) + k.postOffset[r]) >> 4;
    // With zero offsets alpha comes back unchanged: 200 is 25600 in w[3], 3200 after the first
    // shift and 200 after the second.
    const int32_t a = wrap16((w[3] >> 3) + k.postOffset[3]) >> 4;
    if (mode == 6) return {satU8(y[0]), satU8(y[1]), satU8(y[2]), 255};
    // Inversion comes before the multiplication, so mode 3 premultiplies by the inverted alpha.
    if (mode < 4) {
        Px out{satU8(y[0]), satU8(y[1]), satU8(y[2]), satU8(a)};
        if (mode == 1 || mode == 3) out[3] = uint8_t(255 - out[3]);
        if (mode >= 2)
            for (int r = 0; r < 3; ++r) out[r] = refPremulRgbNearest(out[r], out[3]);
        return out;
    }
    const int32_t blendTo[3] = {128, mode == 4 ? 16 : 235, 128};
    const uint8_t as = satU8(a);
    Px out;
    for (int r = 0; r < 3; ++r) {
        // t / 255 to the nearest integer (t = K x ia is never a half).
        const int32_t t = blendTo[r] * (255 - as);
        // With blendTo 16 and alpha 100, t is 2480 and 10 is subtracted (2480 / 255 = 9.7). y[r]
        // is still unclamped here, so the clamp acts on the final difference.
        out[r] = satU8(y[r] - (2 * t + 255) / 510);
    }
    out[3] = as;
    return out;
}

void refAlphaModeSteps(const Image& in, Image& out, int32_t w, int32_t l, int32_t srcFormat,
                       int32_t mode, int32_t group, const KernelCoefs& k) {
    // For 21 pixels in groups of 8, pixels 0 to 15 use the fixed-point step and 16 to 20 the
    // double arithmetic.
    const int32_t x0 = w - w % group;
    const Matrix mx = matrixOf(k);
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Px p = bytesOf(in.unit(x, y));
            out.setUnit(
                x, y,
                word(x < x0 ? refAlphaModeStep(p, mode, k) : refAlphaMode(p, srcFormat, mode, mx)));
        }
}

int16_t refOffsetWord(double v) { return wrap16(platform::truncToInt32(v)); }

PairOffsetWords pairOffsetWords(const KernelCoefs& k) {
    PairOffsetWords w;
    for (int c = 0; c < 3; ++c) {
        w.pre[c] = refOffsetWord(k.offsets[0][c]);
        w.post[c] = refOffsetWord(k.offsets[1][c]);
    }
    // The fourth word repeats the luma offset because a pair word holds two luma samples, in bytes
    // 1 and 3.
    w.pre[3] = w.pre[1];
    w.post[3] = w.post[1];
    return w;
}

// 0x80 is a true flag with bit 0 clear, which exposes code that tests only the lowest bit or
// compares with 1.
const std::vector<uint8_t>& flagValues() {
    static const std::vector<uint8_t> values = {0, 1, 0x80};
    return values;
}

// Stops after the first failing case, so one defect does not flood the log. A failure from earlier
// in the same test also ends the loop after one case.
void forCases(const std::vector<KernelCase>& cases,
              const std::function<void(const KernelCase&)>& body) {
    for (const KernelCase& c : cases) {
        SCOPED_TRACE(c.describe());
        body(c);
        if (::testing::Test::HasFailure()) return;
    }
}

std::vector<KernelCase> offGridPitchCases() {
    std::vector<KernelCase> cases;
    for (const int32_t w : {5, 16, 21, 37})
        for (const int32_t l : {2, 3, 4})
            for (const int32_t gap : {1, 2, 3})
                cases.push_back({w, l, Placement{false, Anchor::End, 0, gap}});
    return cases;
}

int32_t machineClass() {
    const int32_t saved = cpuClassCapForTests();
    setCpuClassCapForTests(kCpuSse2);
    const int32_t c = engineCpuInfo().getCpuClass();
    setCpuClassCapForTests(saved);
    return c;
}

// Counts upwards by one, so the class constants must be consecutive. A top class below kCpuMmx
// gives an empty list.
std::vector<int32_t> reachableClasses() {
    std::vector<int32_t> classes;
    const int32_t top = machineClass();
    for (int32_t c = kCpuMmx; c <= top; ++c) classes.push_back(c);
    return classes;
}

// The body gets the class reported under the cap. A fatal assertion inside it returns only from
// the body, so the saved cap is still restored.
void forEachCpuClass(const std::function<void(int32_t cpuClass)>& body) {
    const int32_t saved = cpuClassCapForTests();
    for (int32_t c : reachableClasses()) {
        setCpuClassCapForTests(c);
        SCOPED_TRACE("processor class capped to " + std::to_string(c));
        body(engineCpuInfo().getCpuClass());
    }
    setCpuClassCapForTests(saved);
}

}  // namespace tlx::test

namespace tlx::test {

// Reads four entries, so unused planes must be present as empty images; they become null. The
// pointers borrow the images' buffers and are invalid after a resize.
ImagePlanes planesOf(Images& images) {
    ImagePlanes p{};
    for (int i = 0; i < 4; ++i) {
        p.planes[i] = images[i].bytes.empty() ? nullptr : images[i].bytes.data();
        p.pitches[i] = images[i].rowBytes;
    }
    return p;
}

void refRgb32ToPlanar420InterlacedSteps(const Images& in, Images& out, int32_t w, int32_t l,
                                        const KernelCoefs& k) {
    refRgb32ToPlanar420Interlaced(in[0], out, w, l, matrixOf(k));
    const int32_t x0 = w - w % 16;
    for (int32_t f = 0; f < 2; ++f)
        for (int32_t g = 0; g + 4 <= l; g += 4)
            for (int32_t x = 0; x < x0; x += 2) {
                std::array<int32_t, 4> sums{};
                for (int32_t i = 0; i < 4; ++i) {
                    const int32_t y = g + f + 2 * (i / 2);
                    const Px p = rgb32At(in[0], x + i % 2, y, w, l);
                    const std::array<int32_t, 4> lanes{p[0], p[1], p[2], p[3]};
                    out[0].at(x + i % 2, y) = refStepLuma420(lanes, k);
                    for (int c = 0; c < 4; ++c) sums[c] += lanes[c];
                }
                out[1].at(x / 2, g / 2 + f) = refStepChroma420(sums, k.coef[0]);
                out[2].at(x / 2, g / 2 + f) = refStepChroma420(sums, k.coef[2]);
            }
}

}  // namespace tlx::test
