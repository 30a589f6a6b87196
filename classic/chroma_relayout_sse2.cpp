// The equal-size line loops of the planar chroma relayouts (4:2:0, 4:2:2,
// 4:1:1, Block422) in SSE2, 16 samples or more per step. Each output byte is
// the same function of the same input bytes as in the byte loops, and the
// callers take these only where no destination line overlaps a source, so
// the order of the writes cannot show.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "classic/equal_size_paths.h"
#include "classic/sse2_memory.h"

namespace tlx {
namespace {

using sse2::load16;
using sse2::store16;

#define TLX_SSE2 __attribute__((target("sse2")))

// (a + b) >> 1 per byte: the rounding mean less the carry it rounded up.
TLX_SSE2 inline __m128i truncatingMean(__m128i a, __m128i b) {
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// Eight truncated means of neighbouring bytes, as words.
TLX_SSE2 inline __m128i pairMeans(__m128i v) {
    const __m128i low = _mm_and_si128(v, _mm_set1_epi16(0xFF));
    return _mm_srli_epi16(_mm_add_epi16(low, _mm_srli_epi16(v, 8)), 1);
}

// Each byte of v twice, to two registers.
TLX_SSE2 inline void storeDoubled(uint8_t* out, __m128i v) {
    store16(out, _mm_unpacklo_epi8(v, v));
    store16(out + 16, _mm_unpackhi_epi8(v, v));
}

// Eight packed Y, Cb, Cr, A pixels (a, then b) as the per-byte rounding
// means of their four pairs, one pair per 32-bit lane.
TLX_SSE2 inline __m128i pairMeansOfPixels(__m128i a, __m128i b) {
    const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
    return _mm_avg_epu8(_mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))),
                        _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Sixteen packed Y, Cb, Cr, A pixels as their 16 luma bytes and their eight
// pairs' chroma means, Cb then Cr per pair.
TLX_SSE2 inline void yuvaLumaAndChroma16(const uint8_t* p, __m128i* luma, __m128i* chroma) {
    const __m128i byte0 = _mm_set1_epi32(0xFF);
    const __m128i p0 = load16(p), p1 = load16(p + 16), p2 = load16(p + 32), p3 = load16(p + 48);
    // Each pixel's Y, from its 32-bit lane; the packs keep the order.
    *luma = _mm_packus_epi16(_mm_packs_epi32(_mm_and_si128(p0, byte0), _mm_and_si128(p1, byte0)),
                             _mm_packs_epi32(_mm_and_si128(p2, byte0), _mm_and_si128(p3, byte0)));
    // Per pair: -, Cb, Cr, - as the rounding mean of its two pixels;
    // Cb | Cr << 8 sign-extended to 32 bits packs to words unchanged.
    const __m128i m0 = pairMeansOfPixels(p0, p1), m1 = pairMeansOfPixels(p2, p3);
    *chroma = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(m0, 8), 16),
                              _mm_srai_epi32(_mm_slli_epi32(m1, 8), 16));
}

}  // namespace

TLX_SSE2 void yuvaLineToPackedSse2(const uint8_t* in, uint8_t* out, ptrdiff_t pairs, bool uyvy) {
    for (ptrdiff_t k = 0; k + 8 <= pairs; k += 8) {
        // As the planar 4:2:2 step asks for its one stream.
        _mm_prefetch(reinterpret_cast<const char*>(in + 8 * k + 1280), _MM_HINT_T0);
        __m128i luma, chroma;
        yuvaLumaAndChroma16(in + 8 * k, &luma, &chroma);
        if (uyvy) {
            store16(out + 4 * k, _mm_unpacklo_epi8(chroma, luma));
            store16(out + 4 * k + 16, _mm_unpackhi_epi8(chroma, luma));
        } else {
            store16(out + 4 * k, _mm_unpacklo_epi8(luma, chroma));
            store16(out + 4 * k + 16, _mm_unpackhi_epi8(luma, chroma));
        }
    }
}

