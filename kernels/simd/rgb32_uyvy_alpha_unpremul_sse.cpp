#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/scalar/premultiplied.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb32_uyvy_alpha_unpremul.h"
#include "kernels/simd/rgb32_uyvy_words.h"
#include "kernels/simd/rgb_yuv422_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

using scalar::byteOf;

struct Words {
    Yuv422Rows rows;  // pre (P0, P1, P2, P1)
    __m64 post;       // (Q0, Q1, Q2, Q1)
};

// One pixel's words (B, G, R, A) un-premultiplied: (c x 255) x R(A) for the
// colour and (A x 1) x R(1) for alpha, converted in the current rounding
// mode; the reciprocal of 0 is infinite, so alpha 0 converts to the integer
// indefinite value, which saturates to colour 0.
__attribute__((target("sse"))) TLX_SIMD_INLINE __m128 unpremultiplied(__m64 px) {
    const __m128 v = _mm_cvtpi32x2_ps(_mm_unpacklo_pi16(px, _mm_setzero_si64()),
                                      _mm_unpackhi_pi16(px, _mm_setzero_si64()));
    // (R, 1, A, 1), then (A, A, A, 1).
    const __m128 high = _mm_unpackhi_ps(v, _mm_set1_ps(1.0f));
    const __m128 divisor = _mm_shuffle_ps(v, high, _MM_SHUFFLE(3, 2, 3, 3));
    const __m128 scale = _mm_set_ps(1.0f, 255.0f, 255.0f, 255.0f);
    return _mm_mul_ps(_mm_mul_ps(v, scale), _mm_rcp_ps(divisor));
}

// Two pixels' quadword back to (B', G', R', A) words, each saturated to a
// signed word and then to a byte.
__attribute__((target("sse"))) TLX_SIMD_INLINE void unpremultiplyTwo(__m64 q, __m64& a, __m64& b) {
    const __m64 zero = _mm_setzero_si64();
    const __m128 fa = unpremultiplied(_mm_unpacklo_pi8(q, zero));
    const __m128 fb = unpremultiplied(_mm_unpackhi_pi8(q, zero));
    const __m64 wa = _mm_packs_pi32(_mm_cvtps_pi32(fa), _mm_cvtps_pi32(_mm_movehl_ps(fa, fa)));
    const __m64 wb = _mm_packs_pi32(_mm_cvtps_pi32(fb), _mm_cvtps_pi32(_mm_movehl_ps(fb, fb)));
    const __m64 bytes = _mm_packs_pu16(wa, wb);
    a = _mm_unpacklo_pi8(bytes, zero);
    b = _mm_unpackhi_pi8(bytes, zero);
}

// The pair word of pixels a and b: luma of each with the pre words, Cb and
// Cr from the plain sums of the two, the post words added.
__attribute__((target("sse"))) TLX_SIMD_INLINE __m64 pairWords(__m64 a, __m64 b, const Words& w) {
    // (Cb, Cr) and (Y0, Y1) interleaved into (Cb, Y0, Cr, Y1).
    const __m64 words = _mm_packs_pi32(pairChroma(a, b, w.rows), pairLuma(a, b, w.rows));
    return _mm_add_pi16(_mm_shuffle_pi16(words, _MM_SHUFFLE(3, 1, 2, 0)), w.post);
}

// The rest of a line from pixel x0, in double precision: pairs while two
// pixels remain, then an odd last pixel with its own chroma.
void lineEnd(const uint8_t* in, uint8_t* out, uint8_t* alpha, int32_t x0, int32_t width,
             const KernelCoefs& k) {
    const auto convert = [&](int32_t x) {
        const uint32_t p = scalar::load32(in + 4 * (ptrdiff_t)x);
        const uint8_t a = uint8_t(byteOf(p, 3));
        alpha[x] = a;
        const uint32_t straight =
            scalar::packPixel(scalar::unpremultiplyRgbExact(uint8_t(byteOf(p, 0)), a),
                              scalar::unpremultiplyRgbExact(uint8_t(byteOf(p, 1)), a),
                              scalar::unpremultiplyRgbExact(uint8_t(byteOf(p, 2)), a), a);
        return tailPixelOffsetInner(straight, k.matrix, k.offsets);
    };
    int32_t x = x0;
    for (; x + 2 <= width; x += 2) {
        const uint32_t p = convert(x), q = convert(x + 1);
        scalar::store32(out + 2 * (ptrdiff_t)x,
                        scalar::packPixel((byteOf(p, 0) + byteOf(q, 0)) >> 1, byteOf(p, 1),
                                          (byteOf(p, 2) + byteOf(q, 2)) >> 1, byteOf(q, 1)));
    }
    if (x < width) {
        const uint32_t p = convert(x);
        uint8_t* word = out + 2 * (ptrdiff_t)x;
        word[0] = uint8_t(byteOf(p, 0));
        word[1] = uint8_t(byteOf(p, 1));
        word[2] = uint8_t(byteOf(p, 2));
    }
}

