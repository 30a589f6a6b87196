#include "kernels/simd/yuva32_luma_uyvy_alpha.h"

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb_yuv422_steps.h"
#include "kernels/simd/simd_frame.h"

namespace tlx {

namespace simd {
namespace {

// The pair words of pixels 0, 1 (in q01) and 2, 3 (in q23), each pixel
// (Y, Cb, Cr, A): the even pixel's Y and Cb swap places (both bytes of each
// 16-bit word swapped, the upper word then cleared), its Cr stays in byte 2,
// and the odd pixel's Y goes to byte 3.
TLX_SIMD_INLINE __m64 pairWords(__m64 q01, __m64 q23) {
    const __m64 even = _mm_unpacklo_pi32(q01, q23);
    const __m64 odd = _mm_unpackhi_pi32(q01, q23);
    const __m64 swapped = _mm_or_si64(_mm_slli_pi16(even, 8), _mm_srli_pi16(even, 8));
    return _mm_or_si64(_mm_or_si64(_mm_and_si64(swapped, _mm_set1_pi32(0x0000FFFF)),
                                   _mm_and_si64(even, _mm_set1_pi32(0x00FF0000))),
                       _mm_slli_pi32(odd, 24));
}

// The same at full width: the four pair words of the eight pixels of v0, v1.
[[maybe_unused]] TLX_SIMD_INLINE __m128i pairWords(__m128i v0, __m128i v1) {
    const __m128 a = _mm_castsi128_ps(v0), b = _mm_castsi128_ps(v1);
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i swapped = _mm_or_si128(_mm_slli_epi16(even, 8), _mm_srli_epi16(even, 8));
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(swapped, _mm_set1_epi32(0x0000FFFF)),
                                     _mm_and_si128(even, _mm_set1_epi32(0x00FF0000))),
                        _mm_slli_epi32(odd, 24));
}

// Pixels x0 to width - 1 one at a time: an even pixel gives bytes 0 to 2 of
// its pair word, an odd one byte 3.
void finishLine(const uint8_t* in, uint8_t* out, uint8_t* alpha, int32_t x0, int32_t width) {
    for (int32_t x = x0; x < width; ++x) {
        const uint8_t* p = in + 4 * (ptrdiff_t)x;
        uint8_t* unit = out + 4 * (ptrdiff_t)(x >> 1);
        if (x & 1) {
            unit[3] = p[0];
        } else {
            unit[0] = p[1];
            unit[1] = p[0];
            unit[2] = p[2];
        }
        alpha[x] = p[3];
    }
}

template <class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, uint8_t* dst, uint8_t* alpha, int32_t width,
                                 uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                 int32_t alphaPitch) {
    const int32_t x0 = groupEnd(width, 8);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        uint8_t* a = alpha + byteRowOffset(y, alphaPitch);
        if constexpr (Ops::kWide) {
            // Full width (x86-64): two steps per iteration, a last odd one alone.
            const LineStoresOf<Ops> stores(out, 2 * size_t(x0));
            const LineStoresOf<Ops> alphaStores(a, size_t(x0) / 16 * 16);
            for (int32_t x = 0; x < x0; x += 16) {
                const bool two = x0 - x >= 16;
                const uint8_t* pixels = in + 4 * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(pixels, 32));
                __m128i q[4] = {load128(pixels), load128(pixels + 16), _mm_setzero_si128(),
                                _mm_setzero_si128()};
                stores.put(out + 2 * (ptrdiff_t)x, pairWords(q[0], q[1]));
                if (two) {
                    q[2] = load128(pixels + 32);
                    q[3] = load128(pixels + 48);
                    stores.put(out + 2 * (ptrdiff_t)x + 16, pairWords(q[2], q[3]));
                    alphaStores.put(a + x, alphaBytes16(q));
                } else {
                    storeLow64(a + x, alphaBytes16(q));
                }
            }
        } else {
            for (int32_t x = 0; x < x0; x += 8) {
                const uint8_t* pixels = in + 4 * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(pixels, 32));
                __m64 q[4];
                for (int i = 0; i < 4; ++i) q[i] = load64(pixels + 8 * i);
                Ops::store(out + 2 * (ptrdiff_t)x, pairWords(q[0], q[1]));
                Ops::store(out + 2 * (ptrdiff_t)x + 8, pairWords(q[2], q[3]));
                Ops::store(a + x, alphaBytes8(q));
            }
        }
        finishLine(in, out, a, x0, width);
    }
    Ops::fence();
    _mm_empty();
}

struct Yuva32LumaToUyvyAlpha {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Ops>(a...);
    }
};

}  // namespace
}  // namespace simd

void kernYuva32LumaToUyvyAlphaMmx(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha,
                                  int32_t width, int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                  int32_t dstAlphaPitch, uint8_t useMmxExt) {
    using namespace simd;
    runWideLoopCopy<Yuva32LumaToUyvyAlpha>(useMmxExt, src, dst, dstAlpha, width, countOf(lines),
                                           srcPitch, dstPitch, dstAlphaPitch);
}

}  // namespace tlx
