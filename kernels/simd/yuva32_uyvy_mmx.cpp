/*
 * Converts between pixels of four bytes (Cb, Y, Cr, A) and pair words (Cb, Y0, Cr, Y1), with the
 * alpha dropped, filled from a constant, or held in a plane of its own. Each kernel wraps its
 * alpha in a small type, so one loop template per direction serves both layouts without a test per
 * pixel. Towards 4:4:4:4, useMmxExt leads to splitRows, which picks a 128-bit or 64-bit loop, and
 * otherwise to a scalar kernel called line by line. Towards 4:2:2, runWideLoopCopy gets JoinPairs
 * and the flag. Vector steps take whole groups from the line's start, and per-pixel code takes the
 * rest.
 */
#include <type_traits>

#include "kernels/scalar/alpha_plane.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/wide_ops.h"
#include "kernels/simd/yuva32_uyvy.h"

namespace tlx {

namespace simd {
namespace {

// The distance that the loops below hand to prefetchAddress with their current source pointer. It
// bears on speed only, never on the bytes written.
constexpr ptrdiff_t kPrefetchAhead = 32;

// ---------------------------------------------------------------------------
// 4:2:2 to 4:4:4:4.

// Where the pixels' alpha comes from: alphaFill, or an alpha plane.
struct FillAlpha {
    uint8_t fill;
    // There is no alpha line to address. The null pointer is only handed on to at(), which ignores
    // it.
    const uint8_t* row(uint32_t) const { return nullptr; }
    uint8_t at(const uint8_t*, int32_t) const { return fill; }
};

// Offers the same row() and at() as FillAlpha, so splitPixel works with either. The vector steps
// do not call at(): they test for these two exact types, so a further alpha source needs its own
// branch in both split loops, or their steps would write alpha 0.
struct PlaneAlpha {
    const uint8_t* plane;
    int32_t pitch;
    const uint8_t* row(uint32_t y) const { return plane + byteRowOffset(y, pitch); }
    uint8_t at(const uint8_t* row, int32_t x) const { return row[x]; }
};

// Pixel x of a line as the integer-SSE loop converts what its steps leave:
// (Cb, Y0 or Y1, Cr, alpha) from its pair word.
template <class Alpha>
void splitPixel(const uint8_t* in, const uint8_t* alphaRow, uint8_t* out, int32_t x,
                const Alpha& alpha) {
    // Two pixels share one pair word, so x = 5 reads pair word 2 at byte 8, takes its Y from byte
    // 3 because x is odd, and writes bytes 20 to 23 of the output line.
    const uint8_t* pair = in + 4 * (ptrdiff_t)(x >> 1);
    scalar::store32(out + 4 * (ptrdiff_t)x, scalar::packPixel(pair[0], pair[(x & 1) ? 3 : 1],
                                                              pair[2], alpha.at(alphaRow, x)));
}

// Alpha bytes 3 and 7 of the four output words of one alpha register's pixels.
struct AlphaWords {
    __m64 w[4];
};

// Interleaving with zero on the low side moves each byte up: the first step makes a0 the high byte
// of a 16-bit word, the second makes that word the high half of a 32-bit one. w[0] thus holds the
// alpha of pixels 0 and 1, w[3] that of pixels 6 and 7, and all colour bytes are zero, ready for
// an OR.
TLX_SIMD_INLINE AlphaWords alphaWords(__m64 a) {
    const __m64 zero = _mm_setzero_si64();
    const __m64 lo = _mm_unpacklo_pi8(zero, a), hi = _mm_unpackhi_pi8(zero, a);
    return {{_mm_unpacklo_pi16(zero, lo), _mm_unpackhi_pi16(zero, lo), _mm_unpacklo_pi16(zero, hi),
             _mm_unpackhi_pi16(zero, hi)}};
}

// Both pixels of one pair's words (Cb, Y0, Cr, Y1), alpha bytes clear.
TLX_SIMD_INLINE __m64 pairPixels(__m64 words) {
    // The words hold 0 to 255, so the pack below does not saturate. A pair of 90, 50, 110, 60
    // packs to 90, 50, 110, 60, 90, 60, 110, 60, and clearing byte 3 of each pixel leaves (90, 50,
    // 110, 0) and (90, 60, 110, 0).
    const __m64 second = _mm_shuffle_pi16(words, _MM_SHUFFLE(3, 2, 3, 0));  // Cb Y1 Cr Y1
    return PlainMmx::clearByte3(_mm_packs_pu16(words, second));
}

// The function carries its own SSE target because pairPixels needs the word shuffle that plain MMX
// lacks. It must be reached only when the caller's useMmxExt is set.
template <class Alpha>
struct SplitPairs {
    // The integer-SSE loop, the only SIMD loop of these kernels.
    static __attribute__((target("sse"), noinline)) void rows(const uint8_t* src, uint8_t* dst,
                                                              int32_t width, uint32_t lines,
                                                              int32_t srcPitch, int32_t dstPitch,
                                                              Alpha alpha) {
        // With width 37 the steps cover pixels 0 to 31 and splitPixel the last five. As x0 is
        // even, the rest starts at the first pixel of a pair word.
        const int32_t x0 = groupEnd(width, 16);
        const __m64 zero = _mm_setzero_si64();
        __m64 fill = _mm_setzero_si64();
        // The shift is done unsigned because a fill of 128 or more would not fit a signed int:
        // 0xFF becomes 0xFF000000 in both pixels of the register.
        if constexpr (std::is_same_v<Alpha, FillAlpha>)
            fill = _mm_set1_pi32(int32_t(uint32_t(alpha.fill) << 24));
        for (uint32_t y = 0; y < lines; ++y) {
            const uint8_t* in = src + byteRowOffset(y, srcPitch);
            const uint8_t* alphaRow = alpha.row(y);
            uint8_t* out = dst + byteRowOffset(y, dstPitch);
            for (int32_t x = 0; x < x0; x += 16) {
                const uint8_t* pairs = in + 2 * (ptrdiff_t)x;
                uint8_t* o = out + 4 * (ptrdiff_t)x;
                IntegerSse::prefetch(prefetchAddress(pairs, kPrefetchAhead));
                // The constant serves as the alpha of all 16 pixels. With an alpha plane these
                // entries are replaced below, a[0] by pixels 0 to 7 and a[1] by pixels 8 to 15.
                AlphaWords a[2] = {{{fill, fill, fill, fill}}, {{fill, fill, fill, fill}}};
                if constexpr (std::is_same_v<Alpha, PlaneAlpha>) {
                    a[0] = alphaWords(load64(alphaRow + x));
                    a[1] = alphaWords(load64(alphaRow + x + 8));
                }
                // Each turn reads two pair words and writes four pixels, 8 bytes in and 16 out.
                // For i = 3 the alpha comes from a[1].w[2] and a[1].w[3], which are pixels 12 to
                // 15 of the step. The OR is enough since the colour has clear alpha bytes and the
                // alpha has clear colour bytes.
                for (int i = 0; i < 4; ++i) {
                    const __m64 q = load64(pairs + 8 * i);
                    const __m64 lo = pairPixels(_mm_unpacklo_pi8(q, zero));
                    const __m64 hi = pairPixels(_mm_unpackhi_pi8(q, zero));
                    IntegerSse::store(o + 16 * i, _mm_or_si64(lo, a[i / 2].w[2 * (i % 2)]));
                    IntegerSse::store(o + 16 * i + 8, _mm_or_si64(hi, a[i / 2].w[2 * (i % 2) + 1]));
                }
            }
            // The MMX registers share their state with the x87 ones, so they are released before
            // the per-pixel code. The next line's steps take them up again.
            _mm_empty();
            for (int32_t x = x0; x < width; ++x) splitPixel(in, alphaRow, out, x, alpha);
        }
        // One fence after the last line covers the stores of all lines, ordering non-temporal ones
        // before whatever the caller stores next.
        IntegerSse::fence();
        _mm_empty();
    }
};

// The integer-SSE loop at full width (x86-64): a step's 16 pixels from two
// registers of pair words, each pair's two pixels from its word by masks and
// shifts; prefetches and streamed stores only where the call streams.
template <class Alpha, bool Streamed>
__attribute__((target("sse2"), noinline)) void splitRowsWide(const uint8_t* src, uint8_t* dst,
                                                             int32_t width, uint32_t lines,
                                                             int32_t srcPitch, int32_t dstPitch,
                                                             Alpha alpha) {
    using Ops = IntegerSseWide<Streamed>;
    const int32_t x0 = groupEnd(width, 16);
    const __m128i zero = _mm_setzero_si128();
    __m128i fill = _mm_setzero_si128();
    if constexpr (std::is_same_v<Alpha, FillAlpha>)
        fill = _mm_set1_epi32(int32_t(uint32_t(alpha.fill) << 24));
    // In a little-endian pair word 0x3C6E325A, Cb is 5A, Y0 is 32, Cr is 6E and Y1 is 3C. keep
    // gives the even pixel 0x006E325A. chroma gives 0x006E005A, and the word shifted right by 16
    // and masked with oddLuma adds 0x00003C00, so the odd pixel is 0x006E3C5A.
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF), chroma = _mm_set1_epi32(0x00FF00FF),
                  oddLuma = _mm_set1_epi32(0x0000FF00);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        const uint8_t* alphaRow = alpha.row(y);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        // The steps write exactly 4 * x0 bytes of this line, four registers for every 16 pixels.
        // The pixels from x0 on are stored outside this object.
        const typename Ops::Stores stores(out, 4 * size_t(x0));
        for (int32_t x = 0; x < x0; x += 16) {
            const uint8_t* pairs = in + 2 * (ptrdiff_t)x;
            uint8_t* o = out + 4 * (ptrdiff_t)x;
            Ops::prefetch(prefetchAddress(pairs, kPrefetchAhead));
            __m128i a[4] = {fill, fill, fill, fill};  // byte 3 of pixels 4i to 4i + 3
            if constexpr (std::is_same_v<Alpha, PlaneAlpha>) {
                const __m128i bytes = load128(alphaRow + x);
                // Zero as the first operand puts each alpha byte in the high half, twice over, so
                // it ends in byte 3 of its pixel without a shift.
                const __m128i lo = _mm_unpacklo_epi8(zero, bytes);
                const __m128i hi = _mm_unpackhi_epi8(zero, bytes);
                a[0] = _mm_unpacklo_epi16(zero, lo);
                a[1] = _mm_unpackhi_epi16(zero, lo);
                a[2] = _mm_unpacklo_epi16(zero, hi);
                a[3] = _mm_unpackhi_epi16(zero, hi);
            }
            for (int i = 0; i < 2; ++i) {
                const __m128i w = load128(pairs + 16 * i);
                const __m128i even = _mm_and_si128(w, keep);
                const __m128i odd = _mm_or_si128(_mm_and_si128(w, chroma),
                                                 _mm_and_si128(_mm_srli_epi32(w, 16), oddLuma));
                // Interleaving even and odd pixels restores line order: the low halves give pixels
                // 0 to 3 of this register, the high halves pixels 4 to 7. For i = 1 these are
                // pixels 8 to 15 of the step, matching a[2] and a[3].
                stores.put(o + 32 * i, _mm_or_si128(_mm_unpacklo_epi32(even, odd), a[2 * i]));
                stores.put(o + 32 * i + 16,
                           _mm_or_si128(_mm_unpackhi_epi32(even, odd), a[2 * i + 1]));
            }
        }
        _mm_empty();
        for (int32_t x = x0; x < width; ++x) splitPixel(in, alphaRow, out, x, alpha);
    }
    Ops::fence();
}

// The integer-SSE loop, at full width where the build has it.
template <class Alpha>
void splitRows(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t lines, int32_t srcPitch,
               int32_t dstPitch, const Alpha& alpha) {
    // kWideLoops is settled at compile time and wideLoopsEnabled() is asked on every call. If
    // either says no, control falls through to the 64-bit loop.
    if constexpr (kWideLoops) {
        if (wideLoopsEnabled()) {
            // The choice arrives as a type whose value is a constant, so it can be a template
            // argument and the loop itself holds no test for streaming.
            byStores([&](auto streamed) {
                splitRowsWide<Alpha, decltype(streamed)::value>(src, dst, width, lines, srcPitch,
                                                                dstPitch, alpha);
            });
            return;
        }
    }
    SplitPairs<Alpha>::rows(src, dst, width, lines, srcPitch, dstPitch, alpha);
}

// Without the integer-SSE loop: the scalar twin line by line (a single line
// never steps by its truncated pitch), then an odd last pixel, which the twin
// leaves, as the integer-SSE loop converts it.
template <class Alpha, class Twin>
void splitPairsByTwin(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t lines,
                      int32_t srcPitch, int32_t dstPitch, const Alpha& alpha, Twin&& twin) {
    // A negative odd width such as -1 also has its lowest bit set and would send splitPixel to
    // pixel -2, before the line.
    if (width <= 0) return;
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        twin(in, alpha.row(y), out);
        if (width & 1) splitPixel(in, alpha.row(y), out, width - 1, alpha);
    }
}

