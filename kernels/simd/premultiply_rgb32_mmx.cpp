#include <type_traits>

#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/simd/alpha_scale_ops.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/premultiply_rgb32.h"
#include "kernels/simd/rgb32_alpha_pixels.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

template <class Ops>
constexpr bool kIntegerSse = std::is_same_v<Ops, IntegerSse>;

// 8 pixels per step in the integer-SSE copy (the next step's 32 source bytes
// prefetched), 2 in the plain copy; every load of a step before its stores.
template <class Ops>
constexpr int32_t kStep = kIntegerSse<Ops> ? 8 : 2;

// Full width (x86-64): eight pixels per step in two registers, then four,
// then the plain copy's last two, each copy's tail where its one-group loop
// leaves it; every load of a step before its stores.
template <class Ops>
TLX_SIMD_INLINE void premultiplyRowsWide(const uint8_t* src, uint8_t* dst, int32_t width,
                                         uint32_t lines, int32_t srcPitch, int32_t dstPitch) {
    forEachWidePixelLine<Ops>(
        src, dst, width, lines, srcPitch, dstPitch,
        [](__m128i q) { return scaleFourByAlpha<Ops>(q); },
        [&](const uint8_t* in, uint8_t* out, int32_t x0) {
            scaleRgb32Pixels<scalar::premultiplyRgbRounded>(in, out, x0, width);
        });
}

struct PremultiplyRgb32 {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const& src, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t& srcPitch, const int32_t& dstPitch) {
        if constexpr (Ops::kWide)
            premultiplyRowsWide<Ops>(src, dst, width, lines, srcPitch, dstPitch);
        else
            narrowRows<Ops>(src, dst, width, lines, srcPitch, dstPitch);
    }

    template <class Ops>
    static TLX_SIMD_INLINE void narrowRows(const uint8_t* src, uint8_t* dst, int32_t width,
                                           uint32_t lines, int32_t srcPitch, int32_t dstPitch) {
        // Static: clang takes the lambda's array bound for a use of the
        // variable, which a lambda without captures may not make.
        static constexpr int32_t G = kStep<Ops>;
        forEachLine<G>(
            src, dst, width, lines, srcPitch, dstPitch,
            [](const uint8_t* in, uint8_t* out, int32_t x) {
                const uint8_t* p = in + 4 * (ptrdiff_t)x;
                Ops::prefetch(prefetchAddress(p, 32));
                constexpr int32_t n = kStep<Ops> / 2;
                __m64 q[n];
                for (int32_t i = 0; i < n; ++i) q[i] = load64(p + 8 * i);
                for (int32_t i = 0; i < n; ++i)
                    Ops::store(out + 4 * (ptrdiff_t)x + 8 * i, scaleTwoByAlpha<Ops>(q[i]));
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
    runWideLoopCopy<PremultiplyRgb32>(useMmxExt, src, dst, width, countOf(lines), srcPitch,
                                      dstPitch);
}

}  // namespace tlx
