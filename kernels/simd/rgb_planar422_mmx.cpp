#include "kernels/simd/rgb_planar422.h"

#include <cstdint>
#include <type_traits>

#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/byte_sum_bounds.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb_pixels.h"
#include "kernels/simd/rgb_yuv422_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

struct Rgb32Pixels : Rgb32Load {
    static constexpr KernToPlanarMatrixFn* twin = kernRgb32ToPlanar422;
};

struct Rgb24Pixels : Rgb24Load {
    static constexpr KernToPlanarMatrixFn* twin = kernRgb24ToPlanar422;
};

struct Planar422Words {
    Yuv422Rows rows;
    __m64 postY, postCb, postCr;  // the output offsets, one in each word
};

// (inB, inG, inR, inA) and outCb, outY, outCr, truncated from the doubles.
TLX_SIMD_INLINE Planar422Words planar422Words(const KernelCoefs& k) {
    const int16_t pre[4] = {offsetWord(k.offsets[0][0]), offsetWord(k.offsets[0][1]),
                            offsetWord(k.offsets[0][2]), offsetWord(k.offsets[0][3])};
    return {{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2]), loadWords(pre)},
            _mm_set1_pi16(offsetWord(k.offsets[1][1])),
            _mm_set1_pi16(offsetWord(k.offsets[1][0])),
            _mm_set1_pi16(offsetWord(k.offsets[1][2]))};
}

// Eight pixels (four quadwords): their 8 luma bytes and the Cb and Cr words
// of their 4 pairs.
TLX_SIMD_INLINE __m64 half8(const __m64 q[4], const Planar422Words& w, __m64& cb, __m64& cr) {
    __m64 y[4], c[4];
    for (int i = 0; i < 4; ++i) pairYuv(q[i], w.rows, y[i], c[i]);
    cb = _mm_packs_pi32(_mm_unpacklo_pi32(c[0], c[1]), _mm_unpacklo_pi32(c[2], c[3]));
    cr = _mm_packs_pi32(_mm_unpackhi_pi32(c[0], c[1]), _mm_unpackhi_pi32(c[2], c[3]));
    const __m64 luma = _mm_packs_pu16(_mm_add_pi16(_mm_packs_pi32(y[0], y[1]), w.postY),
                                      _mm_add_pi16(_mm_packs_pi32(y[2], y[3]), w.postY));
    return IntegerSse::limit1To254(luma);
}

TLX_SIMD_INLINE __m64 limitedBytes(__m64 lo, __m64 hi, __m64 post) {
    return IntegerSse::limit1To254(_mm_packs_pu16(_mm_add_pi16(lo, post), _mm_add_pi16(hi, post)));
}

// The twin on pixels x0 to width - 1 of line y, its pairs starting at x0;
// the line is given at its exact address, so the twin never steps a pitch.
template <class Layout>
void twinLineEnd(const uint8_t* src, uint8_t* const planes[4], const int32_t pitches[4],
                 int32_t width, uint32_t y, int32_t srcPitch, int32_t x0, const KernelCoefs& k) {
    uint8_t* const sub[4] = {planes[0] + byteRowOffset(y, pitches[0]) + x0,
                             planes[1] + byteRowOffset(y, pitches[1]) + x0 / 2,
                             planes[2] + byteRowOffset(y, pitches[2]) + x0 / 2, nullptr};
    Layout::twin(src + byteRowOffset(y, srcPitch) + Layout::bytesPerPixel * x0, sub, width - x0, 1,
                 srcPitch, pitches, k.matrix, k.offsets);
}

template <class Layout>
__attribute__((target("sse"))) void convertRows(const uint8_t* src, uint8_t* const planes[4],
                                                int32_t width, uint32_t lines, int32_t srcPitch,
                                                const int32_t pitches[4], const KernelCoefs& k) {
    const Planar422Words w = planar422Words(k);
    const int32_t x0 = groupEnd(width, 16);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* luma = planes[0] + byteRowOffset(y, pitches[0]);
        uint8_t* cb = planes[1] + byteRowOffset(y, pitches[1]);
        uint8_t* cr = planes[2] + byteRowOffset(y, pitches[2]);
        for (int32_t x = 0; x < x0; x += 16) {
            const uint8_t* pixels = in + Layout::bytesPerPixel * x;
            IntegerSse::prefetch(prefetchAddress(pixels, 64));
            __m64 cbWords[2], crWords[2];
            for (int h = 0; h < 2; ++h) {
                __m64 q[4];
                Layout::template load8<IntegerSse>(pixels + 8 * h * Layout::bytesPerPixel, q);
                store64(luma + x + 8 * h, half8(q, w, cbWords[h], crWords[h]));
            }
            store64(cb + x / 2, limitedBytes(cbWords[0], cbWords[1], w.postCb));
            store64(cr + x / 2, limitedBytes(crWords[0], crWords[1], w.postCr));
        }
        _mm_empty();
        if (x0 < width) twinLineEnd<Layout>(src, planes, pitches, width, y, srcPitch, x0, k);
    }
    _mm_empty();
}

