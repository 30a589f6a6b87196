#include "kernels/simd/rgb_repack.h"

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb_pixels.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

// The colour bytes of two 32-bit pixels closed up into the low 48 bits of a
// word, and the inverse (alpha bytes clear).
TLX_SIMD_INLINE __m64 closeUp(__m64 q) {
    return _mm_or_si64(_mm_and_si64(q, _mm_set_pi32(0, 0x00FFFFFF)),
                       _mm_srli_si64(_mm_and_si64(q, _mm_set_pi32(0x00FFFFFF, 0)), 8));
}

TLX_SIMD_INLINE __m64 spreadOut(__m64 t) {
    return _mm_or_si64(_mm_and_si64(t, _mm_set_pi32(0, 0x00FFFFFF)),
                       _mm_and_si64(_mm_slli_si64(t, 8), _mm_set_pi32(0x00FFFFFF, 0)));
}

constexpr int32_t kGroup = 8;

// The full-width forms (x86-64): two groups per iteration, four pixels per
// register, the last odd group alone.

template <class Stores>
TLX_SIMD_INLINE void rgb32ToRgb24Wide(const uint8_t* p, uint8_t* o, bool two, const Stores& s) {
    const __m128i c0 = closeUp12(load128(p)), c1 = closeUp12(load128(p + 16));
    s.put(o, _mm_or_si128(c0, _mm_slli_si128(c1, 12)));
    if (!two) {
        storeLow64(o + 16, _mm_srli_si128(c1, 4));
        return;
    }
    const __m128i c2 = closeUp12(load128(p + 32)), c3 = closeUp12(load128(p + 48));
    s.put(o + 16, _mm_or_si128(_mm_srli_si128(c1, 4), _mm_slli_si128(c2, 8)));
    s.put(o + 32, _mm_or_si128(_mm_srli_si128(c2, 8), _mm_slli_si128(c3, 4)));
}

// Pixel pairs k and k + 1 (bytes 6k to 6k + 11 of the source) as the two
// quadwords of a register: each pair's first pixel stays at byte 0, the
// second moves from byte 3 to byte 4 by one 64-bit shift, byte 3 and 7 take
// the alpha. Fewer byte shuffles than spreading four pixels from the bottom
// of a register: the shuffle unit bounds this loop.
[[maybe_unused]] TLX_SIMD_INLINE __m128i spreadPairs(__m128i pairs, __m128i alpha) {
    const __m128i first = _mm_set1_epi64x(0x00FFFFFF), second = _mm_set1_epi64x(0x00FFFFFF00000000);
    return _mm_or_si128(
        _mm_or_si128(_mm_and_si128(pairs, first), _mm_and_si128(_mm_slli_epi64(pairs, 8), second)),
        alpha);
}

template <class Stores>
TLX_SIMD_INLINE void rgb24ToRgb32Wide(const uint8_t* p, uint8_t* o, bool two, __m128i alpha,
                                      const Stores& s) {
    const __m128i a = load128(p);
    // Eight pixels need 24 bytes; the last step of a line reads no more.
    const __m128i b = two ? load128(p + 16) : loadLow64(p + 16);
    const __m128i pair2 = _mm_or_si128(_mm_srli_si128(a, 12), _mm_slli_si128(b, 4));
    s.put(o, spreadPairs(_mm_unpacklo_epi64(a, _mm_srli_si128(a, 6)), alpha));
    s.put(o + 16, spreadPairs(_mm_unpacklo_epi64(pair2, _mm_srli_si128(b, 2)), alpha));
    if (!two) return;
    const __m128i c = load128(p + 32);
    const __m128i pair5 = _mm_or_si128(_mm_srli_si128(b, 14), _mm_slli_si128(c, 2));
    s.put(o + 32, spreadPairs(_mm_unpacklo_epi64(_mm_srli_si128(b, 8), pair5), alpha));
    s.put(o + 48,
          spreadPairs(_mm_unpacklo_epi64(_mm_srli_si128(c, 4), _mm_srli_si128(c, 10)), alpha));
}