TLX_SSE2 void yuvaLineToPlanar422Sse2(const uint8_t* in, uint8_t* y, uint8_t* cb, uint8_t* cr,
                                      ptrdiff_t pairs) {
    const __m128i low = _mm_set1_epi16(0xFF);
    for (ptrdiff_t k = 0; k + 8 <= pairs; k += 8) {
        // The one stream read, asked for well ahead (measured a little
        // faster).
        _mm_prefetch(reinterpret_cast<const char*>(in + 8 * k + 1280), _MM_HINT_T0);
        __m128i luma, words;
        yuvaLumaAndChroma16(in + 8 * k, &luma, &words);
        store16(y + 2 * k, luma);
        const __m128i chroma =
            _mm_packus_epi16(_mm_and_si128(words, low), _mm_srli_epi16(words, 8));
        sse2::store8(cb + k, chroma);
        sse2::store8(cr + k, _mm_unpackhi_epi64(chroma, chroma));
    }
}

TLX_SSE2 void halvePairsSse2(const uint8_t* in, uint8_t* out, uint8_t* second, ptrdiff_t samples) {
    for (ptrdiff_t i = 0; i + 16 <= samples; i += 16) {
        const __m128i a = load16(in + 2 * i), b = load16(in + 2 * i + 16);
        const __m128i means = _mm_packus_epi16(pairMeans(a), pairMeans(b));
        store16(out + i, means);
        if (second != nullptr) store16(second + i, means);
    }
}

TLX_SSE2 void truncatingMeanLinesSse2(const uint8_t* top, const uint8_t* bottom, uint8_t* out,
                                      ptrdiff_t samples) {
    ptrdiff_t i = 0;
    for (; i + 64 <= samples; i += 64) {
        // Asked for well ahead: on their own the prefetchers leave these
        // two streams waiting on the outer cache (measured; the halving and
        // Block422 loops measured slower with it).
        _mm_prefetch(reinterpret_cast<const char*>(top + i + 1280), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(bottom + i + 1280), _MM_HINT_T0);
        const __m128i t0 = load16(top + i), t1 = load16(top + i + 16), t2 = load16(top + i + 32),
                      t3 = load16(top + i + 48);
        const __m128i b0 = load16(bottom + i), b1 = load16(bottom + i + 16),
                      b2 = load16(bottom + i + 32), b3 = load16(bottom + i + 48);
        store16(out + i, truncatingMean(t0, b0));
        store16(out + i + 16, truncatingMean(t1, b1));
        store16(out + i + 32, truncatingMean(t2, b2));
        store16(out + i + 48, truncatingMean(t3, b3));
    }
    for (; i + 16 <= samples; i += 16)
        store16(out + i, truncatingMean(load16(top + i), load16(bottom + i)));
}

TLX_SSE2 void roundingMeanLinesDoubledSse2(const uint8_t* top, const uint8_t* bottom, uint8_t* out,
                                           ptrdiff_t samples) {
    for (ptrdiff_t i = 0; i + 16 <= samples; i += 16)
        storeDoubled(out + 2 * i, _mm_avg_epu8(load16(top + i), load16(bottom + i)));
}

TLX_SSE2 void blockSpansSse2(const uint8_t* cb, const uint8_t* cr, uint8_t* out, uint8_t* second,
                             ptrdiff_t spans, bool doubled) {
    if (!doubled) {
        // Two spans of 8 Cb and 8 Cr samples each per step.
        for (ptrdiff_t j = 0; j + 2 <= spans; j += 2) {
            const __m128i b = load16(cb + 8 * j), r = load16(cr + 8 * j);
            const __m128i low = _mm_unpacklo_epi64(b, r), high = _mm_unpackhi_epi64(b, r);
            store16(out + 16 * j, low);
            store16(out + 16 * j + 16, high);
            if (second == nullptr) continue;
            store16(second + 16 * j, low);
            store16(second + 16 * j + 16, high);
        }
        return;
    }
    // Four spans of 4 Cb and 4 Cr samples, each written twice, per step.
    for (ptrdiff_t j = 0; j + 4 <= spans; j += 4) {
        const __m128i b = load16(cb + 4 * j), r = load16(cr + 4 * j);
        const __m128i b0 = _mm_unpacklo_epi8(b, b), b1 = _mm_unpackhi_epi8(b, b);
        const __m128i r0 = _mm_unpacklo_epi8(r, r), r1 = _mm_unpackhi_epi8(r, r);
        store16(out + 16 * j, _mm_unpacklo_epi64(b0, r0));
        store16(out + 16 * j + 16, _mm_unpackhi_epi64(b0, r0));
        store16(out + 16 * j + 32, _mm_unpacklo_epi64(b1, r1));
        store16(out + 16 * j + 48, _mm_unpackhi_epi64(b1, r1));
    }
}

}  // namespace tlx
