#include "kernels/simd/rgb32_uyvy_alpha.h"

#include "kernels/scalar/premultiplied.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb_yuv422_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"

namespace tlx {

namespace simd {
namespace {

struct UyvyAlphaWords {
    Yuv422Rows rows;
    __m64 post;               // (outCb, outY, outCr, outY)
    Yuv422RowsWide wideRows;  // the same, for the full-width steps
    __m128i widePost;
};

// (inB, inG, inR, inA) and outCb, outY, outCr, truncated from the doubles.
TLX_SIMD_INLINE UyvyAlphaWords uyvyAlphaWords(const KernelCoefs& k) {
    const int16_t pre[4] = {offsetWord(k.offsets[0][0]), offsetWord(k.offsets[0][1]),
                            offsetWord(k.offsets[0][2]), offsetWord(k.offsets[0][3])};
    const int16_t y = offsetWord(k.offsets[1][1]);
    const int16_t post[4] = {offsetWord(k.offsets[1][0]), y, offsetWord(k.offsets[1][2]), y};
    return {{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2]), loadWords(pre)},
            loadWords(post),
            wideRows(k.coef, pre),
            wordsTwice(post)};
}

// Straight: the words of two pairs, offset, saturated and limited.
struct Straight {
    template <class Ops>
    static TLX_SIMD_INLINE __m64 pairs(__m64 q0, __m64 q1, const UyvyAlphaWords& w) {
        return Ops::limit1To254(pairBytes<UyvyWordOrder>(q0, q1, w.rows, w.post));
    }
    // Four pairs (two registers of pixels) at full width.
    template <class Ops>
    static TLX_SIMD_INLINE __m128i pairs(__m128i q0, __m128i q1, const UyvyAlphaWords& w) {
        return Ops::limit1To254(
            _mm_packus_epi16(_mm_add_epi16(uyvyWords(q0, w.wideRows), w.widePost),
                             _mm_add_epi16(uyvyWords(q1, w.wideRows), w.widePost)));
    }
    static constexpr KernToAlphaPlaneMatrixFn* twin = kernRgb32ToUyvyAlpha;
};

// t / 255 rounded: u = t + 128, (u + (u >> 8)) >> 8, arithmetic shifts.
TLX_SIMD_INLINE __m64 divideBy255(__m64 t) {
    const __m64 u = _mm_add_pi32(t, _mm_set1_pi32(128));
    return _mm_srai_pi32(_mm_add_pi32(u, _mm_srai_pi32(u, 8)), 8);
}

// (value - base) x alpha / 255 + base on the words (Cb, Y0, Cr, Y1) of one
// pair, each 0..255, with the alphas (A0, A0, A0, A1): the 32-bit products
// from their two halves, then the division by shifts and adds.
TLX_SIMD_INLINE __m64 premultiplyPair(__m64 v, __m64 alphas) {
    const __m64 base = _mm_set_pi16(16, 128, 16, 128);
    const __m64 d = _mm_sub_pi16(v, base);
    const __m64 lo = _mm_mullo_pi16(d, alphas);
    const __m64 hi = _mm_mulhi_pi16(d, alphas);
    const __m64 r = _mm_packs_pi32(divideBy255(_mm_unpacklo_pi16(lo, hi)),
                                   divideBy255(_mm_unpackhi_pi16(lo, hi)));
    return _mm_add_pi16(r, base);
}

// The alphas (A0, A0, A0, A1) of the two pixels of quadword q.
TLX_SIMD_INLINE __m64 pairAlphas(__m64 q) {
    const __m64 zero = _mm_setzero_si64();
    const __m64 ra = _mm_unpackhi_pi16(_mm_unpacklo_pi8(q, zero), _mm_unpackhi_pi8(q, zero));
    return _mm_shuffle_pi16(ra, _MM_SHUFFLE(3, 2, 2, 2));  // ra: R0, R1, A0, A1
}

// Words saturated to 0..255, as packuswb would leave them.
TLX_SIMD_INLINE __m64 saturateBytes(__m64 v) {
    return _mm_max_pi16(_mm_min_pi16(v, _mm_set1_pi16(255)), _mm_setzero_si64());
}

// The same at full width, two pairs per register.
TLX_SIMD_INLINE __m128i divideBy255(__m128i t) {
    const __m128i u = _mm_add_epi32(t, _mm_set1_epi32(128));
    return _mm_srai_epi32(_mm_add_epi32(u, _mm_srai_epi32(u, 8)), 8);
}

[[maybe_unused]] TLX_SIMD_INLINE __m128i premultiplyPairs(__m128i v, __m128i alphas) {
    const __m128i base = _mm_set_epi16(16, 128, 16, 128, 16, 128, 16, 128);
    const __m128i d = _mm_sub_epi16(v, base);
    const __m128i lo = _mm_mullo_epi16(d, alphas);
    const __m128i hi = _mm_mulhi_epi16(d, alphas);
    const __m128i r = _mm_packs_epi32(divideBy255(_mm_unpacklo_epi16(lo, hi)),
                                      divideBy255(_mm_unpackhi_epi16(lo, hi)));
    return _mm_add_epi16(r, base);
}

// (A0, A0, A0, A1, A2, A2, A2, A3) of the four pixels of register q.
[[maybe_unused]] TLX_SIMD_INLINE __m128i pairsAlphas(__m128i q) {
    const __m128i a = _mm_srli_epi32(q, 24);  // A0, 0, A1, 0, A2, 0, A3, 0 as words
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(2, 0, 0, 0)),
                               _MM_SHUFFLE(2, 0, 0, 0));
}

[[maybe_unused]] TLX_SIMD_INLINE __m128i saturateBytes(__m128i v) {
    return _mm_max_epi16(_mm_min_epi16(v, _mm_set1_epi16(255)), _mm_setzero_si128());
}