struct Rgb32ToRgb24 {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t& dstPitch) {
        for (uint32_t y = 0; y < lines; ++y) {
            const uint8_t* in = src + byteRowOffset(y, srcPitch);
            uint8_t* out = dst + byteRowOffset(y, dstPitch);
            int32_t x = 0;
            if constexpr (Ops::kWide) {
                const int32_t x0 = width - width % kGroup;
                const LineStoresOf<Ops> stores(out, 3 * size_t(x0));
                for (; x < x0; x += 2 * kGroup) {
                    const uint8_t* p = in + 4 * (ptrdiff_t)x;
                    Ops::prefetch(prefetchAddress(p, 32));
                    rgb32ToRgb24Wide(p, out + 3 * (ptrdiff_t)x, x0 - x >= 2 * kGroup, stores);
                }
                x = x0;
            } else {
                for (; width - x >= kGroup; x += kGroup) {
                    const uint8_t* p = in + 4 * (ptrdiff_t)x;
                    uint8_t* o = out + 3 * (ptrdiff_t)x;
                    Ops::prefetch(prefetchAddress(p, 32));
                    const __m64 c0 = closeUp(load64(p));
                    const __m64 c1 = closeUp(load64(p + 8));
                    const __m64 c2 = closeUp(load64(p + 16));
                    const __m64 c3 = closeUp(load64(p + 24));
                    Ops::store(o, _mm_or_si64(c0, _mm_slli_si64(c1, 48)));
                    Ops::store(o + 8, _mm_or_si64(_mm_srli_si64(c1, 16), _mm_slli_si64(c2, 32)));
                    Ops::store(o + 16, _mm_or_si64(_mm_srli_si64(c2, 32), _mm_slli_si64(c3, 16)));
                }
            }
            // The groups of four and the single pixels after the groups are the
            // same integer code: B and G as one 16-bit store, then R.
            for (; x < width; ++x) {
                const uint8_t* p = in + 4 * (ptrdiff_t)x;
                uint8_t* o = out + 3 * (ptrdiff_t)x;
                std::memcpy(o, p, 2);
                o[2] = p[2];
            }
        }
        Ops::fence();
        _mm_empty();
    }
};

struct Rgb24ToRgb32 {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t& dstPitch,
                                     const uint8_t& alphaFill) {
        const uint32_t alphaWord = uint32_t(alphaFill) << 24;
        const __m64 alpha = _mm_set1_pi32(int32_t(alphaWord));
        for (uint32_t y = 0; y < lines; ++y) {
            const uint8_t* in = src + byteRowOffset(y, srcPitch);
            uint8_t* out = dst + byteRowOffset(y, dstPitch);
            int32_t x = 0;
            if constexpr (Ops::kWide) {
                const int32_t x0 = width - width % kGroup;
                const LineStoresOf<Ops> stores(out, 4 * size_t(x0));
                const __m128i alpha = _mm_set1_epi32(int32_t(alphaWord));
                for (; x < x0; x += 2 * kGroup) {
                    const uint8_t* p = in + 3 * (ptrdiff_t)x;
                    Ops::prefetch(prefetchAddress(p, 24));
                    rgb24ToRgb32Wide(p, out + 4 * (ptrdiff_t)x, x0 - x >= 2 * kGroup, alpha,
                                     stores);
                }
                x = x0;
            } else {
                for (; width - x >= kGroup; x += kGroup) {
                    const uint8_t* p = in + 3 * (ptrdiff_t)x;
                    uint8_t* o = out + 4 * (ptrdiff_t)x;
                    Ops::prefetch(prefetchAddress(p, 24));
                    const __m64 a = load64(p);       // B0 G0 R0 B1 G1 R1 B2 G2
                    const __m64 b = load64(p + 8);   // R2 B3 G3 R3 B4 G4 R4 B5
                    const __m64 c = load64(p + 16);  // G5 R5 B6 G6 R6 B7 G7 R7
                    const __m64 p01 = a;
                    const __m64 p23 = _mm_or_si64(_mm_srli_si64(a, 48), _mm_slli_si64(b, 16));
                    const __m64 p45 = _mm_or_si64(_mm_srli_si64(b, 32), _mm_slli_si64(c, 32));
                    const __m64 p67 = _mm_srli_si64(c, 16);
                    Ops::store(o, _mm_or_si64(spreadOut(p01), alpha));
                    Ops::store(o + 8, _mm_or_si64(spreadOut(p23), alpha));
                    Ops::store(o + 16, _mm_or_si64(spreadOut(p45), alpha));
                    Ops::store(o + 24, _mm_or_si64(spreadOut(p67), alpha));
                }
            }
            // Each pixel reads its own three bytes only, never a fourth.
            for (; x < width; ++x) {
                const uint8_t* p = in + 3 * (ptrdiff_t)x;
                scalar::store32(out + 4 * (ptrdiff_t)x,
                                scalar::packPixel(p[0], p[1], p[2], 0) | alphaWord);
            }
        }
        Ops::fence();
        _mm_empty();
    }
};

}  // namespace
}  // namespace simd

void kernRgb32ToRgb24Mmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, uint8_t useMmxExt) {
    simd::runWideLoopCopy<simd::Rgb32ToRgb24>(useMmxExt, src, dst, width, simd::countOf(lines),
                                              srcPitch, dstPitch);
}

void kernRgb24ToRgb32Mmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch, uint8_t alphaFill, uint8_t useMmxExt) {
    simd::runWideLoopCopy<simd::Rgb24ToRgb32>(useMmxExt, src, dst, width, simd::countOf(lines),
                                              srcPitch, dstPitch, alphaFill);
}

}  // namespace tlx
