/*
 * Converts packed 4:2:2 lines to 24-bit or 32-bit RGB through a fixed-point colour matrix. Each
 * exported kernel fixes byte order and pixel size and calls convert, which copies the coefficients
 * and lets runWideLoopCopy run Packed422ToRgb::rows with a set of operations. That runs either the
 * XMM loop or rowsNarrow, the MMX loop, whose steps go from pair words to lanes, colour words and
 * packed pixels. Both convert whole groups of eight pixels, leave the rest of each line to
 * tailRowPacked422ToRgb and fence after the last line.
 */
#include <type_traits>

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/packed422_rgb.h"
#include "kernels/simd/rgb_pixels.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/uyvy_colour.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

// Constants of the MMX loop, loaded once per call. The lane order of row and pre has to match what
// pixelLanes produces, since colourWords multiplies them lane by lane.
struct ColourRegs {
    __m64 row[3];  // coef rows 0 to 2 over (Cb, Y, Cr, A)
    __m64 pre;     // preOffset, 1/128 sample
    __m64 post;    // postOffset, 1/16 sample
    __m64 alpha;   // alphaFill in bytes 3 and 7
};

// The source's byte order.
struct UyvyOrder {
    static constexpr bool yuy2 = false;
};
struct Yuy2Order {
    static constexpr bool yuy2 = true;
};

// The lanes (Cb, Y, Cr, 0) of the even and the odd pixel of a widened pair
// word: shuffled in the integer-SSE copy, masked and shifted in the plain one.
template <class Order, class Ops>
TLX_SIMD_INLINE void pixelLanes(__m64 w, __m64& even, __m64& odd) {
    // Clears lane 3, which may hold a neighbouring sample; after that only the pre offset feeds
    // the fourth coefficient.
    const __m64 colour = _mm_set_pi16(0, -1, -1, -1);
    const __m64 chroma = _mm_set_pi16(0, -1, 0, -1);
    constexpr bool shuffles = std::is_same_v<Ops, IntegerSse>;
    if constexpr (!Order::yuy2) {  // (Cb, Y0, Cr, Y1)
        even = _mm_and_si64(w, colour);
        // Both forms replace Y0 by Y1 in lane 1 and keep the chroma: the shuffle copies word 3
        // there, the plain form isolates word 3 and shifts it down two words.
        if constexpr (shuffles)
            odd = _mm_and_si64(_mm_shuffle_pi16(w, _MM_SHUFFLE(3, 2, 3, 0)), colour);
        else
            odd = _mm_or_si64(_mm_and_si64(w, chroma),
                              _mm_srli_si64(_mm_and_si64(w, _mm_set_pi16(-1, 0, 0, 0)), 32));
    } else if constexpr (shuffles) {  // (Y0, Cb, Y1, Cr)
        even = _mm_and_si64(_mm_shuffle_pi16(w, _MM_SHUFFLE(3, 3, 0, 1)), colour);
        odd = _mm_and_si64(_mm_shuffle_pi16(w, _MM_SHUFFLE(3, 3, 2, 1)), colour);
    } else {
        // One word down, (Y0, Cb, Y1, Cr) becomes (Cb, Y1, Cr, 0), already the odd pixel. The even
        // pixel reuses that chroma and takes Y0 from w moved one word up.
        odd = _mm_srli_si64(w, 16);
        even = _mm_or_si64(_mm_and_si64(odd, chroma),
                           _mm_and_si64(_mm_slli_si64(w, 16), _mm_set_pi16(0, 0, -1, 0)));
    }
}

// Words (u0, u1, u2, *) of one pixel: S_r = (w0 k0 + w1 k1) + (w2 k2 + w3 k3),
// t_r = S_r >> 16 saturated, u_r = (t_r + post_r) >> 4, additions wrapping.
TLX_SIMD_INLINE __m64 colourWords(__m64 lanes, const ColourRegs& c) {
    // Samples arrive scaled by 128, so 255 is 32640 and still fits a signed word before the offset
    // is added.
    const __m64 w = _mm_add_pi16(lanes, c.pre);
    const __m64 s01 = addPairSums(_mm_madd_pi16(w, c.row[0]), _mm_madd_pi16(w, c.row[1]));
    const __m64 s2 = addPairSums(_mm_madd_pi16(w, c.row[2]), _mm_setzero_si64());
    // With zero offsets and chroma weights, Y = 128 is the word 16384; a luma weight of 8192 gives
    // S = 134217728, S >> 16 = 2048, and 2048 >> 4 = 128. A weight of 8192 therefore stands for
    // 1.0.
    const __m64 t = _mm_packs_pi32(_mm_srai_pi32(s01, 16), _mm_srai_pi32(s2, 16));
    return _mm_srai_pi16(_mm_add_pi16(t, c.post), 4);
}

