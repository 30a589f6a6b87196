#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/sse2_ops.h"
#include "kernels/simd/uyvy_rgb32.h"

namespace tlx {

namespace simd {
namespace {

struct Sse2Words {
    __m128i lumaWeight;    // coef[0][1], all rows
    __m128i cbWeights;     // (coef[0][0], 0) per pair: blue
    __m128i greenWeights;  // (coef[1][0], coef[1][2]) per pair
    __m128i crWeights;     // (0, coef[2][2]) per pair: red
    __m128i lumaPre;       // p1 = preOffset[1] >> 7
    __m128i chromaPre;     // (p0, p2) per pair
    __m128i post[3];       // postOffset[r], eight times
    __m128i alpha;         // alphaFill, eight words
};

// Loop variants, chosen once per call: post words added (studio-range
// destinations) or a rounding half in their place; aligned or unaligned
// memory.
template <bool Post, bool Aligned>
struct Variant {
    static constexpr bool post = Post;
    static constexpr bool aligned = Aligned;
};

// The 32-bit sums of one output row for 8 pixels (two registers of four) as
// eight words: with post words ((S >> 9) saturated + post) >> 4, otherwise
// ((S + 4096) >> 13) saturated, the 4096 already in S (chromaTerms).
template <class V>
TLX_SIMD_INLINE __m128i rowWords(__m128i s0, __m128i s1, __m128i post) {
    if constexpr (V::post) {
        const __m128i t = _mm_packs_epi32(_mm_srai_epi32(s0, 9), _mm_srai_epi32(s1, 9));
        return _mm_srai_epi16(_mm_add_epi16(t, post), 4);
    } else {
        return _mm_packs_epi32(_mm_srai_epi32(s0, 13), _mm_srai_epi32(s1, 13));
    }
}

// A row's chroma terms, one per pair. Without post words each takes the
// half that the full-range post words carry (0.5 x 16 = 8, 4096 before the
// shift): without it every byte would be floored, and studio white would
// come out 254. Added once per pair, it is the same sum as added per pixel.
template <class V>
TLX_SIMD_INLINE __m128i chromaTerms(__m128i chroma, __m128i weights) {
    const __m128i t = _mm_madd_epi16(chroma, weights);
    if constexpr (V::post)
        return t;
    else
        return _mm_add_epi32(t, _mm_set1_epi32(4096));
}

// Eight pixels (32 bytes B, G, R, A) from 16 source bytes (four pair words).
template <class V>
TLX_SIMD_INLINE void convert8(__m128i v, const Sse2Words& c, __m128i& out0, __m128i& out1) {
    const __m128i luma = _mm_add_epi16(_mm_srli_epi16(v, 8), c.lumaPre);
    const __m128i chroma = _mm_add_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), c.chromaPre);
    // Exact 32-bit products of each luma word, pixels 0..3 and 4..7.
    const __m128i lo = _mm_mullo_epi16(luma, c.lumaWeight);
    const __m128i hi = _mm_mulhi_epi16(luma, c.lumaWeight);
    const __m128i l0 = _mm_unpacklo_epi16(lo, hi);
    const __m128i l1 = _mm_unpackhi_epi16(lo, hi);
    // Chroma products once per pair, then repeated for the pair's two pixels.
    const __m128i b = chromaTerms<V>(chroma, c.cbWeights);
    const __m128i g = chromaTerms<V>(chroma, c.greenWeights);
    const __m128i r = chromaTerms<V>(chroma, c.crWeights);
    const __m128i blue = rowWords<V>(_mm_add_epi32(l0, _mm_unpacklo_epi32(b, b)),
                                     _mm_add_epi32(l1, _mm_unpackhi_epi32(b, b)), c.post[0]);
    const __m128i green = rowWords<V>(_mm_add_epi32(l0, _mm_unpacklo_epi32(g, g)),
                                      _mm_add_epi32(l1, _mm_unpackhi_epi32(g, g)), c.post[1]);
    const __m128i red = rowWords<V>(_mm_add_epi32(l0, _mm_unpacklo_epi32(r, r)),
                                    _mm_add_epi32(l1, _mm_unpackhi_epi32(r, r)), c.post[2]);
    // B0..B7 R0..R7 and G0..G7 with eight alphaFill bytes, interleaved
    // into pixels.
    const __m128i br = _mm_packus_epi16(blue, red);
    const __m128i ga = _mm_packus_epi16(green, c.alpha);
    const __m128i bg = _mm_unpacklo_epi8(br, ga);
    const __m128i ra = _mm_unpackhi_epi8(br, ga);
    out0 = _mm_unpacklo_epi16(bg, ra);
    out1 = _mm_unpackhi_epi16(bg, ra);
}

template <class V>
__attribute__((target("sse2"))) void convertRows(const uint8_t* src, uint8_t* dst, int32_t width,
                                                 uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                                 const KernelCoefs& k, uint8_t alphaFill) {
    const int16_t p0 = int16_t(k.preOffset[0] >> 7);
    const int16_t p1 = int16_t(k.preOffset[1] >> 7);
    const int16_t p2 = int16_t(k.preOffset[2] >> 7);
    const Sse2Words c{
        _mm_set1_epi16(k.coef[0][1]),
        _mm_set1_epi32(int32_t(uint16_t(k.coef[0][0]))),
        _mm_set1_epi32(
            int32_t(uint32_t(uint16_t(k.coef[1][0])) | uint32_t(uint16_t(k.coef[1][2])) << 16)),
        _mm_set1_epi32(int32_t(uint32_t(uint16_t(k.coef[2][2])) << 16)),
        _mm_set1_epi16(p1),
        _mm_set1_epi32(int32_t(uint32_t(uint16_t(p0)) | uint32_t(uint16_t(p2)) << 16)),
        {_mm_set1_epi16(k.offsetPaired[1][0]), _mm_set1_epi16(k.offsetPaired[1][1]),
         _mm_set1_epi16(k.offsetPaired[1][2])},
        _mm_set1_epi16(alphaFill)};
    byStores([&](auto streamed) {
        forEachStoredLine<16, decltype(streamed)::value>(
            src, dst, width, lines, srcPitch, dstPitch, 4,
            [&](const uint8_t* in, uint8_t* out, int32_t x, const auto& stores) {
                const uint8_t* pairs = in + 2 * (ptrdiff_t)x;
                uint8_t* pixels = out + 4 * (ptrdiff_t)x;
                for (int i = 0; i < 2; ++i) {
                    __m128i lo, hi;
                    convert8<V>(load16<V::aligned>(pairs + 16 * i), c, lo, hi);
                    stores.put(pixels + 32 * i, lo);
                    stores.put(pixels + 32 * i + 16, hi);
                }
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                tailRowUyvyToRgb32(in, out, x0, width, alphaFill, k.matrix, k.offsets);
            });
    });
    _mm_sfence();
    _mm_empty();
}

}  // namespace
}  // namespace simd

void kernUyvyToRgb32Sse2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t alphaFill) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    const bool post = k.offsetPaired[1][0] > 8;
    const bool aligned = alignedTo16(src) && alignedTo16(dst) && multipleOf16(uint32_t(srcPitch)) &&
                         multipleOf16(uint32_t(dstPitch));
    const uint32_t n = countOf(lines);
    if (post && aligned)
        convertRows<Variant<true, true>>(src, dst, width, n, srcPitch, dstPitch, k, alphaFill);
    else if (post)
        convertRows<Variant<true, false>>(src, dst, width, n, srcPitch, dstPitch, k, alphaFill);
    else if (aligned)
        convertRows<Variant<false, true>>(src, dst, width, n, srcPitch, dstPitch, k, alphaFill);
    else
        convertRows<Variant<false, false>>(src, dst, width, n, srcPitch, dstPitch, k, alphaFill);
}

}  // namespace tlx
