#include "kernels/premultiply_oracle.h"

#include <xmmintrin.h>

#include <algorithm>

namespace tlx::test {

uint16_t refReciprocalWord(int32_t a) { return a == 0 ? 0 : uint16_t(65280.0 / a + 0.5); }

uint8_t refUnpremulRgbWord(int32_t c, int32_t a) {
    const uint32_t high = (uint32_t(c) * 256u * refReciprocalWord(a)) >> 16;
    return uint8_t(std::min(255u, high));
}

namespace {

// Floor division by 256 (an arithmetic shift right by 8).
int32_t floorShift8(int32_t v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

}  // namespace

uint8_t refPremulYuvShifts(int32_t c, int32_t base, int32_t a) {
    const int32_t q = (c - base) * a + 128;
    const int32_t r = floorShift8(q + floorShift8(q));
    return uint8_t(std::max(0, std::min(255, base + r)));
}

float refReciprocal(float v) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(v))); }

int32_t refConvert(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }

uint8_t refUnpremulYuvReciprocal(int32_t c, int32_t base, int32_t a) {
    const float r = refReciprocal(float(std::max(a, 1)));
    const float v = (float(c - base) * 255.0f) * r;
    const int64_t sum = int64_t(refConvert(v)) + base;
    const int64_t word = std::max<int64_t>(-32768, std::min<int64_t>(32767, sum));
    return uint8_t(std::max<int64_t>(0, std::min<int64_t>(255, word)));
}

int32_t refGroupEnd(int32_t width, int32_t group) { return width > 0 ? width - width % group : 0; }

void refScaleRgb32(const Image& in, Image& out, int32_t w, int32_t l, int32_t group,
                   RgbRule groupRule, RgbRule restRule) {
    const int32_t x0 = refGroupEnd(w, group);
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const RgbRule rule = x < x0 ? groupRule : restRule;
            const Px p = bytesOf(in.unit(x, y));
            out.setUnit(x, y, word({rule(p[0], p[3]), rule(p[1], p[3]), rule(p[2], p[3]), p[3]}));
        }
}

void refScaleUyvyAlpha(const Images& in, Images& out, int32_t w, int32_t l, int32_t group,
                       YuvRule groupRule, YuvRule restRule, bool copyAlpha) {
    const int32_t x0 = refGroupEnd(w, group);
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const YuvRule rule = x < x0 ? groupRule : restRule;
            const int32_t a = in[3].at(x, y);
            const int32_t u = 2 * (x & ~1);
            if (x % 2) {
                out[0].at(u + 3, y) = rule(in[0].at(u + 3, y), kLuma, a);
            } else {
                out[0].at(u, y) = rule(in[0].at(u, y), kChroma, a);
                out[0].at(u + 1, y) = rule(in[0].at(u + 1, y), kLuma, a);
                out[0].at(u + 2, y) = rule(in[0].at(u + 2, y), kChroma, a);
            }
        }
        if (copyAlpha)
            for (int32_t x = 0; x < w; ++x) out[3].at(x, y) = in[3].at(x, y);
    }
}

}  // namespace tlx::test