// ---------------------------------------------------------------------------
// 4:4:4:4 to 4:2:2.

struct NoAlphaPlane {
    // The alpha writes in JoinPairs are compiled for AlphaPlaneOut only, so nothing is put through
    // this null pointer there.
    uint8_t* row(uint32_t) const { return nullptr; }
};

struct AlphaPlaneOut {
    uint8_t* plane;
    int32_t pitch;
    uint8_t* row(uint32_t y) const { return plane + byteRowOffset(y, pitch); }
};

// Two pair words from four pixels: the even pixels' Cb, Y, Cr and the odd
// pixels' Y in byte 3.
TLX_SIMD_INLINE __m64 joinPairs(__m64 ab, __m64 cd) {
    // The unpacks sort pixels 0 and 2 from 1 and 3. For an odd pixel 0xFF6E3C5A, the shift right
    // by 8 gives 0x00FF6E3C and the shift left by 24 leaves 0x3C000000, its Y alone in byte 3.
    const __m64 even = PlainMmx::clearByte3(_mm_unpacklo_pi32(ab, cd));
    const __m64 odd = _mm_slli_pi32(_mm_srli_pi32(_mm_unpackhi_pi32(ab, cd), 8), 24);
    return _mm_or_si64(even, odd);
}

// The same at full width: four pair words from the eight pixels of v0, v1.
// The odd pixel's Y (byte 5 of its pixel pair) reaches byte 3 by one 64-bit
// shift: the loop is bound by the vector shifts.
[[maybe_unused]] TLX_SIMD_INLINE __m128i joinPairs(__m128i v0, __m128i v1) {
    // Both masks are zero in the upper 32 bits of each 64-bit half, 0xFF000000 being an unsigned
    // literal that widens without sign. Each half therefore ends as one pair word below a zero
    // word.
    const __m128i evenBytes = _mm_set1_epi64x(0x00FFFFFF), oddY = _mm_set1_epi64x(0xFF000000);
    const auto words = [&](__m128i v) {
        const __m128i odd = _mm_and_si128(_mm_srli_epi64(v, 16), oddY);
        return _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(v, evenBytes), odd));
    };
    // Takes the low word of each 64-bit half, first both of v0, then both of v1, which keeps the
    // pairs in line order.
    return _mm_castps_si128(_mm_shuffle_ps(words(v0), words(v1), _MM_SHUFFLE(2, 0, 2, 0)));
}

