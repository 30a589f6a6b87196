/*
 * Moves luma and chroma bytes between packed and planar 4:2:2 layouts and swaps the bytes of
 * packed pairs, using masks, shifts, packs and unpacks. Each kernel names a struct whose rows
 * template holds the line loop and passes it to runWideLoopCopy with the flag. The Ops type given
 * to rows decides at compile time between 128-bit and 64-bit registers and supplies the prefetch,
 * store and fence operations. The two conversions to UYVY share one line loop, ToUyvy, and differ
 * only in the type that reads a line's chroma. MMX state is cleared at the end of each rows
 * function, after its last line.
 */
#include "kernels/simd/repack422.h"

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

// In pixels: one step is 32 packed bytes, or 16 luma, 8 Cb and 8 Cr bytes.
constexpr int32_t kStep = 16;
// In bytes, so the distance in steps depends on the plane: one step of packed data, two of luma,
// four of a half-width chroma plane.
constexpr ptrdiff_t kPrefetchAhead = 32;

// Words holding the low bytes of the words of two registers, packed into
// bytes: (a0, a2, a4, a6, b0, b2, b4, b6) of the bytes a0..a7, b0..b7.
TLX_SIMD_INLINE __m64 evenBytes(__m64 a, __m64 b) {
    // The pack saturates, so the high byte has to go first: a word of 0x1234 would come out as
    // 255, but masked to 0x0034 it comes out as 0x34.
    const __m64 low = _mm_set1_pi16(0x00FF);
    return _mm_packs_pu16(_mm_and_si64(a, low), _mm_and_si64(b, low));
}

// The counterpart for bytes a1, a3, a5, a7, b1, b3, b5, b7. The logical shift fills with zeros,
// which leaves words in 0..255 that the pack passes unchanged.
TLX_SIMD_INLINE __m64 oddBytes(__m64 a, __m64 b) {
    return _mm_packs_pu16(_mm_srli_pi16(a, 8), _mm_srli_pi16(b, 8));
}

// 16 pixels of Uyvy (four pair words per register) into 16 luma bytes and
// the group's 8 Cb and 8 Cr bytes.
TLX_SIMD_INLINE void splitGroup(const uint8_t* in, uint8_t* luma, uint8_t* chroma) {
    // UYVY keeps luma in the odd bytes and chroma in the even ones. One even/odd pass separates
    // the two, and a second pass over the chroma separates Cb from Cr.
    const __m64 q0 = load64(in), q1 = load64(in + 8), q2 = load64(in + 16), q3 = load64(in + 24);
    store64(luma, oddBytes(q0, q1));
    store64(luma + 8, oddBytes(q2, q3));
    const __m64 c01 = evenBytes(q0, q1);  // Cb0 Cr0 Cb1 Cr1 Cb2 Cr2 Cb3 Cr3
    const __m64 c23 = evenBytes(q2, q3);
    store64(chroma, evenBytes(c01, c23));
    store64(chroma + 8, oddBytes(c01, c23));
}

// 32 bytes of Uyvy from 16 luma bytes and the pairs' 8 Cb and 8 Cr bytes:
// luma into the high bytes of 16-bit words, Cb and Cr words interleaved into
// the low bytes.
template <class Ops>
TLX_SIMD_INLINE void joinGroup(const uint8_t* luma, __m64 cb, __m64 cr, uint8_t* out) {
    const __m64 zero = _mm_setzero_si64();
    const __m64 y0 = load64(luma), y1 = load64(luma + 8);
    const __m64 cbLo = _mm_unpacklo_pi8(cb, zero), cbHi = _mm_unpackhi_pi8(cb, zero);
    const __m64 crLo = _mm_unpacklo_pi8(cr, zero), crHi = _mm_unpackhi_pi8(cr, zero);
    // Luma sits in the high bytes and chroma in the low bytes, so the OR merges them without
    // overlap. The first quadword becomes Cb0 Y0 Cr0 Y1 Cb1 Y2 Cr1 Y3.
    Ops::store(out, _mm_or_si64(_mm_unpacklo_pi8(zero, y0), _mm_unpacklo_pi16(cbLo, crLo)));
    Ops::store(out + 8, _mm_or_si64(_mm_unpackhi_pi8(zero, y0), _mm_unpackhi_pi16(cbLo, crLo)));
    Ops::store(out + 16, _mm_or_si64(_mm_unpacklo_pi8(zero, y1), _mm_unpacklo_pi16(cbHi, crHi)));
    Ops::store(out + 24, _mm_or_si64(_mm_unpackhi_pi8(zero, y1), _mm_unpackhi_pi16(cbHi, crHi)));
}

