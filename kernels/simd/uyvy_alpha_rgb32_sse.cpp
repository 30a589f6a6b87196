#include <xmmintrin.h>

#include "kernels/scalar/premultiplied.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/uyvy_alpha_rgb32.h"
#include "kernels/simd/uyvy_colour.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

// The samples (U, Y0, V, Y1) of one pair word, as words, un-premultiplied:
// ((c - base) x 255) x r in single precision, r the reciprocal estimate of
// the alpha each sample takes (rr: r0, r0, r0, r1), rounded as the thread's
// mode rounds (to nearest even unless the caller changed it), the base added
// back and the sum limited to 0..255. A quotient too large for a word
// saturates and still ends at 255.
TLX_SIMD_INLINE __m64 unpremultiplyPair(__m64 samples, __m128 rr) {
    const __m64 base = _mm_set_pi16(16, 128, 16, 128);
    const __m128 offsetFree = _mm_cvtpi16_ps(_mm_sub_pi16(samples, base));
    const __m128 q = _mm_mul_ps(_mm_mul_ps(offsetFree, _mm_set1_ps(255.0f)), rr);
    const __m64 v = _mm_adds_pi16(_mm_cvtps_pi16(q), base);
    return _mm_min_pi16(_mm_max_pi16(v, _mm_setzero_si64()), _mm_set1_pi16(255));
}

// Four pixels: two pair words q (8 bytes) with their four alpha bytes in the
// low half of a; 16 destination bytes.
TLX_SIMD_INLINE void convertHalf(__m64 q, __m64 a, uint8_t* out, const UyvyColourCoefs& c) {
    const __m64 zero = _mm_setzero_si64();
    const __m64 alphaWords = _mm_unpacklo_pi8(a, zero);
    const __m128 r = _mm_rcp_ps(_mm_cvtpi16_ps(_mm_max_pi16(alphaWords, _mm_set1_pi16(1))));
    const __m64 pair0 =
        unpremultiplyPair(_mm_unpacklo_pi8(q, zero), _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 0, 0, 0)));
    const __m64 pair1 =
        unpremultiplyPair(_mm_unpackhi_pi8(q, zero), _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 2, 2, 2)));
    __m64 alphas[4];
    pairAlphas(a, alphas);
    // 128 x sample, the lanes of the fixed-point colour.
    IntegerSse::store(
        out, _mm_or_si64(PlainMmx::clearByte3(colourPair<IntegerSse>(_mm_slli_pi16(pair0, 7), c)),
                         alphas[0]));
    IntegerSse::store(
        out + 8,
        _mm_or_si64(PlainMmx::clearByte3(colourPair<IntegerSse>(_mm_slli_pi16(pair1, 7), c)),
                    alphas[1]));
}

// The twin on pixels x0 to width - 1 of line y, at the line's exact address.
void twinLineEnd(const uint8_t* src, const uint8_t* alpha, uint8_t* dst, int32_t width, uint32_t y,
                 int32_t srcPitch, int32_t alphaPitch, int32_t dstPitch, int32_t x0,
                 const KernelCoefs& k) {
    kernUyvyAlphaToRgb32Unpremul(src + byteRowOffset(y, srcPitch) + 2 * (ptrdiff_t)x0,
                                 alpha + byteRowOffset(y, alphaPitch) + x0,
                                 dst + byteRowOffset(y, dstPitch) + 4 * (ptrdiff_t)x0, width - x0,
                                 1, srcPitch, alphaPitch, dstPitch, k.matrix, k.offsets);
}

__attribute__((target("sse"))) void convertRows(const uint8_t* src, const uint8_t* alpha,
                                                uint8_t* dst, int32_t width, uint32_t lines,
                                                int32_t srcPitch, int32_t alphaPitch,
                                                int32_t dstPitch, const KernelCoefs& k) {
    const UyvyColourCoefs c = uyvyColourCoefs(k);
    const int32_t x0 = groupEnd(width, 8);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        const uint8_t* a = alpha + byteRowOffset(y, alphaPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        for (int32_t x = 0; x < x0; x += 8) {
            const __m64 alphas = load64(a + x);
            const uint8_t* pairs = in + 2 * (ptrdiff_t)x;
            uint8_t* pixels = out + 4 * (ptrdiff_t)x;
            convertHalf(load64(pairs), alphas, pixels, c);
            convertHalf(load64(pairs + 8), _mm_srli_si64(alphas, 32), pixels + 16, c);
        }
        _mm_empty();
        if (x0 < width)
            twinLineEnd(src, alpha, dst, width, y, srcPitch, alphaPitch, dstPitch, x0, k);
    }
    IntegerSse::fence();
    _mm_empty();
}

