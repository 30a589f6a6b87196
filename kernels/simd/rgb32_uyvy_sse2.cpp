#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd/rgb32_uyvy_words.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx {

namespace simd {
namespace {

struct UyvyPairedRows {
    __m128i cb, y, cr;  // coefPaired rows 0, 1, 2: two pixels' (B, G, R, A) weights
    __m128i pre;        // (P0, P1, P2, P1) twice
    __m128i post;       // (Q0, Q1, Q2, Q1) twice
};

// Loop copies, chosen once per call: aligned or unaligned source loads, and
// with or without the pre-word additions (without only when they are 0).
template <bool Aligned, bool Pre>
struct Variant {
    static constexpr bool aligned = Aligned;
    static constexpr bool pre = Pre;
};

// [x0 + x1, x2 + x3, y0 + y1, y2 + y3]: the pmaddwd partial sums of two
// registers of two pixels each, added per pixel.
TLX_SIMD_INLINE __m128i pixelSums(__m128i x, __m128i y) {
    const __m128i even = _mm_unpacklo_epi32(x, y);  // x0 y0 x1 y1
    const __m128i odd = _mm_unpackhi_epi32(x, y);   // x2 y2 x3 y3
    const __m128i s = _mm_add_epi32(_mm_unpacklo_epi64(even, odd), _mm_unpackhi_epi64(even, odd));
    return _mm_shuffle_epi32(s, _MM_SHUFFLE(3, 1, 2, 0));  // x0+x1 ... in pixel order
}

template <int Shift>
TLX_SIMD_INLINE __m128i roundShift(__m128i s) {
    return _mm_srai_epi32(_mm_add_epi32(s, _mm_set1_epi32(1 << (Shift - 1))), Shift);
}

// Four pixels (16 source bytes): Y of each as 32-bit lanes, and of each of
// the two pairs (Cb, Cr) as 32-bit lanes: [Cb0, Cr0, Cb1, Cr1].
template <class V>
TLX_SIMD_INLINE void convert4(__m128i v, const UyvyPairedRows& r, __m128i& luma, __m128i& chroma) {
    const __m128i zero = _mm_setzero_si128();
    __m128i ab = _mm_unpacklo_epi8(v, zero);
    __m128i cd = _mm_unpackhi_epi8(v, zero);
    if constexpr (V::pre) {
        ab = _mm_add_epi16(ab, r.pre);
        cd = _mm_add_epi16(cd, r.pre);
    }
    luma = roundShift<13>(pixelSums(_mm_madd_epi16(ab, r.y), _mm_madd_epi16(cd, r.y)));
    // Each pair's sums, its pre words included once per pixel.
    const __m128i sums = _mm_unpacklo_epi64(_mm_add_epi16(ab, _mm_srli_si128(ab, 8)),
                                            _mm_add_epi16(cd, _mm_srli_si128(cd, 8)));
    const __m128i cb = _mm_madd_epi16(sums, r.cb);  // pair 0: 2 partial sums, pair 1: 2
    const __m128i cr = _mm_madd_epi16(sums, r.cr);
    const __m128i x = _mm_unpacklo_epi32(cb, cr);  // Cb0a Cr0a Cb0b Cr0b
    const __m128i y = _mm_unpackhi_epi32(cb, cr);  // Cb1a Cr1a Cb1b Cr1b
    chroma = roundShift<14>(_mm_add_epi32(_mm_unpacklo_epi64(x, y), _mm_unpackhi_epi64(x, y)));
}

// Eight pixels, two loads: four pair words, saturated words then bytes.
template <class V>
TLX_SIMD_INLINE __m128i convert8(__m128i v0, __m128i v1, const UyvyPairedRows& r) {
    __m128i y0, c0, y1, c1;
    convert4<V>(v0, r, y0, c0);
    convert4<V>(v1, r, y1, c1);
    const __m128i luma = _mm_packs_epi32(y0, y1);
    const __m128i chroma = _mm_packs_epi32(c0, c1);  // Cb, Cr of pairs 0 to 3
    const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi16(chroma, luma), r.post);
    const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi16(chroma, luma), r.post);
    return _mm_packus_epi16(lo, hi);
}

template <class V>
__attribute__((target("sse2"))) void convertRows(const uint8_t* src, uint8_t* dst, int32_t width,
                                                 uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                                 const KernelCoefs& k,
                                                 const UyvyOffsetWords& words) {
    const auto paired = [](const int16_t w[4]) {
        return _mm_set_epi16(w[3], w[2], w[1], w[0], w[3], w[2], w[1], w[0]);
    };
    const UyvyPairedRows r{_mm_load_si128(reinterpret_cast<const __m128i*>(k.coefPaired[0])),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(k.coefPaired[1])),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(k.coefPaired[2])),
                           paired(words.pre), paired(words.post)};
    byStores([&](auto streamed) {
        forEachStoredLine<16, decltype(streamed)::value>(
            src, dst, width, lines, srcPitch, dstPitch, 2,
            [&](const uint8_t* in, uint8_t* out, int32_t x, const auto& stores) {
                const uint8_t* pixels = in + 4 * (ptrdiff_t)x;
                uint8_t* pairs = out + 2 * (ptrdiff_t)x;
                for (int i = 0; i < 2; ++i)
                    stores.put(pairs + 16 * i,
                               convert8<V>(load16<V::aligned>(pixels + 32 * i),
                                           load16<V::aligned>(pixels + 32 * i + 16), r));
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                tailRowRgb32ToUyvy(in, out, x0, width, k.matrix, k.offsets);
            });
    });
    _mm_sfence();
    _mm_empty();
}

}  // namespace
}  // namespace simd

void kernRgb32ToUyvySse2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    const UyvyOffsetWords words = uyvyOffsetWords(k);
    const bool aligned = alignedTo16(src) && multipleOf16(uint32_t(srcPitch));
    const bool pre = words.pre[0] != 0 || words.pre[1] != 0 || words.pre[2] != 0;
    const uint32_t n = countOf(lines);
    if (aligned && pre)
        convertRows<Variant<true, true>>(src, dst, width, n, srcPitch, dstPitch, k, words);
    else if (aligned)
        convertRows<Variant<true, false>>(src, dst, width, n, srcPitch, dstPitch, k, words);
    else if (pre)
        convertRows<Variant<false, true>>(src, dst, width, n, srcPitch, dstPitch, k, words);
    else
        convertRows<Variant<false, false>>(src, dst, width, n, srcPitch, dstPitch, k, words);
}

}  // namespace tlx
