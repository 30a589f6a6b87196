// The equal-size line loops of the classic RGB to YUV converters in SSE2:
// the fixed-point 4:2:2 loop eight pixels per step, and the double-precision
// 4:2:0 and 4:1:1 blocks in packed doubles, two blocks in the two lanes,
// every sum formed in the order of the scalar road.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

#include "classic/equal_size_paths.h"
#include "classic/sse2_memory.h"

namespace tlx {
namespace {

using sse2::load16;
using sse2::load4;
using sse2::load8;
using sse2::store2;
using sse2::store4;
using sse2::store8;

// 32-bit lanes i and j of a and of b, as (a_i, a_j, b_i, b_j).
template <int I, int J>
inline __m128i pick(__m128i a, __m128i b) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(J, I, J, I)));
}

// Per pixel of a register of four, the row's four lanes times (B, G, R, A)
// summed; of two registers' worth of pixel pairs, the pair sums.
inline __m128i pixelSums(__m128i low, __m128i high, __m128i row) {
    const __m128i a = _mm_madd_epi16(low, row), b = _mm_madd_epi16(high, row);
    return _mm_add_epi32(pick<0, 2>(a, b), pick<1, 3>(a, b));
}

}  // namespace

void rgb32ToPlanar422LineSse2(const CoefSet& set, const uint8_t* in, uint8_t* y, uint8_t* cb,
                              uint8_t* cr, int32_t pixels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lumaRow = _mm_set1_epi64x(static_cast<long long>(set.rgbToYuvFixed[0]));
    const __m128i cbRow = _mm_set1_epi64x(static_cast<long long>(set.rgbToYuvFixed[1]));
    const __m128i crRow = _mm_set1_epi64x(static_cast<long long>(set.rgbToYuvFixed[2]));
    const __m128i byteMask = _mm_set1_epi32(0xFF), chromaOffset = _mm_set1_epi32(128);
    for (int32_t x = 0; x + 8 <= pixels; x += 8, in += 32) {
        __m128i luma[2], chroma[2];
        for (int i = 0; i < 2; ++i) {
            const __m128i v = load16(in + 16 * i);
            const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
            luma[i] = _mm_srai_epi32(pixelSums(low, high, lumaRow), 15);
            // The channel sums of each pair, then (Cb0, Cb1, Cr0, Cr1): the low
            // 8 bits of the quotient plus 128.
            const __m128i pairs =
                _mm_add_epi16(_mm_unpacklo_epi64(low, high), _mm_unpackhi_epi64(low, high));
            const __m128i b = _mm_madd_epi16(pairs, cbRow), r = _mm_madd_epi16(pairs, crRow);
            const __m128i sums =
                _mm_srai_epi32(_mm_add_epi32(pick<0, 2>(b, r), pick<1, 3>(b, r)), 15);
            chroma[i] = _mm_and_si128(_mm_add_epi32(sums, chromaOffset), byteMask);
        }
        // The offset saturates, as the MMX loop's does.
        const __m128i words = _mm_packs_epi32(luma[0], luma[1]);
        store8(y + x, _mm_adds_epu8(_mm_packus_epi16(words, words), _mm_set1_epi8(16)));
        const __m128i cbCrWords = _mm_packs_epi32(chroma[0], chroma[1]);
        // Cb0 Cb1 Cr0 Cr1 Cb2 Cb3 Cr2 Cr3 as 16-bit units, Cb ones first.
        const __m128i bytes =
            _mm_shufflelo_epi16(_mm_packus_epi16(cbCrWords, cbCrWords), _MM_SHUFFLE(3, 1, 2, 0));
        store4(cb + x / 2, bytes);
        store4(cr + x / 2, _mm_srli_si128(bytes, 4));
    }
}