// The loop at full width (x86-64): a step's eight pixels, their four pair
// words in one register and their reciprocals in two; the same products in
// single precision lane for lane, the samples then through the UYVY colour's
// eight-pixel form.
[[maybe_unused]] TLX_SIMD_INLINE __m128i unpremultiply8(__m128i samples, __m128 r0, __m128 r1) {
    const __m128i base = _mm_set_epi16(16, 128, 16, 128, 16, 128, 16, 128);
    const __m128i d = _mm_sub_epi16(samples, base);
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128 lo = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(d, d), 16));
    const __m128 hi = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(d, d), 16));
    const __m128i q = _mm_packs_epi32(_mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(lo, scale), r0)),
                                      _mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(hi, scale), r1)));
    const __m128i v = _mm_adds_epi16(q, base);
    return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

template <bool Streamed>
__attribute__((target("sse2"))) void convertRowsWide(const uint8_t* src, const uint8_t* alpha,
                                                     uint8_t* dst, int32_t width, uint32_t lines,
                                                     int32_t srcPitch, int32_t alphaPitch,
                                                     int32_t dstPitch, const KernelCoefs& k) {
    const UyvyColourWide c = uyvyColourWide(k);
    const __m128i zero = _mm_setzero_si128();
    const int32_t x0 = groupEnd(width, 8);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        const uint8_t* a = alpha + byteRowOffset(y, alphaPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        const LineStores<Streamed> stores(out, 4 * size_t(x0));
        for (int32_t x = 0; x < x0; x += 8) {
            const __m128i alphas = loadLow64(a + x);
            const __m128i alphaWords =
                _mm_max_epi16(_mm_unpacklo_epi8(alphas, zero), _mm_set1_epi16(1));
            const __m128 r0 = _mm_rcp_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(alphaWords, zero)));
            const __m128 r1 = _mm_rcp_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(alphaWords, zero)));
            const auto rr = [](__m128 r, bool second) {
                return second ? _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 2, 2, 2))
                              : _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 0, 0, 0));
            };
            const __m128i q = load128(in + 2 * (ptrdiff_t)x);
            const __m128i lo =
                unpremultiply8(_mm_unpacklo_epi8(q, zero), rr(r0, false), rr(r0, true));
            const __m128i hi =
                unpremultiply8(_mm_unpackhi_epi8(q, zero), rr(r1, false), rr(r1, true));
            __m128i words[3], p0, p1;
            colourWords8(_mm_packus_epi16(lo, hi), c, words);
            pixels8(words, alphas, p0, p1);
            stores.put(out + 4 * (ptrdiff_t)x, p0);
            stores.put(out + 4 * (ptrdiff_t)x + 16, p1);
        }
        if (x0 < width)
            twinLineEnd(src, alpha, dst, width, y, srcPitch, alphaPitch, dstPitch, x0, k);
    }
    if constexpr (Streamed) _mm_sfence();
}

}  // namespace
}  // namespace simd

void kernUyvyAlphaToRgb32UnpremulSse(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                     int32_t width, int32_t lines, int32_t srcPitch,
                                     int32_t srcAlphaPitch, int32_t dstPitch, KernelCoefs coefs,
                                     uint8_t useSse) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    const uint32_t n = countOf(lines);
    if (useSse) {
        if constexpr (kWideLoops) {
            if (wideLoopsEnabled()) {
                byStores([&](auto streamed) {
                    convertRowsWide<decltype(streamed)::value>(
                        src, srcAlpha, dst, width, n, srcPitch, srcAlphaPitch, dstPitch, k);
                });
                return;
            }
        }
        convertRows(src, srcAlpha, dst, width, n, srcPitch, srcAlphaPitch, dstPitch, k);
        return;
    }
    for (uint32_t y = 0; y < n; ++y)
        twinLineEnd(src, srcAlpha, dst, width, y, srcPitch, srcAlphaPitch, dstPitch, 0, k);
    _mm_empty();
}

}  // namespace tlx