// The same at full width (x86-64): a group's 32 bytes of Uyvy in two
// registers, its luma, its chroma and each half of its Uyvy in one.
[[maybe_unused]] TLX_SIMD_INLINE void splitGroupWide(const uint8_t* in, uint8_t* luma,
                                                     uint8_t* chroma) {
    const __m128i low = _mm_set1_epi16(0x00FF);
    const __m128i q0 = load128(in), q1 = load128(in + 16);
    store128(luma, _mm_packus_epi16(_mm_srli_epi16(q0, 8), _mm_srli_epi16(q1, 8)));
    // c alternates Cb and Cr for the eight pairs; the next line packs its low bytes into the first
    // 8 chroma bytes and its high bytes into the last 8.
    const __m128i c = _mm_packus_epi16(_mm_and_si128(q0, low), _mm_and_si128(q1, low));
    store128(chroma, _mm_packus_epi16(_mm_and_si128(c, low), _mm_srli_epi16(c, 8)));
}

// cb and cr: the pairs' 8 Cb and 8 Cr bytes at the bottom of each.
template <class Stores>
TLX_SIMD_INLINE void joinGroupWide(const uint8_t* luma, __m128i cb, __m128i cr, uint8_t* out,
                                   const Stores& stores) {
    const __m128i y = load128(luma);
    // Only the low halves of cb and cr are used here, so their upper 8 bytes may hold anything.
    // Interleaving the result with luma gives Cb0 Y0 Cr0 Y1 and so on.
    const __m128i chroma = _mm_unpacklo_epi8(cb, cr);
    stores.put(out, _mm_unpacklo_epi8(chroma, y));
    stores.put(out + 16, _mm_unpackhi_epi8(chroma, y));
}

// The group functions store through store64 and store128 and not through Ops, which is why no
// Ops::fence follows the loop.
struct UyvyToBlock422 {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const* const& planes,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t* const& pitches) {
        const int32_t x0 = groupEnd(width, kStep);
        for (uint32_t y = 0; y < lines; ++y) {
            const uint8_t* in = src + byteRowOffset(y, srcPitch);
            uint8_t* luma = planes[0] + byteRowOffset(y, pitches[0]);
            // The chroma row advances one byte per pixel, like luma: the group at x = 16 has its
            // Cb in bytes 16 to 23 and its Cr in bytes 24 to 31.
            uint8_t* chroma = planes[1] + byteRowOffset(y, pitches[1]);
            for (int32_t x = 0; x < x0; x += kStep) {
                Ops::prefetch(prefetchAddress(in + 2 * (ptrdiff_t)x, kPrefetchAhead));
                if constexpr (Ops::kWide)
                    splitGroupWide(in + 2 * (ptrdiff_t)x, luma + x, chroma + x);
                else
                    splitGroup(in + 2 * (ptrdiff_t)x, luma + x, chroma + x);
            }
        }
        // MMX registers share their state with the x87 unit, so it is cleared before the caller
        // can run floating-point code.
        _mm_empty();
    }
};