struct Premultiplied {
    template <class Ops>
    static TLX_SIMD_INLINE __m64 pairs(__m64 q0, __m64 q1, const UyvyAlphaWords& w) {
        __m64 pair0, pair1;
        wordsInOrder<UyvyWordOrder>(q0, q1, w.rows, pair0, pair1);
        pair0 = premultiplyPair(saturateBytes(_mm_add_pi16(pair0, w.post)), pairAlphas(q0));
        pair1 = premultiplyPair(saturateBytes(_mm_add_pi16(pair1, w.post)), pairAlphas(q1));
        return Ops::limit1To254(_mm_packs_pu16(pair0, pair1));
    }
    template <class Ops>
    static TLX_SIMD_INLINE __m128i pairs(__m128i q0, __m128i q1, const UyvyAlphaWords& w) {
        const __m128i w0 = premultiplyPairs(
            saturateBytes(_mm_add_epi16(uyvyWords(q0, w.wideRows), w.widePost)), pairsAlphas(q0));
        const __m128i w1 = premultiplyPairs(
            saturateBytes(_mm_add_epi16(uyvyWords(q1, w.wideRows), w.widePost)), pairsAlphas(q1));
        return Ops::limit1To254(_mm_packus_epi16(w0, w1));
    }
    static constexpr KernToAlphaPlaneMatrixFn* twin = kernRgb32ToUyvyAlphaPremul;
};

// The twin on pixels x0 to width - 1 of line y, at the line's exact address.
template <class Colour>
void twinLineEnd(const uint8_t* src, uint8_t* dst, uint8_t* alpha, int32_t width, uint32_t y,
                 int32_t srcPitch, int32_t dstPitch, int32_t alphaPitch, int32_t x0,
                 const KernelCoefs& k) {
    Colour::twin(src + byteRowOffset(y, srcPitch) + 4 * (ptrdiff_t)x0,
                 dst + byteRowOffset(y, dstPitch) + 2 * (ptrdiff_t)x0,
                 alpha + byteRowOffset(y, alphaPitch) + x0, width - x0, 1, srcPitch, dstPitch,
                 alphaPitch, k.matrix, k.offsets);
}

template <class Colour, class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, uint8_t* dst, uint8_t* alpha, int32_t width,
                                 uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                 int32_t alphaPitch, const KernelCoefs& k) {
    const UyvyAlphaWords w = uyvyAlphaWords(k);
    const int32_t x0 = groupEnd(width, 8);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        uint8_t* a = alpha + byteRowOffset(y, alphaPitch);
        if constexpr (Ops::kWide) {
            // Two steps of 8 pixels per iteration, a last odd step on its own.
            int32_t x = 0;
            for (; x0 - x >= 16; x += 16) {
                __m128i q[4];
                for (int i = 0; i < 4; ++i) q[i] = load128(in + 4 * (ptrdiff_t)x + 16 * i);
                store128(out + 2 * (ptrdiff_t)x, Colour::template pairs<Ops>(q[0], q[1], w));
                store128(out + 2 * (ptrdiff_t)x + 16, Colour::template pairs<Ops>(q[2], q[3], w));
                store128(a + x, alphaBytes16(q));
            }
            if (x < x0) {
                __m128i q[4];
                for (int i = 0; i < 2; ++i) q[i] = load128(in + 4 * (ptrdiff_t)x + 16 * i);
                q[2] = q[3] = _mm_setzero_si128();
                store128(out + 2 * (ptrdiff_t)x, Colour::template pairs<Ops>(q[0], q[1], w));
                storeLow64(a + x, alphaBytes16(q));
            }
        } else {
            for (int32_t x = 0; x < x0; x += 8) {
                __m64 q[4];
                for (int i = 0; i < 4; ++i) q[i] = load64(in + 4 * (ptrdiff_t)x + 8 * i);
                store64(out + 2 * (ptrdiff_t)x, Colour::template pairs<Ops>(q[0], q[1], w));
                store64(out + 2 * (ptrdiff_t)x + 8, Colour::template pairs<Ops>(q[2], q[3], w));
                store64(a + x, alphaBytes8(q));
            }
        }
        _mm_empty();
        if (x0 < width)
            twinLineEnd<Colour>(src, dst, alpha, width, y, srcPitch, dstPitch, alphaPitch, x0, k);
    }
    _mm_empty();
}

template <class Colour>
struct ToUyvyAlpha {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Colour, Ops>(a...);
    }
};

}  // namespace
}  // namespace simd

void kernRgb32ToUyvyAlphaMmx(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha, int32_t width,
                             int32_t lines, int32_t srcPitch, int32_t dstPitch,
                             int32_t dstAlphaPitch, KernelCoefs coefs, uint8_t useMmxExt) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    runWideLoopCopy<ToUyvyAlpha<Straight>>(useMmxExt, src, dst, dstAlpha, width, countOf(lines),
                                           srcPitch, dstPitch, dstAlphaPitch, k);
}

void kernRgb32ToUyvyAlphaPremulMmx(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha,
                                   int32_t width, int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                   int32_t dstAlphaPitch, KernelCoefs coefs, uint8_t useMmxExt) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    const uint32_t n = countOf(lines);
    if (useMmxExt) {
        runIntegerSseCopy<ToUyvyAlpha<Premultiplied>>(src, dst, dstAlpha, width, n, srcPitch,
                                                      dstPitch, dstAlphaPitch, k);
        return;
    }
    for (uint32_t y = 0; y < n; ++y)
        twinLineEnd<Premultiplied>(src, dst, dstAlpha, width, y, srcPitch, dstPitch, dstAlphaPitch,
                                   0, k);
    _mm_empty();
}

}  // namespace tlx
