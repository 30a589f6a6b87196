/*
 * Scales packed UYVY samples about their bases by a separate alpha plane, or undoes that scaling.
 * The three premultiply entry points end in one template and differ only in how the UYVY registers
 * are loaded and stored; it works in integer words, 8 pixels at a time. The inverse works in
 * single precision with approximate reciprocals, 32 pixels at a time. In both directions a line's
 * leftover pixels go to a scalar routine before the next line starts, and the alpha plane is dealt
 * with only after the colour rows are done.
 */
#include "kernels/simd/premultiply_uyvy_alpha.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/sse2_ops.h"
#include "kernels/simd/uyvy_alpha_pixels.h"

namespace tlx {

namespace simd {
namespace {

// The alpha words of four pixels (a0 a1 a2 a3 in the low half, say) as
// (a0, a0, a0, a1, a2, a2, a2, a3).
__attribute__((target("sse2"))) TLX_SIMD_INLINE __m128i spreadAlpha(__m128i fourTwice) {
    // The word shuffles cannot move data between the two halves of a register, so the caller
    // supplies the four alphas in both: the low half picks a0 and a1, the high half a2 and a3.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(fourTwice, _MM_SHUFFLE(1, 0, 0, 0)),
                               _MM_SHUFFLE(3, 2, 2, 2));
}

// 8 pixels per step: 16 UYVY bytes and exactly their 8 alpha bytes.
template <bool Aligned>
__attribute__((target("sse2"))) void premultiplyRows(const uint8_t* src, const uint8_t* srcAlpha,
                                                     uint8_t* dst, int32_t width, uint32_t lines,
                                                     int32_t srcPitch, int32_t srcAlphaPitch,
                                                     int32_t dstPitch) {
    // With a width of 21, two steps run and pixels 16 to 20 are left to the scalar call. As x0 is
    // a multiple of 8, that call starts on a pair word boundary.
    const int32_t x0 = groupEnd(width, 8);
    const __m128i zero = _mm_setzero_si128();
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        const uint8_t* inAlpha = srcAlpha + byteRowOffset(y, srcAlphaPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        for (int32_t x = 0; x < x0; x += 8) {
            const __m128i v = load16<Aligned>(in + 2 * (ptrdiff_t)x);
            const __m128i a = _mm_unpacklo_epi8(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(inAlpha + x)), zero);
            // The low half of the alphas belongs to pixels 0 to 3 and the high half to 4 to 7,
            // matching the halves of v. For Y = 235 and A = 128: 219 x 128 = 28032, which rounds
            // to 110, and with the base back the result is 126.
            const __m128i first = premultiplyUyvyWords(_mm_unpacklo_epi8(v, zero),
                                                       spreadAlpha(_mm_unpacklo_epi64(a, a)));
            const __m128i second = premultiplyUyvyWords(_mm_unpackhi_epi8(v, zero),
                                                        spreadAlpha(_mm_unpackhi_epi64(a, a)));
            store16<Aligned>(out + 2 * (ptrdiff_t)x, _mm_packus_epi16(first, second));
        }
        scaleUyvyAlphaPixels<scalar::premultiplyYuvSample>(in, inAlpha, out, x0, width);
    }
}

template <bool Aligned>
void premultiply(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst, uint8_t* dstAlpha,
                 int32_t width, int32_t lines, int32_t srcPitch, int32_t srcAlphaPitch,
                 int32_t dstPitch, int32_t dstAlphaPitch) {
    // The colour rows read srcAlpha, so they run before anything is written to dstAlpha.
    premultiplyRows<Aligned>(src, srcAlpha, dst, width, countOf(lines), srcPitch, srcAlphaPitch,
                             dstPitch);
    copyAlphaPlane(srcAlpha, dstAlpha, width, lines, srcAlphaPitch, dstAlphaPitch);
}

// Eight pixels: the reciprocals of their alpha bytes (raised to 1) spread per
// word, then ((c - base) x 255) x R converted in the current rounding mode,
// the base added in 32 bits, saturated to words and then to bytes.
__attribute__((target("sse2"))) TLX_SIMD_INLINE __m128i unpremultiplyEight(__m128i v,
                                                                           __m128i alpha8) {
    const __m128i zero = _mm_setzero_si128();
    // An alpha of 0 would give an infinite reciprocal, and infinity times a zero difference is not
    // a number. Raised to 1, it leaves a sample at its base where it is and drives others towards
    // the ends of the range. The signed maximum is enough because the words lie in 0..255.
    const __m128i a = _mm_max_epi16(_mm_unpacklo_epi8(alpha8, zero), _mm_set1_epi16(1));
    const __m128 r03 = _mm_rcp_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(a, zero)));
    const __m128 r47 = _mm_rcp_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(a, zero)));
    // One vector per pair word, in the order U, Y0, V, Y1: the first pixel's reciprocal three
    // times, then the second's.
    const __m128 r[4] = {_mm_shuffle_ps(r03, r03, _MM_SHUFFLE(1, 0, 0, 0)),
                         _mm_shuffle_ps(r03, r03, _MM_SHUFFLE(3, 2, 2, 2)),
                         _mm_shuffle_ps(r47, r47, _MM_SHUFFLE(1, 0, 0, 0)),
                         _mm_shuffle_ps(r47, r47, _MM_SHUFFLE(3, 2, 2, 2))};
    // Arguments run from the highest lane down, so lanes 0 to 3 hold 128, 16, 128, 16 for U, Y0,
    // V, Y1.
    const __m128i base = _mm_set_epi32(16, 128, 16, 128);
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128i lo = _mm_unpacklo_epi8(v, zero);
    const __m128i hi = _mm_unpackhi_epi8(v, zero);
    const __m128i words[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                              _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
    __m128i out[4];
    for (int i = 0; i < 4; ++i) {
        // The difference is signed: a U of 64 becomes -64 and must keep its sign through the
        // scaling, hence the widening to 32 bits first.
        const __m128 d = _mm_cvtepi32_ps(_mm_sub_epi32(words[i], base));
        // For Y = 126 and A = 128: 110 x 255 / 128 is about 219.1, which converts to 219 under
        // round-to-nearest, and the base makes it 235.
        const __m128i q = _mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(d, scale), r[i]));
        // With A = 1 and Y = 255 the value is about 239 x 255 = 60945, too large for a signed
        // word. Adding the base before narrowing avoids a wrap, and the two packs then take it to
        // 32767 and to 255. Large negative values end at 0 in the same way.
        out[i] = _mm_add_epi32(q, base);
    }
    return _mm_packus_epi16(_mm_packs_epi32(out[0], out[1]), _mm_packs_epi32(out[2], out[3]));
}

