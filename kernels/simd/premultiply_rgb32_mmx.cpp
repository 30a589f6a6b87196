#include <type_traits>

#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/premultiply_rgb32.h"
#include "kernels/simd/rgb32_alpha_pixels.h"
#include "kernels/simd/simd_frame.h"

namespace tlx {

namespace simd {
namespace {

template <class Ops>
constexpr bool kIntegerSse = std::is_same_v<Ops, IntegerSse>;

// The multiplier words (A, A, A, 255) of one pixel's words (B, G, R, A):
// 255 in the alpha lane gives A back through the rounding below.
template <class Ops>
TLX_SIMD_INLINE __m64 multiplierOf(__m64 px) {
    const __m64 alphaLane = _mm_set_pi16(255, 0, 0, 0);
    if constexpr (kIntegerSse<Ops>) {
        return _mm_or_si64(_mm_shuffle_pi16(px, _MM_SHUFFLE(3, 3, 3, 3)), alphaLane);
    } else {
        const __m64 a = _mm_srli_si64(px, 48);
        const __m64 aa = _mm_or_si64(a, _mm_slli_si64(a, 16));
        return _mm_or_si64(_mm_or_si64(aa, _mm_slli_si64(a, 32)), alphaLane);
    }
}

// t / 255 to the nearest integer for t = c x A <= 65025, in unsigned 16-bit
// lanes; the two forms agree on every product and neither overflows a lane.
template <class Ops>
TLX_SIMD_INLINE __m64 divide255(__m64 t) {
    if constexpr (kIntegerSse<Ops>) {
        const __m64 u = _mm_add_pi16(t, _mm_set1_pi16(128));
        return _mm_srli_pi16(_mm_add_pi16(u, _mm_srli_pi16(u, 8)), 8);
    } else {
        const __m64 s = _mm_add_pi16(_mm_add_pi16(t, _mm_srli_pi16(t, 8)), _mm_srli_pi16(t, 15));
        return _mm_srli_pi16(_mm_add_pi16(s, _mm_set1_pi16(128)), 8);
    }
}

template <class Ops>
TLX_SIMD_INLINE __m64 premultiplyWord(__m64 px) {
    return divide255<Ops>(_mm_mullo_pi16(px, multiplierOf<Ops>(px)));
}

// Two pixels (8 bytes).
template <class Ops>
TLX_SIMD_INLINE __m64 premultiplyTwo(__m64 q) {
    const __m64 zero = _mm_setzero_si64();
    return _mm_packs_pu16(premultiplyWord<Ops>(_mm_unpacklo_pi8(q, zero)),
                          premultiplyWord<Ops>(_mm_unpackhi_pi8(q, zero)));
}

// 8 pixels per step in the integer-SSE copy (the next step's 32 source bytes
// prefetched), 2 in the plain copy; every load of a step before its stores.
template <class Ops>
constexpr int32_t kStep = kIntegerSse<Ops> ? 8 : 2;

struct PremultiplyRgb32 {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t& dstPitch) {
        constexpr int32_t G = kStep<Ops>;
        forEachLine<G>(
            src, dst, width, lines, srcPitch, dstPitch,
            [](const uint8_t* in, uint8_t* out, int32_t x) {
                const uint8_t* p = in + 4 * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(p, 32));
                __m64 q[G / 2];
                for (int32_t i = 0; i < G / 2; ++i) q[i] = load64(p + 8 * i);
                for (int32_t i = 0; i < G / 2; ++i)
                    Ops::store(out + 4 * (ptrdiff_t)x + 8 * i, premultiplyTwo<Ops>(q[i]));
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                scaleRgb32Pixels<scalar::premultiplyRgbRounded>(in, out, x0, width);
            });
        Ops::fence();
        _mm_empty();
    }
};

}  // namespace
}  // namespace simd

void kernRgb32ToRgb32PremulMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                               int32_t srcPitch, int32_t dstPitch, uint8_t useMmxExt) {
    using namespace simd;
    runLoopCopy<PremultiplyRgb32>(useMmxExt, src, dst, width, countOf(lines), srcPitch, dstPitch);
}

}  // namespace tlx
