/*
 * Turns RGB lines into packed 4:2:2 with one loop template, ToPacked422, put together from a
 * source loader, a destination word order and a tail; the three kernels differ only in that
 * choice. convert copies the coefficients, derives the offset words from the copy and lets the
 * flag select a loop copy, and rows then goes to the wide or the narrow loop. Both loops take
 * whole steps of eight pixels and hand the rest of each line to the tail, which therefore starts
 * at the first pixel of a pair.
 */
#include "kernels/simd/rgb_packed422.h"

#include "kernels/scalar/kernel_frame.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb32_uyvy_words.h"
#include "kernels/simd/rgb_yuv422_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

using scalar::byteOf;
using scalar::load32;
using scalar::packPixel;
using scalar::store32;

// The row tails, after the line's emms and kept out of the loop copies, so
// that they never run on MMX registers. Each pixel goes through the double
// transform on its three colour bytes; its alpha result is not stored.
uint32_t tailYuv(const uint8_t* pixel, const KernelCoefs& k, bool rgb24) {
    // A 24-bit pixel is read byte by byte, since load32 on the line's last one would read a byte
    // beyond it. In the result byte 0 is Cb, byte 1 Y and byte 2 Cr.
    const uint32_t in = rgb24 ? packPixel(pixel[0], pixel[1], pixel[2], 0) : load32(pixel);
    return tailPixelOffsetInner(in, k.matrix, k.offsets);
}

struct Rgb32ToYuy2Tail {
    __attribute__((noinline)) static void run(const uint8_t* in, uint8_t* out, int32_t x0,
                                              int32_t width, const KernelCoefs& k) {
        for (int32_t x = x0; x < width; ++x) {
            const uint32_t yuv = tailYuv(in + 4 * (ptrdiff_t)x, k, false);
            // Pixels 8 and 9 both give pair 4, at byte 16 of the line.
            uint8_t* pair = out + 4 * (ptrdiff_t)(x >> 1);
            // The even pixel comes first and puts 0 in byte 2, which the odd one then fills; in
            // the other order the second luma would be lost. After an odd width that 0 stays.
            if (x & 1)
                pair[2] = uint8_t(byteOf(yuv, 1));
            else
                store32(pair, packPixel(byteOf(yuv, 1), byteOf(yuv, 0), 0, byteOf(yuv, 2)));
        }
    }
};

struct Rgb24ToUyvyTail {
    __attribute__((noinline)) static void run(const uint8_t* in, uint8_t* out, int32_t x0,
                                              int32_t width, const KernelCoefs& k) {
        // The function gets the line's start and the pixel number rather than a pair address,
        // because the parity of x decides which bytes are written.
        for (int32_t x = x0; x < width; ++x)
            storeUyvyPixel(out, x, tailYuv(in + 3 * (ptrdiff_t)x, k, true));
    }
};

struct Rgb24ToYuy2Tail {
    __attribute__((noinline)) static void run(const uint8_t* in, uint8_t* out, int32_t x0,
                                              int32_t width, const KernelCoefs& k) {
        // With width 11 and x0 = 8 this converts pixels 8 and 9 and stops, so bytes 20 and 21 of
        // the line keep their old content.
        for (int32_t x = x0; x + 2 <= width; x += 2) {
            const uint32_t a = tailYuv(in + 3 * (ptrdiff_t)x, k, true);
            const uint32_t b = tailYuv(in + 3 * (ptrdiff_t)(x + 1), k, true);
            // Each pixel keeps its own luma, while chroma bytes of 101 and 104 give 205 >> 1 =
            // 102. The sum is wider than a byte and cannot wrap.
            store32(out + 2 * (ptrdiff_t)x,
                    packPixel(byteOf(a, 1), (byteOf(a, 0) + byteOf(b, 0)) >> 1, byteOf(b, 1),
                              (byteOf(a, 2) + byteOf(b, 2)) >> 1));
        }
    }
};

// The offset words in the destination's order of words: (Q0, Q1, Q2, Q1)
// for UYVY, (Q1, Q0, Q1, Q2) for YUY2.
struct Uyvy {
    using Order = UyvyWordOrder;
    static __m64 post(const UyvyOffsetWords& w) { return loadWords(w.post); }
    static __m128i widePost(const UyvyOffsetWords& w) { return wordsTwice(w.post); }
};

struct Yuy2 {
    using Order = Yuy2WordOrder;
    static __m64 post(const UyvyOffsetWords& w) {
        // Word 1 is the luma offset, used twice because a pair has two lumas but one Cb and one
        // Cr. This order has to agree with Order, as both go into pairBytes.
        const int16_t q[4] = {w.post[1], w.post[0], w.post[1], w.post[2]};
        return loadWords(q);
    }
    static __m128i widePost(const UyvyOffsetWords& w) {
        const int16_t q[4] = {w.post[1], w.post[0], w.post[1], w.post[2]};
        return wordsTwice(q);
    }
};

