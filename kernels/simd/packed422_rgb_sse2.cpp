#include "kernels/simd/packed422_rgb.h"
#include "kernels/simd/packed422_rgb_sse2_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx {

namespace simd {
namespace {

// The source's byte order, the destination's pixel size, and the loop
// variant chosen once per call: aligned or unaligned memory.
template <bool Yuy2, int PixelBytes, bool Aligned>
struct Variant {
    static constexpr bool yuy2 = Yuy2;
    static constexpr int pixelBytes = PixelBytes;
    static constexpr bool post = true;
    static constexpr bool aligned = Aligned;
};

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
TLX_SIMD_INLINE void convert16(const uint8_t* pairs, uint8_t* out, const Packed422RgbWords& c,
                               const Stores& stores) {
    __m128i p[4];
    packed422ToRgb8<V>(load16<V::aligned>(pairs), c, p[0], p[1]);
    packed422ToRgb8<V>(load16<V::aligned>(pairs + 16), c, p[2], p[3]);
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
    const Packed422RgbWords c = packed422RgbWords(k, alphaFill);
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
    const bool aligned = planesAligned(src, dst, srcPitch, dstPitch);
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
