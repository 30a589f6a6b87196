/*
 * Converts UYVY to RGB32 in fixed point, with one loop body compiled for several instruction
 * policies. The entry point copies the coefficients and lets runWideLoopCopy choose the policy;
 * convertRows then builds the working coefficients once and runs either the SSE2 loop or the MMX
 * loop. Whichever loop runs, the pixels after its last whole step go to tailRowUyvyToRgb32, which
 * takes the matrix and offsets from the same KernelCoefs.
 */
#include <type_traits>

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/uyvy_colour.h"
#include "kernels/simd/uyvy_rgb32.h"

namespace tlx {

namespace simd {
namespace {

// Two destination pixels (8 bytes) from one widened pair word.
template <class Ops>
TLX_SIMD_INLINE __m64 convertPair(__m64 w, const UyvyColourCoefs& c, __m64 alpha) {
    // Byte 3 has to be zero before the OR, or bits left there by the colour step would mix with
    // alpha. Both policies use the plain form of the clear.
    return _mm_or_si64(PlainMmx::clearByte3(colourPair<Ops>(w, c)), alpha);
}

// Four pixels: the two pair words of q.
template <class Ops>
TLX_SIMD_INLINE void convertQuad(__m64 q, uint8_t* out, const UyvyColourCoefs& c, __m64 alpha) {
    // Each 4-byte pair word grows to two 4-byte pixels, so the 8 bytes of q fill 16 bytes of
    // output.
    Ops::store(out, convertPair<Ops>(widen128Low(q), c, alpha));
    Ops::store(out + 8, convertPair<Ops>(widen128High(q), c, alpha));
}

// Pixels per step: 4 in the plain copy, 8 in the integer-SSE copy, which also
// prefetches the next step's 16 source bytes.
template <class Ops>
constexpr int32_t kStep = std::is_same_v<Ops, IntegerSse> ? 8 : 4;

// Full width (x86-64): eight pixels per step, the plain copy's last odd
// step of four on its own, so both copies leave their tails where their
// one-group loops leave them.
template <class Ops>
TLX_SIMD_INLINE void convertRowsWide(const uint8_t* src, uint8_t* dst, int32_t width,
                                     uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                     const KernelCoefs& k, uint8_t alphaFill) {
    const UyvyColourWide c = uyvyColourWide(k);
    const __m128i alpha = _mm_set1_epi8(char(alphaFill));
    // kStep tests for IntegerSse itself, so the wide policy passes its Narrow type; IntegerSseWide
    // would be taken for the plain copy and get 4. For width 15 the plain copy has x0 = 12 and the
    // integer-SSE copy x0 = 8.
    const int32_t x0 = groupEnd(width, kStep<typename Ops::Narrow>);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        const LineStoresOf<Ops> stores(out, 4 * size_t(x0));
        int32_t x = 0;
        for (; x0 - x >= 8; x += 8) {
            const uint8_t* pairs = in + 2 * (ptrdiff_t)x;
            Ops::prefetch(prefetchAddress(pairs, 16));
            __m128i words[3], lo, hi;
            colourWords8(load128(pairs), c, words);
            pixels8(words, alpha, lo, hi);
            stores.put(out + 4 * (ptrdiff_t)x, lo);
            stores.put(out + 4 * (ptrdiff_t)x + 16, hi);
        }
        // Reached in the plain copy alone, since x0 is a multiple of 8 in the other: x0 = 12
        // leaves pixels 8 to 11. The half load reads just their 8 source bytes, and hi, which
        // holds no pixels of this step, is dropped.
        if (x < x0) {
            __m128i words[3], lo, hi;
            colourWords8(loadLow64(in + 2 * (ptrdiff_t)x), c, words);
            pixels8(words, alpha, lo, hi);
            stores.put(out + 4 * (ptrdiff_t)x, lo);
        }
        // Done on every line, because the tail that follows computes in doubles and must not meet
        // a live MMX state.
        _mm_empty();
        tailRowUyvyToRgb32(in, out, x0, width, alphaFill, k.matrix, k.offsets);
    }
    Ops::fence();
}

template <class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, const KernelCoefs& k,
                                 uint8_t alphaFill) {
    if constexpr (Ops::kWide) {
        convertRowsWide<Ops>(src, dst, width, lines, srcPitch, dstPitch, k, alphaFill);
    } else {
        const UyvyColourCoefs c = uyvyColourCoefs(k);
        // The cast to unsigned comes before the shift because 0xFF << 24 does not fit a signed
        // int. The result, 0xFF000000, has alpha in byte 3 of the little-endian pixel.
        const __m64 alpha = _mm_set1_pi32(int32_t(uint32_t(alphaFill) << 24));
        forEachLine<kStep<Ops>>(
            src, dst, width, lines, srcPitch, dstPitch,
            [&](const uint8_t* in, uint8_t* out, int32_t x) {
                const uint8_t* pairs = in + 2 * (ptrdiff_t)x;
                uint8_t* pixels = out + 4 * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(pairs, 16));
                for (int32_t i = 0; i < kStep<Ops> / 4; ++i)
                    convertQuad<Ops>(load64(pairs + 8 * i), pixels + 16 * i, c, alpha);
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                tailRowUyvyToRgb32(in, out, x0, width, alphaFill, k.matrix, k.offsets);
            });
        Ops::fence();
    }
    // Stands after both branches, so either loop leaves with the MMX state released.
    _mm_empty();
}

struct UyvyToRgb32 {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Ops>(a...);
    }
};

}  // namespace
}  // namespace simd

void kernUyvyToRgb32Mmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                        int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t alphaFill,
                        uint8_t useMmxExt) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    runWideLoopCopy<UyvyToRgb32>(useMmxExt, src, dst, width, countOf(lines), srcPitch, dstPitch, k,
                                 alphaFill);
}

}  // namespace tlx
