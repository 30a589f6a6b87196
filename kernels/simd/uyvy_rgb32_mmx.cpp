#include <type_traits>

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/uyvy_rgb32.h"

namespace tlx {

namespace simd {
namespace {

struct UyvyCoefs {
    __m64 row[3];  // coef rows 0 to 2 over (U, Y, V, A)
    __m64 pre;     // preOffset, 1/128 sample
    __m64 post;    // postOffset, 1/16 sample
    __m64 alpha;   // alphaFill in bytes 3 and 7
};

// The lanes of the two pixels of a pair word widened to [128U, 128Y0, 128V,
// 128Y1]: (U, Y0, V, 0) and (U, Y1, V, 0).
template <class Ops>
TLX_SIMD_INLINE __m64 evenPixel(__m64 w) {
    return _mm_and_si64(w, _mm_set_pi16(0, -1, -1, -1));
}

template <class Ops>
TLX_SIMD_INLINE __m64 oddPixel(__m64 w) {
    if constexpr (std::is_same_v<Ops, IntegerSse>)
        return _mm_and_si64(_mm_shuffle_pi16(w, _MM_SHUFFLE(3, 2, 3, 0)),
                            _mm_set_pi16(0, -1, -1, -1));
    const __m64 chroma = _mm_and_si64(w, _mm_set_pi16(0, -1, 0, -1));
    return _mm_or_si64(chroma, _mm_srli_si64(_mm_and_si64(w, _mm_set_pi16(-1, 0, 0, 0)), 32));
}

// Words (u0, u1, u2, *) of one pixel: S_r = (w0 k0 + w1 k1) + (w2 k2 + w3 k3),
// t_r = S_r >> 16, u_r = (t_r + post_r) >> 4, all 16-bit additions wrapping.
TLX_SIMD_INLINE __m64 colourWords(__m64 lanes, const UyvyCoefs& c) {
    const __m64 w = _mm_add_pi16(lanes, c.pre);
    const __m64 s01 = addPairSums(_mm_madd_pi16(w, c.row[0]), _mm_madd_pi16(w, c.row[1]));
    const __m64 s2 = addPairSums(_mm_madd_pi16(w, c.row[2]), _mm_setzero_si64());
    const __m64 t = _mm_packs_pi32(_mm_srai_pi32(s01, 16), _mm_srai_pi32(s2, 16));
    return _mm_srai_pi16(_mm_add_pi16(t, c.post), 4);
}

// Two destination pixels (8 bytes) from one widened pair word.
template <class Ops>
TLX_SIMD_INLINE __m64 convertPair(__m64 w, const UyvyCoefs& c) {
    const __m64 bytes =
        _mm_packs_pu16(colourWords(evenPixel<Ops>(w), c), colourWords(oddPixel<Ops>(w), c));
    return _mm_or_si64(PlainMmx::clearByte3(bytes), c.alpha);
}

// Four pixels: the two pair words of q.
template <class Ops>
TLX_SIMD_INLINE void convertQuad(__m64 q, uint8_t* out, const UyvyCoefs& c) {
    const __m64 zero = _mm_setzero_si64();
    Ops::store(out, convertPair<Ops>(_mm_srli_pi16(_mm_unpacklo_pi8(zero, q), 1), c));
    Ops::store(out + 8, convertPair<Ops>(_mm_srli_pi16(_mm_unpackhi_pi8(zero, q), 1), c));
}

// Pixels per step: 4 in the plain copy, 8 in the integer-SSE copy, which also
// prefetches the next step's 16 source bytes.
template <class Ops>
constexpr int32_t kStep = std::is_same_v<Ops, IntegerSse> ? 8 : 4;

template <class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, const KernelCoefs& k,
                                 uint8_t alphaFill) {
    const UyvyCoefs c{{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2])},
                      loadWords(k.preOffset),
                      loadWords(k.postOffset),
                      _mm_set1_pi32(int32_t(uint32_t(alphaFill) << 24))};
    forEachLine<kStep<Ops>>(
        src, dst, width, lines, srcPitch, dstPitch,
        [&](const uint8_t* in, uint8_t* out, int32_t x) {
            const uint8_t* pairs = in + 2 * (ptrdiff_t)x;
            uint8_t* pixels = out + 4 * (ptrdiff_t)x;
            Ops::prefetch(prefetchAddress(pairs, 16));
            for (int32_t i = 0; i < kStep<Ops> / 4; ++i)
                convertQuad<Ops>(load64(pairs + 8 * i), pixels + 16 * i, c);
        },
        [&](const uint8_t* in, uint8_t* out, int32_t x0) {
            tailRowUyvyToRgb32(in, out, x0, width, alphaFill, k.matrix, k.offsets);
        });
    Ops::fence();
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
    runLoopCopy<UyvyToRgb32>(useMmxExt, src, dst, width, countOf(lines), srcPitch, dstPitch, k,
                             alphaFill);
}

}  // namespace tlx