// The full-width loop (x86-64): two steps of 16 pixels per iteration, four
// pixels per register split into even and odd bytes (SplitRow), a last odd
// step on its own; the sums and their rounding those of the one-group step.
struct Planar422Wide {
    SplitRow cb, y, cr, pre;  // coef rows 0, 1, 2 and the pre words
    __m128i postY, postCb, postCr;
    __m128i lumaBias;  // the pre words' share of a luma sum and its rounding term
};

// Whether a pixel's luma may be taken from its plain bytes: no byte plus its
// pre word wraps, so the sum is that of the bytes plus one constant, the
// bias; and every (S + 4096) >> 13 lies in 16 bits, so the cut to 16 bits
// changes nothing. Then bias is that constant with the rounding term.
[[maybe_unused]] bool lumaFolds(const int16_t pre[4], const int16_t row[4], int32_t& bias) {
    int64_t weight[4], offset[4], k = 4096;
    for (int c = 0; c < 4; ++c) {
        if (pre[c] > INT16_MAX - 255) return false;
        weight[c] = row[c];
        offset[c] = pre[c];
        k += weight[c] * offset[c];
    }
    const SumBounds s = byteSumBounds(weight, offset, 4);
    // >> of a negative int64 floors, as psrad does.
    if ((s.lo + 4096) >> 13 < INT16_MIN || (s.hi + 4096) >> 13 > INT16_MAX) return false;
    bias = int32_t(k);
    return true;
}

[[maybe_unused]] TLX_SIMD_INLINE Planar422Wide planar422Wide(const KernelCoefs& k, int32_t bias) {
    const int16_t pre[4] = {offsetWord(k.offsets[0][0]), offsetWord(k.offsets[0][1]),
                            offsetWord(k.offsets[0][2]), offsetWord(k.offsets[0][3])};
    return {splitRow(k.coef[0]),
            splitRow(k.coef[1]),
            splitRow(k.coef[2]),
            splitRow(pre),
            _mm_set1_epi16(offsetWord(k.offsets[1][1])),
            _mm_set1_epi16(offsetWord(k.offsets[1][0])),
            _mm_set1_epi16(offsetWord(k.offsets[1][2])),
            _mm_set1_epi32(bias)};
}

// Sixteen pixels (four registers): their 16 luma bytes and the Cb and Cr
// words of their 8 pairs. A pixel's luma takes the pre words in each lane,
// ((S + 4096) >> 13), or where Folded the bias added to the sum of its plain
// bytes; a pair's chroma the plain lane sums of its two pixels,
// ((S + 8192) >> 14), which never leaves 16 bits (|S| < 2^27), so it needs
// no cut.
template <bool Folded>
[[maybe_unused]] TLX_SIMD_INLINE __m128i luma16(const __m128i q[4], const Planar422Wide& w,
                                                __m128i& cb, __m128i& cr) {
    // Two registers at a time, split, their luma taken and their pairs'
    // chroma before the next two: fewer registers live at once.
    __m128i y[4];
    const __m128i round = _mm_set1_epi32(8192);
    __m128i c[2][2];  // pairs 0 to 3, then 4 to 7: Cb, Cr
    for (int h = 0; h < 2; ++h) {
        __m128i even[2], odd[2];
        for (int k = 0; k < 2; ++k) {
            const int i = 2 * h + k;
            even[k] = evenByteWords(q[i]);
            odd[k] = oddByteWords(q[i]);
            if constexpr (Folded)
                y[i] =
                    _mm_srai_epi32(_mm_add_epi32(laneSums(even[k], odd[k], w.y), w.lumaBias), 13);
            else
                y[i] = roundShift<13>(laneSums(_mm_add_epi16(even[k], w.pre.even),
                                               _mm_add_epi16(odd[k], w.pre.odd), w.y));
        }
        const __m128i e = neighbourSums(even[0], even[1]);
        const __m128i o = neighbourSums(odd[0], odd[1]);
        c[h][0] = _mm_srai_epi32(_mm_add_epi32(laneSums(e, o, w.cb), round), 14);
        c[h][1] = _mm_srai_epi32(_mm_add_epi32(laneSums(e, o, w.cr), round), 14);
    }
    cb = _mm_packs_epi32(c[0][0], c[1][0]);
    cr = _mm_packs_epi32(c[0][1], c[1][1]);
    const __m128i luma = _mm_packus_epi16(_mm_add_epi16(_mm_packs_epi32(y[0], y[1]), w.postY),
                                          _mm_add_epi16(_mm_packs_epi32(y[2], y[3]), w.postY));
    return IntegerSseWide<false>::limit1To254(luma);
}

