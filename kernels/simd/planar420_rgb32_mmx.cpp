#include "kernels/simd/planar420_rgb32.h"

#include <utility>

#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"

namespace tlx {

namespace simd {
namespace {

struct Coefs420 {
    __m64 cb, y, cr;  // coef rows 0, 1, 2: one input's weights for B, G, R, A
    __m64 post;       // postOffset, 1/16 sample
};

// Sample bytes as (b - bias) x 128: the byte in the upper half of a word,
// shifted down by one, minus 2048 (luma) or 16384 (chroma).
TLX_SIMD_INLINE __m64 widenLow(__m64 q, __m64 bias) {
    return _mm_sub_pi16(_mm_srli_pi16(_mm_unpacklo_pi8(_mm_setzero_si64(), q), 1), bias);
}

TLX_SIMD_INLINE __m64 widenHigh(__m64 q, __m64 bias) {
    return _mm_sub_pi16(_mm_srli_pi16(_mm_unpackhi_pi8(_mm_setzero_si64(), q), 1), bias);
}

// The samples of one step of 16 pixels: luma of pixel p in word p % 4 of
// y[line][p / 4], chroma of position i in word i % 4 of cb[i / 4], cr[i / 4].
template <int Lines>
struct Samples {
    __m64 y[Lines][4];
    __m64 cb[2];
    __m64 cr[2];
};

template <int Lines>
TLX_SIMD_INLINE void loadSamples(Samples<Lines>& s, const uint8_t* const luma[Lines],
                                 const uint8_t* cb, const uint8_t* cr, int32_t x) {
    const __m64 lumaBias = _mm_set1_pi16(2048);
    const __m64 chromaBias = _mm_set1_pi16(16384);
    for (int l = 0; l < Lines; ++l) {
        const __m64 q0 = load64(luma[l] + x);
        const __m64 q1 = load64(luma[l] + x + 8);
        s.y[l][0] = widenLow(q0, lumaBias);
        s.y[l][1] = widenHigh(q0, lumaBias);
        s.y[l][2] = widenLow(q1, lumaBias);
        s.y[l][3] = widenHigh(q1, lumaBias);
    }
    const __m64 qb = load64(cb + x / 2);
    const __m64 qr = load64(cr + x / 2);
    s.cb[0] = widenLow(qb, chromaBias);
    s.cb[1] = widenHigh(qb, chromaBias);
    s.cr[0] = widenLow(qr, chromaBias);
    s.cr[1] = widenHigh(qr, chromaBias);
}

// The chroma terms of position i, once per 2x2 block: H(cb, row 0) +
// H(cr, row 2) + post, H the upper half of the 32-bit product (pmulhw).
template <class Ops, int i, int Lines>
TLX_SIMD_INLINE __m64 chromaTerms(const Samples<Lines>& s, const Coefs420& c) {
    const __m64 cb = Ops::template broadcastWord<i % 4>(s.cb[i / 4]);
    const __m64 cr = Ops::template broadcastWord<i % 4>(s.cr[i / 4]);
    return _mm_add_pi16(_mm_add_pi16(_mm_mulhi_pi16(cb, c.cb), _mm_mulhi_pi16(cr, c.cr)), c.post);
}

// Pixels 2i and 2i + 1 of one line, 8 bytes: (H(y, row 1) + terms) >> 4,
// saturated.
template <class Ops, int i>
TLX_SIMD_INLINE __m64 pixelPair(const __m64 y[4], __m64 terms, const Coefs420& c) {
    constexpr int p = 2 * i;
    const __m64 s0 =
        _mm_add_pi16(_mm_mulhi_pi16(Ops::template broadcastWord<p % 4>(y[p / 4]), c.y), terms);
    const __m64 s1 =
        _mm_add_pi16(_mm_mulhi_pi16(Ops::template broadcastWord<p % 4 + 1>(y[p / 4]), c.y), terms);
    return _mm_packs_pu16(_mm_srai_pi16(s0, 4), _mm_srai_pi16(s1, 4));
}

// The first version works block by block over both lines and prefetches;
// it finishes a line with its own per-pixel tail.
struct FirstVersion {
    static constexpr bool prefetches = true;

