#include "kernels/simd/call_settings.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/sse2_ops.h"
#include "kernels/simd/yuva32_uyvy.h"

namespace tlx {

namespace simd {
namespace {

// Pixels x0 (even) to width - 1 of one line, pair by pair: (Y, Cb, Cr, A)
// from the pair word and each pixel's own alpha byte; an odd last pixel
// takes Y0.
void lumaFirstPairs(const uint8_t* in, const uint8_t* alpha, uint8_t* out, int32_t x0,
                    int32_t width) {
    for (int32_t x = x0; x < width; x += 2) {
        const uint8_t* pair = in + 2 * (ptrdiff_t)x;
        uint8_t* p = out + 4 * (ptrdiff_t)x;
        p[0] = pair[1];
        p[1] = pair[0];
        p[2] = pair[2];
        p[3] = alpha[x];
        if (x + 1 < width) {
            p[4] = pair[3];
            p[5] = pair[0];
            p[6] = pair[2];
            p[7] = alpha[x + 1];
        }
    }
}

// The words (Cb, Y0, Cr, Y1) of one pair word, twice, as its two pixels'
// (Y0, Cb, Cr, Cb) and (Y1, Cb, Cr, Cb).
__attribute__((target("sse2"))) inline __m128i lumaFirstOrder(__m128i w) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, _MM_SHUFFLE(0, 2, 0, 1)),
                               _MM_SHUFFLE(0, 2, 0, 3));
}

// Four pixels from two pair words, each duplicated (PSHUFD): packed, byte 3
// cleared for the alpha.
__attribute__((target("sse2"))) inline __m128i lumaFirstQuad(__m128i doubled) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = lumaFirstOrder(_mm_unpacklo_epi8(doubled, zero));
    const __m128i second = lumaFirstOrder(_mm_unpackhi_epi8(doubled, zero));
    return _mm_and_si128(_mm_packus_epi16(first, second), _mm_set1_epi32(0x00FFFFFF));
}

// Eight pixels from four pair words w (Cb, Y0, Cr, Y1) by masks and shifts
// within each word, the alpha bytes of pixels 0-3 and 4-7 in byte 3 of a03,
// a47: the bytes of each 16-bit half swapped give (Y0, Cb, Y1, Cr), from
// which the even pixel keeps its low half, the odd one Cb; Cr stays.
__attribute__((target("sse2"))) inline void lumaFirstEight(__m128i w, __m128i a03, __m128i a47,
                                                           uint8_t* o) {
    const __m128i swapped = _mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8));
    const __m128i cr = _mm_and_si128(w, _mm_set1_epi32(0x00FF0000));
    const __m128i even = _mm_or_si128(_mm_and_si128(swapped, _mm_set1_epi32(0x0000FFFF)), cr);
    const __m128i odd = _mm_or_si128(
        _mm_or_si128(_mm_srli_epi32(w, 24), _mm_and_si128(swapped, _mm_set1_epi32(0x0000FF00))),
        cr);
    _mm_store_si128(reinterpret_cast<__m128i*>(o),
                    _mm_or_si128(_mm_unpacklo_epi32(even, odd), a03));
    _mm_store_si128(reinterpret_cast<__m128i*>(o + 16),
                    _mm_or_si128(_mm_unpackhi_epi32(even, odd), a47));
}

// Masks: the form above (fewer shuffles, the shuffle unit bounds the loop);
// else each pair word duplicated and reordered by word shuffles, the form
// the test seam for the one-group loops keeps as its reference.
template <bool Masks>
__attribute__((target("sse2"))) void lumaFirstRowsSse2(const uint8_t* src, const uint8_t* alpha,
                                                       uint8_t* dst, int32_t width, uint32_t lines,
                                                       int32_t srcPitch, int32_t alphaPitch,
                                                       int32_t dstPitch) {
    const int32_t x0 = groupEnd(width, 8);
    const __m128i zero = _mm_setzero_si128();
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        const uint8_t* a = alpha + byteRowOffset(y, alphaPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        for (int32_t x = 0; x < x0; x += 8) {
            const __m128i pairs = load16<true>(in + 2 * (ptrdiff_t)x);
            if constexpr (Masks) {
                const __m128i high = _mm_unpacklo_epi8(
                    zero, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + x)));
                lumaFirstEight(pairs, _mm_unpacklo_epi16(zero, high),
                               _mm_unpackhi_epi16(zero, high), out + 4 * (ptrdiff_t)x);
                continue;
            }
            __m128i alphas = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + x));
            alphas = _mm_unpacklo_epi8(alphas, zero);
            const __m128i a03 = _mm_slli_epi32(_mm_unpacklo_epi16(alphas, zero), 24);
            const __m128i a47 = _mm_slli_epi32(_mm_unpackhi_epi16(alphas, zero), 24);
            uint8_t* o = out + 4 * (ptrdiff_t)x;
            _mm_store_si128(
                reinterpret_cast<__m128i*>(o),
                _mm_or_si128(lumaFirstQuad(_mm_shuffle_epi32(pairs, _MM_SHUFFLE(1, 1, 0, 0))),
                             a03));
            _mm_store_si128(
                reinterpret_cast<__m128i*>(o + 16),
                _mm_or_si128(lumaFirstQuad(_mm_shuffle_epi32(pairs, _MM_SHUFFLE(3, 3, 2, 2))),
                             a47));
        }
        // The steps never reach past the line: the rest goes pair by pair.
        lumaFirstPairs(in, a, out, x0, width);
    }
}

}  // namespace
}  // namespace simd

void kernUyvyAlphaToYuva32LumaSse2(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                   int32_t width, int32_t lines, int32_t srcPitch,
                                   int32_t srcAlphaPitch, int32_t dstPitch, uint8_t useSse2) {
    using namespace simd;
    const uint32_t n = countOf(lines);
    // A bottom-up source (negative pitch) never takes the SSE2 steps.
    const bool sse2 = useSse2 && planesAligned(src, dst, srcPitch, dstPitch) &&
                      int64_t(srcPitch) >= 2 * ((int64_t(width) + 7) / 8 * 8);
    if (sse2) {
        if (wideLoopsEnabled())
            lumaFirstRowsSse2<true>(src, srcAlpha, dst, width, n, srcPitch, srcAlphaPitch,
                                    dstPitch);
        else
            lumaFirstRowsSse2<false>(src, srcAlpha, dst, width, n, srcPitch, srcAlphaPitch,
                                     dstPitch);
        return;
    }
    for (uint32_t y = 0; y < n; ++y)
        lumaFirstPairs(src + byteRowOffset(y, srcPitch), srcAlpha + byteRowOffset(y, srcAlphaPitch),
                       dst + byteRowOffset(y, dstPitch), 0, width);
}

}  // namespace tlx
