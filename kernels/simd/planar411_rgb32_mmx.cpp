#include "kernels/simd/planar411_rgb32.h"

#include <cstring>
#include <utility>

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/planar_rgb32_words.h"
#include "kernels/simd/simd_frame.h"

namespace tlx {

namespace simd {
namespace {

// Sample i (word i % 4 of cb[i / 4], cr[i / 4]) and its pixels 4i to 4i + 3,
// at byte 16i of out.
template <class Ops, int i>
TLX_SIMD_INLINE void store411Group(const __m64* y, const __m64* cb, const __m64* cr, uint8_t* out,
                                   const PlanarRgbCoefs& c) {
    const __m64 terms = chromaTerms<Ops, i % 4>(cb[i / 4], cr[i / 4], c);
    Ops::store(out + 16 * i, pixelPair<Ops, 4 * i>(y, terms, c));
    Ops::store(out + 16 * i + 8, pixelPair<Ops, 4 * i + 2>(y, terms, c));
}

// Pixels x to x + 8N - 1 (N = 4 or 2) from 8N luma bytes and 2N bytes of
// each chroma line.
template <class Ops, int N, int... I>
TLX_SIMD_INLINE void step(std::integer_sequence<int, I...>, const uint8_t* luma, const uint8_t* cb,
                          const uint8_t* cr, uint8_t* out, const PlanarRgbCoefs& c) {
    __m64 y[2 * N];
    for (int q = 0; q < N; ++q) widenLuma8(luma + 8 * q, y + 2 * q);
    __m64 b[2], r[2];
    if constexpr (N == 4) {
        const __m64 qb = load64(cb), qr = load64(cr);
        b[0] = widenLow(qb, chromaBias());
        b[1] = widenHigh(qb, chromaBias());
        r[0] = widenLow(qr, chromaBias());
        r[1] = widenHigh(qr, chromaBias());
    } else {
        // Four chroma bytes: a 32-bit load, nothing past them.
        int32_t wb, wr;
        std::memcpy(&wb, cb, 4);
        std::memcpy(&wr, cr, 4);
        b[0] = widenLow(_mm_cvtsi32_si64(wb), chromaBias());
        r[0] = widenLow(_mm_cvtsi32_si64(wr), chromaBias());
    }
    (store411Group<Ops, I>(y, b, r, out, c), ...);
}

struct From411 {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const* const& planes, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t* const& pitches, const int32_t& dstPitch,
                                     const KernelCoefs& k) {
        const PlanarRgbCoefs c = planarRgbCoefs(k);
        const int32_t x32 = groupEnd(width, 32);
        const bool step16 = groupEnd(width, 16) > x32;
        for (uint32_t line = 0; line < lines; ++line) {
            const uint8_t* luma = planes[0] + byteRowOffset(line, pitches[0]);
            const uint8_t* cb = planes[1] + byteRowOffset(line, pitches[1]);
            const uint8_t* cr = planes[2] + byteRowOffset(line, pitches[2]);
            uint8_t* out = dst + byteRowOffset(line, dstPitch);
            int32_t x = 0;
            for (; x < x32; x += 32) {
                Ops::prefetch(prefetchAddress(luma + x, 32));
                Ops::prefetch(prefetchAddress(cb + x / 4, 32));
                Ops::prefetch(prefetchAddress(cr + x / 4, 32));
                step<Ops, 4>(std::make_integer_sequence<int, 8>{}, luma + x, cb + x / 4, cr + x / 4,
                             out + 4 * (ptrdiff_t)x, c);
            }
            if (step16)
                step<Ops, 2>(std::make_integer_sequence<int, 4>{}, luma + x, cb + x / 4, cr + x / 4,
                             out + 4 * (ptrdiff_t)x, c);
        }
        Ops::fence();
        _mm_empty();
    }
};

}  // namespace
}  // namespace simd

void kernPlanar411ToRgb32Mmx(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                             int32_t lines, const int32_t srcPitches[4], int32_t dstPitch,
                             KernelCoefs coefs, uint8_t useMmxExt) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    runLoopCopy<From411>(useMmxExt, srcPlanes, dst, width, countOf(lines), srcPitches, dstPitch, k);
}

}  // namespace tlx