namespace {

// One row of the RGB-to-YUV matrix, each entry in both lanes.
struct Row {
    __m128d r, g, b;
};

Row rowOf(const double* k, int r, int g, int b) {
    return {_mm_set1_pd(k[r]), _mm_set1_pd(k[g]), _mm_set1_pd(k[b])};
}

// Two pixels' channels, one pixel per lane.
struct Pixels {
    __m128d b, g, r;
};

// k_r R + k_g G + k_b B, summed left to right as the scalar road sums it.
inline __m128d apply(const Row& k, const Pixels& p) {
    return _mm_add_pd(_mm_add_pd(_mm_mul_pd(k.r, p.r), _mm_mul_pd(k.g, p.g)), _mm_mul_pd(k.b, p.b));
}

// Four pixels of B, G, R (then A or 0) bytes as their channels in 32-bit lanes.
struct Quad {
    __m128i b, g, r;
};

inline Quad quadOf(__m128i pixels) {
    const __m128i mask = _mm_set1_epi32(0xFF);
    return {_mm_and_si128(pixels, mask), _mm_and_si128(_mm_srli_epi32(pixels, 8), mask),
            _mm_and_si128(_mm_srli_epi32(pixels, 16), mask)};
}

// Four 24-bit pixels (12 bytes, read exactly) in the four 32-bit lanes.
inline __m128i load24(const uint8_t* p) {
    const __m128i bytes = _mm_unpacklo_epi64(load8(p), load4(p + 8));
    // Pixels 0, 1 and 2, 3 as the low 48 bits of the two 64-bit halves.
    const __m128i halves = _mm_unpacklo_epi64(bytes, _mm_srli_si128(bytes, 6));
    const __m128i low24 = _mm_set1_epi64x(0xFFFFFF);
    return _mm_or_si128(_mm_and_si128(halves, low24),
                        _mm_slli_epi64(_mm_and_si128(_mm_srli_epi64(halves, 24), low24), 32));
}

template <int BytesPerPixel>
inline Quad loadQuad(const uint8_t* p) {
    return quadOf(BytesPerPixel == 4 ? load16(p) : load24(p));
}

// Lanes i and j of each channel as two pixels.
template <int I, int J>
inline Pixels pixelsOf(const Quad& q) {
    constexpr int kOrder = _MM_SHUFFLE(3, 2, J, I);
    return {_mm_cvtepi32_pd(_mm_shuffle_epi32(q.b, kOrder)),
            _mm_cvtepi32_pd(_mm_shuffle_epi32(q.g, kOrder)),
            _mm_cvtepi32_pd(_mm_shuffle_epi32(q.r, kOrder))};
}

// Lane i of two quads as two pixels.
template <int I>
inline Pixels pixelsOf(const Quad& a, const Quad& b) {
    constexpr int kOrder = _MM_SHUFFLE(3, 2, I, I);
    const auto lane = [](__m128i x, __m128i y) {
        return _mm_cvtepi32_pd(
            _mm_unpacklo_epi32(_mm_shuffle_epi32(x, kOrder), _mm_shuffle_epi32(y, kOrder)));
    };
    return {lane(a.b, b.b), lane(a.g, b.g), lane(a.r, b.r)};
}

struct Rows {
    Row y, cb, cr;
    __m128d lumaOffset, chromaOffset, quarter;

    explicit Rows(const CoefSet& set)
        : y(rowOf(set.rgbToYuv, kYR, kYG, kYB)),
          cb(rowOf(set.rgbToYuv, kCbR, kCbG, kCbB)),
          cr(rowOf(set.rgbToYuv, kCrR, kCrG, kCrB)),
          lumaOffset(_mm_set1_pd(16.5)),
          chromaOffset(_mm_set1_pd(128.5)),
          // Dividing the sum of four by 4 and multiplying it by 0.25 are
          // both exact.
          quarter(_mm_set1_pd(0.25)) {}

