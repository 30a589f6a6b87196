/*
 * Converts progressive planar 4:2:0 frames to 32-bit pixels, with two interchangeable policies for
 * the step order, the prefetching and the end of a line. Each entry point names a policy and goes
 * through convert, the single-buffer ones by way of convertFlat; runWideLoopCopy then picks the
 * operations and calls back into convertRows. That walks the frame two lines at a time, and
 * convertLines runs 16-pixel steps up to x0 before the policy's finish converts the remaining
 * columns. MMX state has to be cleared between the steps and finish.
 */
#include "kernels/simd/planar420_rgb32.h"

#include <utility>

#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/planar_rgb32_words.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"

namespace tlx {

namespace simd {
namespace {

// The full-width step (x86-64): pixels x to x + 15 of Lines lines.
template <int Lines, bool FixedAlpha, bool Shortcut, class Stores>
TLX_SIMD_INLINE void stepWide(const uint8_t* const luma[Lines], const uint8_t* cb,
                              const uint8_t* cr, const Stores out[Lines], uint8_t* const row[Lines],
                              int32_t x, const PlanarRgbWide& w) {
    // Both calls must get the same two flags. With FixedAlpha, terms[3] is never set and alpha
    // comes from w; with Shortcut, the terms already carry the offset that the shortened luma
    // product lacks. In this function out holds the store objects and row the line addresses.
    __m128i terms[4][2];
    chromaTermsWide420<FixedAlpha, Shortcut>(cb, cr, x, w, terms);
    for (int l = 0; l < Lines; ++l)
        storePixels16<FixedAlpha, Shortcut>(luma[l] + x, terms, row[l] + 4 * (ptrdiff_t)x, out[l],
                                            w);
}

// The first version works block by block over both lines and prefetches;
// it finishes a line with its own per-pixel tail.
struct FirstVersion {
    static constexpr bool prefetches = true;

