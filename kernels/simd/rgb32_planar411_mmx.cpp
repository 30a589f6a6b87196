/*
 * Converts RGB32 lines to separate luma, Cb and Cr planes with one chroma sample of each kind per
 * four pixels. Both entry points end in convert, the flat one after deriving three planes from its
 * single buffer. convert prepares the coefficient copy and the input offset words, and
 * ToPlanar411::rows then covers each line with steps of 32 pixels followed by steps of 8. A step
 * widens the pixels to words and adds the input offsets once, then uses those same words for the
 * luma products and for the four-pixel sums behind the chroma.
 */
#include <cstring>

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb32_planar411.h"
#include "kernels/simd/rgb_pixels.h"
#include "kernels/simd/rgb_yuv_group_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

struct Rows {
    __m64 y, cb, cr;  // coef rows 1, 0 and 2, lanes (B, G, R, A)
    __m64 pre;        // the input offsets, lanes (B, G, R, A)
};

// The input offsets in whole samples, truncated, before any MMX instruction.
struct PreWords {
    int16_t w[4];
};

// Only the input row offsets[0] is read. The output row has no effect, because the steps add 16
// and 128 as constants.
PreWords preWords(const KernelCoefs& k) {
    return {{offsetWord(k.offsets[0][0]), offsetWord(k.offsets[0][1]), offsetWord(k.offsets[0][2]),
             offsetWord(k.offsets[0][3])}};
}

// Pixels x to x + 8G - 1 (G = 1 or 4 quadword groups of 8 pixels): 8G luma
// bytes, and 2G Cb and 2G Cr bytes from the sums of each four pixels, every
// pixel's lanes with the input offsets added.
template <class Ops, int G>
TLX_SIMD_INLINE void step(const uint8_t* in, uint8_t* luma, uint8_t* cb, uint8_t* cr,
                          const Rows& r) {
    __m64 sums[8];
    for (int g = 0; g < G; ++g) {
        __m64 q[4];
        Rgb32Load::load8<Ops>(in + 32 * g, q);
        __m64 pair[4], lumaPairs[4];
        for (int i = 0; i < 4; ++i) {
            const __m64 a = _mm_add_pi16(lowPixel(q[i]), r.pre);
            const __m64 b = _mm_add_pi16(highPixel(q[i]), r.pre);
            lumaPairs[i] = floorLumaPair(a, b, r.y);
            pair[i] = _mm_add_pi16(a, b);
        }
        store64(luma + 8 * g,
                floorLumaBytes<Ops>(lumaPairs[0], lumaPairs[1], lumaPairs[2], lumaPairs[3]));
        // These adds wrap, so the sum of four offset samples must fit in a signed word. With an
        // input offset of -16, four samples of 255 add up to 956.
        sums[2 * g] = _mm_add_pi16(pair[0], pair[1]);
        sums[2 * g + 1] = _mm_add_pi16(pair[2], pair[3]);
    }
    if constexpr (G == 4) {
        store64(cb, Ops::limit1To254(
                        _mm_packs_pu16(floorChroma4(sums, r.cb), floorChroma4(sums + 4, r.cb))));
        store64(cr, Ops::limit1To254(
                        _mm_packs_pu16(floorChroma4(sums, r.cr), floorChroma4(sums + 4, r.cr))));
    } else {
        // Two groups: the words of the other two are not stored.
        sums[2] = sums[3] = _mm_setzero_si64();
        const __m64 zero = _mm_setzero_si64();
        const int32_t b =
            _mm_cvtsi64_si32(Ops::limit1To254(_mm_packs_pu16(floorChroma4(sums, r.cb), zero)));
        const int32_t c =
            _mm_cvtsi64_si32(Ops::limit1To254(_mm_packs_pu16(floorChroma4(sums, r.cr), zero)));
        // Eight pixels own two bytes in each chroma plane. Storing all four bytes of the integer
        // would overwrite the two that follow, which at the end of a line may not belong to it.
        std::memcpy(cb, &b, 2);
        std::memcpy(cr, &c, 2);
    }
}

// The same at full width (x86-64): four pixels, one chroma group, per
// register.
struct RowsWide {
    __m128i y, cb, cr, pre;  // each twice
};

