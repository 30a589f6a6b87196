#include <mmintrin.h>
#include <xmmintrin.h>

#include <type_traits>

#include "kernels/scalar/alpha_mode.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/packed32_matrix_steps.h"
#include "kernels/simd/rgb32_yuva32_blend.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

using scalar::load32;
using scalar::store32;
using scalar::unitRowOffset;

// The alpha treatments: K in destination order (Cb, Y, Cr) with 0 for the
// alpha word, so the alpha result passes the subtraction unchanged.
struct BlendBlack {
    static constexpr bool blend = true;
    static constexpr int16_t k[3] = {128, 16, 128};
    static constexpr PixelMatrixFn* tail = alphaBlendBlackPixel;
};

struct BlendWhite {
    static constexpr bool blend = true;
    static constexpr int16_t k[3] = {128, 235, 128};
    static constexpr PixelMatrixFn* tail = alphaBlendWhitePixel;
};

struct Opaque {
    static constexpr bool blend = false;
    static constexpr int16_t k[3] = {0, 0, 0};
    static constexpr PixelMatrixFn* tail = alphaOpaquePixel;
};

struct Words {
    __m64 c0, c1, c2;  // coef rows 0..2 over (B, G, R, A)
    __m64 pre, post;
    __m64 low, high;  // the colour words' studio range in Q7; alpha unlimited
    __m64 k;
};

template <class Mode>
TLX_SIMD_INLINE Words wordsOf(const KernelCoefs& c) {
    return {loadWords(c.coef[0]),
            loadWords(c.coef[1]),
            loadWords(c.coef[2]),
            loadWords(c.preOffset),
            loadWords(c.postOffset),
            _mm_set_pi16(0, 2048, 2048, 2048),
            _mm_set_pi16(32767, 30080, 30080, 30080),
            _mm_set_pi16(0, Mode::k[2], Mode::k[1], Mode::k[0])};
}

// max(low, min(high, w)) per signed word: pmaxsw / pminsw, or compare and
// select.
template <class Ops>
TLX_SIMD_INLINE __m64 limitWords(__m64 w, const Words& r) {
    if constexpr (std::is_same_v<Ops, IntegerSse>) {
        return _mm_min_pi16(_mm_max_pi16(w, r.low), r.high);
    } else {
        const __m64 below = _mm_cmpgt_pi16(r.low, w);
        w = _mm_or_si64(_mm_and_si64(below, r.low), _mm_andnot_si64(below, w));
        const __m64 above = _mm_cmpgt_pi16(w, r.high);
        return _mm_or_si64(_mm_and_si64(above, r.high), _mm_andnot_si64(above, w));
    }
}

// One pixel whose bytes sit in the upper halves of four words: the colour
// results y0, y1, y2 and the alpha result a as signed words, in Q0.
template <class Ops>
TLX_SIMD_INLINE __m64 transform(__m64 upper, const Words& r) {
    const __m64 w = _mm_add_pi16(limitWords<Ops>(_mm_srli_pi16(upper, 1), r), r.pre);
    const __m64 s01 = addPairSums(_mm_madd_pi16(w, r.c0), _mm_madd_pi16(w, r.c1));
    const __m64 m2 = _mm_madd_pi16(w, r.c2);
    const __m64 s22 = addPairSums(m2, m2);
    const __m64 colour = _mm_packs_pi32(_mm_srai_pi32(s01, 16), _mm_srai_pi32(s22, 16));
    // Alpha takes no product: its Q7 word shifted to Q4.
    const __m64 alphaWord = _mm_set_pi16(-1, 0, 0, 0);
    const __m64 v = _mm_or_si64(_mm_andnot_si64(alphaWord, colour),
                                _mm_and_si64(alphaWord, _mm_srai_pi16(w, 3)));
    return _mm_srai_pi16(_mm_add_pi16(v, r.post), 4);
}

// t / 255 to the nearest integer for t = K x ia below 2^16 (never a half).
template <class Ops>
TLX_SIMD_INLINE __m64 divide255(__m64 t) {
    if constexpr (std::is_same_v<Ops, IntegerSse>) {
        const __m64 u = _mm_add_pi16(t, _mm_set1_pi16(128));
        return _mm_srli_pi16(_mm_add_pi16(u, _mm_srli_pi16(u, 8)), 8);
    } else {
        const __m64 s = _mm_add_pi16(_mm_add_pi16(t, _mm_srli_pi16(t, 8)), _mm_srli_pi16(t, 15));
        return _mm_srli_pi16(_mm_add_pi16(s, _mm_set1_pi16(128)), 8);
    }
}

