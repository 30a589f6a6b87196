/*
 * Converts 4-byte RGB pixels to 4-byte YUV pixels while keeping, inverting or multiplying in
 * alpha, with one body of code for the four modes. Each entry point fixes its mode as a template
 * argument of convert, which copies the coefficients and lets runWideLoopCopy choose Ops;
 * AlphaModeRows then runs the 128-bit or the MMX loop. In both, a group passes the clipped matrix,
 * then inversion, then scaling, each stage working on the bytes of the one before. Pixels left at
 * the end of a line go through tailPixel in doubles.
 */
#include <type_traits>

#include "kernels/scalar/kernel_frame.h"
#include "kernels/simd/alpha_scale_ops.h"
#include "kernels/simd/clipped_rgb_steps.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/packed32_matrix_steps.h"
#include "kernels/simd/rgb32_yuva32_alpha_modes.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

using scalar::byteOf;

enum class AlphaMode { kKeep, kInvert, kPremultiply, kInvertPremultiply };

// Both tests are constant expressions, so a mode's loops contain only the stages it needs and no
// branch per pixel.
constexpr bool inverts(AlphaMode m) {
    return m == AlphaMode::kInvert || m == AlphaMode::kInvertPremultiply;
}
constexpr bool premultiplies(AlphaMode m) {
    return m == AlphaMode::kPremultiply || m == AlphaMode::kInvertPremultiply;
}

// Two pixels (8 bytes) with the mode's alpha treatment.
template <AlphaMode M, class Ops>
TLX_SIMD_INLINE __m64 convertTwo(__m64 q, const ClippedRgbWords& c) {
    __m64 bytes = _mm_packs_pu16(clippedRgbResult<Ops>(widen128Low(q), c),
                                 clippedRgbResult<Ops>(widen128High(q), c));
    if constexpr (inverts(M)) {
        // The first andnot keeps the colour bytes and clears alpha, the second leaves only the
        // complemented alpha, and the or joins them: alpha 64 becomes 191. It must precede the
        // scaling, which reads alpha from these same bytes.
        const __m64 alphaBytes = _mm_set1_pi32(int32_t(0xFF000000u));
        bytes = _mm_or_si64(_mm_andnot_si64(alphaBytes, bytes), _mm_andnot_si64(bytes, alphaBytes));
    }
    if constexpr (premultiplies(M)) bytes = scaleTwoByAlpha<Ops>(bytes);
    return bytes;
}

// Four pixels (16 bytes).
template <AlphaMode M, class Ops>
TLX_SIMD_INLINE __m128i convertFour(__m128i q, const ClippedRgbWordsWide& c) {
    const __m128i zero = _mm_setzero_si128();
    // Interleaving below zero bytes puts each sample in the high half of its word, times 256; the
    // shift halves that to times 128. So 235 becomes 60160, then 30080, which fits a signed word.
    // The shift must be logical, since samples from 128 up set the top bit.
    const auto widen = [](__m128i w) { return _mm_srli_epi16(w, 1); };
    __m128i bytes = _mm_packus_epi16(clippedRgbResult<Ops>(widen(_mm_unpacklo_epi8(zero, q)), c),
                                     clippedRgbResult<Ops>(widen(_mm_unpackhi_epi8(zero, q)), c));
    if constexpr (inverts(M)) bytes = _mm_xor_si128(bytes, _mm_set1_epi32(int32_t(0xFF000000u)));
    if constexpr (premultiplies(M)) bytes = scaleFourByAlpha<Ops>(bytes);
    return bytes;
}

// One pixel through the row tail: the colour bytes clipped to 16..235, the
// frame's order of products, the mode's alpha in double precision.
template <AlphaMode M>
uint32_t tailPixel(uint32_t pixel, const double m[4][4], const double o[2][4]) {
    const auto clip = [](uint32_t b) { return double(b < 16 ? 16 : b > 235 ? 235 : b); };
    const double t[3] = {clip(byteOf(pixel, 0)) + o[0][0], clip(byteOf(pixel, 1)) + o[0][1],
                         clip(byteOf(pixel, 2)) + o[0][2]};
    const double alphaIn = double(byteOf(pixel, 3)) + o[0][3];
    // Inversion also flips the sign of the source offset, but not of the result offset: 255 - (A +
    // o[0][3]) + o[1][3]. With both offsets 0, alpha 64 gives 191.
    const double a = (inverts(M) ? 255.0 - alphaIn : alphaIn) + o[1][3];
    // The nearest double to 1/255; the factor from the unrounded alpha result.
    const double f = a * (1.0 / 255.0);
    uint32_t out = scalar::clampTruncate(a) << 24;
    for (unsigned r = 0; r < 3; ++r) {
        // Keep this grouping: floating-point sums depend on their order, and a change in the last
        // bit can move the truncated byte by one.
        double v = ((m[r][2] * t[2] + o[1][r]) + m[r][1] * t[1]) + m[r][0] * t[0];
        // The result offset is already in v and is scaled with it. For v = 128 and a = 51 the
        // product is about 25.6, truncated here to 25, where rounding to nearest in the steps
        // gives 26.
        if constexpr (premultiplies(M)) v = v * f;
        out |= scalar::clampTruncate(v) << (8 * r);
    }
    return out;
}