[[maybe_unused]] TLX_SIMD_INLINE __m128i limitedBytes(__m128i lo, __m128i hi, __m128i post) {
    return IntegerSseWide<false>::limit1To254(
        _mm_packus_epi16(_mm_add_epi16(lo, post), _mm_add_epi16(hi, post)));
}

template <class Layout, class Ops, bool Folded>
__attribute__((target("sse2"))) void convertRowsWide(const uint8_t* src, uint8_t* const planes[4],
                                                     int32_t width, uint32_t lines,
                                                     int32_t srcPitch, const int32_t pitches[4],
                                                     const KernelCoefs& k, int32_t bias) {
    constexpr ptrdiff_t bpp = Layout::bytesPerPixel;
    const Planar422Wide w = planar422Wide(k, bias);
    const int32_t x0 = groupEnd(width, 16);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* luma = planes[0] + byteRowOffset(y, pitches[0]);
        uint8_t* cb = planes[1] + byteRowOffset(y, pitches[1]);
        uint8_t* cr = planes[2] + byteRowOffset(y, pitches[2]);
        int32_t x = 0;
        for (; x < x0; x += 32) {
            const int groups = x0 - x >= 32 ? 2 : 1;
            __m128i cbWords[2], crWords[2];
            for (int g = 0; g < groups; ++g) {
                const uint8_t* pixels = in + bpp * (x + 16 * g);
                Ops::prefetch(prefetchAddress(pixels, 64));
                __m128i q[4];
                Layout::template load16<Ops>(pixels, q);
                store128(luma + x + 16 * g, luma16<Folded>(q, w, cbWords[g], crWords[g]));
            }
            if (groups == 2) {
                store128(cb + x / 2, limitedBytes(cbWords[0], cbWords[1], w.postCb));
                store128(cr + x / 2, limitedBytes(crWords[0], crWords[1], w.postCr));
            } else {
                storeLow64(cb + x / 2, limitedBytes(cbWords[0], cbWords[0], w.postCb));
                storeLow64(cr + x / 2, limitedBytes(crWords[0], crWords[0], w.postCr));
            }
        }
        if (x0 < width) twinLineEnd<Layout>(src, planes, pitches, width, y, srcPitch, x0, k);
    }
}

// The full-width loop of this call: its stores (prefetches only for frames
// from memory, where the call streams) and its luma form.
template <class Layout>
void runWide(const uint8_t* src, uint8_t* const planes[4], int32_t width, uint32_t lines,
             int32_t srcPitch, const int32_t pitches[4], const KernelCoefs& k) {
    const int16_t pre[4] = {offsetWord(k.offsets[0][0]), offsetWord(k.offsets[0][1]),
                            offsetWord(k.offsets[0][2]), offsetWord(k.offsets[0][3])};
    int32_t bias = 0;
    const bool folds = lumaFolds(pre, k.coef[1], bias);
    const auto run = [&](auto ops, auto folded) {
        convertRowsWide<Layout, decltype(ops), decltype(folded)::value>(src, planes, width, lines,
                                                                        srcPitch, pitches, k, bias);
    };
    if (streamsThisCall()) {
        if (folds)
            run(IntegerSseWide<true>{}, std::true_type{});
        else
            run(IntegerSseWide<true>{}, std::false_type{});
    } else {
        if (folds)
            run(IntegerSseWide<false>{}, std::true_type{});
        else
            run(IntegerSseWide<false>{}, std::false_type{});
    }
}

template <class Layout>
void convert(const uint8_t* src, uint8_t* const planes[4], int32_t width, int32_t lines,
             int32_t srcPitch, const int32_t pitches[4], const KernelCoefs& coefs,
             uint8_t useMmxExt) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    const uint32_t n = countOf(lines);
    if (useMmxExt) {
        if constexpr (kWideLoops) {
            if (wideLoopsEnabled()) {
                runWide<Layout>(src, planes, width, n, srcPitch, pitches, k);
                return;
            }
        }
        convertRows<Layout>(src, planes, width, n, srcPitch, pitches, k);
        return;
    }
    for (uint32_t y = 0; y < n; ++y)
        twinLineEnd<Layout>(src, planes, pitches, width, y, srcPitch, 0, k);
    _mm_empty();
}

}  // namespace
}  // namespace simd

void kernRgb32ToPlanar422Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                             int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                             KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert<simd::Rgb32Pixels>(src, dstPlanes, width, lines, srcPitch, dstPitches, coefs,
                                     useMmxExt);
}

void kernRgb24ToPlanar422Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                             int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                             KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert<simd::Rgb24Pixels>(src, dstPlanes, width, lines, srcPitch, dstPitches, coefs,
                                     useMmxExt);
}

}  // namespace tlx