template <class Source, class Destination, class Tail>
struct ToPacked422 {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t& dstPitch,
                                     const KernelCoefs& k, const UyvyOffsetWords& words) {
        if constexpr (Ops::kWide) {
            rowsWide<Ops>(src, dst, width, lines, srcPitch, dstPitch, k, words);
        } else {
            rowsNarrow<Ops>(src, dst, width, lines, srcPitch, dstPitch, k, words);
        }
    }

    // Full width (x86-64): four pixels per register, two steps per
    // iteration, a last odd step on its own.
    template <class Ops>
    static TLX_SIMD_INLINE void rowsWide(const uint8_t* src, uint8_t* dst, int32_t width,
                                         uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                         const KernelCoefs& k, const UyvyOffsetWords& words) {
        using Order = typename Destination::Order;
        const Yuv422RowsWide r = wideRows(k.coef, words.pre);
        const __m128i post = Destination::widePost(words);
        constexpr ptrdiff_t stepBytes = 8 * Source::bytesPerPixel;
        // Width 45 gives x0 = 40: two double steps up to pixel 32, one single step up to 40, and
        // five pixels for the tail.
        const int32_t x0 = groupEnd(width, 8);
        for (uint32_t y = 0; y < lines; ++y) {
            const uint8_t* in = src + byteRowOffset(y, srcPitch);
            uint8_t* out = dst + byteRowOffset(y, dstPitch);
            // Two output bytes per pixel, counted for the whole steps only, as the tail writes the
            // rest with its own stores.
            const LineStoresOf<Ops> stores(out, 2 * size_t(x0));
            int32_t x = 0;
            // Since x0 and x are multiples of 8, this leaves either 0 or 8 pixels, and the single
            // step below finishes them.
            for (; x0 - x >= 16; x += 16) {
                const uint8_t* pixels = in + Source::bytesPerPixel * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(pixels, stepBytes));
                Ops::prefetch(prefetchAddress(pixels, 2 * stepBytes));
                __m128i q[4];
                Source::template load16<Ops>(pixels, q);
                uint8_t* pairs = out + 2 * (ptrdiff_t)x;
                stores.put(pairs, pairBytes<Order>(q[0], q[1], r, post));
                stores.put(pairs + 16, pairBytes<Order>(q[2], q[3], r, post));
            }
            if (x < x0) {
                const uint8_t* pixels = in + Source::bytesPerPixel * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(pixels, stepBytes));
                __m128i q[2];
                // Reads eight pixels only; load16 here would take eight more, which may lie beyond
                // the line.
                Source::template load8Wide<Ops>(pixels, q);
                stores.put(out + 2 * (ptrdiff_t)x, pairBytes<Order>(q[0], q[1], r, post));
            }
            Tail::run(in, out, x0, width, k);
        }
        // Non-temporal stores are weakly ordered, so one fence after the last line covers them
        // all.
        Ops::fence();
    }

    template <class Ops>
    static TLX_SIMD_INLINE void rowsNarrow(const uint8_t* src, uint8_t* dst, int32_t width,
                                           uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                           const KernelCoefs& k, const UyvyOffsetWords& words) {
        const Yuv422Rows r{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2]),
                           loadWords(words.pre)};
        const __m64 post = Destination::post(words);
        constexpr ptrdiff_t stepBytes = 8 * Source::bytesPerPixel;
        forEachLine<8>(
            src, dst, width, lines, srcPitch, dstPitch,
            [&](const uint8_t* in, uint8_t* out, int32_t x) {
                const uint8_t* pixels = in + Source::bytesPerPixel * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(pixels, stepBytes));
                __m64 q[4];
                // Each quadword holds two pixels, so q[0] and q[1] make the first eight output
                // bytes and q[2] and q[3] the next eight.
                Source::template load8<Ops>(pixels, q);
                using Order = typename Destination::Order;
                uint8_t* pairs = out + 2 * (ptrdiff_t)x;
                Ops::store(pairs, pairBytes<Order>(q[0], q[1], r, post));
                Ops::store(pairs + 8, pairBytes<Order>(q[2], q[3], r, post));
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) { Tail::run(in, out, x0, width, k); });
        Ops::fence();
        // Leaves the registers usable for the caller's x87 code, even with no lines, since r and
        // post were loaded before the loop.
        _mm_empty();
    }
};

template <class Kernel>
void convert(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines, int32_t srcPitch,
             int32_t dstPitch, const KernelCoefs& coefs, uint8_t useMmxExt) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    // Derived from k, so the copy must come first; the wide and the narrow loop both take their
    // pre and post words from this one set.
    const UyvyOffsetWords words = uyvyOffsetWords(k);
    runWideLoopCopy<Kernel>(useMmxExt, src, dst, width, countOf(lines), srcPitch, dstPitch, k,
                            words);
}

}  // namespace
}  // namespace simd

// The tail writes a pair whole, so a line of odd width needs destination room for its full last
// pair: width 1 writes four bytes.
void kernRgb32ToYuy2Mmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                        int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t useMmxExt) {
    using namespace simd;
    convert<ToPacked422<Rgb32Load, Yuy2, Rgb32ToYuy2Tail>>(src, dst, width, lines, srcPitch,
                                                           dstPitch, coefs, useMmxExt);
}

// After an odd width the last pair's fourth byte keeps its old content, since no odd pixel follows
// to write it.
void kernRgb24ToUyvyMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                        int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t useMmxExt) {
    using namespace simd;
    convert<ToPacked422<Rgb24Load, Uyvy, Rgb24ToUyvyTail>>(src, dst, width, lines, srcPitch,
                                                           dstPitch, coefs, useMmxExt);
}

// Width 1 converts nothing: no step fits, and the tail needs two pixels.
void kernRgb24ToYuy2Mmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                        int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t useMmxExt) {
    using namespace simd;
    convert<ToPacked422<Rgb24Load, Yuy2, Rgb24ToYuy2Tail>>(src, dst, width, lines, srcPitch,
                                                           dstPitch, coefs, useMmxExt);
}

}  // namespace tlx
