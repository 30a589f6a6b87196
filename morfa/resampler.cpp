#include "resampler.h"

#include <emmintrin.h>

#include <cstring>

namespace tlx::morfa {
namespace {

const uint8_t* lineAt(Plane p, int32_t y) { return p.top + static_cast<ptrdiff_t>(y) * p.pitch; }

// The SSE2 steps are compiled on both builds and taken on x86-64, where the
// instruction set is part of the architecture.
#define TLX_MORFA_SSE2 __attribute__((target("sse2")))
#if defined(__x86_64__)
constexpr bool kVectorSteps = true;
#else
constexpr bool kVectorSteps = false;
#endif

// Output line y of the vertical pass over samples begin..end-1.
void verticalSpan(const FilterTable& t, Plane src, int32_t y, int32_t begin, int32_t end,
                  int32_t* sums, uint8_t* out) {
    if (begin >= end) return;
    const size_t base = static_cast<size_t>(y) * static_cast<size_t>(t.taps);
    std::memset(sums + begin, 0, static_cast<size_t>(end - begin) * sizeof *sums);
    for (int32_t k = 0; k < t.taps; ++k) {
        const int32_t w = t.weight[base + static_cast<size_t>(k)];
        if (w == 0) continue;
        const uint8_t* in = lineAt(src, t.index[base + static_cast<size_t>(k)]);
        for (int32_t x = begin; x < end; ++x) sums[x] += w * in[x];
    }
    if (t.holdBetweenNeighbours) {
        const uint8_t* a = lineAt(src, t.neighbours[2 * static_cast<size_t>(y)]);
        const uint8_t* b = lineAt(src, t.neighbours[2 * static_cast<size_t>(y) + 1]);
        for (int32_t x = begin; x < end; ++x) out[x] = roundBetween(sums[x], a[x], b[x]);
    } else {
        for (int32_t x = begin; x < end; ++x) out[x] = roundWeighted(sums[x]);
    }
}

// Lines of one output line read in pairs, at most this many.
constexpr int32_t kMaxTapPairs = 8;

TLX_MORFA_SSE2 inline __m128i load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The vertical pass over samples 0..16 x steps - 1, 16 per step: each pair
// of tap lines interleaved into (sample of one, sample of the other) words
// and multiplied with the pair's weights, so every sum is the exact integer
// sum of the scalar loop, rounded and held as it rounds and holds. False,
// writing nothing, where the taps are too many or a weight does not fit a
// 16-bit word.
TLX_MORFA_SSE2 bool verticalSteps(const FilterTable& t, Plane src, int32_t y, int32_t steps,
                                  uint8_t* out) {
    const size_t base = static_cast<size_t>(y) * static_cast<size_t>(t.taps);
    const int32_t pairs = (t.taps + 1) / 2;
    if (pairs > kMaxTapPairs) return false;
    if (t.taps == 2 && !t.holdBetweenNeighbours && t.weight[base] == kWeightOne / 2 &&
        t.weight[base + 1] == kWeightOne / 2) {
        // Two lines at half weight, as every line of a halving reads:
        // (a + b) x 2^13 rounded by 2^14 is the rounding mean of a and b.
        const uint8_t* first = lineAt(src, t.index[base]);
        const uint8_t* second = lineAt(src, t.index[base + 1]);
        for (int32_t s = 0; s < steps; ++s) {
            const ptrdiff_t x = ptrdiff_t{16} * s;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_avg_epu8(load16(first + x), load16(second + x)));
        }
        return true;
    }
    const uint8_t* lines[2 * kMaxTapPairs];
    __m128i weights[kMaxTapPairs];
    for (int32_t k = 0; k < 2 * pairs; ++k) {
        // An odd last tap is paired with its own line at weight 0.
        const size_t slot = base + static_cast<size_t>(k < t.taps ? k : t.taps - 1);
        const int32_t w = k < t.taps ? t.weight[slot] : 0;
        if (w < -32768 || w > 32767) return false;
        lines[k] = lineAt(src, t.index[slot]);
        const uint32_t word = static_cast<uint16_t>(w);
        if (k % 2 == 0)
            weights[k / 2] = _mm_cvtsi32_si128(static_cast<int32_t>(word));
        else
            weights[k / 2] = _mm_shuffle_epi32(
                _mm_or_si128(weights[k / 2], _mm_cvtsi32_si128(static_cast<int32_t>(word << 16))),
                0);
    }
    const uint8_t* a = nullptr;
    const uint8_t* b = nullptr;
    if (t.holdBetweenNeighbours) {
        a = lineAt(src, t.neighbours[2 * static_cast<size_t>(y)]);
        b = lineAt(src, t.neighbours[2 * static_cast<size_t>(y) + 1]);
    }
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(kWeightOne >> 1);
    for (int32_t s = 0; s < steps; ++s) {
        const ptrdiff_t x = ptrdiff_t{16} * s;
        __m128i sum[4] = {zero, zero, zero, zero};
        for (int32_t p = 0; p < pairs; ++p) {
            const __m128i first = load16(lines[2 * p] + x), second = load16(lines[2 * p + 1] + x);
            const __m128i low = _mm_unpacklo_epi8(first, second);
            const __m128i high = _mm_unpackhi_epi8(first, second);
            sum[0] =
                _mm_add_epi32(sum[0], _mm_madd_epi16(_mm_unpacklo_epi8(low, zero), weights[p]));
            sum[1] =
                _mm_add_epi32(sum[1], _mm_madd_epi16(_mm_unpackhi_epi8(low, zero), weights[p]));
            sum[2] =
                _mm_add_epi32(sum[2], _mm_madd_epi16(_mm_unpacklo_epi8(high, zero), weights[p]));
            sum[3] =
                _mm_add_epi32(sum[3], _mm_madd_epi16(_mm_unpackhi_epi8(high, zero), weights[p]));
        }
        // (sum + half) >> 14, a negative sum going to 0 and a large one to
        // 255 through the saturating packs.
        for (__m128i& v : sum) v = _mm_srai_epi32(_mm_add_epi32(v, half), kWeightBits);
        __m128i v =
            _mm_packus_epi16(_mm_packs_epi32(sum[0], sum[1]), _mm_packs_epi32(sum[2], sum[3]));
        if (a != nullptr) {
            const __m128i na = load16(a + x), nb = load16(b + x);
            v = _mm_min_epu8(_mm_max_epu8(v, _mm_min_epu8(na, nb)), _mm_max_epu8(na, nb));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
    }
    return true;
}

// Output line y of the vertical pass over width samples: whole steps of 16
// on the x86-64 build, the rest as the scalar loop.
void verticalLine(const FilterTable& t, Plane src, int32_t y, int32_t width, int32_t* sums,
                  uint8_t* out) {
    const int32_t steps = kVectorSteps ? width / 16 : 0;
    const int32_t begin = steps > 0 && verticalSteps(t, src, y, steps, out) ? 16 * steps : 0;
    verticalSpan(t, src, y, begin, width, sums, out);
}

void horizontalLine(const FilterTable& t, const uint8_t* in, uint8_t* out) {
    const size_t taps = static_cast<size_t>(t.taps);
    for (int32_t x = 0; x < t.outCount; ++x) {
        const size_t base = static_cast<size_t>(x) * taps;
        int32_t sum = 0;
        for (size_t k = 0; k < taps; ++k) sum += t.weight[base + k] * in[t.index[base + k]];
        out[x] = t.holdBetweenNeighbours
                     ? roundBetween(sum, in[t.neighbours[2 * static_cast<size_t>(x)]],
                                    in[t.neighbours[2 * static_cast<size_t>(x) + 1]])
                     : roundWeighted(sum);
    }
}

}  // namespace

void verticalLineScalar(const FilterTable& t, Plane src, int32_t y, int32_t width, int32_t* sums,
                        uint8_t* out) {
    verticalSpan(t, src, y, 0, width, sums, out);
}

void verticalLineInSteps(const FilterTable& t, Plane src, int32_t y, int32_t width, int32_t* sums,
                         uint8_t* out) {
    verticalLine(t, src, y, width, sums, out);
}

Resampler::Resampler(const PlaneSizes& s, Interpolation kind)
    : sizes(s),
      interpolation(kind),
      vertical(buildFilterTable(s.srcHeight, s.dstHeight, kind)),
      horizontal(buildFilterTable(s.srcWidth, s.dstWidth, kind)) {}

void Resampler::run(Plane src, uint8_t* dstTop, ptrdiff_t dstPitch, int32_t* sums,
                    uint8_t* line) const {
    for (int32_t y = 0; y < sizes.dstHeight; ++y) {
        uint8_t* out = dstTop + static_cast<ptrdiff_t>(y) * dstPitch;
        if (horizontal.identity) {
            if (vertical.identity) {
                std::memcpy(out, lineAt(src, y), static_cast<size_t>(sizes.dstWidth));
            } else {
                verticalLine(vertical, src, y, sizes.srcWidth, sums, out);
            }
            continue;
        }
        const uint8_t* in = lineAt(src, y);
        if (!vertical.identity) {
            verticalLine(vertical, src, y, sizes.srcWidth, sums, line);
            in = line;
        }
        horizontalLine(horizontal, in, out);
    }
}

}  // namespace tlx::morfa