    // Truncated toward zero into lanes 0 and 1; the packs that follow limit
    // them to 0..255 as the scalar road's clamp does.
    __m128i luma(const Pixels& p) const {
        return _mm_cvttpd_epi32(_mm_add_pd(apply(y, p), lumaOffset));
    }
    // The mean of four pixels' values, offset included, summed in the
    // order of the block's pixels.
    __m128i mean(const Row& k, const Pixels& p0, const Pixels& p1, const Pixels& p2,
                 const Pixels& p3) const {
        __m128d sum = _mm_add_pd(apply(k, p0), chromaOffset);
        sum = _mm_add_pd(sum, _mm_add_pd(apply(k, p1), chromaOffset));
        sum = _mm_add_pd(sum, _mm_add_pd(apply(k, p2), chromaOffset));
        sum = _mm_add_pd(sum, _mm_add_pd(apply(k, p3), chromaOffset));
        return _mm_cvttpd_epi32(_mm_mul_pd(sum, quarter));
    }
};

// Eight 32-bit values (two registers) as clamped bytes in bytes 0..7.
inline __m128i bytes8(__m128i low, __m128i high) {
    const __m128i words = _mm_packs_epi32(low, high);
    return _mm_packus_epi16(words, words);
}

// Two 4:2:0 blocks of four pixels (lanes 0 and 1 of the quads of the two
// lines): the lines' luma as (Y0, Y1, Y2, Y3) and the blocks' Cb and Cr.
struct Blocks420 {
    __m128i upper, lower, cb, cr;
};

inline Blocks420 blocks420(const Rows& k, const Quad& top, const Quad& bottom) {
    const Pixels p0 = pixelsOf<0, 2>(top), p1 = pixelsOf<1, 3>(top);
    const Pixels p2 = pixelsOf<0, 2>(bottom), p3 = pixelsOf<1, 3>(bottom);
    return {_mm_unpacklo_epi32(k.luma(p0), k.luma(p1)), _mm_unpacklo_epi32(k.luma(p2), k.luma(p3)),
            k.mean(k.cb, p0, p1, p2, p3), k.mean(k.cr, p0, p1, p2, p3)};
}

template <int BytesPerPixel>
void planar420Steps(const CoefSet& set, const uint8_t* upper, const uint8_t* lower, uint8_t* yUpper,
                    uint8_t* yLower, uint8_t* cb, uint8_t* cr, int32_t steps) {
    const Rows k(set);
    for (int32_t s = 0; s < steps; ++s) {
        const ptrdiff_t in = ptrdiff_t{8} * BytesPerPixel * s;
        const Blocks420 a =
            blocks420(k, loadQuad<BytesPerPixel>(upper + in), loadQuad<BytesPerPixel>(lower + in));
        const Blocks420 b = blocks420(k, loadQuad<BytesPerPixel>(upper + in + 4 * BytesPerPixel),
                                      loadQuad<BytesPerPixel>(lower + in + 4 * BytesPerPixel));
        store8(yUpper + 8 * s, bytes8(a.upper, b.upper));
        store8(yLower + 8 * s, bytes8(a.lower, b.lower));
        store4(cb + 4 * s, bytes8(_mm_unpacklo_epi64(a.cb, b.cb), _mm_setzero_si128()));
        store4(cr + 4 * s, bytes8(_mm_unpacklo_epi64(a.cr, b.cr), _mm_setzero_si128()));
    }
}

template <int BytesPerPixel>
void planar411Steps(const CoefSet& set, const uint8_t* in, uint8_t* y, uint8_t* cb, uint8_t* cr,
                    int32_t steps) {
    const Rows k(set);
    for (int32_t s = 0; s < steps; ++s, in += 8 * BytesPerPixel) {
        const Quad a = loadQuad<BytesPerPixel>(in),
                   b = loadQuad<BytesPerPixel>(in + 4 * BytesPerPixel);
        // Pixel i of both blocks in the two lanes.
        const Pixels p0 = pixelsOf<0>(a, b), p1 = pixelsOf<1>(a, b);
        const Pixels p2 = pixelsOf<2>(a, b), p3 = pixelsOf<3>(a, b);
        const __m128i y01 = _mm_unpacklo_epi32(k.luma(p0), k.luma(p1));  // Y0 Y1 Y4 Y5
        const __m128i y23 = _mm_unpacklo_epi32(k.luma(p2), k.luma(p3));  // Y2 Y3 Y6 Y7
        store8(y + 8 * s, bytes8(_mm_unpacklo_epi64(y01, y23), _mm_unpackhi_epi64(y01, y23)));
        store2(cb + 2 * s, bytes8(k.mean(k.cb, p0, p1, p2, p3), _mm_setzero_si128()));
        store2(cr + 2 * s, bytes8(k.mean(k.cr, p0, p1, p2, p3), _mm_setzero_si128()));
    }
}

}  // namespace

void rgbToPlanar420StepsSse2(const CoefSet& set, const uint8_t* upper, const uint8_t* lower,
                             int32_t bytesPerPixel, uint8_t* yUpper, uint8_t* yLower, uint8_t* cb,
                             uint8_t* cr, int32_t steps) {
    if (bytesPerPixel == 4)
        planar420Steps<4>(set, upper, lower, yUpper, yLower, cb, cr, steps);
    else
        planar420Steps<3>(set, upper, lower, yUpper, yLower, cb, cr, steps);
}

void rgbToPlanar411StepsSse2(const CoefSet& set, const uint8_t* in, int32_t bytesPerPixel,
                             uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t steps) {
    if (bytesPerPixel == 4)
        planar411Steps<4>(set, in, y, cb, cr, steps);
    else
        planar411Steps<3>(set, in, y, cb, cr, steps);
}

void liftZeroBytesSse2(uint8_t* bytes, int64_t count) {
    // Only 0 changes: max(v, 1).
    const __m128i one = _mm_set1_epi8(1);
    int64_t i = 0;
    for (; i + 16 <= count; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i),
                         _mm_max_epu8(load16(bytes + i), one));
    for (; i < count; ++i) bytes[i] += bytes[i] == 0;
}

}  // namespace tlx