    template <class Ops, int Lines, int i>
    static TLX_SIMD_INLINE void block(const Samples<Lines>& s, uint8_t* const out[Lines], int32_t x,
                                      const Coefs420& c) {
        const __m64 terms = chromaTerms<Ops, i>(s, c);
        for (int l = 0; l < Lines; ++l)
            Ops::store(out[l] + 4 * (ptrdiff_t)(x + 2 * i), pixelPair<Ops, i>(s.y[l], terms, c));
    }

    template <class Ops, int Lines, int... I>
    static TLX_SIMD_INLINE void step(std::integer_sequence<int, I...>, const Samples<Lines>& s,
                                     uint8_t* const out[Lines], int32_t x, const Coefs420& c) {
        (block<Ops, Lines, I>(s, out, x, c), ...);
    }

    static void finish(const uint8_t* const planes[4], const int32_t pitches[4], uint8_t* dst,
                       int32_t dstPitch, uint32_t y, uint32_t n, int32_t x0, int32_t width,
                       const KernelCoefs& k) {
        const uint8_t* cb = planes[1] + byteRowOffset(y / 2, pitches[1]);
        const uint8_t* cr = planes[2] + byteRowOffset(y / 2, pitches[2]);
        for (uint32_t line = y; line < y + n; ++line)
            tailRowPlanar420ToRgb32(planes[0] + byteRowOffset(line, pitches[0]), cb, cr,
                                    dst + byteRowOffset(line, dstPitch), x0, width, k.matrix,
                                    k.offsets);
    }
};

// The second version forms all chroma terms of a step first and then writes
// line by line, without prefetching; the scalar twin finishes each line.
struct AltVersion {
    static constexpr bool prefetches = false;

    template <class Ops, int Lines, int... I>
    static TLX_SIMD_INLINE void step(std::integer_sequence<int, I...>, const Samples<Lines>& s,
                                     uint8_t* const out[Lines], int32_t x, const Coefs420& c) {
        const __m64 terms[] = {chromaTerms<Ops, I>(s, c)...};
        for (int l = 0; l < Lines; ++l)
            (Ops::store(out[l] + 4 * (ptrdiff_t)(x + 2 * I),
                        pixelPair<Ops, I>(s.y[l], terms[I], c)),
             ...);
    }