// The results less K x (255 - alpha) / 255, alpha saturated first.
template <class Ops>
TLX_SIMD_INLINE __m64 blendWords(__m64 v, const Words& r) {
    const __m64 saturated = _mm_unpacklo_pi8(_mm_packs_pu16(v, v), _mm_setzero_si64());
    const __m64 ia = Ops::template broadcastWord<3>(_mm_xor_si64(saturated, _mm_set1_pi16(0xFF)));
    return _mm_sub_pi16(v, divide255<Ops>(_mm_mullo_pi16(ia, r.k)));
}

// Two pixels, one quadword in, one out.
template <class Mode, class Ops>
TLX_SIMD_INLINE __m64 convert2(__m64 q, const Words& r) {
    const __m64 zero = _mm_setzero_si64();
    __m64 a = transform<Ops>(_mm_unpacklo_pi8(zero, q), r);
    __m64 b = transform<Ops>(_mm_unpackhi_pi8(zero, q), r);
    if constexpr (Mode::blend) {
        a = blendWords<Ops>(a, r);
        b = blendWords<Ops>(b, r);
        return _mm_packs_pu16(a, b);
    } else {
        return _mm_or_si64(_mm_packs_pu16(a, b), _mm_set1_pi32(int32_t(0xFF000000u)));
    }
}

// The full-width form (x86-64): the same words for two pixels per register.
struct WideWords {
    __m128i row[3];
    __m128i pre, post, low, high, k;
};

template <class Mode>
TLX_SIMD_INLINE WideWords wideWordsOf(const KernelCoefs& c) {
    const auto twice = [](const int16_t w[4]) { return wordsTwice(w); };
    const int16_t low[4] = {2048, 2048, 2048, 0}, high[4] = {30080, 30080, 30080, 32767};
    const int16_t k[4] = {Mode::k[0], Mode::k[1], Mode::k[2], 0};
    return {{twice(c.coef[0]), twice(c.coef[1]), twice(c.coef[2])},
            twice(c.preOffset),
            twice(c.postOffset),
            twice(low),
            twice(high),
            twice(k)};
}

template <class Ops>
TLX_SIMD_INLINE __m128i limitWords(__m128i w, const WideWords& r) {
    if constexpr (Ops::kIntegerSse) {
        return _mm_min_epi16(_mm_max_epi16(w, r.low), r.high);
    } else {
        const __m128i below = _mm_cmpgt_epi16(r.low, w);
        w = _mm_or_si128(_mm_and_si128(below, r.low), _mm_andnot_si128(below, w));
        const __m128i above = _mm_cmpgt_epi16(w, r.high);
        return _mm_or_si128(_mm_and_si128(above, r.high), _mm_andnot_si128(above, w));
    }
}

template <class Ops>
TLX_SIMD_INLINE __m128i transformTwo(__m128i upper, const WideWords& r) {
    using matrix32::rowSums;
    const __m128i w = _mm_add_epi16(limitWords<Ops>(_mm_srli_epi16(upper, 1), r), r.pre);
    const __m128i m0 = _mm_madd_epi16(w, r.row[0]);
    const __m128i m1 = _mm_madd_epi16(w, r.row[1]);
    const __m128i m2 = _mm_madd_epi16(w, r.row[2]);
    const __m128i colour = _mm_packs_epi32(_mm_srai_epi32(rowSums<true>(m0, m1, m2), 16),
                                           _mm_srai_epi32(rowSums<false>(m0, m1, m2), 16));
    const __m128i alphaWord = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i v = _mm_or_si128(_mm_andnot_si128(alphaWord, colour),
                                   _mm_and_si128(alphaWord, _mm_srai_epi16(w, 3)));
    return _mm_srai_epi16(_mm_add_epi16(v, r.post), 4);
}

template <class Ops>
TLX_SIMD_INLINE __m128i divide255(__m128i t) {
    if constexpr (Ops::kIntegerSse) {
        const __m128i u = _mm_add_epi16(t, _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), 8);
    } else {
        const __m128i s =
            _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_srli_epi16(t, 15));
        return _mm_srli_epi16(_mm_add_epi16(s, _mm_set1_epi16(128)), 8);
    }
}

