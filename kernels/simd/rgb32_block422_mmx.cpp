/*
 * Converts RGB32 lines into a luma plane and a second plane that holds, for every 16 pixels, 8 Cb
 * bytes followed by 8 Cr bytes. The entry point turns the coefficient block into integer words,
 * then runs ToBlock422::rows through runWideLoopCopy with useMmxExt choosing the loop copy. Each
 * line is walked in steps of 16 pixels, by step16 in MMX registers or by step16Wide in 128-bit
 * ones. The steps share only read-only coefficient and offset words, so no step depends on the one
 * before it.
 */
#include "kernels/simd/rgb32_block422.h"

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb32_uyvy_words.h"
#include "kernels/simd/rgb_yuv422_steps.h"
#include "kernels/simd/simd_frame.h"

namespace tlx {

namespace simd {
namespace {

struct BlockRows {
    Yuv422Rows pair;
    __m64 cbPost, yPost, crPost;  // Q0, Q1 and Q2 in every word
};

// Eight bytes of one output from four quadwords of [word a, word b] results,
// its post word added and saturated.
TLX_SIMD_INLINE __m64 bytes8(__m64 w0, __m64 w1, __m64 w2, __m64 w3, __m64 post) {
    // The inner packs clamp to signed words and the outer one to 0..255, but the add between them
    // wraps, so a result plus its post word must fit in 16 bits. With a post word of 16, a result
    // of 300 is stored as 255 and one of -20 as 0.
    return _mm_packs_pu16(_mm_add_pi16(_mm_packs_pi32(w0, w1), post),
                          _mm_add_pi16(_mm_packs_pi32(w2, w3), post));
}

// One step: pixels x to x + 15, 16 luma bytes and the group's 8 Cb and 8 Cr.
template <class Ops>
TLX_SIMD_INLINE void step16(const uint8_t* in, uint8_t* luma, uint8_t* chroma, const BlockRows& r) {
    __m64 q[8];
    Rgb32Load::load8<Ops>(in, q);
    Rgb32Load::load8<Ops>(in + 32, q + 4);
    for (int h = 0; h < 2; ++h) {
        const __m64* p = q + 4 * h;
        store64(luma + 8 * h, bytes8(pairLuma(p[0], r.pair), pairLuma(p[1], r.pair),
                                     pairLuma(p[2], r.pair), pairLuma(p[3], r.pair), r.yPost));
    }
    // [Cb, Cr] of each pair, then the Cb and the Cr of two pairs side by side.
    __m64 c[8];
    for (int j = 0; j < 8; ++j) c[j] = pairChroma(q[j], r.pair);
    __m64 cb[4], cr[4];
    for (int j = 0; j < 4; ++j) {
        cb[j] = _mm_unpacklo_pi32(c[2 * j], c[2 * j + 1]);
        cr[j] = _mm_unpackhi_pi32(c[2 * j], c[2 * j + 1]);
    }
    store64(chroma, bytes8(cb[0], cb[1], cb[2], cb[3], r.cbPost));
    store64(chroma + 8, bytes8(cr[0], cr[1], cr[2], cr[3], r.crPost));
}

// The same at full width (x86-64): four pixels per register.
struct BlockRowsWide {
    Yuv422RowsWide pair;
    __m128i cbPost, yPost, crPost;
};

[[maybe_unused]] TLX_SIMD_INLINE void step16Wide(const uint8_t* in, uint8_t* luma, uint8_t* chroma,
                                                 const BlockRowsWide& r) {
    __m128i q[4];
    Rgb32Load::load16<PlainWide>(in, q);
    __m128i y[4], c[4];  // c[i]: Cb of pairs 2i and 2i + 1, then their Cr
    for (int i = 0; i < 4; ++i) quadYuv(q[i], r.pair, y[i], c[i]);
    store128(luma, _mm_packus_epi16(_mm_add_epi16(_mm_packs_epi32(y[0], y[1]), r.yPost),
                                    _mm_add_epi16(_mm_packs_epi32(y[2], y[3]), r.yPost)));
    // The low halves of c hold Cb and the high halves Cr, so each of these packs yields eight
    // words of one component in pair order.
    const __m128i cb =
        _mm_packs_epi32(_mm_unpacklo_epi64(c[0], c[1]), _mm_unpacklo_epi64(c[2], c[3]));
    const __m128i cr =
        _mm_packs_epi32(_mm_unpackhi_epi64(c[0], c[1]), _mm_unpackhi_epi64(c[2], c[3]));
    // The first operand fills bytes 0 to 7 with Cb and the second fills bytes 8 to 15 with Cr,
    // which is the layout of a whole chroma group.
    store128(chroma, _mm_packus_epi16(_mm_add_epi16(cb, r.cbPost), _mm_add_epi16(cr, r.crPost)));
}

struct ToBlock422 {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const* const& planes,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t* const& pitches,
                                     const KernelCoefs& k, const UyvyOffsetWords& words) {
        const BlockRows r{{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2]),
                           loadWords(words.pre)},
                          _mm_set1_pi16(words.post[0]),
                          _mm_set1_pi16(words.post[1]),
                          _mm_set1_pi16(words.post[2])};
        // A width of 37 gives 32 here, so two steps run and pixels 32 to 36 are not converted.
        const int32_t x1 = groupEnd(width, 16);
        // Filled and read only under Ops::kWide; the MMX steps use r instead.
        BlockRowsWide w;
        if constexpr (Ops::kWide)
            w = {wideRows(k.coef, words.pre), _mm_set1_epi16(words.post[0]),
                 _mm_set1_epi16(words.post[1]), _mm_set1_epi16(words.post[2])};
        for (uint32_t y = 0; y < lines; ++y) {
            const uint8_t* in = src + byteRowOffset(y, srcPitch);
            uint8_t* luma = planes[0] + byteRowOffset(y, pitches[0]);
            uint8_t* chroma = planes[1] + byteRowOffset(y, pitches[1]);
            for (int32_t x = 0; x < x1; x += 16) {
                const uint8_t* pixels = in + 4 * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(pixels, 32));
                Ops::prefetch(prefetchAddress(pixels, 64));
                // Sixteen pixels give 16 luma and 16 chroma bytes, so x is the offset in both
                // planes: at x = 16 the Cb land in chroma bytes 16 to 23 and the Cr in 24 to 31.
                if constexpr (Ops::kWide)
                    step16Wide(pixels, luma + x, chroma + x, w);
                else
                    step16<Ops>(pixels, luma + x, chroma + x, r);
            }
        }
        // MMX registers overlay the x87 stack, so x87 arithmetic must not be added inside the
        // loops ahead of this release.
        _mm_empty();
    }
};

}  // namespace
}  // namespace simd

void kernRgb32ToBlock422Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                            int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                            KernelCoefs coefs, uint8_t useMmxExt) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    // The offsets become integer words here, before the loops start using MMX registers.
    const UyvyOffsetWords words = uyvyOffsetWords(k);
    runWideLoopCopy<ToBlock422>(useMmxExt, src, dstPlanes, width, countOf(lines), srcPitch,
                                dstPitches, k, words);
}

}  // namespace tlx
