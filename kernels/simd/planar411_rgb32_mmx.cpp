/*
 * Converts planar 4:1:1 to RGB32, computing the chroma terms once per sample and reusing them for
 * four neighbouring pixels. The entry point copies the coefficients and hands From411 to
 * runWideLoopCopy; From411::rows then walks the lines in steps of 32 pixels and at most one of 16.
 * Where Ops::kWide holds, the steps are stepWide in 128-bit registers, otherwise step in 64-bit
 * MMX registers. Both read exactly as many chroma bytes as their pixels need, so the 16-pixel step
 * takes four from each chroma line.
 */
#include "kernels/simd/planar411_rgb32.h"

#include <cstring>
#include <type_traits>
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
    // For i = 5 the terms come from word 1 of cb[1] and cr[1], and pixels 20 to 23 go to bytes 80
    // to 95 in two stores of two pixels.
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
    // With N = 2 only b[0] and r[0] are set. That is enough because the caller's indices then run
    // from 0 to 3, so i / 4 stays 0; a longer sequence would read unset words.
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

// Full width (x86-64): the planar kernels' lane-by-lane form, each chroma
// position's terms repeated for its four pixels; groups of 16 pixels, G of
// them (2 or 1) on one chroma load.
template <bool FixedAlpha, class Stores>
TLX_SIMD_INLINE void stepWide(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr,
                              uint8_t* out, int groups, const Stores& stores,
                              const PlanarRgbWide& w) {
    const __m128i bias = _mm_set1_epi16(16384);
    __m128i b, r;
    if (groups == 2) {
        b = widenLow(loadLow64(cb), bias);
        r = widenLow(loadLow64(cr), bias);
    } else {
        // Four chroma bytes: a 32-bit load, nothing past them.
        int32_t wb, wr;
        std::memcpy(&wb, cb, 4);
        std::memcpy(&wr, cr, 4);
        // The load zeroes the upper bytes, so words 4 to 7 hold no real samples; with one group
        // the loop below stops at g = 0 and leaves their terms unused.
        b = widenLow(_mm_cvtsi32_si128(wb), bias);
        r = widenLow(_mm_cvtsi32_si128(wr), bias);
    }
    __m128i t[4];
    chromaTermsWide<FixedAlpha>(b, r, w, t);
    for (int g = 0; g < groups; ++g) {
        __m128i tp[4][2];
        // With FixedAlpha the fourth row of tp stays unset, so storePixels16<true> must not depend
        // on it.
        for (int j = 0; j < (FixedAlpha ? 3 : 4); ++j) {
            // Two unpacks repeat each term four times: for g = 0, words t0 t1 t2 t3 become t0 t0
            // t1 t1 t2 t2 t3 t3 in d, then four t0 and four t1 in tp[j][0], four t2 and four t3 in
            // tp[j][1]. For g = 1 the same happens to t4 to t7.
            const __m128i d = g ? _mm_unpackhi_epi16(t[j], t[j]) : _mm_unpacklo_epi16(t[j], t[j]);
            tp[j][0] = _mm_unpacklo_epi32(d, d);
            tp[j][1] = _mm_unpackhi_epi32(d, d);
        }
        storePixels16<FixedAlpha>(luma + 16 * g, tp, out + 64 * g, stores, w);
    }
}

struct From411 {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const* const& planes, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t* const& pitches, const int32_t& dstPitch,
                                     const KernelCoefs& k) {
        const PlanarRgbCoefs c = planarRgbCoefs(k);
        const int32_t x32 = groupEnd(width, 32);
        // True when 16 or more pixels remain after the 32-pixel steps: width 50 gives x32 = 32 and
        // one 16-pixel step, width 40 gives x32 = 32 and none.
        const bool step16 = groupEnd(width, 16) > x32;
        if constexpr (Ops::kWide) {
            const PlanarRgbWide w = planarRgbWide(k);
            const auto run = [&](auto fixedAlpha) {
                constexpr bool fixed = decltype(fixedAlpha)::value;
                const int32_t x0 = x32 + (step16 ? 16 : 0);
                for (uint32_t line = 0; line < lines; ++line) {
                    // Each plane advances by its own pitch, and only entries 0 to 2 of planes and
                    // pitches are read.
                    const uint8_t* luma = planes[0] + byteRowOffset(line, pitches[0]);
                    const uint8_t* cb = planes[1] + byteRowOffset(line, pitches[1]);
                    const uint8_t* cr = planes[2] + byteRowOffset(line, pitches[2]);
                    uint8_t* out = dst + byteRowOffset(line, dstPitch);
                    // Built anew for each line from its start and the bytes to be written there, 4
                    // per converted pixel: 192 when x0 is 48.
                    const LineStoresOf<Ops> stores(out, 4 * size_t(x0));
                    // The 16-pixel step shares this loop: with x0 = 48 the passes are x = 0 with
                    // two groups and x = 32 with one, after which x = 64 ends it.
                    for (int32_t x = 0; x < x0; x += 32) {
                        Ops::prefetch(prefetchAddress(luma + x, 32));
                        Ops::prefetch(prefetchAddress(cb + x / 4, 32));
                        Ops::prefetch(prefetchAddress(cr + x / 4, 32));
                        stepWide<fixed>(luma + x, cb + x / 4, cr + x / 4, out + 4 * (ptrdiff_t)x,
                                        x < x32 ? 2 : 1, stores, w);
                    }
                }
            };
            // The alpha case is settled once per call and passed as a type, so that stepWide can
            // drop the fourth row at compile time.
            if (w.fixedAlpha)
                run(std::true_type{});
            else
                run(std::false_type{});
            Ops::fence();
        } else {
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
                    step<Ops, 4>(std::make_integer_sequence<int, 8>{}, luma + x, cb + x / 4,
                                 cr + x / 4, out + 4 * (ptrdiff_t)x, c);
                }
                // x equals x32 here, so this step continues where the loop stopped, with four
                // samples of each chroma line and 64 output bytes. Below width 16 neither step
                // runs and the line is untouched.
                if (step16)
                    step<Ops, 2>(std::make_integer_sequence<int, 4>{}, luma + x, cb + x / 4,
                                 cr + x / 4, out + 4 * (ptrdiff_t)x, c);
            }
            Ops::fence();
            // MMX registers overlap the x87 stack, so the state must be cleared before the caller
            // does x87 arithmetic; it comes after the last line because each step uses those
            // registers again.
            _mm_empty();
        }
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
    runWideLoopCopy<From411>(useMmxExt, srcPlanes, dst, width, countOf(lines), srcPitches, dstPitch,
                             k);
}

}  // namespace tlx