// The two pixels of a widened pair word: B, G, R and a byte to replace, twice.
template <class Order, class Ops>
TLX_SIMD_INLINE __m64 pixelPair(__m64 w, const ColourRegs& c) {
    __m64 even, odd;
    pixelLanes<Order, Ops>(w, even, odd);
    // The unsigned pack is the final clamp: words below 0 become 0 and words above 255 become 255.
    return _mm_packs_pu16(colourWords(even, c), colourWords(odd, c));
}

// Two 32-bit pixels to their six colour bytes, at the bottom.
TLX_SIMD_INLINE __m64 pack6(__m64 p) {
    // The second pixel moves from bytes 4 to 6 down to bytes 3 to 5. The top two bytes end up
    // zero, which lets convert8 join neighbours with a plain OR.
    return _mm_or_si64(_mm_and_si64(p, _mm_set_pi32(0, 0x00FFFFFF)),
                       _mm_srli_si64(_mm_and_si64(p, _mm_set_pi32(0x00FFFFFF, 0)), 8));
}

// Eight pixels from the 16 bytes of four pair words.
template <class Order, int PixelBytes, class Ops>
TLX_SIMD_INLINE void convert8(const uint8_t* pairs, uint8_t* out, const ColourRegs& c) {
    const __m64 qa = load64(pairs), qb = load64(pairs + 8);
    __m64 p[4] = {
        pixelPair<Order, Ops>(widen128Low(qa), c), pixelPair<Order, Ops>(widen128High(qa), c),
        pixelPair<Order, Ops>(widen128Low(qb), c), pixelPair<Order, Ops>(widen128High(qb), c)};
    // Byte 3 of each pixel still holds the packed fourth word, so it is cleared first; ORing alpha
    // onto it would mix the bits.
    if constexpr (PixelBytes == 4) {
        for (int i = 0; i < 4; ++i)
            Ops::store(out + 8 * i, _mm_or_si64(Ops::clearByte3(p[i]), c.alpha));
    } else {
        for (__m64& v : p) v = pack6(v);
        // Four runs of 6 bytes fill exactly 24: 6 + 2, then 4 + 4, then 2 + 6. Each right shift
        // drops the bytes that the store before it has written.
        Ops::store(out, _mm_or_si64(p[0], _mm_slli_si64(p[1], 48)));
        Ops::store(out + 8, _mm_or_si64(_mm_srli_si64(p[1], 16), _mm_slli_si64(p[2], 32)));
        Ops::store(out + 16, _mm_or_si64(_mm_srli_si64(p[2], 32), _mm_slli_si64(p[3], 16)));
    }
}

// Full width (x86-64): the UYVY-to-RGB32 kernel's eight-pixel form (YUY2
// bytes swapped into UYVY order first), two steps per iteration, a last odd
// one alone.
template <class Order, int PixelBytes, class Stores>
TLX_SIMD_INLINE void convert16Wide(const uint8_t* pairs, uint8_t* out, bool two,
                                   const UyvyColourWide& c, __m128i alpha, const Stores& stores) {
    __m128i p[4];
    for (int g = 0; g < (two ? 2 : 1); ++g) {
        __m128i v = load128(pairs + 16 * g);
        // Swapping the bytes of each word turns Y0 Cb Y1 Cr into Cb Y0 Cr Y1, so one colour
        // routine serves both orders.
        if constexpr (Order::yuy2) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        __m128i words[3];
        colourWords8(v, c, words);
        pixels8(words, alpha, p[2 * g], p[2 * g + 1]);
    }
    if constexpr (PixelBytes == 4) {
        for (int i = 0; i < (two ? 4 : 2); ++i) stores.put(out + 16 * i, p[i]);
    } else {
        for (__m128i& v : p) v = closeUp12(v);
        // Each register now contributes 12 bytes, so 16-byte stores take 12 + 4, 8 + 8 and 4 + 12,
        // 48 bytes for sixteen pixels.
        stores.put(out, _mm_or_si128(p[0], _mm_slli_si128(p[1], 12)));
        if (!two) {
            // A lone group makes 24 bytes: the 16 just stored and the last 8 of p[1]. A full
            // 16-byte store would write 8 bytes beyond the group, possibly past the line.
            storeLow64(out + 16, _mm_srli_si128(p[1], 4));
            return;
        }
        stores.put(out + 16, _mm_or_si128(_mm_srli_si128(p[1], 4), _mm_slli_si128(p[2], 8)));
        stores.put(out + 32, _mm_or_si128(_mm_srli_si128(p[2], 8), _mm_slli_si128(p[3], 4)));
    }
}