    template <class Ops, int Lines, int... I>
    static TLX_SIMD_INLINE void step(std::integer_sequence<int, I...> i, const Samples420<Lines>& s,
                                     uint8_t* const out[Lines], int32_t x,
                                     const PlanarRgbCoefs& c) {
        store420Step<Ops, Lines>(i, s, out, x, c);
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
    static TLX_SIMD_INLINE void step(std::integer_sequence<int, I...>, const Samples420<Lines>& s,
                                     uint8_t* const out[Lines], int32_t x,
                                     const PlanarRgbCoefs& c) {
        const __m64 terms[] = {chromaTerms420<Ops, I>(s, c)...};
        // Each line reuses the eight terms, so a second line costs only its luma products. For x =
        // 16 and I = 3 the pair is pixels 22 and 23, stored at byte 88, with luma from words 2 and
        // 3 of y[1].
        for (int l = 0; l < Lines; ++l)
            (Ops::store(out[l] + 4 * (ptrdiff_t)(x + 2 * I),
                        pixelPair<Ops, 2 * I>(s.y[l], terms[I], c)),
             ...);
    }

    // One line at a time: the twin steps its 32-bit destination by whole
    // units of the pitch, the steps by the exact pitch, and a line's pixels
    // depend on its own samples only.
    static void finish(const uint8_t* const planes[4], const int32_t pitches[4], uint8_t* dst,
                       int32_t dstPitch, uint32_t y, uint32_t n, int32_t x0, int32_t width,
                       const KernelCoefs& k) {
        for (uint32_t line = y; line < y + n; ++line) {
            // The twin counts columns from zero, so each pointer is moved to the first column left
            // over: x0 in luma, x0 / 2 in chroma. x0 is a multiple of 16, which makes the halving
            // exact and starts the twin on the first pixel of a chroma pair. The chroma line stays
            // y / 2 for both lines, since the twin sees a single line each time.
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
                                  int32_t x0, const PlanarRgbCoefs& c, const PlanarRgbWide* wide,
                                  const KernelCoefs& k) {
    const uint8_t* luma[Lines];
    uint8_t* out[Lines];
    LineStoresOf<Ops> stores[Lines];
    for (int l = 0; l < Lines; ++l) {
        luma[l] = planes[0] + byteRowOffset(y + l, pitches[0]);
        out[l] = dst + byteRowOffset(y + l, dstPitch);
        if constexpr (Ops::kWide) stores[l] = LineStoresOf<Ops>(out[l], 4 * size_t(x0));
    }
    const uint8_t* cb = planes[1] + byteRowOffset(y / 2, pitches[1]);
    const uint8_t* cr = planes[2] + byteRowOffset(y / 2, pitches[2]);
    // The policy's flag is a compile-time constant, so for AltVersion this body is empty. Chroma
    // addresses advance at half the luma rate.
    const auto prefetch = [&](int32_t x) {
        if constexpr (Version::prefetches) {
            for (int l = 0; l < Lines; ++l) Ops::prefetch(prefetchAddress(luma[l] + x, 32));
            Ops::prefetch(prefetchAddress(cb + x / 2, 32));
            Ops::prefetch(prefetchAddress(cr + x / 2, 32));
        }
    };
    if constexpr (Ops::kWide) {
        // The order of the tests matters: lumaShortcut is set only where fixedAlpha holds, so
        // testing fixedAlpha first would hide it. The choice is made outside the loops, which
        // gives each loop constant flags. All three produce the same bytes where their conditions
        // hold, and the last works for any matrix. With fixed alpha, a post word of 4080 gives
        // alpha 4080 >> 4 = 255.
        if (wide->lumaShortcut) {
            for (int32_t x = 0; x < x0; x += 16) {
                prefetch(x);
                stepWide<Lines, true, true>(luma, cb, cr, stores, out, x, *wide);
            }
        } else if (wide->fixedAlpha) {
            for (int32_t x = 0; x < x0; x += 16) {
                prefetch(x);
                stepWide<Lines, true, false>(luma, cb, cr, stores, out, x, *wide);
            }
        } else {
            for (int32_t x = 0; x < x0; x += 16) {
                prefetch(x);
                stepWide<Lines, false, false>(luma, cb, cr, stores, out, x, *wide);
            }
        }
    } else {
        for (int32_t x = 0; x < x0; x += 16) {
            prefetch(x);
            Samples420<Lines> s;
            loadSamples420<Lines>(s, luma, cb, cr, x);
            Version::template step<Ops, Lines>(std::make_integer_sequence<int, 8>{}, s, out, x, c);
        }
    }
    // MMX registers overlay the x87 stack, so floating-point work in finish could fail if they
    // were still marked in use. The next pair of lines uses MMX again, hence a reset on every call
    // and not just one at the end.
    _mm_empty();
    if (x0 < width) Version::finish(planes, pitches, dst, dstPitch, y, Lines, x0, width, k);
}

template <class Version, class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* const planes[4], uint8_t* dst, int32_t width,
                                 uint32_t lines, const int32_t pitches[4], int32_t dstPitch,
                                 const KernelCoefs& k) {
    const PlanarRgbCoefs c = planarRgbCoefs(k);
    const int32_t x0 = groupEnd(width, 16);
    PlanarRgbWide wide;
    if constexpr (Ops::kWide) wide = planarRgbWide(k);
    uint32_t y = 0;
    for (; lines - y >= 2; y += 2)
        convertLines<Version, Ops, 2>(planes, dst, width, pitches, dstPitch, y, x0, c, &wide, k);
    // Every pixel depends only on its own samples, so the last line of an odd
    // count takes the same steps alone; nothing below it is touched.
    if (y < lines)
        convertLines<Version, Ops, 1>(planes, dst, width, pitches, dstPitch, y, x0, c, &wide, k);
    // Non-temporal stores are weakly ordered, so one fence after the last line orders them before
    // whatever the caller stores next.
    Ops::fence();
    // planarRgbCoefs loads MMX values even when there are no lines and convertLines never runs, so
    // the state is cleared here as well.
    _mm_empty();
}

template <class Version>
struct FromPlanar420 {
    // Binds Version and passes the arguments through unchanged, so their order in convert must
    // match the parameters of convertRows.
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
    runWideLoopCopy<FromPlanar420<Version>>(useMmxExt, planes, dst, width, countOf(lines), pitches,
                                            dstPitch, k);
}

template <class Version>
void convertFlat(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines, int32_t srcPitch,
                 int32_t dstPitch, const KernelCoefs& coefs, uint8_t useMmxExt) {
    // The chroma planes are placed from width and lines, not from the pitch. For 640 x 480, Cb
    // starts at byte 307200 and Cr at 307200 + 76800 = 384000; a pitch of 640 gives both a pitch
    // of 320.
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

// Differs from kernPlanar420ToRgb32Mmx only in the policy. The steps give equal bytes, so any
// difference in the output can lie only in the columns that finish converts.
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