template <class Ops>
TLX_SIMD_INLINE __m128i blendWords(__m128i v, const WideWords& r) {
    const __m128i saturated = _mm_unpacklo_epi8(_mm_packus_epi16(v, v), _mm_setzero_si128());
    const __m128i inverse = _mm_xor_si128(saturated, _mm_set1_epi16(0xFF));
    const __m128i ia = _mm_shufflehi_epi16(_mm_shufflelo_epi16(inverse, _MM_SHUFFLE(3, 3, 3, 3)),
                                           _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_sub_epi16(v, divide255<Ops>(_mm_mullo_epi16(ia, r.k)));
}

// Four pixels, one register in, one out.
template <class Mode, class Ops>
TLX_SIMD_INLINE __m128i convert4(__m128i q, const WideWords& r) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = transformTwo<Ops>(_mm_unpacklo_epi8(zero, q), r);
    __m128i b = transformTwo<Ops>(_mm_unpackhi_epi8(zero, q), r);
    if constexpr (Mode::blend) {
        a = blendWords<Ops>(a, r);
        b = blendWords<Ops>(b, r);
        return _mm_packus_epi16(a, b);
    } else {
        return _mm_or_si128(_mm_packus_epi16(a, b), _mm_set1_epi32(int32_t(0xFF000000u)));
    }
}

// Eight pixels per iteration, then four, then the plain copy's last two,
// each copy's tail where its one-group loop leaves it.
template <class Mode, class Ops>
TLX_SIMD_INLINE void convertRowsWide(const uint8_t* src, uint8_t* dst, int32_t width,
                                     uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                     const KernelCoefs& k) {
    const WideWords r = wideWordsOf<Mode>(k);
    forEachWidePixelLine<Ops, true>(
        src, dst, width, lines, srcPitch, dstPitch,
        [&r](__m128i q) { return convert4<Mode, Ops>(q, r); },
        [&](const uint8_t* in, uint8_t* out, int32_t x0) {
            for (int32_t x = x0; x < width; ++x)
                store32(out + 4 * (ptrdiff_t)x,
                        Mode::tail(load32(in + 4 * (ptrdiff_t)x), k.matrix, k.offsets));
        });
}

template <class Mode, class Ops>
TLX_SIMD_INLINE void convertRowsNarrow(const uint8_t* src, uint8_t* dst, int32_t width,
                                       uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                       const KernelCoefs& k);

template <class Mode, class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, const KernelCoefs& k) {
    if constexpr (Ops::kWide) {
        convertRowsWide<Mode, Ops>(src, dst, width, lines, srcPitch, dstPitch, k);
    } else {
        convertRowsNarrow<Mode, Ops>(src, dst, width, lines, srcPitch, dstPitch, k);
    }
}

template <class Mode, class Ops>
TLX_SIMD_INLINE void convertRowsNarrow(const uint8_t* src, uint8_t* dst, int32_t width,
                                       uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                       const KernelCoefs& k) {
    constexpr int32_t G = std::is_same_v<Ops, IntegerSse> ? 8 : 2;
    const Words r = wordsOf<Mode>(k);
    const int32_t x0 = groupEnd(width, G);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + unitRowOffset(y, srcPitch);
        uint8_t* out = dst + unitRowOffset(y, dstPitch);
        for (int32_t x = 0; x < x0; x += G) {
            const uint8_t* p = in + 4 * (ptrdiff_t)x;
            Ops::prefetch(prefetchAddress(p, 4 * G));
            for (int32_t i = 0; i < G / 2; ++i)
                Ops::store(out + 4 * (ptrdiff_t)x + 8 * i,
                           convert2<Mode, Ops>(load64(p + 8 * i), r));
        }
        _mm_empty();
        for (int32_t x = x0; x < width; ++x)
            store32(out + 4 * (ptrdiff_t)x,
                    Mode::tail(load32(in + 4 * (ptrdiff_t)x), k.matrix, k.offsets));
    }
    Ops::fence();
    _mm_empty();
}

template <class Mode>
struct Rgb32ToYuva32 {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Mode, Ops>(a...);
    }
};

template <class Mode>
void convert(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines, int32_t srcPitch,
             int32_t dstPitch, const KernelCoefs& coefs, uint8_t useMmxExt) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    runWideLoopCopy<Rgb32ToYuva32<Mode>>(useMmxExt, src, dst, width, countOf(lines), srcPitch,
                                         dstPitch, k);
}

}  // namespace
}  // namespace simd

void kernRgb32ToYuva32BlendBlackMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                    int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                    uint8_t useMmxExt) {
    simd::convert<simd::BlendBlack>(src, dst, width, lines, srcPitch, dstPitch, coefs, useMmxExt);
}

void kernRgb32ToYuva32BlendWhiteMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                    int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                    uint8_t useMmxExt) {
    simd::convert<simd::BlendWhite>(src, dst, width, lines, srcPitch, dstPitch, coefs, useMmxExt);
}

void kernRgb32ToYuva32OpaqueMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                uint8_t useMmxExt) {
    simd::convert<simd::Opaque>(src, dst, width, lines, srcPitch, dstPitch, coefs, useMmxExt);
}

}  // namespace tlx