// 8 pixels per step: four source quadwords (the next step's prefetched),
// then two UYVY quadwords and one of alpha bytes, stored non-temporally.
__attribute__((target("sse"), noinline)) void convertRows(const uint8_t* src, uint8_t* dst,
                                                          uint8_t* dstAlpha, int32_t width,
                                                          uint32_t lines, int32_t srcPitch,
                                                          int32_t dstPitch, int32_t dstAlphaPitch,
                                                          const KernelCoefs& k,
                                                          const UyvyOffsetWords& offsets) {
    const Words w{
        {loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2]), loadWords(offsets.pre)},
        loadWords(offsets.post)};
    const int32_t x0 = groupEnd(width, 8);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        uint8_t* alpha = dstAlpha + byteRowOffset(y, dstAlphaPitch);
        for (int32_t x = 0; x < x0; x += 8) {
            const uint8_t* p = in + 4 * (ptrdiff_t)x;
            IntegerSse::prefetch(prefetchAddress(p, 32));
            __m64 q[4];
            for (int i = 0; i < 4; ++i) q[i] = load64(p + 8 * i);
            __m64 px[8];
            for (int i = 0; i < 4; ++i) unpremultiplyTwo(q[i], px[2 * i], px[2 * i + 1]);
            for (int i = 0; i < 2; ++i) {
                const __m64 words = _mm_packs_pu16(pairWords(px[4 * i], px[4 * i + 1], w),
                                                   pairWords(px[4 * i + 2], px[4 * i + 3], w));
                IntegerSse::store(out + 2 * (ptrdiff_t)x + 8 * i, IntegerSse::limit1To254(words));
            }
            IntegerSse::store(alpha + x, alphaBytes8(q));
        }
        _mm_empty();
        lineEnd(in, out, alpha, x0, width, k);
    }
    IntegerSse::fence();
    _mm_empty();
}

// The loop at full width (x86-64): the same single-precision products pixel
// by pixel, the integer steps four pixels per register.
__attribute__((target("sse2"))) TLX_SIMD_INLINE __m128 unpremultiplied(__m128i words) {
    const __m128 v = _mm_cvtepi32_ps(words);
    const __m128 high = _mm_unpackhi_ps(v, _mm_set1_ps(1.0f));
    const __m128 divisor = _mm_shuffle_ps(v, high, _MM_SHUFFLE(3, 2, 3, 3));
    const __m128 scale = _mm_set_ps(1.0f, 255.0f, 255.0f, 255.0f);
    return _mm_mul_ps(_mm_mul_ps(v, scale), _mm_rcp_ps(divisor));
}

// Four pixels' bytes un-premultiplied.
[[maybe_unused]] __attribute__((target("sse2"))) TLX_SIMD_INLINE __m128i
unpremultiplyFour(__m128i q) {
    const __m128i zero = _mm_setzero_si128();
    __m128i words[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i px = h ? _mm_unpackhi_epi8(q, zero) : _mm_unpacklo_epi8(q, zero);
        const __m128i a = _mm_cvtps_epi32(unpremultiplied(_mm_unpacklo_epi16(px, zero)));
        const __m128i b = _mm_cvtps_epi32(unpremultiplied(_mm_unpackhi_epi16(px, zero)));
        words[h] = _mm_packs_epi32(a, b);
    }
    return _mm_packus_epi16(words[0], words[1]);
}

template <bool Streamed>
__attribute__((target("sse2"), noinline)) void convertRowsWide(
    const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha, int32_t width, uint32_t lines,
    int32_t srcPitch, int32_t dstPitch, int32_t dstAlphaPitch, const KernelCoefs& k,
    const UyvyOffsetWords& offsets) {
    using Ops = IntegerSseWide<Streamed>;
    const Yuv422RowsWide rows = wideRows(k.coef, offsets.pre);
    const __m128i post = wordsTwice(offsets.post);
    const int32_t x0 = groupEnd(width, 8);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        uint8_t* alpha = dstAlpha + byteRowOffset(y, dstAlphaPitch);
        const typename Ops::Stores stores(out, 2 * size_t(x0));
        for (int32_t x = 0; x < x0; x += 8) {
            const uint8_t* p = in + 4 * (ptrdiff_t)x;
            Ops::prefetch(prefetchAddress(p, 32));
            __m128i q[4] = {load128(p), load128(p + 16), _mm_setzero_si128(), _mm_setzero_si128()};
            stores.put(out + 2 * (ptrdiff_t)x,
                       Ops::limit1To254(pairBytes<UyvyWordOrder>(
                           unpremultiplyFour(q[0]), unpremultiplyFour(q[1]), rows, post)));
            storeLow64(alpha + x, alphaBytes16(q));
        }
        lineEnd(in, out, alpha, x0, width, k);
    }
    Ops::fence();
}

}  // namespace
}  // namespace simd

void kernRgb32ToUyvyAlphaUnpremulSse(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha,
                                     int32_t width, int32_t lines, int32_t srcPitch,
                                     int32_t dstPitch, int32_t dstAlphaPitch, KernelCoefs coefs,
                                     uint8_t useSse) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    const uint32_t n = countOf(lines);
    if (!useSse) {
        // The twin steps source lines by whole words: one line at a time,
        // each at its own address.
        for (uint32_t y = 0; y < n; ++y)
            kernRgb32ToUyvyAlphaUnpremul(
                src + byteRowOffset(y, srcPitch), dst + byteRowOffset(y, dstPitch),
                dstAlpha + byteRowOffset(y, dstAlphaPitch), width, 1, 0, 0, 0, k.matrix, k.offsets);
        return;
    }
    const UyvyOffsetWords offsets = uyvyOffsetWords(k);
    if constexpr (kWideLoops) {
        if (wideLoopsEnabled()) {
            byStores([&](auto streamed) {
                convertRowsWide<decltype(streamed)::value>(src, dst, dstAlpha, width, n, srcPitch,
                                                           dstPitch, dstAlphaPitch, k, offsets);
            });
            return;
        }
    }
    convertRows(src, dst, dstAlpha, width, n, srcPitch, dstPitch, dstAlphaPitch, k, offsets);
}

}  // namespace tlx