// 32 pixels per step (64 UYVY bytes, 32 alpha bytes), every load and store
// unaligned; the step is read whole before it is written.
__attribute__((target("sse2"))) void unpremultiplyRows(const uint8_t* src, const uint8_t* srcAlpha,
                                                       uint8_t* dst, int32_t width, uint32_t lines,
                                                       int32_t srcPitch, int32_t srcAlphaPitch,
                                                       int32_t dstPitch) {
    const int32_t x0 = groupEnd(width, 32);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        const uint8_t* inAlpha = srcAlpha + byteRowOffset(y, srcAlphaPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        for (int32_t x = 0; x < x0; x += 32) {
            __m128i v[4];
            for (int i = 0; i < 4; ++i) v[i] = load16<false>(in + 2 * (ptrdiff_t)x + 16 * i);
            const __m128i a0 = load16<false>(inAlpha + x);
            const __m128i a1 = load16<false>(inAlpha + x + 16);
            // unpremultiplyEight reads only the low 8 bytes of its alpha register, so the upper
            // eight alphas are shifted down for the second and fourth registers of pixels.
            const __m128i alpha[4] = {a0, _mm_srli_si128(a0, 8), a1, _mm_srli_si128(a1, 8)};
            for (int i = 0; i < 4; ++i)
                store16<false>(out + 2 * (ptrdiff_t)x + 16 * i, unpremultiplyEight(v[i], alpha[i]));
        }
        _mm_empty();
        scaleUyvyAlphaPixels<scalar::unpremultiplyYuvSample>(in, inAlpha, out, x0, width);
    }
}

}  // namespace
}  // namespace simd

void kernUyvyAlphaToUyvyAlphaPremulSse2(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                        uint8_t* dstAlpha, int32_t width, int32_t lines,
                                        int32_t srcPitch, int32_t srcAlphaPitch, int32_t dstPitch,
                                        int32_t dstAlphaPitch) {
    using namespace simd;
    // The alpha planes are left out of the test because the step reads alpha with an 8-byte load
    // that has no alignment requirement. The aligned instance must not be reached without this
    // test: its 16-byte accesses fault on other addresses.
    if (planesAligned(src, dst, srcPitch, dstPitch))
        premultiply<true>(src, srcAlpha, dst, dstAlpha, width, lines, srcPitch, srcAlphaPitch,
                          dstPitch, dstAlphaPitch);
    else
        premultiply<false>(src, srcAlpha, dst, dstAlpha, width, lines, srcPitch, srcAlphaPitch,
                           dstPitch, dstAlphaPitch);
}

// The aligned loop where the planes allow it; elsewhere the unaligned one,
// whose bytes are the same, instead of a fault on the first load.
void kernUyvyAlphaToUyvyAlphaPremulAlignedSse2(const uint8_t* src, const uint8_t* srcAlpha,
                                               uint8_t* dst, uint8_t* dstAlpha, int32_t width,
                                               int32_t lines, int32_t srcPitch,
                                               int32_t srcAlphaPitch, int32_t dstPitch,
                                               int32_t dstAlphaPitch) {
    kernUyvyAlphaToUyvyAlphaPremulSse2(src, srcAlpha, dst, dstAlpha, width, lines, srcPitch,
                                       srcAlphaPitch, dstPitch, dstAlphaPitch);
}

// No test is needed here, since unaligned loads and stores accept any address, aligned planes
// included.
void kernUyvyAlphaToUyvyAlphaPremulUnalignedSse2(const uint8_t* src, const uint8_t* srcAlpha,
                                                 uint8_t* dst, uint8_t* dstAlpha, int32_t width,
                                                 int32_t lines, int32_t srcPitch,
                                                 int32_t srcAlphaPitch, int32_t dstPitch,
                                                 int32_t dstAlphaPitch) {
    simd::premultiply<false>(src, srcAlpha, dst, dstAlpha, width, lines, srcPitch, srcAlphaPitch,
                             dstPitch, dstAlphaPitch);
}

void kernUyvyAlphaToUyvyAlphaUnpremulSse2(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                          uint8_t* dstAlpha, int32_t width, int32_t lines,
                                          int32_t srcPitch, int32_t srcAlphaPitch, int32_t dstPitch,
                                          int32_t dstAlphaPitch) {
    using namespace simd;
    // There is a single instance for all alignments. Alpha itself is not changed by the division,
    // so the plane is simply copied afterwards.
    unpremultiplyRows(src, srcAlpha, dst, width, countOf(lines), srcPitch, srcAlphaPitch, dstPitch);
    copyAlphaPlane(srcAlpha, dstAlpha, width, lines, srcAlphaPitch, dstAlphaPitch);
    _mm_empty();
}

}  // namespace tlx