// Alpha bytes of eight pixels, in pixel order.
TLX_SIMD_INLINE __m64 alphaBytes(__m64 q0, __m64 q1, __m64 q2, __m64 q3) {
    // After the shift each value is 0 to 255, so neither the signed pack nor the unsigned one
    // changes it.
    const __m64 a0123 = _mm_packs_pi32(_mm_srli_pi32(q0, 24), _mm_srli_pi32(q1, 24));
    const __m64 a4567 = _mm_packs_pi32(_mm_srli_pi32(q2, 24), _mm_srli_pi32(q3, 24));
    return _mm_packs_pu16(a0123, a4567);
}

// The loop is written against Ops, which supplies prefetch, stores and fence, while AlphaOut
// decides at compile time whether alpha is written. The wide and narrow branches must cover the
// same pixels up to x0, because the per-pixel loop after them is shared.
template <class AlphaOut>
struct JoinPairs {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t& dstPitch,
                                     const AlphaOut& alphaOut) {
        const int32_t x0 = groupEnd(width, 8);
        for (uint32_t y = 0; y < lines; ++y) {
            const uint8_t* in = src + byteRowOffset(y, srcPitch);
            uint8_t* out = dst + byteRowOffset(y, dstPitch);
            uint8_t* alphaRow = alphaOut.row(y);
            if constexpr (Ops::kWide) {
                // Full width (x86-64): eight pixels in two registers, two
                // steps per iteration for whole registers of alpha bytes.
                const LineStoresOf<Ops> stores(out, 2 * size_t(x0));
                // Only whole registers of alpha go through this object: x0 = 24 gives 16 bytes,
                // and the other 8 are written by storeLow64.
                const LineStoresOf<Ops> alphaStores(alphaRow, size_t(x0) / 16 * 16);
                for (int32_t x = 0; x < x0; x += 16) {
                    // x0 is a multiple of 8, so the last turn may have only 8 pixels left: with x0
                    // = 24, the turn at x = 16 is a single step.
                    const bool two = x0 - x >= 16;
                    const uint8_t* p = in + 4 * (ptrdiff_t)x;
                    Ops::prefetch(prefetchAddress(p, kPrefetchAhead));
                    // The upper two registers start at zero and are loaded only for a double step,
                    // since their pixels may lie past the line's end. In a single step they merely
                    // fill the half of the alpha register that storeLow64 leaves out.
                    __m128i q[4] = {load128(p), load128(p + 16), _mm_setzero_si128(),
                                    _mm_setzero_si128()};
                    stores.put(out + 2 * (ptrdiff_t)x, joinPairs(q[0], q[1]));
                    if (two) {
                        q[2] = load128(p + 32);
                        q[3] = load128(p + 48);
                        stores.put(out + 2 * (ptrdiff_t)x + 16, joinPairs(q[2], q[3]));
                    }
                    if constexpr (std::is_same_v<AlphaOut, AlphaPlaneOut>) {
                        const __m128i a = _mm_packus_epi16(
                            _mm_packs_epi32(_mm_srli_epi32(q[0], 24), _mm_srli_epi32(q[1], 24)),
                            _mm_packs_epi32(_mm_srli_epi32(q[2], 24), _mm_srli_epi32(q[3], 24)));
                        if (two)
                            alphaStores.put(alphaRow + x, a);
                        else
                            storeLow64(alphaRow + x, a);
                    }
                }
            } else {
                for (int32_t x = 0; x < x0; x += 8) {
                    const uint8_t* p = in + 4 * (ptrdiff_t)x;
                    Ops::prefetch(prefetchAddress(p, kPrefetchAhead));
                    const __m64 q0 = load64(p), q1 = load64(p + 8), q2 = load64(p + 16),
                                q3 = load64(p + 24);
                    Ops::store(out + 2 * (ptrdiff_t)x, joinPairs(q0, q1));
                    Ops::store(out + 2 * (ptrdiff_t)x + 8, joinPairs(q2, q3));
                    if constexpr (std::is_same_v<AlphaOut, AlphaPlaneOut>)
                        Ops::store(alphaRow + x, alphaBytes(q0, q1, q2, q3));
                }
            }
            // An even pixel writes bytes 0 to 2 of its pair word, an odd one
            // byte 3.
            for (int32_t x = x0; x < width; ++x) {
                const uint8_t* p = in + 4 * (ptrdiff_t)x;
                // Pixels 28 and 29 share the pair word at byte 56. The bytes are stored singly so
                // that a last pixel without a partner touches only its own three.
                uint8_t* pair = out + 4 * (ptrdiff_t)(x >> 1);
                if (x & 1) {
                    pair[3] = p[1];
                } else {
                    pair[0] = p[0];
                    pair[1] = p[1];
                    pair[2] = p[2];
                }
                // Alpha is kept at full resolution, so odd pixels write theirs too, although their
                // chroma is dropped.
                if constexpr (std::is_same_v<AlphaOut, AlphaPlaneOut>) alphaRow[x] = p[3];
            }
        }
        Ops::fence();
        _mm_empty();
    }
};

}  // namespace
}  // namespace simd