template <class Order, int PixelBytes>
struct Packed422ToRgb {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t& dstPitch,
                                     const KernelCoefs& k, const uint8_t& alphaFill) {
        if constexpr (Ops::kWide) {
            const UyvyColourWide c = uyvyColourWide(k);
            const __m128i alpha = _mm_set1_epi8(char(alphaFill));
            // x0 counts in eights while the loop steps by 16. Width 30 gives x0 = 24: x = 0
            // converts sixteen pixels, x = 16 converts eight, and the tail does pixels 24 to 29.
            const int32_t x0 = groupEnd(width, 8);
            for (uint32_t y = 0; y < lines; ++y) {
                const uint8_t* in = src + byteRowOffset(y, srcPitch);
                uint8_t* out = dst + byteRowOffset(y, dstPitch);
                // Built anew for each line from that line's start and the byte length of its whole
                // groups, 72 for 24 pixels of 3 bytes.
                const LineStoresOf<Ops> stores(out, PixelBytes * size_t(x0));
                for (int32_t x = 0; x < x0; x += 16)
                    convert16Wide<Order, PixelBytes>(in + 2 * (ptrdiff_t)x,
                                                     out + PixelBytes * (ptrdiff_t)x, x0 - x >= 16,
                                                     c, alpha, stores);
                // Called for every line, even when x0 equals width, so the tail has to accept an
                // empty range. It takes the original bytes, hence the order flag.
                tailRowPacked422ToRgb(in, out, x0, width, Order::yuy2, PixelBytes, alphaFill,
                                      k.matrix, k.offsets);
            }
            Ops::fence();
        } else {
            rowsNarrow<Ops>(src, dst, width, lines, srcPitch, dstPitch, k, alphaFill);
        }
    }

    template <class Ops>
    static TLX_SIMD_INLINE void rowsNarrow(const uint8_t* src, uint8_t* dst, int32_t width,
                                           uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                           const KernelCoefs& k, uint8_t alphaFill) {
        // alphaFill is widened to uint32_t before the shift because 255 << 24 does not fit a
        // signed int; the result sits in the top byte of both pixels.
        const ColourRegs c{{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2])},
                           loadWords(k.preOffset),
                           loadWords(k.postOffset),
                           _mm_set1_pi32(int32_t(uint32_t(alphaFill) << 24))};
        forEachLine<8>(
            src, dst, width, lines, srcPitch, dstPitch,
            [&](const uint8_t* in, uint8_t* out, int32_t x) {
                // Both pointers are line starts, so x is scaled here: x = 8 reads from byte 16 and
                // writes RGB24 from byte 24.
                convert8<Order, PixelBytes, Ops>(in + 2 * (ptrdiff_t)x,
                                                 out + PixelBytes * (ptrdiff_t)x, c);
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                tailRowPacked422ToRgb(in, out, x0, width, Order::yuy2, PixelBytes, alphaFill,
                                      k.matrix, k.offsets);
            });
        // Streamed stores are weakly ordered, so the fence has to follow the last line; the MMX
        // state is released once no step needs it.
        Ops::fence();
        _mm_empty();
    }
};

template <class Order, int PixelBytes>
void convert(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines, int32_t srcPitch,
             int32_t dstPitch, const KernelCoefs& coefs, uint8_t alphaFill, uint8_t useMmxExt) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    runWideLoopCopy<Packed422ToRgb<Order, PixelBytes>>(useMmxExt, src, dst, width, countOf(lines),
                                                       srcPitch, dstPitch, k, alphaFill);
}

}  // namespace
}  // namespace simd

void kernYuy2ToRgb24Mmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                        int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t useMmxExt) {
    // 24-bit output has no fourth byte, so the alphaFill of 0 does not show in the picture.
    simd::convert<simd::Yuy2Order, 3>(src, dst, width, lines, srcPitch, dstPitch, coefs, 0,
                                      useMmxExt);
}

void kernUyvyToRgb24Mmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                        int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert<simd::UyvyOrder, 3>(src, dst, width, lines, srcPitch, dstPitch, coefs, 0,
                                      useMmxExt);
}

void kernYuy2ToRgb32Mmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                        int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t alphaFill,
                        uint8_t useMmxExt) {
    // alphaFill and useMmxExt are both uint8_t and adjacent, so swapping them would compile
    // without complaint.
    simd::convert<simd::Yuy2Order, 4>(src, dst, width, lines, srcPitch, dstPitch, coefs, alphaFill,
                                      useMmxExt);
}

}  // namespace tlx
