#include <type_traits>

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/packed32_matrix.h"
#include "kernels/simd/packed32_matrix_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

struct MatrixWords {
    __m64 row[3];  // coef rows 0 to 2
    __m64 pre;     // preOffset, 1/128 sample
    __m64 post;    // postOffset, 1/16 sample
};

// Words (t0, t1, t2, t3) of one pixel whose bytes are widened into the high
// bytes of the four words.
TLX_SIMD_INLINE __m64 transformPixel(__m64 high, const MatrixWords& c) {
    const __m64 w = _mm_add_pi16(_mm_srli_pi16(high, 1), c.pre);
    const __m64 s01 = addPairSums(_mm_madd_pi16(w, c.row[0]), _mm_madd_pi16(w, c.row[1]));
    const __m64 s2 = addPairSums(_mm_madd_pi16(w, c.row[2]), _mm_setzero_si64());
    const __m64 q = _mm_packs_pi32(_mm_srai_pi32(s01, 16), _mm_srai_pi32(s2, 16));
    const __m64 alpha = _mm_and_si64(_mm_srai_pi16(w, 3), _mm_set_pi16(-1, 0, 0, 0));
    return _mm_srai_pi16(_mm_add_pi16(_mm_or_si64(q, alpha), c.post), 4);
}

TLX_SIMD_INLINE __m64 transformTwo(__m64 pixels, const MatrixWords& c) {
    const __m64 zero = _mm_setzero_si64();
    return _mm_packs_pu16(transformPixel(_mm_unpacklo_pi8(zero, pixels), c),
                          transformPixel(_mm_unpackhi_pi8(zero, pixels), c));
}

// 8 pixels per step with a prefetch a step ahead in the integer-SSE copy, 2
// in the plain copy.
template <class Ops>
constexpr int32_t kStep = std::is_same_v<Ops, IntegerSse> ? 8 : 2;

// Full width (x86-64): the SSE2 kernel's steps, two pixels per register and
// eight per step, the plain copy's last two, four or six pixels at the same
// width, so that each copy leaves its tail where its one-group loop does.
template <class Ops>
TLX_SIMD_INLINE void rowsWide(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t lines,
                              int32_t srcPitch, int32_t dstPitch, const KernelCoefs& k) {
    using namespace matrix32;
    const PairedWords c{
        {pairedWords(k.coefPaired[0]), pairedWords(k.coefPaired[1]), pairedWords(k.coefPaired[2])},
        pairedWords(k.offsetPaired[0]),
        pairedWords(k.offsetPaired[1])};
    forEachWidePixelLine<Ops>(
        src, dst, width, lines, srcPitch, dstPitch, [&c](__m128i q) { return transformFour(q, c); },
        [&](const uint8_t* in, uint8_t* out, int32_t x0) {
            tailRowPacked32(in, out, x0, width, k.matrix, k.offsets);
        });
}

struct Packed32Matrix {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t& dstPitch,
                                     const KernelCoefs& k) {
        if constexpr (Ops::kWide) {
            rowsWide<Ops>(src, dst, width, lines, srcPitch, dstPitch, k);
        } else {
            rowsNarrow<Ops>(src, dst, width, lines, srcPitch, dstPitch, k);
        }
    }

    template <class Ops>
    static TLX_SIMD_INLINE void rowsNarrow(const uint8_t* src, uint8_t* dst, int32_t width,
                                           uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                           const KernelCoefs& k) {
        const MatrixWords c{{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2])},
                            loadWords(k.preOffset),
                            loadWords(k.postOffset)};
        forEachLine<kStep<Ops>>(
            src, dst, width, lines, srcPitch, dstPitch,
            [&](const uint8_t* in, uint8_t* out, int32_t x) {
                const uint8_t* p = in + 4 * (ptrdiff_t)x;
                uint8_t* o = out + 4 * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(p, 32));
                for (int32_t i = 0; i < kStep<Ops> / 2; ++i)
                    Ops::store(o + 8 * i, transformTwo(load64(p + 8 * i), c));
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                tailRowPacked32(in, out, x0, width, k.matrix, k.offsets);
            });
        Ops::fence();
        _mm_empty();
    }
};

}  // namespace
}  // namespace simd

void kernPacked32ToPacked32MatrixMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                     int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                     uint8_t useMmxExt) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    runWideLoopCopy<Packed32Matrix>(useMmxExt, src, dst, width, countOf(lines), srcPitch, dstPitch,
                                    k);
}

}  // namespace tlx
