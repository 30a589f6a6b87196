// Premultiplication and un-premultiplication of single samples.
// A premultiplied YCbCr sample holds b + (c - b) x A / 255 about its base
// (16 for Y, 128 for Cb and Cr); a premultiplied RGB sample holds c x A / 255.
// Alpha 0 un-premultiplies to the base (YCbCr) or to 0 (RGB), with no
// division.
#pragma once

#include <cstdint>

namespace tlx {

// Half away from zero: x + 0.5 for x >= 0, x - 0.5 below, truncated.
int32_t roundToInt(double v);
// (offset-free sample x 255 / alpha) rounded and limited to -255..255; 0 for
// alpha 0.
int32_t alphaUnpremulSample(int32_t sample, int32_t alpha);
// Un-premultiplies the three bytes in place, all with the one alpha.
void alphaUnpremulYuvPixel(uint8_t* cr, uint8_t* luma, uint8_t* cb, uint8_t alpha);
void alphaUnpremulLumaSample(uint8_t* luma, uint8_t alpha);
// B', G', R' in bytes 0..2 and A in byte 3.
uint32_t alphaUnpremulRgbPixel(uint8_t b, uint8_t g, uint8_t r, uint8_t alpha);

namespace scalar {

constexpr uint8_t kLumaBase = 16;
constexpr uint8_t kChromaBase = 128;

// YCbCr about its base. Premultiply: b + round((c - b) x a x (1/255)), the
// product formed in that order in doubles, rounded half away from zero.
uint8_t premultiplyYuvSample(uint8_t c, uint8_t base, uint8_t alpha);
// Un-premultiply: b + round((c - b) x 255 / a), limited to -255..255, then
// to the sample range (-b..255 - b).
uint8_t unpremultiplyYuvSample(uint8_t c, uint8_t base, uint8_t alpha);

// RGB premultiply, biased form: (c x a + 128) / 255, truncating.
inline uint8_t premultiplyRgbBiased(uint8_t c, uint8_t alpha) {
    return uint8_t((uint32_t(c) * alpha + 128) / 255);
}

// RGB premultiply, rounded form: t / 255 to the nearest integer (no tie can
// occur), by shifts and adds.
inline uint8_t premultiplyRgbRounded(uint8_t c, uint8_t alpha) {
    const uint32_t t = uint32_t(c) * alpha;
    return uint8_t((t + (t >> 8) + (t >> 15) + 128) >> 8);
}

// RGB un-premultiply, exact form: c x 255 / a + 0.5 in doubles, 255 when
// above, truncated.
uint8_t unpremultiplyRgbExact(uint8_t c, uint8_t alpha);

// Reciprocal table of the table forms: 255 x 2^18 / a rounded to nearest,
// entry 0 is 0. Built on the caller's stack for each call.
struct UnpremulTable {
    uint32_t entry[256];
};
void buildUnpremulTable(UnpremulTable& table);

// RGB: (c x T[a] + 2^17) >> 18. YCbCr: b + ((c - b) x T[a] >> 18), the shift
// rounding toward minus infinity, limited to the sample range. Products are
// 64-bit and the results limited to the byte range, so a sample larger than
// its alpha allows cannot wrap; valid data gives the 32-bit results.
inline uint8_t unpremultiplyRgbTable(uint8_t c, uint8_t alpha, const UnpremulTable& table) {
    const uint64_t v = (uint64_t(c) * table.entry[alpha] + 0x20000u) >> 18;
    return uint8_t(v > 255 ? 255 : v);
}
uint8_t unpremultiplyYuvTable(uint8_t c, uint8_t base, uint8_t alpha, const UnpremulTable& table);

}  // namespace scalar

}  // namespace tlx