    // One line at a time: the twin steps its 32-bit destination by whole
    // units of the pitch, the steps by the exact pitch, and a line's pixels
    // depend on its own samples only.
    static void finish(const uint8_t* const planes[4], const int32_t pitches[4], uint8_t* dst,
                       int32_t dstPitch, uint32_t y, uint32_t n, int32_t x0, int32_t width,
                       const KernelCoefs& k) {
        for (uint32_t line = y; line < y + n; ++line) {
            const uint8_t* const sub[4] = {planes[0] + byteRowOffset(line, pitches[0]) + x0,
                                           planes[1] + byteRowOffset(y / 2, pitches[1]) + x0 / 2,
                                           planes[2] + byteRowOffset(y / 2, pitches[2]) + x0 / 2,
                                           nullptr};
            kernPlanar420ToRgb32(sub, dst + byteRowOffset(line, dstPitch) + 4 * (ptrdiff_t)x0,
                                 width - x0, 1, pitches, dstPitch, k.matrix, k.offsets);
        }
    }
};

// Lines y to y + Lines - 1 (two lines sharing a chroma line, or the last line
// of an odd count on its own).
template <class Version, class Ops, int Lines>
TLX_SIMD_INLINE void convertLines(const uint8_t* const planes[4], uint8_t* dst, int32_t width,
                                  const int32_t pitches[4], int32_t dstPitch, uint32_t y,
                                  int32_t x0, const Coefs420& c, const KernelCoefs& k) {
    const uint8_t* luma[Lines];
    uint8_t* out[Lines];
    for (int l = 0; l < Lines; ++l) {
        luma[l] = planes[0] + byteRowOffset(y + l, pitches[0]);
        out[l] = dst + byteRowOffset(y + l, dstPitch);
    }
    const uint8_t* cb = planes[1] + byteRowOffset(y / 2, pitches[1]);
    const uint8_t* cr = planes[2] + byteRowOffset(y / 2, pitches[2]);
    for (int32_t x = 0; x < x0; x += 16) {
        if constexpr (Version::prefetches) {
            for (int l = 0; l < Lines; ++l) Ops::prefetch(prefetchAddress(luma[l] + x, 32));
            Ops::prefetch(prefetchAddress(cb + x / 2, 32));
            Ops::prefetch(prefetchAddress(cr + x / 2, 32));
        }
        Samples<Lines> s;
        loadSamples<Lines>(s, luma, cb, cr, x);
        Version::template step<Ops, Lines>(std::make_integer_sequence<int, 8>{}, s, out, x, c);
    }
    _mm_empty();
    if (x0 < width) Version::finish(planes, pitches, dst, dstPitch, y, Lines, x0, width, k);
}

template <class Version, class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* const planes[4], uint8_t* dst, int32_t width,
                                 uint32_t lines, const int32_t pitches[4], int32_t dstPitch,
                                 const KernelCoefs& k) {
    const Coefs420 c{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2]),
                     loadWords(k.postOffset)};
    const int32_t x0 = groupEnd(width, 16);
    uint32_t y = 0;
    for (; lines - y >= 2; y += 2)
        convertLines<Version, Ops, 2>(planes, dst, width, pitches, dstPitch, y, x0, c, k);
    // Every pixel depends only on its own samples, so the last line of an odd
    // count takes the same steps alone; nothing below it is touched.
    if (y < lines)
        convertLines<Version, Ops, 1>(planes, dst, width, pitches, dstPitch, y, x0, c, k);
    Ops::fence();
    _mm_empty();
}

template <class Version>
struct FromPlanar420 {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Version, Ops>(a...);
    }
};

template <class Version>
void convert(const uint8_t* const planes[4], uint8_t* dst, int32_t width, int32_t lines,
             const int32_t pitches[4], int32_t dstPitch, const KernelCoefs& coefs,
             uint8_t useMmxExt) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    runLoopCopy<FromPlanar420<Version>>(useMmxExt, planes, dst, width, countOf(lines), pitches,
                                        dstPitch, k);
}

template <class Version>
void convertFlat(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines, int32_t srcPitch,
                 int32_t dstPitch, const KernelCoefs& coefs, uint8_t useMmxExt) {
    const auto flat = flatPlanar420(src, width, lines, srcPitch);
    convert<Version>(flat.planes, dst, width, lines, flat.pitches, dstPitch, coefs, useMmxExt);
}

}  // namespace
}  // namespace simd

void kernPlanar420ToRgb32Mmx(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                             int32_t lines, const int32_t srcPitches[4], int32_t dstPitch,
                             KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert<simd::FirstVersion>(srcPlanes, dst, width, lines, srcPitches, dstPitch, coefs,
                                      useMmxExt);
}

void kernPlanar420ToRgb32FlatMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                 uint8_t useMmxExt) {
    simd::convertFlat<simd::FirstVersion>(src, dst, width, lines, srcPitch, dstPitch, coefs,
                                          useMmxExt);
}

void kernPlanar420ToRgb32AltMmx(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                                int32_t lines, const int32_t srcPitches[4], int32_t dstPitch,
                                KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert<simd::AltVersion>(srcPlanes, dst, width, lines, srcPitches, dstPitch, coefs,
                                    useMmxExt);
}

void kernPlanar420ToRgb32AltFlatMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                    int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                    uint8_t useMmxExt) {
    simd::convertFlat<simd::AltVersion>(src, dst, width, lines, srcPitch, dstPitch, coefs,
                                        useMmxExt);
}

}  // namespace tlx
