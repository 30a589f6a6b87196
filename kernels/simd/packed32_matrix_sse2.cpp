#include "kernels/simd/packed32_matrix.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx {

namespace simd {
namespace {

struct PairedWords {
    __m128i row[3];  // coefPaired rows 0 to 2: two pixels' weights
    __m128i pre;     // offsetPaired[0]
    __m128i post;    // offsetPaired[1]
};

// The four 32-bit row sums (r0, r1, r2, 0) of one pixel from the pmaddwd
// pairs of rows 0 to 2, for the register's first or second pixel.
template <bool First>
__attribute__((target("sse2"))) inline __m128i rowSums(__m128i m0, __m128i m1, __m128i m2) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = First ? _mm_unpacklo_epi32(m0, m1) : _mm_unpackhi_epi32(m0, m1);
    const __m128i y = First ? _mm_unpacklo_epi32(m2, zero) : _mm_unpackhi_epi32(m2, zero);
    return _mm_add_epi32(_mm_unpacklo_epi64(x, y), _mm_unpackhi_epi64(x, y));
}

// Words (t0, t1, t2, t3) of two pixels whose bytes are widened into the high
// bytes of the eight words.
__attribute__((target("sse2"))) inline __m128i transformTwo(__m128i high, const PairedWords& c) {
    const __m128i w = _mm_add_epi16(_mm_srli_epi16(high, 1), c.pre);
    const __m128i m0 = _mm_madd_epi16(w, c.row[0]);
    const __m128i m1 = _mm_madd_epi16(w, c.row[1]);
    const __m128i m2 = _mm_madd_epi16(w, c.row[2]);
    const __m128i q = _mm_packs_epi32(_mm_srai_epi32(rowSums<true>(m0, m1, m2), 16),
                                      _mm_srai_epi32(rowSums<false>(m0, m1, m2), 16));
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i alpha = _mm_and_si128(_mm_srai_epi16(w, 3), alphaLanes);
    return _mm_srai_epi16(_mm_add_epi16(_mm_or_si128(q, alpha), c.post), 4);
}

__attribute__((target("sse2"))) inline __m128i transformFour(__m128i pixels, const PairedWords& c) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(transformTwo(_mm_unpacklo_epi8(zero, pixels), c),
                            transformTwo(_mm_unpackhi_epi8(zero, pixels), c));
}

// Eight words of the kernel's own, aligned copy of the block.
__attribute__((target("sse2"))) inline __m128i pairedWords(const int16_t w[8]) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(w));
}

template <bool Aligned>
__attribute__((target("sse2"))) void matrixRows(const uint8_t* src, uint8_t* dst, int32_t width,
                                                uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                                const KernelCoefs& k) {
    const PairedWords c{
        {pairedWords(k.coefPaired[0]), pairedWords(k.coefPaired[1]), pairedWords(k.coefPaired[2])},
        pairedWords(k.offsetPaired[0]),
        pairedWords(k.offsetPaired[1])};
    _mm_prefetch(prefetchAddress(src, 0), _MM_HINT_NTA);
    _mm_prefetch(prefetchAddress(src, 64), _MM_HINT_NTA);
    byStores([&](auto streamed) {
        forEachStoredLine<16, decltype(streamed)::value>(
            src, dst, width, lines, srcPitch, dstPitch, 4,
            [&](const uint8_t* in, uint8_t* out, int32_t x, const auto& stores) {
                const uint8_t* p = in + 4 * (ptrdiff_t)x;
                uint8_t* o = out + 4 * (ptrdiff_t)x;
                for (int i = 0; i < 4; ++i)
                    stores.put(o + 16 * i, transformFour(load16<Aligned>(p + 16 * i), c));
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                tailRowPacked32(in, out, x0, width, k.matrix, k.offsets);
            });
    });
    _mm_sfence();
    _mm_empty();
}

bool alignedPlanes(const uint8_t* src, const uint8_t* dst, int32_t srcPitch, int32_t dstPitch) {
    return alignedTo16(src) && alignedTo16(dst) && multipleOf16(uint32_t(srcPitch)) &&
           multipleOf16(uint32_t(dstPitch));
}

// The block arrives by value; the loops read its paired words from an
// aligned copy of their own.
template <class Run>
void withOwnCoefs(const KernelCoefs& given, Run&& run) {
    KernelCoefs k;
    copyCoefs(k, given);
    run(k);
}

}  // namespace
}  // namespace simd

void kernPacked32ToPacked32MatrixSse2(const uint8_t* src, uint8_t* dst, int32_t width,
                                      int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                      KernelCoefs coefs) {
    using namespace simd;
    withOwnCoefs(coefs, [&](const KernelCoefs& k) {
        if (alignedPlanes(src, dst, srcPitch, dstPitch))
            matrixRows<true>(src, dst, width, countOf(lines), srcPitch, dstPitch, k);
        else
            matrixRows<false>(src, dst, width, countOf(lines), srcPitch, dstPitch, k);
    });
}

// Aligned loads on planes that are not aligned would fault: those take the
// unaligned loop, which gives the same bytes.
void kernPacked32ToPacked32MatrixAlignedSse2(const uint8_t* src, uint8_t* dst, int32_t width,
                                             int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                             KernelCoefs coefs) {
    kernPacked32ToPacked32MatrixSse2(src, dst, width, lines, srcPitch, dstPitch, coefs);
}

void kernPacked32ToPacked32MatrixUnalignedSse2(const uint8_t* src, uint8_t* dst, int32_t width,
                                               int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                               KernelCoefs coefs) {
    using namespace simd;
    withOwnCoefs(coefs, [&](const KernelCoefs& k) {
        matrixRows<false>(src, dst, width, countOf(lines), srcPitch, dstPitch, k);
    });
}

}  // namespace tlx
