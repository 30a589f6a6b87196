/*
 * Applies a colour matrix to UYVY with SSE2, 16 pixels per step, and writes UYVY again. The entry
 * point builds the working words and tests the alignment once, then calls the matching
 * convertRows, whose template flag decides both the kind of load and the kind of store. convert4
 * does the arithmetic for 8 pixels, and the pixels after the last whole step go to
 * tailRowUyvyToUyvy.
 */
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/sse2_ops.h"
#include "kernels/simd/uyvy_uyvy_matrix.h"
#include "kernels/simd/uyvy_uyvy_matrix_words.h"

namespace tlx {

namespace simd {
namespace {

struct MatrixRegs {
    __m128i pre;      // (P0, P2) four times
    __m128i rows[3];  // (Cb weight, Cr weight) four times, rows 0 to 2
};

// Four pair words, as the MMX kernel converts two, without the 1..254 limit.
TLX_SIMD_INLINE __m128i convert4(__m128i q, const MatrixRegs& c) {
    const __m128i uv = _mm_add_epi16(_mm_and_si128(q, _mm_set1_epi16(0x00FF)), c.pre);
    const __m128i luma = _mm_srli_epi16(q, 8);
    const __m128i cb = _mm_srai_epi32(_mm_madd_epi16(uv, c.rows[0]), 13);  // pairs 0 to 3
    const __m128i d = _mm_srai_epi32(_mm_madd_epi16(uv, c.rows[1]), 13);
    const __m128i cr = _mm_srai_epi32(_mm_madd_epi16(uv, c.rows[2]), 13);
    const __m128i chroma = _mm_sub_epi16(
        _mm_packs_epi32(_mm_unpacklo_epi32(cb, cr), _mm_unpackhi_epi32(cb, cr)), c.pre);
    const __m128i dd = _mm_packs_epi32(d, d);  // d0 .. d3 twice
    // The low half of dd doubled is d0, d0, d1, d1 and so on, one correction for each luma word.
    const __m128i y = _mm_add_epi16(luma, _mm_unpacklo_epi16(dd, dd));
    // The unsigned pack is the sole byte limit: a word of 260 becomes 255 and one of -3 becomes 0.
    return _mm_packus_epi16(_mm_unpacklo_epi16(chroma, y), _mm_unpackhi_epi16(chroma, y));
}

template <bool Aligned>
__attribute__((target("sse2"))) void convertRows(const uint8_t* src, uint8_t* dst, int32_t width,
                                                 uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                                 const KernelCoefs& k,
                                                 const UyvyMatrixWords& words) {
    const auto twice = [](const int16_t w[4]) {
        // _mm_set_epi16 takes its highest lane first, so the reversed list puts w[0] in lane 0,
        // where the Cb words lie.
        return _mm_set_epi16(w[3], w[2], w[1], w[0], w[3], w[2], w[1], w[0]);
    };
    const MatrixRegs c{twice(words.chromaPre),
                       {twice(words.rows[0]), twice(words.rows[1]), twice(words.rows[2])}};
    forEachLine<16>(
        src, dst, width, lines, srcPitch, dstPitch,
        [&](const uint8_t* in, uint8_t* out, int32_t x) {
            const ptrdiff_t at = 2 * (ptrdiff_t)x;
            for (int i = 0; i < 2; ++i) {
                const __m128i v = convert4(load16<Aligned>(in + at + 16 * i), c);
                __m128i* p = reinterpret_cast<__m128i*>(out + at + 16 * i);
                // A streaming store faults on an address that is not a multiple of 16, so it is
                // compiled into the aligned instantiation alone.
                if constexpr (Aligned)
                    _mm_stream_si128(p, v);
                else
                    _mm_storeu_si128(p, v);
            }
        },
        [&](const uint8_t* in, uint8_t* out, int32_t x0) {
            tailRowUyvyToUyvy(in, out, x0, width, k.matrix, k.offsets);
        });
    // Streamed stores are weakly ordered, so the fence makes them visible before later stores; the
    // unaligned instantiation has none to order.
    if constexpr (Aligned) _mm_sfence();
}

}  // namespace
}  // namespace simd

void kernUyvyToUyvyMatrixSse2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                              int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    const UyvyMatrixWords words = uyvyMatrixWords(k);
    const bool aligned = planesAligned(src, dst, srcPitch, dstPitch);
    const uint32_t n = countOf(lines);
    if (aligned)
        convertRows<true>(src, dst, width, n, srcPitch, dstPitch, k, words);
    else
        convertRows<false>(src, dst, width, n, srcPitch, dstPitch, k, words);
}

}  // namespace tlx
