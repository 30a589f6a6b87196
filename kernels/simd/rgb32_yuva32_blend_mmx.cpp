/*
 * Converts lines of 32-bit pixels in groups, with the alpha treatment fixed at compile time by a
 * mode type that holds both the blend constants and the matching scalar function. An exported
 * kernel calls convert, which copies the coefficients once and lets the flag select a loop copy;
 * convertRows then takes the wide or the narrow loop by the Ops type. In each step the bytes are
 * widened, run through the clipped matrix, treated for alpha as words and packed back with
 * saturation. Pixels left at a line's end go through the mode's scalar function.
 */
#include <mmintrin.h>
#include <xmmintrin.h>

#include <type_traits>

#include "kernels/scalar/alpha_mode.h"
#include "kernels/simd/alpha_scale_ops.h"
#include "kernels/simd/clipped_rgb_steps.h"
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
    // Must apply the same treatment as k: the steps use k and the line's last pixels use this
    // function, so changing one alone would make the line's end differ.
    static constexpr PixelMatrixFn* tail = alphaBlendBlackPixel;
};

struct BlendWhite {
    static constexpr bool blend = true;
    // 235 x 255 = 59925 is the largest product the blend forms; it fits an unsigned word but not a
    // signed one.
    static constexpr int16_t k[3] = {128, 235, 128};
    static constexpr PixelMatrixFn* tail = alphaBlendWhitePixel;
};

struct Opaque {
    static constexpr bool blend = false;
    // wordsOf and wideWordsOf read k for every mode, so it has to exist even though nothing
    // subtracts it here.
    static constexpr int16_t k[3] = {0, 0, 0};
    static constexpr PixelMatrixFn* tail = alphaOpaquePixel;
};

struct Words {
    ClippedRgbWords transform;
    __m64 k;
};

template <class Mode>
TLX_SIMD_INLINE Words wordsOf(const KernelCoefs& c) {
    // _mm_set_pi16 takes the highest word first, hence K in reverse: Cb lands in word 0 and the 0
    // in word 3, the alpha.
    return {clippedRgbWords(c), _mm_set_pi16(0, Mode::k[2], Mode::k[1], Mode::k[0])};
}

// The results less K x (255 - alpha) / 255, alpha saturated first.
template <class Ops>
TLX_SIMD_INLINE __m64 blendWords(__m64 v, const Words& r) {
    // Limits the words to 0..255, so an alpha result of 260 counts as 255; without this the XOR
    // below would not equal 255 - alpha.
    const __m64 saturated = _mm_unpacklo_pi8(_mm_packs_pu16(v, v), _mm_setzero_si64());
    // Alpha 155 gives 100 in all four words; with K = 16 that is 1600 / 255 = 6.27, so 6 comes off
    // the luma.
    const __m64 ia = Ops::template broadcastWord<3>(_mm_xor_si64(saturated, _mm_set1_pi16(0xFF)));
    // t / 255 to the nearest integer for t = K x ia (never a half).
    return _mm_sub_pi16(v, divideBy255<Ops>(_mm_mullo_pi16(ia, r.k)));
}

// Two pixels, one quadword in, one out.
template <class Mode, class Ops>
TLX_SIMD_INLINE __m64 convert2(__m64 q, const Words& r) {
    __m64 a = clippedRgbResult<Ops>(widen128Low(q), r.transform);
    __m64 b = clippedRgbResult<Ops>(widen128High(q), r.transform);
    if constexpr (Mode::blend) {
        // The blend works on the unlimited words and the pack limits them last: a luma of 260 less
        // 6 ends as 254, where limiting first would give 249.
        a = blendWords<Ops>(a, r);
        b = blendWords<Ops>(b, r);
        return _mm_packs_pu16(a, b);
    } else {
        return _mm_or_si64(_mm_packs_pu16(a, b), _mm_set1_pi32(int32_t(0xFF000000u)));
    }
}

// The full-width form (x86-64): the same words for two pixels per register.
struct WideWords {
    ClippedRgbWordsWide transform;
    __m128i k;
};

template <class Mode>
TLX_SIMD_INLINE WideWords wideWordsOf(const KernelCoefs& c) {
    const int16_t k[4] = {Mode::k[0], Mode::k[1], Mode::k[2], 0};
    return {clippedRgbWordsWide(c), wordsTwice(k)};
}

template <class Ops>
TLX_SIMD_INLINE __m128i blendWords(__m128i v, const WideWords& r) {
    const __m128i saturated = _mm_unpacklo_epi8(_mm_packus_epi16(v, v), _mm_setzero_si128());
    const __m128i inverse = _mm_xor_si128(saturated, _mm_set1_epi16(0xFF));
    // Each half repeats its own word 3, so the two pixels in the register keep separate alphas.
    const __m128i ia = _mm_shufflehi_epi16(_mm_shufflelo_epi16(inverse, _MM_SHUFFLE(3, 3, 3, 3)),
                                           _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_sub_epi16(v, divideBy255<Ops>(_mm_mullo_epi16(ia, r.k)));
}

// Four pixels, one register in, one out.
template <class Mode, class Ops>
TLX_SIMD_INLINE __m128i convert4(__m128i q, const WideWords& r) {
    const __m128i zero = _mm_setzero_si128();
    // The unpacks leave each byte times 256, and halving that gives Q7. The shift is logical
    // because 200 becomes 51200, whose top bit would otherwise count as a sign; the result is
    // 25600 = 200 x 128.
    const auto widen = [](__m128i w) { return _mm_srli_epi16(w, 1); };
    __m128i a = clippedRgbResult<Ops>(widen(_mm_unpacklo_epi8(zero, q)), r.transform);
    __m128i b = clippedRgbResult<Ops>(widen(_mm_unpackhi_epi8(zero, q)), r.transform);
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

// Declared here because convertRows names it before its definition.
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
    // Width 13 leaves five pixels to the tail with G = 8 but only one with G = 2.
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
        // MMX shares its registers with the x87 unit, so the state is cleared before the tail,
        // which may compute in floating point.
        _mm_empty();
        for (int32_t x = x0; x < width; ++x)
            store32(out + 4 * (ptrdiff_t)x,
                    Mode::tail(load32(in + 4 * (ptrdiff_t)x), k.matrix, k.offsets));
    }
    Ops::fence();
    // With no lines the clearing in the loop never runs, yet wordsOf may already have used MMX
    // registers.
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

// At alpha 0 the whole K comes off, so a result of (128, 16, 128) is stored as (0, 0, 0).
void kernRgb32ToYuva32BlendBlackMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                    int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                    uint8_t useMmxExt) {
    simd::convert<simd::BlendBlack>(src, dst, width, lines, srcPitch, dstPitch, coefs, useMmxExt);
}

// At alpha 0 a luma of 235 becomes 0, and a luma of 16 gives -219, which the pack also stores as
// 0.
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
