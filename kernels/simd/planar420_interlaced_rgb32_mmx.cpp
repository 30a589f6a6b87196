/*
 * Converts interlaced planar 4:2:0 frames to 32-bit pixels, one field after the other. The entry
 * points pass their planes, or planes derived from a single buffer, to convert, which lets
 * runWideLoopCopy instantiate FromInterlaced::rows with a set of operations. rows takes the lines
 * of a field in pairs that share a chroma line, and convertLines works through them in steps of 16
 * pixels. The store fence and the MMX reset come once, after both fields.
 */
#include "kernels/simd/planar420_interlaced_rgb32.h"

#include <type_traits>
#include <utility>

#include "kernels/scalar/kernel_frame.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/planar_rgb32_words.h"
#include "kernels/simd/simd_frame.h"

namespace tlx {

namespace simd {
namespace {

// Lines first, first + 2, ... (Lines of them) of one field, from chroma line
// cy, or neutral chroma where cy lies past the chroma planes.
template <class Ops, int Lines>
TLX_SIMD_INLINE void convertLines(const uint8_t* const planes[4], uint8_t* dst,
                                  const int32_t pitches[4], int32_t dstPitch, uint32_t first,
                                  uint32_t cy, bool hasChroma, int32_t x1, const PlanarRgbCoefs& c,
                                  const PlanarRgbWide& w) {
    const uint8_t* luma[Lines];
    uint8_t* out[Lines];
    for (int l = 0; l < Lines; ++l) {
        luma[l] = planes[0] + byteRowOffset(first + 2 * l, pitches[0]);
        out[l] = dst + byteRowOffset(first + 2 * l, dstPitch);
    }
    // Both pointers must become null together, because loadSamples420 tests only cb before it
    // reads cr. This way no row address past the chroma planes is formed either.
    const uint8_t* cb = hasChroma ? planes[1] + byteRowOffset(cy, pitches[1]) : nullptr;
    const uint8_t* cr = hasChroma ? planes[2] + byteRowOffset(cy, pitches[2]) : nullptr;
    const auto prefetch = [&](int32_t x) {
        for (int l = 0; l < Lines; ++l) Ops::prefetch(prefetchAddress(luma[l] + x, 32));
        if (hasChroma) {
            Ops::prefetch(prefetchAddress(cb + x / 2, 32));
            Ops::prefetch(prefetchAddress(cr + x / 2, 32));
        }
    };
    if constexpr (Ops::kWide) {
        // Full width (x86-64): the progressive kernel's step.
        LineStoresOf<Ops> stores[Lines];
        for (int l = 0; l < Lines; ++l) stores[l] = LineStoresOf<Ops>(out[l], 4 * size_t(x1));
        // The alpha case travels as a type, so it is tested once per call and not in each step.
        // With fixed true, terms[3] stays unset and storePixels16 takes alpha from w, so both
        // calls in the loop must get the same flag.
        const auto run = [&](auto fixedAlpha) {
            constexpr bool fixed = decltype(fixedAlpha)::value;
            for (int32_t x = 0; x < x1; x += 16) {
                prefetch(x);
                __m128i terms[4][2];
                chromaTermsWide420<fixed>(cb, cr, x, w, terms);
                for (int l = 0; l < Lines; ++l)
                    storePixels16<fixed>(luma[l] + x, terms, out[l] + 4 * (ptrdiff_t)x, stores[l],
                                         w);
            }
        };
        if (w.fixedAlpha)
            run(std::true_type{});
        else
            run(std::false_type{});
    } else {
        for (int32_t x = 0; x < x1; x += 16) {
            prefetch(x);
            Samples420<Lines> s;
            loadSamples420<Lines>(s, luma, cb, cr, x);
            store420Step<Ops, Lines>(std::make_integer_sequence<int, 8>{}, s, out, x, c);
        }
    }
}

struct FromInterlaced {
    template <class Ops>
    static TLX_SIMD_INLINE void rows(const uint8_t* const* const& planes, uint8_t* const& dst,
                                     const int32_t& width, const uint32_t& lines,
                                     const int32_t* const& pitches, const int32_t& dstPitch,
                                     const KernelCoefs& k) {
        const PlanarRgbCoefs c = planarRgbCoefs(k);
        PlanarRgbWide w;
        if constexpr (Ops::kWide) w = planarRgbWide(k);
        // x1 bounds the whole steps of 16 pixels; convertLines adds no tail after them.
        const int32_t x1 = groupEnd(width, 16);
        const uint32_t chromaLines = scalar::chromaLines420(lines);
        // The first field whole, then the second.
        for (uint32_t field = 0; field < 2; ++field)
            for (uint32_t g = 0; g + field < lines; g += 4) {
                const uint32_t first = g + field;
                const uint32_t cy = g / 2 + field;
                const bool hasChroma = cy < chromaLines;
                if (lines - first > 2)
                    convertLines<Ops, 2>(planes, dst, pitches, dstPitch, first, cy, hasChroma, x1,
                                         c, w);
                else
                    convertLines<Ops, 1>(planes, dst, pitches, dstPitch, first, cy, hasChroma, x1,
                                         c, w);
            }
        Ops::fence();
        _mm_empty();
    }
};

void convert(const uint8_t* const planes[4], uint8_t* dst, int32_t width, int32_t lines,
             const int32_t pitches[4], int32_t dstPitch, const KernelCoefs& coefs,
             uint8_t useMmxExt) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    runWideLoopCopy<FromInterlaced>(useMmxExt, planes, dst, width, countOf(lines), pitches,
                                    dstPitch, k);
}

}  // namespace
}  // namespace simd

void kernPlanar420InterlacedToRgb32Mmx(const uint8_t* const srcPlanes[4], uint8_t* dst,
                                       int32_t width, int32_t lines, const int32_t srcPitches[4],
                                       int32_t dstPitch, KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert(srcPlanes, dst, width, lines, srcPitches, dstPitch, coefs, useMmxExt);
}

void kernPlanar420InterlacedToRgb32FlatMmx(const uint8_t* src, uint8_t* dst, int32_t width,
                                           int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                           KernelCoefs coefs, uint8_t useMmxExt) {
    const auto flat = simd::flatPlanar420(src, width, lines, srcPitch);
    simd::convert(flat.planes, dst, width, lines, flat.pitches, dstPitch, coefs, useMmxExt);
}

}  // namespace tlx