void kernYuva32ToUyvyMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, uint8_t useMmxExt) {
    using namespace simd;
    // NoAlphaPlane is the type that removes the alpha code from the loop, and the source alpha
    // bytes are then simply lost.
    runWideLoopCopy<JoinPairs<NoAlphaPlane>>(useMmxExt, src, dst, width, countOf(lines), srcPitch,
                                             dstPitch, NoAlphaPlane{});
}

void kernYuva32ToUyvyAlphaMmx(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha, int32_t width,
                              int32_t lines, int32_t srcPitch, int32_t dstPitch,
                              int32_t dstAlphaPitch, uint8_t useMmxExt) {
    using namespace simd;
    // The plane and its pitch travel as one argument, so JoinPairs::rows has the same parameter
    // list with and without alpha.
    runWideLoopCopy<JoinPairs<AlphaPlaneOut>>(useMmxExt, src, dst, width, countOf(lines), srcPitch,
                                              dstPitch, AlphaPlaneOut{dstAlpha, dstAlphaPitch});
}

void kernUyvyToYuva32Mmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, uint8_t alphaFill, uint8_t useMmxExt) {
    using namespace simd;
    const FillAlpha alpha{alphaFill};
    if (useMmxExt) {
        splitRows(src, dst, width, countOf(lines), srcPitch, dstPitch, alpha);
        return;
    }
    splitPairsByTwin(src, dst, width, countOf(lines), srcPitch, dstPitch, alpha,
                     [&](const uint8_t* in, const uint8_t*, uint8_t* out) {
                         // Called for one line with pointers already moved to it. The alpha
                         // argument is unnamed because FillAlpha gives null there, and the
                         // constant is passed instead.
                         kernUyvyToYuva32(in, out, width, 1, srcPitch, dstPitch, alphaFill);
                     });
}

void kernUyvyAlphaToYuva32Mmx(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                              int32_t width, int32_t lines, int32_t srcPitch, int32_t srcAlphaPitch,
                              int32_t dstPitch, uint8_t useMmxExt) {
    using namespace simd;
    const PlaneAlpha alpha{srcAlpha, srcAlphaPitch};
    if (useMmxExt) {
        splitRows(src, dst, width, countOf(lines), srcPitch, dstPitch, alpha);
        return;
    }
    splitPairsByTwin(src, dst, width, countOf(lines), srcPitch, dstPitch, alpha,
                     [&](const uint8_t* in, const uint8_t* alphaRow, uint8_t* out) {
                         // alphaRow already points at this line's alpha, so the scalar kernel must
                         // be given a line count of 1 and not step through the planes itself.
                         kernUyvyAlphaToYuva32(in, alphaRow, out, width, 1, srcPitch, srcAlphaPitch,
                                               dstPitch);
                     });
}

}  // namespace tlx
