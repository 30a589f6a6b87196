/*
 * Applies a colour matrix to UYVY without leaving the format, two pairs per MMX register or four
 * per XMM register. The entry point derives the 16-bit working words from the coefficients and
 * passes both on: the words feed the whole steps, the full coefficients feed the tail. convertRows
 * picks the loop for its policy, and convert2 and convert4 do the same arithmetic at their two
 * widths.
 */
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/uyvy_uyvy_matrix.h"
#include "kernels/simd/uyvy_uyvy_matrix_words.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

struct MatrixRegs {
    __m64 pre;      // (P0, P2, P0, P2)
    __m64 rows[3];  // (Cb weight, Cr weight) twice, rows 0 to 2
};

// Two pair words (Cb, Y0, Cr, Y1): the chroma through its two rows and back
// by the input offsets, the luma corrected by d from the luma row, all
// floored by the shift and saturated to 16 bits before the bytes.
template <class Ops>
TLX_SIMD_INLINE __m64 convert2(__m64 q, const MatrixRegs& c) {
    // The mask leaves Cb and Cr as words of 0 to 255, and adding the input offsets centres them:
    // with an offset of -128, a Cb of 100 becomes -28.
    const __m64 uv = _mm_add_pi16(_mm_and_si64(q, _mm_set1_pi16(0x00FF)), c.pre);
    const __m64 luma = _mm_srli_pi16(q, 8);
    // Weights are scaled by 8192. With weights (8000, 500) and centred chroma (-28, 10) the sum is
    // -219000, and the arithmetic shift floors -26.7 to -27.
    const __m64 cb = _mm_srai_pi32(_mm_madd_pi16(uv, c.rows[0]), 13);  // pairs 0, 1
    const __m64 d = _mm_srai_pi32(_mm_madd_pi16(uv, c.rows[1]), 13);
    const __m64 cr = _mm_srai_pi32(_mm_madd_pi16(uv, c.rows[2]), 13);
    // Interleaving restores the order Cb0, Cr0, Cb1, Cr1 that c.pre has, so the subtraction undoes
    // each offset in its own lane: -27 with offset -128 gives 101.
    const __m64 chroma =
        _mm_sub_pi16(_mm_packs_pi32(_mm_unpacklo_pi32(cb, cr), _mm_unpackhi_pi32(cb, cr)), c.pre);
    const __m64 dd = _mm_packs_pi32(d, d);  // d0, d1, d0, d1
    // Doubling the words gives d0, d0, d1, d1, so both lumas of a pair get the correction of their
    // shared chroma.
    const __m64 y = _mm_add_pi16(luma, _mm_unpacklo_pi16(dd, dd));
    // Packing clamps to 0..255 first and the limit narrows that: luma 250 with a correction of 10
    // is 260, then 255, then 254.
    return Ops::limit1To254(
        _mm_packs_pu16(_mm_unpacklo_pi16(chroma, y), _mm_unpackhi_pi16(chroma, y)));
}

// Full width (x86-64): four pair words per register, two steps per
// iteration, a last odd step in half a register.
struct WideRegs {
    __m128i pre;
    __m128i rows[3];
};

template <class Ops>
TLX_SIMD_INLINE __m128i convert4(__m128i q, const WideRegs& c) {
    const __m128i uv = _mm_add_epi16(_mm_and_si128(q, _mm_set1_epi16(0x00FF)), c.pre);
    const __m128i luma = _mm_srli_epi16(q, 8);
    const __m128i cb = _mm_srai_epi32(_mm_madd_epi16(uv, c.rows[0]), 13);  // pairs 0..3
    const __m128i d = _mm_srai_epi32(_mm_madd_epi16(uv, c.rows[1]), 13);
    const __m128i cr = _mm_srai_epi32(_mm_madd_epi16(uv, c.rows[2]), 13);
    const __m128i chroma = _mm_sub_epi16(
        _mm_packs_epi32(_mm_unpacklo_epi32(cb, cr), _mm_unpackhi_epi32(cb, cr)), c.pre);
    const __m128i dd = _mm_packs_epi32(d, d);  // d0, d1, d2, d3, twice
    const __m128i y = _mm_add_epi16(luma, _mm_unpacklo_epi16(dd, dd));
    return Ops::limit1To254(
        _mm_packus_epi16(_mm_unpacklo_epi16(chroma, y), _mm_unpackhi_epi16(chroma, y)));
}

template <class Ops>
TLX_SIMD_INLINE void convertRowsWide(const uint8_t* src, uint8_t* dst, int32_t width,
                                     uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                     const KernelCoefs& k, const UyvyMatrixWords& words) {
    const WideRegs c{
        wordsTwice(words.chromaPre),
        {wordsTwice(words.rows[0]), wordsTwice(words.rows[1]), wordsTwice(words.rows[2])}};
    // Both policies step by 4 pixels here, so x0 is even and the tail starts on a whole pair word.
    const int32_t x0 = groupEnd(width, 4);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        const LineStoresOf<Ops> stores(out, 2 * size_t(x0));
        int32_t x = 0;
        for (; x0 - x >= 8; x += 8)
            stores.put(out + 2 * (ptrdiff_t)x, convert4<Ops>(load128(in + 2 * (ptrdiff_t)x), c));
        // The remainder is exactly 4 pixels, for instance pixels 8 to 11 when x0 is 12. Loading
        // and storing 8 bytes keeps the step within them; the upper half of the register is
        // computed and discarded. This is an ordinary store even where the line's other stores are
        // streamed.
        if (x < x0)
            storeLow64(out + 2 * (ptrdiff_t)x, convert4<Ops>(loadLow64(in + 2 * (ptrdiff_t)x), c));
        tailRowUyvyToUyvy(in, out, x0, width, k.matrix, k.offsets);
    }
    Ops::fence();
}

template <class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, const KernelCoefs& k,
                                 const UyvyMatrixWords& words) {
    if constexpr (Ops::kWide) {
        convertRowsWide<Ops>(src, dst, width, lines, srcPitch, dstPitch, k, words);
        return;
    } else {
        // The words are plain int16_t arrays loaded into registers once, ahead of the line loop.
        const MatrixRegs c{
            loadWords(words.chromaPre),
            {loadWords(words.rows[0]), loadWords(words.rows[1]), loadWords(words.rows[2])}};
        forEachLine<4>(
            src, dst, width, lines, srcPitch, dstPitch,
            [&](const uint8_t* in, uint8_t* out, int32_t x) {
                const ptrdiff_t at = 2 * (ptrdiff_t)x;
                Ops::store(out + at, convert2<Ops>(load64(in + at), c));
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                tailRowUyvyToUyvy(in, out, x0, width, k.matrix, k.offsets);
            });
        Ops::fence();
        // Follows the last MMX work of the call, so that x87 code in the caller finds its register
        // stack free.
        _mm_empty();
    }
}

struct UyvyToUyvyMatrix {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Ops>(a...);
    }
};

}  // namespace
}  // namespace simd

void kernUyvyToUyvyMatrixMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                             int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                             uint8_t useMmxExt) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    const UyvyMatrixWords words = uyvyMatrixWords(k);
    // k travels along with words because the tail needs the full matrix and the offsets as
    // doubles.
    runWideLoopCopy<UyvyToUyvyMatrix>(useMmxExt, src, dst, width, countOf(lines), srcPitch,
                                      dstPitch, k, words);
}

}  // namespace tlx
