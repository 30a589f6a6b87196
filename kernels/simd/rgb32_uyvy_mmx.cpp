#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd/rgb32_uyvy_words.h"
#include "kernels/simd/rgb_yuv422_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"

namespace tlx {

namespace simd {
namespace {

template <class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, const KernelCoefs& k,
                                 const UyvyOffsetWords& words) {
    const Yuv422Rows r{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2]),
                       loadWords(words.pre)};
    const __m64 post = loadWords(words.post);
    forEachLine<4>(
        src, dst, width, lines, srcPitch, dstPitch,
        [&](const uint8_t* in, uint8_t* out, int32_t x) {
            const uint8_t* pixels = in + 4 * (ptrdiff_t)x;
            Ops::store(out + 2 * (ptrdiff_t)x, Ops::limit1To254(pairBytes<UyvyWordOrder>(
                                                   load64(pixels), load64(pixels + 8), r, post)));
        },
        [&](const uint8_t* in, uint8_t* out, int32_t x0) {
            tailRowRgb32ToUyvy(in, out, x0, width, k.matrix, k.offsets);
        });
    Ops::fence();
    _mm_empty();
}

struct Rgb32ToUyvy {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Ops>(a...);
    }
};

}  // namespace
}  // namespace simd

void kernRgb32ToUyvyMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                        int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs, uint8_t useMmxExt) {
    using namespace simd;
    KernelCoefs k;
    copyCoefs(k, coefs);
    const UyvyOffsetWords words = uyvyOffsetWords(k);
    runLoopCopy<Rgb32ToUyvy>(useMmxExt, src, dst, width, countOf(lines), srcPitch, dstPitch, k,
                             words);
}

}  // namespace tlx
