/*
 * Converts UYVY pictures with a separate alpha plane to RGB32, either with straight colour or with
 * colour multiplied by alpha. Both entry points reach one template, convert, and differ only in
 * the policy type they pass, which supplies the scalar twin, the prefetch choice and the finishing
 * step. From there runWideLoopCopy runs convertRows, which takes eight pixels per step and hands
 * the rest of each line to the twin. MMX state is cleared before each twin call, and one fence
 * follows the last line.
 */
#include <type_traits>

#include "kernels/scalar/premultiplied.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/uyvy_alpha_rgb32.h"
#include "kernels/simd/uyvy_colour.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

struct Straight {
    static constexpr bool prefetches = true;
    static constexpr KernFromAlphaPlaneMatrixFn* twin = kernUyvyAlphaToRgb32;

    template <class Ops>
    static TLX_SIMD_INLINE __m64 finish(__m64 pixels) {
        return pixels;
    }
    // Nothing to clamp here: pixels8 saturates the colour words to bytes itself.
    template <class Ops>
    static TLX_SIMD_INLINE void finishWide(__m128i[3], __m128i&) {}
};

// t = c x A on unsigned words, divided by 255 to the nearest integer: the
// plain copy by (t + (t >> 8) + (t >> 15) + 128) >> 8, the integer-SSE copy
// by (u + (u >> 8)) >> 8 with u = t + 128.
template <class Ops>
TLX_SIMD_INLINE __m64 divideBy255(__m64 t) {
    if constexpr (std::is_same_v<Ops, IntegerSse>) {
        // The sums stay within an unsigned word: the largest product, 255 x 255 = 65025, gives u =
        // 65153, and adding u >> 8 = 254 makes 65407, which shifts down to 255.
        const __m64 u = _mm_add_pi16(t, _mm_set1_pi16(128));
        return _mm_srli_pi16(_mm_add_pi16(u, _mm_srli_pi16(u, 8)), 8);
    }
    // The t >> 15 term corrects products from 32768 up. For 152 x 229 = 34808 (136.502 x 255) the
    // sum without it is 34808 + 135 + 128 = 35071, which shifts to 136; the extra 1 makes 35072
    // and the right answer, 137.
    const __m64 s = _mm_add_pi16(_mm_add_pi16(t, _mm_srli_pi16(t, 8)), _mm_srli_pi16(t, 15));
    return _mm_srli_pi16(_mm_add_pi16(s, _mm_set1_pi16(128)), 8);
}

// One pixel's words (B, G, R, A) times (A, A, A, 255), divided by 255.
template <class Ops>
TLX_SIMD_INLINE __m64 premultiplyPixel(__m64 px) {
    // The factor 255 in the top lane lets alpha pass through the same division unchanged, since A
    // x 255 / 255 = A.
    const __m64 factors =
        _mm_or_si64(_mm_and_si64(Ops::template broadcastWord<3>(px), _mm_set_pi16(0, -1, -1, -1)),
                    _mm_set_pi16(255, 0, 0, 0));
    return divideBy255<Ops>(_mm_mullo_pi16(px, factors));
}

// The same division at full width, each copy with its own formula.
template <class Ops>
TLX_SIMD_INLINE __m128i divideBy255(__m128i t) {
    if constexpr (Ops::kIntegerSse) {
        const __m128i u = _mm_add_epi16(t, _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), 8);
    }
    const __m128i s = _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_srli_epi16(t, 15));
    return _mm_srli_epi16(_mm_add_epi16(s, _mm_set1_epi16(128)), 8);
}

struct Premultiplied {
    static constexpr bool prefetches = false;
    static constexpr KernFromAlphaPlaneMatrixFn* twin = kernUyvyAlphaToRgb32Premul;

    template <class Ops>
    static TLX_SIMD_INLINE __m64 finish(__m64 pixels) {
        // Alpha must already be in byte 3 of each pixel, because premultiplyPixel takes its factor
        // from there.
        const __m64 zero = _mm_setzero_si64();
        return _mm_packs_pu16(premultiplyPixel<Ops>(_mm_unpacklo_pi8(pixels, zero)),
                              premultiplyPixel<Ops>(_mm_unpackhi_pi8(pixels, zero)));
    }

    // Eight pixels' colour words, each saturated to a byte and multiplied by
    // its alpha, the alpha by 255, all divided by 255; alpha bytes at the
    // bottom of a.
    template <class Ops>
    static TLX_SIMD_INLINE void finishWide(__m128i words[3], __m128i& a) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i alpha = _mm_unpacklo_epi8(a, zero);
        for (int r = 0; r < 3; ++r) {
            // The clamp has to come before the product, as the division expects at most 65025. A
            // colour word of 300 at alpha 255 would give 76500, wrap to 10964 and end as 43
            // instead of 255.
            const __m128i byte = _mm_max_epi16(_mm_min_epi16(words[r], _mm_set1_epi16(255)), zero);
            words[r] = divideBy255<Ops>(_mm_mullo_epi16(byte, alpha));
        }
        // Multiplying by 255 and dividing again returns each alpha as it was, as the top lane does
        // in premultiplyPixel.
        const __m128i kept = divideBy255<Ops>(_mm_mullo_epi16(alpha, _mm_set1_epi16(255)));
        a = _mm_packus_epi16(kept, kept);
    }
};