// Pixels per step of the MMX loop, and so also where its tail begins: width 21 leaves five pixels
// to the tail with steps of 8, one with steps of 2.
template <class Ops>
constexpr int32_t kStep = std::is_same_v<Ops, IntegerSse> ? 8 : 2;

template <AlphaMode M>
struct AlphaModeRows {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t& dstPitch,
                                     const KernelCoefs& k) {
        if constexpr (Ops::kWide)
            rowsWide<Ops>(src, dst, width, lines, srcPitch, dstPitch, k);
        else
            rowsNarrow<Ops>(src, dst, width, lines, srcPitch, dstPitch, k);
    }

    // Full width (x86-64): eight pixels per step, then four, then the plain
    // copy's last two, each copy's tail where its one-group loop leaves it.
    template <class Ops>
    static TLX_SIMD_INLINE void rowsWide(const uint8_t* src, uint8_t* dst, int32_t width,
                                         uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                         const KernelCoefs& k) {
        const ClippedRgbWordsWide c = clippedRgbWordsWide(k);
        forEachWidePixelLine<Ops>(
            src, dst, width, lines, srcPitch, dstPitch,
            [&c](__m128i q) { return convertFour<M, Ops>(q, c); },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                for (int32_t x = x0; x < width; ++x)
                    scalar::store32(
                        out + 4 * (ptrdiff_t)x,
                        tailPixel<M>(scalar::load32(in + 4 * (ptrdiff_t)x), k.matrix, k.offsets));
            });
    }

    template <class Ops>
    static TLX_SIMD_INLINE void rowsNarrow(const uint8_t* src, uint8_t* dst, int32_t width,
                                           uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                           const KernelCoefs& k) {
        // Static: clang takes the lambda's array bound for a use of the
        // variable, which the lambda does not capture.
        static constexpr int32_t G = kStep<Ops>;
        const ClippedRgbWords c = clippedRgbWords(k);
        forEachLine<G>(
            src, dst, width, lines, srcPitch, dstPitch,
            [&c](const uint8_t* in, uint8_t* out, int32_t x) {
                const uint8_t* p = in + 4 * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(p, 32));
                constexpr int32_t n = kStep<Ops> / 2;
                __m64 q[n];
                // All loads of a step come before its first store. As both sides take 4 bytes a
                // pixel, a conversion in place overwrites only pixels already read.
                for (int32_t i = 0; i < n; ++i) q[i] = load64(p + 8 * i);
                for (int32_t i = 0; i < n; ++i)
                    Ops::store(out + 4 * (ptrdiff_t)x + 8 * i, convertTwo<M, Ops>(q[i], c));
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                for (int32_t x = x0; x < width; ++x)
                    scalar::store32(
                        out + 4 * (ptrdiff_t)x,
                        tailPixel<M>(scalar::load32(in + 4 * (ptrdiff_t)x), k.matrix, k.offsets));
            });
        // The fence orders any non-temporal stores before later writes, and _mm_empty frees the
        // registers MMX shares with x87.
        Ops::fence();
        _mm_empty();
    }
};

template <AlphaMode M>
void convert(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines, int32_t srcPitch,
             int32_t dstPitch, const KernelCoefs& coefs, uint8_t useMmxExt) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    runWideLoopCopy<AlphaModeRows<M>>(useMmxExt, src, dst, width, countOf(lines), srcPitch,
                                      dstPitch, k);
}

}  // namespace
}  // namespace simd

// Alpha still passes through its offset words, so it equals the source byte only when they leave
// it unchanged.
void kernRgb32ToYuva32KeepAlphaMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                   int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                   uint8_t useMmxExt) {
    simd::convert<simd::AlphaMode::kKeep>(src, dst, width, lines, srcPitch, dstPitch, coefs,
                                          useMmxExt);
}

void kernRgb32ToYuva32InvertAlphaMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                     int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                     uint8_t useMmxExt) {
    simd::convert<simd::AlphaMode::kInvert>(src, dst, width, lines, srcPitch, dstPitch, coefs,
                                            useMmxExt);
}

// With zero alpha offsets, source alpha 0 gives four zero bytes, so Cb and Cr end at 0 and not at
// a neutral 128.
void kernRgb32ToYuva32PremulMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                uint8_t useMmxExt) {
    simd::convert<simd::AlphaMode::kPremultiply>(src, dst, width, lines, srcPitch, dstPitch, coefs,
                                                 useMmxExt);
}

// With zero alpha offsets, source alpha 255 becomes 0 and clears the colour, while source alpha 0
// becomes 255 and leaves it at full strength.
void kernRgb32ToYuva32InvertPremulMmx(const uint8_t* src, uint8_t* dst, int32_t width,
                                      int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                      KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert<simd::AlphaMode::kInvertPremultiply>(src, dst, width, lines, srcPitch, dstPitch,
                                                       coefs, useMmxExt);
}

}  // namespace tlx
