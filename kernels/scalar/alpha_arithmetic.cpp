/*
 * Scales single samples up or down by an alpha, in doubles or through a reciprocal table. YCbCr
 * samples become signed offsets from their base, are scaled, and go back onto the base; RGB
 * samples scale from 0. The pixel functions apply the sample functions byte by byte with one
 * alpha. The table form needs buildUnpremulTable to have run first.
 */
#include "kernels/scalar/alpha_arithmetic.h"

#include "kernels/scalar/kernel_frame.h"
#include "platform/numeric.h"

namespace tlx {

namespace {

constexpr double kInv255 = 1.0 / 255.0;

int32_t limit(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Limits the offset before adding, so the narrowing cast cannot wrap: base 16 admits -16..239.
uint8_t limitAboutBase(int32_t offset, uint8_t base) {
    return uint8_t(base + limit(offset, -int32_t(base), 255 - int32_t(base)));
}

}  // namespace

int32_t roundToInt(double v) { return platform::truncToInt32(v >= 0.0 ? v + 0.5 : v - 0.5); }

int32_t alphaUnpremulSample(int32_t sample, int32_t alpha) {
    if (alpha == 0) return 0;
    // A sample larger than its alpha overshoots: 100 at alpha 50 gives 510, limited to 255.
    return limit(roundToInt(double(sample) * 255.0 / alpha), -255, 255);
}

void alphaUnpremulYuvPixel(uint8_t* cr, uint8_t* luma, uint8_t* cb, uint8_t alpha) {
    *cr = scalar::unpremultiplyYuvSample(*cr, scalar::kChromaBase, alpha);
    *luma = scalar::unpremultiplyYuvSample(*luma, scalar::kLumaBase, alpha);
    *cb = scalar::unpremultiplyYuvSample(*cb, scalar::kChromaBase, alpha);
}

void alphaUnpremulLumaSample(uint8_t* luma, uint8_t alpha) {
    *luma = scalar::unpremultiplyYuvSample(*luma, scalar::kLumaBase, alpha);
}

uint32_t alphaUnpremulRgbPixel(uint8_t b, uint8_t g, uint8_t r, uint8_t alpha) {
    return scalar::packPixel(scalar::unpremultiplyRgbExact(b, alpha),
                             scalar::unpremultiplyRgbExact(g, alpha),
                             scalar::unpremultiplyRgbExact(r, alpha), alpha);
}

namespace scalar {

uint8_t premultiplyYuvSample(uint8_t c, uint8_t base, uint8_t alpha) {
    const double scaled = double(int32_t(c) - base) * alpha * kInv255;
    // Within -base..255 - base for every byte and alpha.
    return uint8_t(base + roundToInt(scaled));
}

uint8_t unpremultiplyYuvSample(uint8_t c, uint8_t base, uint8_t alpha) {
    return limitAboutBase(alphaUnpremulSample(int32_t(c) - base, alpha), base);
}

uint8_t unpremultiplyRgbExact(uint8_t c, uint8_t alpha) {
    if (alpha == 0) return 0;
    const double v = double(c) * 255.0 / alpha + 0.5;
    return v > 255.0 ? 255 : uint8_t(v);
}

void buildUnpremulTable(UnpremulTable& table) {
    table.entry[0] = 0;
    // 66846720 is 255 x 2^18, so alpha 255 gets 262144, a factor of exactly one.
    for (uint32_t a = 1; a < 256; ++a) table.entry[a] = uint32_t(66846720.0 / a + 0.5);
}

uint8_t unpremultiplyYuvTable(uint8_t c, uint8_t base, uint8_t alpha, const UnpremulTable& table) {
    const int64_t product = int64_t(int32_t(c) - base) * table.entry[alpha];
    // Floor division by 2^18 without shifting a negative value.
    const int64_t q = product >= 0 ? product / 262144 : -((-product + 262143) / 262144);
    // Flooring can differ from unpremultiplyYuvSample: offset 1 at alpha 2 is 127.5, giving 127
    // here and 128 there.
    return limitAboutBase(int32_t(q < -255 ? -255 : q > 255 ? 255 : q), base);
}

}  // namespace scalar

}  // namespace tlx