// The chroma of a Block422 group: 8 Cb then 8 Cr in one 16-byte run.
struct BlockChroma {
    template <class Ops>
    static TLX_SIMD_INLINE void row(const uint8_t* const planes[4], const int32_t pitches[4],
                                    uint32_t y, int32_t x0, uint8_t* out,
                                    const LineStoresOf<Ops>& stores) {
        const uint8_t* luma = planes[0] + byteRowOffset(y, pitches[0]);
        const uint8_t* chroma = planes[1] + byteRowOffset(y, pitches[1]);
        for (int32_t x = 0; x < x0; x += kStep) {
            Ops::prefetch(prefetchAddress(luma + x, kPrefetchAhead));
            Ops::prefetch(prefetchAddress(chroma + x, kPrefetchAhead));
            if constexpr (Ops::kWide) {
                // The Cb bytes are already in the low half; shifting by 8 bytes brings the Cr
                // bytes down for the second argument. The upper half left in c is ignored by the
                // join.
                const __m128i c = load128(chroma + x);
                joinGroupWide(luma + x, c, _mm_srli_si128(c, 8), out + 2 * (ptrdiff_t)x, stores);
            } else {
                joinGroup<Ops>(luma + x, load64(chroma + x), load64(chroma + x + 8),
                               out + 2 * (ptrdiff_t)x);
            }
        }
    }
};

// Planar 4:2:2: one Cb and one Cr plane at half width.
struct PlanarChroma {
    template <class Ops>
    static TLX_SIMD_INLINE void row(const uint8_t* const planes[4], const int32_t pitches[4],
                                    uint32_t y, int32_t x0, uint8_t* out,
                                    const LineStoresOf<Ops>& stores) {
        const uint8_t* luma = planes[0] + byteRowOffset(y, pitches[0]);
        const uint8_t* cb = planes[1] + byteRowOffset(y, pitches[1]);
        const uint8_t* cr = planes[2] + byteRowOffset(y, pitches[2]);
        for (int32_t x = 0; x < x0; x += kStep) {
            Ops::prefetch(prefetchAddress(luma + x, kPrefetchAhead));
            // The chroma planes advance half a byte per pixel. As x is a multiple of 16 the
            // division is exact: the step at x = 32 reads bytes 16 to 23 of both planes.
            Ops::prefetch(prefetchAddress(cb + x / 2, kPrefetchAhead));
            Ops::prefetch(prefetchAddress(cr + x / 2, kPrefetchAhead));
            if constexpr (Ops::kWide)
                joinGroupWide(luma + x, loadLow64(cb + x / 2), loadLow64(cr + x / 2),
                              out + 2 * (ptrdiff_t)x, stores);
            else
                joinGroup<Ops>(luma + x, load64(cb + x / 2), load64(cr + x / 2),
                               out + 2 * (ptrdiff_t)x);
        }
    }
};

// Chroma supplies a static row function that converts the first x0 pixels of one line; this type
// owns the line loop, the destination address and the closing steps.
template <class Chroma>
struct ToUyvy {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const* const& planes, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t* const& pitches, const int32_t& dstPitch) {
        const int32_t x0 = groupEnd(width, kStep);
        for (uint32_t y = 0; y < lines; ++y) {
            uint8_t* out = dst + byteRowOffset(y, dstPitch);
            // Built anew for each line from its start address and the bytes the steps will write,
            // two per pixel: x0 = 32 gives 64.
            const LineStoresOf<Ops> stores(out, 2 * size_t(x0));
            Chroma::template row<Ops>(planes, pitches, y, x0, out, stores);
        }
        // Non-temporal stores are weakly ordered, so the fence has to come after the last line's
        // stores and before the caller hands the picture on. One fence covers all lines.
        Ops::fence();
        _mm_empty();
    }
};

// Exchanges the bytes within each 16-bit word: 0x1234 becomes 0x3412.
TLX_SIMD_INLINE __m64 swapHalves(__m64 q) {
    return _mm_or_si64(_mm_slli_pi16(q, 8), _mm_srli_pi16(q, 8));
}

