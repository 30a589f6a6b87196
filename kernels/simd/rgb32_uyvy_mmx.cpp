#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd/rgb32_uyvy_words.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"

namespace tlx {

namespace simd {
namespace {

struct UyvyRows {
    __m64 cb, y, cr;  // coef rows 0, 1, 2 over (B, G, R, A)
    __m64 pre;        // (P0, P1, P2, P1)
    __m64 post;       // (Q0, Q1, Q2, Q1)
};

// (S + round) >> shift, each 32-bit lane cut to its low 16 bits.
template <int Shift>
TLX_SIMD_INLINE __m64 roundShift(__m64 s) {
    return low16Signed(_mm_srai_pi32(_mm_add_pi32(s, _mm_set1_pi32(1 << (Shift - 1))), Shift));
}

// Two pair words (8 bytes) from four pixels: Y of each pixel with its pre
// words, Cb and Cr of each pair from the plain sums of its two pixels.
template <class Ops>
TLX_SIMD_INLINE __m64 convert4(__m64 ab, __m64 cd, const UyvyRows& r) {
    const __m64 zero = _mm_setzero_si64();
    const __m64 a = _mm_unpacklo_pi8(ab, zero);
    const __m64 b = _mm_unpackhi_pi8(ab, zero);
    const __m64 c = _mm_unpacklo_pi8(cd, zero);
    const __m64 d = _mm_unpackhi_pi8(cd, zero);
    const __m64 yab = roundShift<13>(addPairSums(_mm_madd_pi16(_mm_add_pi16(a, r.pre), r.y),
                                                 _mm_madd_pi16(_mm_add_pi16(b, r.pre), r.y)));
    const __m64 ycd = roundShift<13>(addPairSums(_mm_madd_pi16(_mm_add_pi16(c, r.pre), r.y),
                                                 _mm_madd_pi16(_mm_add_pi16(d, r.pre), r.y)));
    const __m64 tab = _mm_add_pi16(a, b);
    const __m64 tcd = _mm_add_pi16(c, d);
    const __m64 cab =
        roundShift<14>(addPairSums(_mm_madd_pi16(tab, r.cb), _mm_madd_pi16(tab, r.cr)));
    const __m64 ccd =
        roundShift<14>(addPairSums(_mm_madd_pi16(tcd, r.cb), _mm_madd_pi16(tcd, r.cr)));
    const __m64 chroma = _mm_packs_pi32(cab, ccd);  // Cb, Cr of pair 0, then of pair 1
    const __m64 luma = _mm_packs_pi32(yab, ycd);
    const __m64 pair0 = _mm_add_pi16(_mm_unpacklo_pi16(chroma, luma), r.post);
    const __m64 pair1 = _mm_add_pi16(_mm_unpackhi_pi16(chroma, luma), r.post);
    return Ops::limit1To254(_mm_packs_pu16(pair0, pair1));
}

template <class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, const KernelCoefs& k,
                                 const UyvyOffsetWords& words) {
    const UyvyRows r{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2]),
                     loadWords(words.pre), loadWords(words.post)};
    forEachLine<4>(
        src, dst, width, lines, srcPitch, dstPitch,
        [&](const uint8_t* in, uint8_t* out, int32_t x) {
            const uint8_t* pixels = in + 4 * (ptrdiff_t)x;
            Ops::store(out + 2 * (ptrdiff_t)x,
                       convert4<Ops>(load64(pixels), load64(pixels + 8), r));
        },
        [&](const uint8_t* in, uint8_t* out, int32_t x0) {
            tailRowRgb32ToUyvy(in, out, x0, width, k.matrix, k.offsets);
        });
    Ops::fence();
    _mm_empty();
}

struct Rgb32ToUyvy {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Ops>(a...);
    }
};

}  // namespace
}  // namespace simd

void kernRgb32ToUyvyMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                        int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t useMmxExt) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    const UyvyOffsetWords words = uyvyOffsetWords(k);
    runLoopCopy<Rgb32ToUyvy>(useMmxExt, src, dst, width, countOf(lines), srcPitch, dstPitch, k,
                             words);
}

}  // namespace tlx
