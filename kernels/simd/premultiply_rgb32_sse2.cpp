/*
 * Multiplies the colour bytes of 32-bit pixels by their alpha, or divides the alpha back out, and
 * keeps the alpha byte as it was. An entry point tests alignment once and picks one instance of a
 * row template, which hands forEachLine a 16-pixel step and a per-pixel function for the rest of
 * the line. Premultiplying needs word arithmetic only. The division multiplies by a table of
 * reciprocals, which has to be filled before the rows run because the steps read it by reference.
 */
#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/simd/premultiply_rgb32.h"
#include "kernels/simd/rgb32_alpha_pixels.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx {

namespace simd {
namespace {

// Words (B, G, R, A) of two pixels times (A, A, A, 255), then t / 255 to the
// nearest integer as (u + (u >> 8)) >> 8 with u = t + 128.
__attribute__((target("sse2"))) TLX_SIMD_INLINE __m128i premultiplyWords(__m128i px) {
    // The OR turns the alpha lane's factor into 255, so A x 255 / 255 gives A back; the colour
    // lanes keep A.
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)),
                                          _MM_SHUFFLE(3, 3, 3, 3));
    // The largest product, 255 x 255 = 65025, stays below 65536 even after 128 and u >> 8 are
    // added (65407), so the unsigned words do not wrap. For c = 200 and A = 128: 25600 + 128 =
    // 25728, plus 100 is 25828, and the shift gives 100.
    const __m128i u =
        _mm_add_epi16(_mm_mullo_epi16(px, _mm_or_si128(a, alphaLanes)), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), 8);
}

template <bool Aligned>
__attribute__((target("sse2"))) void premultiplyRows(const uint8_t* src, uint8_t* dst,
                                                     int32_t width, uint32_t lines,
                                                     int32_t srcPitch, int32_t dstPitch) {
    forEachLine<16>(
        src, dst, width, lines, srcPitch, dstPitch,
        [](const uint8_t* in, uint8_t* out, int32_t x) {
            const uint8_t* p = in + 4 * (ptrdiff_t)x;
            uint8_t* o = out + 4 * (ptrdiff_t)x;
            const __m128i zero = _mm_setzero_si128();
            __m128i v[4];
            // All 64 bytes are loaded before the first store, so a step that writes over its own
            // input still works from source bytes.
            for (int i = 0; i < 4; ++i) v[i] = load16<Aligned>(p + 16 * i);
            for (int i = 0; i < 4; ++i)
                store16<Aligned>(o + 16 * i,
                                 _mm_packus_epi16(premultiplyWords(_mm_unpacklo_epi8(v[i], zero)),
                                                  premultiplyWords(_mm_unpackhi_epi8(v[i], zero))));
        },
        [&](const uint8_t* in, uint8_t* out, int32_t x0) {
            scaleRgb32Pixels<scalar::premultiplyRgbBiased>(in, out, x0, width);
        });
}

// W[A] = 65280 / A rounded to nearest (no entry is a tie), W[0] = 0.
struct ReciprocalWords {
    uint16_t entry[256];
};

void buildReciprocalWords(ReciprocalWords& w) {
    // A zero weight turns the colour of a pixel with alpha 0 into 0 and keeps zero out of the
    // division below.
    w.entry[0] = 0;
    // 65280 is 255 x 256, so c x W[A] / 256 stands for c x 255 / A. The largest entry, 65280 for A
    // = 1, still fits 16 bits. A = 128 gives 510, which takes c = 100 to 51000 / 256, cut to 199.
    for (uint32_t a = 1; a < 256; ++a) w.entry[a] = uint16_t(65280.0 / a + 0.5);
}