// U Y0 V Y1 becomes Y0 U Y1 V. The swap is its own inverse, so the same loop converts in both
// directions.
struct SwapPairBytes {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t& dstPitch) {
        // x0 bounds the register steps, while the pair count below bounds the whole line. That
        // count is formed in 64 bits because width + 1 would overflow for the largest int32_t; a
        // width of zero or less gives no pairs.
        const int32_t x0 = groupEnd(width, kStep);
        // Pair words of the line, the last one of an odd width included.
        const int32_t pairs = width > 0 ? int32_t((int64_t(width) + 1) / 2) : 0;
        for (uint32_t y = 0; y < lines; ++y) {
            const uint8_t* in = src + byteRowOffset(y, srcPitch);
            uint8_t* out = dst + byteRowOffset(y, dstPitch);
            const LineStoresOf<Ops> stores(out, 2 * size_t(x0));
            for (int32_t x = 0; x < x0; x += kStep) {
                const uint8_t* p = in + 2 * (ptrdiff_t)x;
                uint8_t* o = out + 2 * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(p, kPrefetchAhead));
                if constexpr (Ops::kWide) {
                    for (int i = 0; i < 2; ++i) {
                        const __m128i q = load128(p + 16 * i);
                        stores.put(o + 16 * i,
                                   _mm_or_si128(_mm_slli_epi16(q, 8), _mm_srli_epi16(q, 8)));
                    }
                } else {
                    for (int i = 0; i < 4; ++i)
                        Ops::store(o + 8 * i, swapHalves(load64(p + 8 * i)));
                }
            }
            // Continues at the first pair after the steps. With a width of 35, x0 is 32 and pairs
            // is 18, so k takes 16 and 17. The last pair word is read and written as a full 4
            // bytes, although only its first pixel lies inside the width.
            for (int32_t k = x0 / 2; k < pairs; ++k) {
                const uint8_t* p = in + 4 * (ptrdiff_t)k;
                uint8_t* o = out + 4 * (ptrdiff_t)k;
                // All four bytes are read before the first write, so the swap also works when
                // source and destination are the same line.
                const uint8_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
                o[0] = b1;
                o[1] = b0;
                o[2] = b3;
                o[3] = b2;
            }
        }
        Ops::fence();
        _mm_empty();
    }
};

}  // namespace
}  // namespace simd

void kernUyvyToBlock422Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                           int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                           uint8_t useMmxExt) {
    // The arguments after the flag follow the parameter order of the struct's rows function, so a
    // change to one signature must be matched in the other.
    simd::runWideLoopCopy<simd::UyvyToBlock422>(useMmxExt, src, dstPlanes, width,
                                                simd::countOf(lines), srcPitch, dstPitches);
}

void kernBlock422ToUyvyMmx(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                           int32_t lines, const int32_t srcPitches[4], int32_t dstPitch,
                           uint8_t useMmxExt) {
    simd::runWideLoopCopy<simd::ToUyvy<simd::BlockChroma>>(
        useMmxExt, srcPlanes, dst, width, simd::countOf(lines), srcPitches, dstPitch);
}

void kernPlanar422ToUyvyMmx(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                            int32_t lines, const int32_t srcPitches[4], int32_t dstPitch,
                            uint8_t useMmxExt) {
    simd::runWideLoopCopy<simd::ToUyvy<simd::PlanarChroma>>(
        useMmxExt, srcPlanes, dst, width, simd::countOf(lines), srcPitches, dstPitch);
}

void kernUyvyToYuy2Mmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                       int32_t srcPitch, int32_t dstPitch, uint8_t /*alphaFill*/,
                       uint8_t useMmxExt) {
    simd::runWideLoopCopy<simd::SwapPairBytes>(useMmxExt, src, dst, width, simd::countOf(lines),
                                               srcPitch, dstPitch);
}

}  // namespace tlx
