#include "kernels/simd/packed422_rgb.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx {

namespace simd {
namespace {

struct Sse2Words {
    __m128i lumaWeight;    // coef[0][1], all rows
    __m128i blueWeights;   // (coef[0][0], 0) per pair
    __m128i greenWeights;  // (coef[1][0], coef[1][2]) per pair
    __m128i redWeights;    // (0, coef[2][2]) per pair
    __m128i lumaPre;       // q1 = preOffset[1] >> 7
    __m128i chromaPre;     // (q0, q2) per pair
    __m128i post[3];       // the post word of row r, eight times
    __m128i alpha;         // alphaFill, eight words
};

// The source's byte order, the destination's pixel size, and the loop
// variant chosen once per call: aligned or unaligned memory.
template <bool Yuy2, int PixelBytes, bool Aligned>
struct Variant {
    static constexpr bool yuy2 = Yuy2;
    static constexpr int pixelBytes = PixelBytes;
    static constexpr bool aligned = Aligned;
};

// One output row for 8 pixels (two registers of four sums) as words:
// ((S >> 9) saturated + post) >> 4.
TLX_SIMD_INLINE __m128i rowWords(__m128i s0, __m128i s1, __m128i post) {
    const __m128i t = _mm_packs_epi32(_mm_srai_epi32(s0, 9), _mm_srai_epi32(s1, 9));
    return _mm_srai_epi16(_mm_add_epi16(t, post), 4);
}

// Eight pixels from 16 source bytes (four pair words) as two registers of
// four 32-bit pixels B, G, R, byte 3 (alphaFill for 32-bit pixels, 0 for
// 24-bit ones).
template <class V>
TLX_SIMD_INLINE void convert8(__m128i v, const Sse2Words& c, __m128i& out0, __m128i& out1) {
    const __m128i low = _mm_and_si128(v, _mm_set1_epi16(0x00FF)), high = _mm_srli_epi16(v, 8);
    const __m128i luma = _mm_add_epi16(V::yuy2 ? low : high, c.lumaPre);
    const __m128i chroma = _mm_add_epi16(V::yuy2 ? high : low, c.chromaPre);
    // Exact 32-bit luma products, pixels 0..3 and 4..7.
    const __m128i lo = _mm_mullo_epi16(luma, c.lumaWeight);
    const __m128i hi = _mm_mulhi_epi16(luma, c.lumaWeight);
    const __m128i l0 = _mm_unpacklo_epi16(lo, hi);
    const __m128i l1 = _mm_unpackhi_epi16(lo, hi);
    // Chroma products once per pair, shared by the pair's two pixels.
    const __m128i b = _mm_madd_epi16(chroma, c.blueWeights);
    const __m128i g = _mm_madd_epi16(chroma, c.greenWeights);
    const __m128i r = _mm_madd_epi16(chroma, c.redWeights);
    const __m128i blue = rowWords(_mm_add_epi32(l0, _mm_unpacklo_epi32(b, b)),
                                  _mm_add_epi32(l1, _mm_unpackhi_epi32(b, b)), c.post[0]);
    const __m128i green = rowWords(_mm_add_epi32(l0, _mm_unpacklo_epi32(g, g)),
                                   _mm_add_epi32(l1, _mm_unpackhi_epi32(g, g)), c.post[1]);
    const __m128i red = rowWords(_mm_add_epi32(l0, _mm_unpacklo_epi32(r, r)),
                                 _mm_add_epi32(l1, _mm_unpackhi_epi32(r, r)), c.post[2]);
    // B0..B7 R0..R7 and G0..G7 with eight bytes 3, interleaved into pixels.
    const __m128i br = _mm_packus_epi16(blue, red);
    const __m128i ga = _mm_packus_epi16(green, c.alpha);
    const __m128i bg = _mm_unpacklo_epi8(br, ga);
    const __m128i ra = _mm_unpackhi_epi8(br, ga);
    out0 = _mm_unpacklo_epi16(bg, ra);
    out1 = _mm_unpackhi_epi16(bg, ra);
}

// Four 32-bit pixels whose byte 3 is 0 to their twelve colour bytes, at the
// bottom: each 64-bit half closed up to six bytes, then the halves joined.
TLX_SIMD_INLINE __m128i pack12(__m128i p) {
    const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i t =
        _mm_or_si128(_mm_and_si128(p, first), _mm_srli_epi64(_mm_andnot_si128(first, p), 8));
    return _mm_or_si128(_mm_move_epi64(t), _mm_slli_si128(_mm_srli_si128(t, 8), 6));
}

// Sixteen pixels from the 32 bytes of eight pair words.
template <class V, class Stores>
TLX_SIMD_INLINE void convert16(const uint8_t* pairs, uint8_t* out, const Sse2Words& c,
                               const Stores& stores) {
    __m128i p[4];
    convert8<V>(load16<V::aligned>(pairs), c, p[0], p[1]);
    convert8<V>(load16<V::aligned>(pairs + 16), c, p[2], p[3]);
    if constexpr (V::pixelBytes == 4) {
        for (int i = 0; i < 4; ++i) stores.put(out + 16 * i, p[i]);
    } else {
        for (__m128i& v : p) v = pack12(v);
        stores.put(out, _mm_or_si128(p[0], _mm_slli_si128(p[1], 12)));
        stores.put(out + 16, _mm_or_si128(_mm_srli_si128(p[1], 4), _mm_slli_si128(p[2], 8)));
        stores.put(out + 32, _mm_or_si128(_mm_srli_si128(p[2], 8), _mm_slli_si128(p[3], 4)));
    }
}

template <class V>
__attribute__((target("sse2"))) void convertRows(const uint8_t* src, uint8_t* dst, int32_t width,
                                                 uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                                 const KernelCoefs& k, uint8_t alphaFill) {
    const int16_t q0 = int16_t(k.preOffset[0] >> 7);
    const int16_t q1 = int16_t(k.preOffset[1] >> 7);
    const int16_t q2 = int16_t(k.preOffset[2] >> 7);
    const auto pair = [](int16_t a, int16_t b) {
        return _mm_set1_epi32(int32_t(uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) << 16));
    };
    const Sse2Words c{_mm_set1_epi16(k.coef[0][1]),
                      pair(k.coef[0][0], 0),
                      pair(k.coef[1][0], k.coef[1][2]),
                      pair(0, k.coef[2][2]),
                      _mm_set1_epi16(q1),
                      pair(q0, q2),
                      {_mm_set1_epi16(k.offsetPaired[1][0]), _mm_set1_epi16(k.offsetPaired[1][1]),
                       _mm_set1_epi16(k.offsetPaired[1][2])},
                      _mm_set1_epi16(alphaFill)};
    byStores([&](auto streamed) {
        forEachStoredLine<16, decltype(streamed)::value>(
            src, dst, width, lines, srcPitch, dstPitch, V::pixelBytes,
            [&](const uint8_t* in, uint8_t* out, int32_t x, const auto& stores) {
                convert16<V>(in + 2 * (ptrdiff_t)x, out + V::pixelBytes * (ptrdiff_t)x, c, stores);
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                tailRowPacked422ToRgb(in, out, x0, width, V::yuy2, V::pixelBytes, alphaFill,
                                      k.matrix, k.offsets);
            });
    });
    _mm_sfence();
    _mm_empty();
}

template <bool Yuy2, int PixelBytes>
void convert(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines, int32_t srcPitch,
             int32_t dstPitch, const KernelCoefs& coefs, uint8_t alphaFill) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    const bool aligned = alignedTo16(src) && alignedTo16(dst) && multipleOf16(uint32_t(srcPitch)) &&
                         multipleOf16(uint32_t(dstPitch));
    const uint32_t n = countOf(lines);
    if (aligned)
        convertRows<Variant<Yuy2, PixelBytes, true>>(src, dst, width, n, srcPitch, dstPitch, k,
                                                     alphaFill);
    else
        convertRows<Variant<Yuy2, PixelBytes, false>>(src, dst, width, n, srcPitch, dstPitch, k,
                                                      alphaFill);
}

}  // namespace
}  // namespace simd

void kernYuy2ToRgb24Sse2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs) {
    simd::convert<true, 3>(src, dst, width, lines, srcPitch, dstPitch, coefs, 0);
}

void kernUyvyToRgb24Sse2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs) {
    simd::convert<false, 3>(src, dst, width, lines, srcPitch, dstPitch, coefs, 0);
}

void kernYuy2ToRgb32Sse2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t alphaFill) {
    simd::convert<true, 4>(src, dst, width, lines, srcPitch, dstPitch, coefs, alphaFill);
}

}  // namespace tlx