// Four pixels: c x 256 by PMULHUW with each pixel's W[A], limited to 255
// before the pack (a colour above its alpha would otherwise reach words the
// signed pack reads as negative), the source alpha bytes put back.
__attribute__((target("sse2"))) TLX_SIMD_INLINE __m128i unpremultiplyFour(__m128i v,
                                                                          __m128i weights) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBytes = _mm_set1_epi32(int32_t(0xFF000000u));
    // With alpha cleared, its lane stays 0 through the multiply and the pack, so the final OR can
    // drop the source byte in.
    const __m128i colour = _mm_andnot_si128(alphaBytes, v);
    const __m128i w01 = _mm_unpacklo_epi32(weights, weights);  // weights: w0 w0 w1 w1 ...
    const __m128i w23 = _mm_unpackhi_epi32(weights, weights);
    const __m128i limit = _mm_set1_epi16(255);
    // Zero goes below the colour byte, which makes the word c x 256; the high half of the product
    // is then c x W[A] / 256 with the fraction dropped.
    __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, colour), w01);
    __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, colour), w23);
    // SSE2 has no unsigned word minimum, so the excess over 255 is subtracted instead. For c = 200
    // and A = 1: 51000 - 50745 = 255.
    lo = _mm_sub_epi16(lo, _mm_subs_epu16(lo, limit));
    hi = _mm_sub_epi16(hi, _mm_subs_epu16(hi, limit));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_and_si128(v, alphaBytes));
}

template <bool Aligned>
__attribute__((target("sse2"))) void unpremultiplyRows(const uint8_t* src, uint8_t* dst,
                                                       int32_t width, uint32_t lines,
                                                       int32_t srcPitch, int32_t dstPitch,
                                                       const ReciprocalWords& table) {
    forEachLine<16>(
        src, dst, width, lines, srcPitch, dstPitch,
        [&table](const uint8_t* in, uint8_t* out, int32_t x) {
            const uint8_t* p = in + 4 * (ptrdiff_t)x;
            uint8_t* o = out + 4 * (ptrdiff_t)x;
            alignas(16) uint16_t w[16];
            // Alpha is byte 3 of a pixel. The weights are fetched one by one, before the stores
            // below can overwrite the alphas in an in-place call.
            for (int i = 0; i < 16; ++i) w[i] = table.entry[p[4 * i + 3]];
            __m128i v[4];
            for (int i = 0; i < 4; ++i) v[i] = load16<Aligned>(p + 16 * i);
            for (int i = 0; i < 2; ++i) {
                // Each pixel's W[A] in two words, then in four by the unpacks above.
                const __m128i eight = _mm_load_si128(reinterpret_cast<const __m128i*>(w + 8 * i));
                const __m128i lo = _mm_unpacklo_epi16(eight, eight);
                const __m128i hi = _mm_unpackhi_epi16(eight, eight);
                // Only the loads follow Aligned; these stores are unaligned in both instances.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32 * i),
                                 unpremultiplyFour(v[2 * i], lo));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32 * i + 16),
                                 unpremultiplyFour(v[2 * i + 1], hi));
            }
        },
        [&](const uint8_t* in, uint8_t* out, int32_t x0) {
            scaleRgb32Pixels<scalar::unpremultiplyRgbExact>(in, out, x0, width);
        });
}

}  // namespace
}  // namespace simd

void kernRgb32ToRgb32PremulSse2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                int32_t srcPitch, int32_t dstPitch) {
    using namespace simd;
    if (planesAligned(src, dst, srcPitch, dstPitch))
        premultiplyRows<true>(src, dst, width, countOf(lines), srcPitch, dstPitch);
    else
        premultiplyRows<false>(src, dst, width, countOf(lines), srcPitch, dstPitch);
}

void kernRgb32ToRgb32UnpremulSse2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                  int32_t srcPitch, int32_t dstPitch) {
    using namespace simd;
    // The table lives on this call's stack, so concurrent calls share nothing through it.
    ReciprocalWords table;
    buildReciprocalWords(table);
    if (planesAligned(src, dst, srcPitch, dstPitch))
        unpremultiplyRows<true>(src, dst, width, countOf(lines), srcPitch, dstPitch, table);
    else
        unpremultiplyRows<false>(src, dst, width, countOf(lines), srcPitch, dstPitch, table);
}

}  // namespace tlx