template <class Ops, int G>
TLX_SIMD_INLINE void stepWide(const uint8_t* in, uint8_t* luma, uint8_t* cb, uint8_t* cr,
                              const RowsWide& r) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lumaDwords[8], sums[8];  // per register of four pixels
    for (int i = 0; i < 2 * G; ++i) {
        const __m128i q = load128(in + 16 * i);
        const __m128i a = _mm_add_epi16(_mm_unpacklo_epi8(q, zero), r.pre);
        const __m128i b = _mm_add_epi16(_mm_unpackhi_epi8(q, zero), r.pre);
        // The arithmetic shift by 13 divides by 8192 and rounds down, so a sum of -1 becomes -1
        // and not 0; the unsigned pack below then clips it to 0.
        lumaDwords[i] =
            _mm_srai_epi32(addPairSums(_mm_madd_epi16(a, r.y), _mm_madd_epi16(b, r.y)), 13);
        const __m128i s = _mm_add_epi16(a, b);
        // s holds pixels 0 + 2 in its low half and 1 + 3 in its high half. Adding the high half
        // down completes the four-pixel sum in the low half; the high half is left partial and
        // must not be used.
        sums[i] = _mm_add_epi16(s, _mm_srli_si128(s, 8));  // the group's lanes, below
    }
    for (int h = 0; h < (G == 4 ? 2 : 1); ++h) {
        const __m128i* l = lumaDwords + 4 * h;
        const __m128i w01 = _mm_packs_epi32(l[0], l[1]);
        // With G = 1 only l[0] and l[1] are filled. w01 is repeated as a filler, since just the
        // low 8 bytes are stored.
        const __m128i w23 = G == 4 ? _mm_packs_epi32(l[2], l[3]) : w01;
        // The order matters: clip to 0..255, add 16 with saturation, then limit. A luma of -3
        // becomes 0 and then 16, while 250 saturates at 255 and is limited to 254.
        const __m128i bytes =
            Ops::limit1To254(_mm_adds_epu8(_mm_packus_epi16(w01, w23), _mm_set1_epi8(16)));
        if constexpr (G == 4)
            store128(luma + 16 * h, bytes);
        else
            storeLow64(luma, bytes);
    }
    // floor(S / 32768) + 128 of the groups, two groups' sums per register.
    const auto chroma = [&](__m128i row) {
        __m128i c[2];
        for (int h = 0; h < (G == 4 ? 2 : 1); ++h) {
            const __m128i* s = sums + 4 * h;
            const __m128i g01 = _mm_unpacklo_epi64(s[0], s[1]);
            const __m128i g23 = G == 4 ? _mm_unpacklo_epi64(s[2], s[3]) : zero;
            // The shift is 15 where the luma has 13, because the two extra bits divide the
            // four-pixel sum by 4 and so take the mean.
            c[h] =
                _mm_srai_epi32(addPairSums(_mm_madd_epi16(g01, row), _mm_madd_epi16(g23, row)), 15);
        }
        // 128 is added while the values are still signed words. A result of -100 becomes 28,
        // whereas packing to unsigned bytes first would have clipped it to 0.
        return _mm_add_epi16(_mm_packs_epi32(c[0], G == 4 ? c[1] : zero), _mm_set1_epi16(128));
    };
    // Cb always occupies the low 8 bytes and Cr the high 8, even with G = 1 where zero words pad
    // each half, so one limit serves both and Cr is reached by a shift of 8 bytes.
    const __m128i both = Ops::limit1To254(_mm_packus_epi16(chroma(r.cb), chroma(r.cr)));
    if constexpr (G == 4) {
        storeLow64(cb, both);
        storeLow64(cr, _mm_srli_si128(both, 8));
    } else {
        const int32_t b = _mm_cvtsi128_si32(both);
        const int32_t c = _mm_cvtsi128_si32(_mm_srli_si128(both, 8));
        std::memcpy(cb, &b, 2);
        std::memcpy(cr, &c, 2);
    }
}

struct ToPlanar411 {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const* const& planes,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t* const& pitches,
                                     const KernelCoefs& k, const PreWords& pre) {
        const Rows r{loadWords(k.coef[1]), loadWords(k.coef[0]), loadWords(k.coef[2]),
                     loadWords(pre.w)};
        // For a width of 77 these are 64 and 72: two steps of 32, one step of 8, and the last 5
        // pixels are not converted. x stays a multiple of 8, so x / 4 is exact.
        const int32_t x32 = groupEnd(width, 32), x8 = groupEnd(width, 8);
        RowsWide w;
        if constexpr (Ops::kWide)
            w = {wordsTwice(k.coef[1]), wordsTwice(k.coef[0]), wordsTwice(k.coef[2]),
                 wordsTwice(pre.w)};
        for (uint32_t y = 0; y < lines; ++y) {
            const uint8_t* in = src + byteRowOffset(y, srcPitch);
            uint8_t* luma = planes[0] + byteRowOffset(y, pitches[0]);
            uint8_t* cb = planes[1] + byteRowOffset(y, pitches[1]);
            uint8_t* cr = planes[2] + byteRowOffset(y, pitches[2]);
            int32_t x = 0;
            if constexpr (Ops::kWide) {
                for (; x < x32; x += 32)
                    stepWide<Ops, 4>(in + 4 * (ptrdiff_t)x, luma + x, cb + x / 4, cr + x / 4, w);
                for (; x < x8; x += 8)
                    stepWide<Ops, 1>(in + 4 * (ptrdiff_t)x, luma + x, cb + x / 4, cr + x / 4, w);
            } else {
                for (; x < x32; x += 32)
                    step<Ops, 4>(in + 4 * (ptrdiff_t)x, luma + x, cb + x / 4, cr + x / 4, r);
                for (; x < x8; x += 8)
                    step<Ops, 1>(in + 4 * (ptrdiff_t)x, luma + x, cb + x / 4, cr + x / 4, r);
            }
        }
        // Releases the registers that MMX shares with the x87 stack, once for the whole picture,
        // since the loops do integer work only.
        _mm_empty();
    }
};

void convert(const uint8_t* src, uint8_t* const planes[4], int32_t width, int32_t lines,
             int32_t srcPitch, const int32_t pitches[4], const KernelCoefs& coefs,
             uint8_t useMmxExt) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    // Taken from the doubles before the loops run, so that no floating-point conversion falls
    // between MMX instructions.
    const PreWords pre = preWords(k);
    runWideLoopCopy<ToPlanar411>(useMmxExt, src, planes, width, countOf(lines), srcPitch, pitches,
                                 k, pre);
}

}  // namespace
}  // namespace simd

void kernRgb32ToPlanar411Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                             int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                             KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert(src, dstPlanes, width, lines, srcPitch, dstPitches, coefs, useMmxExt);
}

void kernRgb32ToPlanar411FlatMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                 uint8_t useMmxExt) {
    // Held in a local so that the plane and pitch tables outlive the call that reads them. With
    // width and pitch 64 and 8 lines, Cb starts at byte 512 and Cr at byte 640, both with a pitch
    // of 16.
    const auto flat = simd::flatPlanar411(dst, width, lines, dstPitch);
    simd::convert(src, flat.planes, width, lines, srcPitch, flat.pitches, coefs, useMmxExt);
}

}  // namespace tlx