// The twin on pixels x0 to width - 1 of line y, at the line's exact address.
template <class Colour>
void twinLineEnd(const uint8_t* src, const uint8_t* alpha, uint8_t* dst, int32_t width, uint32_t y,
                 int32_t srcPitch, int32_t alphaPitch, int32_t dstPitch, int32_t x0,
                 const KernelCoefs& k) {
    // Since x0 is a multiple of 8, the twin starts on a whole pair word. With width 21, x0 is 16:
    // the pointers advance by 32, 16 and 64 bytes and five pixels remain.
    Colour::twin(src + byteRowOffset(y, srcPitch) + 2 * (ptrdiff_t)x0,
                 alpha + byteRowOffset(y, alphaPitch) + x0,
                 dst + byteRowOffset(y, dstPitch) + 4 * (ptrdiff_t)x0, width - x0, 1, srcPitch,
                 alphaPitch, dstPitch, k.matrix, k.offsets);
}

template <class Colour, class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, const uint8_t* alpha, uint8_t* dst,
                                 int32_t width, uint32_t lines, int32_t srcPitch,
                                 int32_t alphaPitch, int32_t dstPitch, const KernelCoefs& k) {
    const UyvyColourCoefs c = uyvyColourCoefs(k);
    UyvyColourWide wide;
    if constexpr (Ops::kWide) wide = uyvyColourWide(k);
    const int32_t x0 = groupEnd(width, 8);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        const uint8_t* a = alpha + byteRowOffset(y, alphaPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        if constexpr (Ops::kWide) {
            // Full width (x86-64): a step's eight pixels in one register of
            // pair words.
            const LineStoresOf<Ops> stores(out, 4 * size_t(x0));
            for (int32_t x = 0; x < x0; x += 8) {
                const uint8_t* pairs = in + 2 * (ptrdiff_t)x;
                if constexpr (Colour::prefetches) Ops::prefetch(prefetchAddress(pairs, 16));
                __m128i words[3], lo, hi;
                // The order matters: finishWide needs the unpacked colour words and their alphas,
                // and pixels8 then packs whatever it leaves in both.
                colourWords8(load128(pairs), wide, words);
                __m128i alphas = loadLow64(a + x);
                Colour::template finishWide<Ops>(words, alphas);
                pixels8(words, alphas, lo, hi);
                stores.put(out + 4 * (ptrdiff_t)x, lo);
                stores.put(out + 4 * (ptrdiff_t)x + 16, hi);
            }
        } else {
            for (int32_t x = 0; x < x0; x += 8) {
                const uint8_t* pairs = in + 2 * (ptrdiff_t)x;
                uint8_t* pixels = out + 4 * (ptrdiff_t)x;
                if constexpr (Colour::prefetches) Ops::prefetch(prefetchAddress(pairs, 16));
                __m64 alphas[4];
                pairAlphas(load64(a + x), alphas);
                for (int i = 0; i < 2; ++i) {
                    const __m64 q = load64(pairs + 8 * i);
                    const __m64 w[2] = {widen128Low(q), widen128High(q)};
                    for (int p = 0; p < 2; ++p) {
                        // Byte 3 is cleared first because the alpha is merged by OR. Index 2 * i +
                        // p follows pixel order: i = 1, p = 0 is pixels 4 and 5, stored 16 bytes
                        // into the step with alphas[2].
                        const __m64 bytes = _mm_or_si64(
                            PlainMmx::clearByte3(colourPair<Ops>(w[p], c)), alphas[2 * i + p]);
                        Ops::store(pixels + 16 * i + 8 * p, Colour::template finish<Ops>(bytes));
                    }
                }
            }
        }
        // MMX registers share the x87 register state, so it is released before the twin computes
        // in floating point.
        _mm_empty();
        // A line narrower than one step has x0 = 0 and is converted wholly by the twin.
        if (x0 < width)
            twinLineEnd<Colour>(src, alpha, dst, width, y, srcPitch, alphaPitch, dstPitch, x0, k);
    }
    // Non-temporal stores are weakly ordered; fencing once after the last line orders them before
    // whatever the caller stores next.
    Ops::fence();
    _mm_empty();
}

// Fixes the colour policy so that only Ops is left for runWideLoopCopy to choose; the arguments
// pass through in convertRows' order.
template <class Colour>
struct FromUyvyAlpha {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Colour, Ops>(a...);
    }
};

template <class Colour>
void convert(const uint8_t* src, const uint8_t* alpha, uint8_t* dst, int32_t width, int32_t lines,
             int32_t srcPitch, int32_t alphaPitch, int32_t dstPitch, const KernelCoefs& coefs,
             uint8_t useMmxExt) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    runWideLoopCopy<FromUyvyAlpha<Colour>>(useMmxExt, src, alpha, dst, width, countOf(lines),
                                           srcPitch, alphaPitch, dstPitch, k);
}

}  // namespace
}  // namespace simd

void kernUyvyAlphaToRgb32Mmx(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                             int32_t width, int32_t lines, int32_t srcPitch, int32_t srcAlphaPitch,
                             int32_t dstPitch, KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert<simd::Straight>(src, srcAlpha, dst, width, lines, srcPitch, srcAlphaPitch,
                                  dstPitch, coefs, useMmxExt);
}

// In the steps alpha 0 gives black and alpha 255 leaves the colour as the straight kernel would
// write it.
void kernUyvyAlphaToRgb32PremulMmx(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                   int32_t width, int32_t lines, int32_t srcPitch,
                                   int32_t srcAlphaPitch, int32_t dstPitch, KernelCoefs coefs,
                                   uint8_t useMmxExt) {
    simd::convert<simd::Premultiplied>(src, srcAlpha, dst, width, lines, srcPitch, srcAlphaPitch,
                                       dstPitch, coefs, useMmxExt);
}

}  // namespace tlx
