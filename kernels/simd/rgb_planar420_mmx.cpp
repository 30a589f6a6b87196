#include "kernels/simd/rgb_planar420.h"

#include <algorithm>
#include <cstring>

#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb_pixels.h"
#include "kernels/simd/rgb_yuv_group_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

// The source layouts with the twin that finishes what the steps leave.
struct Rgb32Pixels : Rgb32Load {
    static constexpr KernToPlanarMatrixFn* twin = kernRgb32ToPlanar420;
};

struct Rgb24Pixels : Rgb24Load {
    static constexpr KernToPlanarMatrixFn* twin = kernRgb24ToPlanar420;
};

struct Rows {
    __m64 y, cb, cr;                 // coef rows 1, 0 and 2, lanes (B, G, R, A)
    SplitRow wideY, wideCb, wideCr;  // the same, split (wideRow)
};

// One step: pixels x to x + 15 of two lines, 16 luma bytes per line and
// 8 Cb and 8 Cr bytes, all with ordinary 8-byte stores.
template <class Layout, class Ops>
TLX_SIMD_INLINE void step16(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1,
                            uint8_t* cb, uint8_t* cr, const Rows& rows) {
    __m64 cbWords[2];
    __m64 crWords[2];
    for (int h = 0; h < 2; ++h) {
        __m64 a[4];
        __m64 b[4];
        Layout::template load8<Ops>(s0 + 8 * h * Layout::bytesPerPixel, a);
        Layout::template load8<Ops>(s1 + 8 * h * Layout::bytesPerPixel, b);
        store64(y0 + 8 * h, floorLuma8<Ops>(a, rows.y));
        store64(y1 + 8 * h, floorLuma8<Ops>(b, rows.y));
        __m64 sums[4];
        for (int j = 0; j < 4; ++j) sums[j] = _mm_add_pi16(pixelSum(a[j]), pixelSum(b[j]));
        cbWords[h] = floorChroma4(sums, rows.cb);
        crWords[h] = floorChroma4(sums, rows.cr);
    }
    store64(cb, Ops::limit1To254(_mm_packs_pu16(cbWords[0], cbWords[1])));
    store64(cr, Ops::limit1To254(_mm_packs_pu16(crWords[0], crWords[1])));
}

// The full-width step: Groups (1 or 2) of the steps above, four pixels per
// register, its pixels split into even and odd bytes (SplitRow).

// The pixels' order in the four registers of a step: pixels 4j to 4j + 3 in
// register j, or, where the layout gathers every fourth pixel, pixels j,
// j + 4, j + 8 and j + 12. Results are put back in pixel order before they
// are stored.

// Words 0, 4, 8, 12, 1, 5, 9, 13 and 2, 6, 10, 14, 3, 7, 11, 15 to 0..7 and
// 8..15.
[[maybe_unused]] TLX_SIMD_INLINE void untangleWords(__m128i& w0, __m128i& w1) {
    const __m128i evens = _mm_unpacklo_epi16(w0, w1), odds = _mm_unpackhi_epi16(w0, w1);
    w0 = _mm_unpacklo_epi16(evens, odds);
    w1 = _mm_unpackhi_epi16(evens, odds);
}

// Sixteen luma bytes from the saturated words floor(s / 8192) of sixteen
// pixels in order: plus 16 saturating, then 1..254.
template <class Ops>
TLX_SIMD_INLINE __m128i lumaBytes(__m128i w0, __m128i w1) {
    return Ops::limit1To254(_mm_adds_epu8(_mm_packus_epi16(w0, w1), _mm_set1_epi8(16)));
}

// Sixteen luma bytes from the even and odd words of four registers of four
// pixels.
template <class Ops, bool EveryFourth>
TLX_SIMD_INLINE __m128i luma16(const __m128i even[4], const __m128i odd[4], const SplitRow& row) {
    __m128i s[4];
    for (int j = 0; j < 4; ++j) s[j] = _mm_srai_epi32(laneSums(even[j], odd[j], row), 13);
    __m128i w0 = _mm_packs_epi32(s[0], s[1]), w1 = _mm_packs_epi32(s[2], s[3]);
    if constexpr (EveryFourth) untangleWords(w0, w1);
    const __m128i bytes = _mm_packus_epi16(w0, w1);
    return Ops::limit1To254(_mm_adds_epu8(bytes, _mm_set1_epi8(16)));
}

// The words of both lines' four registers summed per block: blocks 0 to 3
// then 4 to 7, or, every fourth pixel gathered, blocks 0, 2, 4, 6 then 1, 3,
// 5, 7 (pixel j + 4i and its right neighbour lie in lane i of registers j and
// j + 1).
template <bool EveryFourth>
TLX_SIMD_INLINE void blockSums(const __m128i a[4], const __m128i b[4], __m128i sums[2]) {
    for (int h = 0; h < 2; ++h) {
        const __m128i first = _mm_add_epi16(a[2 * h], b[2 * h]);
        const __m128i second = _mm_add_epi16(a[2 * h + 1], b[2 * h + 1]);
        sums[h] = EveryFourth ? _mm_add_epi16(first, second) : neighbourSums(first, second);
    }
}

// floor(S / 32768) + 128 of eight blocks, four per register, in block order.
template <bool EveryFourth>
[[maybe_unused]] TLX_SIMD_INLINE __m128i chroma8(const __m128i even[2], const __m128i odd[2],
                                                 const SplitRow& row) {
    const __m128i c0 = _mm_srai_epi32(laneSums(even[0], odd[0], row), 15);
    const __m128i c1 = _mm_srai_epi32(laneSums(even[1], odd[1], row), 15);
    __m128i words = _mm_packs_epi32(c0, c1);
    if constexpr (EveryFourth) words = _mm_unpacklo_epi16(words, _mm_unpackhi_epi64(words, words));
    return _mm_add_epi16(words, _mm_set1_epi16(128));
}

template <class Layout, class Ops, int Groups>
TLX_SIMD_INLINE void stepWide(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1,
                              uint8_t* cb, uint8_t* cr, const Rows& rows) {
    constexpr bool everyFourth = Layout::kEveryFourth;
    __m128i cbWords[2], crWords[2];
    for (int g = 0; g < Groups; ++g) {
        __m128i a[4], b[4];
        Layout::template gather16<Ops>(s0 + 16 * g * Layout::bytesPerPixel, a);
        Layout::template gather16<Ops>(s1 + 16 * g * Layout::bytesPerPixel, b);
        __m128i even[2], odd[2];
        if constexpr (everyFourth) {
            __m128i aEven[4], aOdd[4], bEven[4], bOdd[4];
            for (int j = 0; j < 4; ++j) {
                aEven[j] = evenByteWords(a[j]);
                aOdd[j] = oddByteWords(a[j]);
                bEven[j] = evenByteWords(b[j]);
                bOdd[j] = oddByteWords(b[j]);
            }
            store128(y0 + 16 * g, luma16<Ops, true>(aEven, aOdd, rows.wideY));
            store128(y1 + 16 * g, luma16<Ops, true>(bEven, bOdd, rows.wideY));
            blockSums<true>(aEven, bEven, even);
            blockSums<true>(aOdd, bOdd, odd);
        } else {
            // Pixels in order: two registers of each line at a time, their
            // luma packed and their blocks summed before the next two, so
            // that fewer registers are live and fewer spilled (measured
            // faster here, slower for the gathered pixels above).
            __m128i lumaA[2], lumaB[2];
            for (int h = 0; h < 2; ++h) {
                __m128i sa[2], sb[2], ae[2], ao[2], be[2], bo[2];
                for (int i = 0; i < 2; ++i) {
                    ae[i] = evenByteWords(a[2 * h + i]);
                    ao[i] = oddByteWords(a[2 * h + i]);
                    be[i] = evenByteWords(b[2 * h + i]);
                    bo[i] = oddByteWords(b[2 * h + i]);
                    sa[i] = _mm_srai_epi32(laneSums(ae[i], ao[i], rows.wideY), 13);
                    sb[i] = _mm_srai_epi32(laneSums(be[i], bo[i], rows.wideY), 13);
                }
                lumaA[h] = _mm_packs_epi32(sa[0], sa[1]);
                lumaB[h] = _mm_packs_epi32(sb[0], sb[1]);
                even[h] = neighbourSums(_mm_add_epi16(ae[0], be[0]), _mm_add_epi16(ae[1], be[1]));
                odd[h] = neighbourSums(_mm_add_epi16(ao[0], bo[0]), _mm_add_epi16(ao[1], bo[1]));
            }
            store128(y0 + 16 * g, lumaBytes<Ops>(lumaA[0], lumaA[1]));
            store128(y1 + 16 * g, lumaBytes<Ops>(lumaB[0], lumaB[1]));
        }
        cbWords[g] = chroma8<everyFourth>(even, odd, rows.wideCb);
        crWords[g] = chroma8<everyFourth>(even, odd, rows.wideCr);
    }
    if constexpr (Groups == 2) {
        store128(cb, Ops::limit1To254(_mm_packus_epi16(cbWords[0], cbWords[1])));
        store128(cr, Ops::limit1To254(_mm_packus_epi16(crWords[0], crWords[1])));
    } else {
        storeLow64(cb, Ops::limit1To254(_mm_packus_epi16(cbWords[0], cbWords[0])));
        storeLow64(cr, Ops::limit1To254(_mm_packus_epi16(crWords[0], crWords[0])));
    }
}

// The rows of one line pair: source lines A and B, their luma lines and the
// chroma line of the pair's blocks.
struct PairRows {
    const uint8_t* s0;
    const uint8_t* s1;
    uint8_t* y0;
    uint8_t* y1;
    uint8_t* cb;
    uint8_t* cr;
};

// The end of a line pair after the steps (under 16 pixels) through the twin.
// Pixels and samples go through copies of their own: the twin steps a 32-bit
// source by whole units of its pitch and takes its two lines one pitch apart,
// the steps use the exact pitch and, in a field, lines two pitches apart.
template <class Layout>
void twinPairEnd(const PairRows& r, int32_t width, int32_t x0, const KernelCoefs& k) {
    constexpr int32_t kCopyPitch = 16 * 4;
    alignas(8) uint8_t pixels[2 * kCopyPitch];
    uint8_t luma[2 * 16] = {}, cb[8] = {}, cr[8] = {};
    uint8_t* const planes[4] = {luma, cb, cr, nullptr};
    const int32_t pitches[4] = {16, 8, 8, 0};
    const int32_t n = width - x0;
    const size_t bytes = size_t(n) * Layout::bytesPerPixel;
    std::memcpy(pixels, r.s0 + Layout::bytesPerPixel * x0, bytes);
    std::memcpy(pixels + kCopyPitch, r.s1 + Layout::bytesPerPixel * x0, bytes);
    Layout::twin(pixels, planes, n, 2, kCopyPitch, pitches, k.matrix, k.offsets);
    std::memcpy(r.y0 + x0, luma, size_t(n));
    std::memcpy(r.y1 + x0, luma + 16, size_t(n));
    std::memcpy(r.cb + x0 / 2, cb, size_t(n + 1) / 2);
    std::memcpy(r.cr + x0 / 2, cr, size_t(n + 1) / 2);
}

// The destination planes from line y (even), as the twin takes them.
struct SubPlanes {
    uint8_t* planes[4];
};
SubPlanes subPlanes(uint8_t* const planes[4], const int32_t pitches[4], uint32_t y) {
    return {{planes[0] + byteRowOffset(y, pitches[0]), planes[1] + byteRowOffset(y / 2, pitches[1]),
             planes[2] + byteRowOffset(y / 2, pitches[2]), nullptr}};
}

// One whole line (the last of an odd count) through the twin: a single line
// never steps by the pitch.
template <class Layout>
void twinLine(const uint8_t* src, uint8_t* const planes[4], int32_t width, uint32_t y,
              int32_t srcPitch, const int32_t pitches[4], const KernelCoefs& k) {
    Layout::twin(src + byteRowOffset(y, srcPitch), subPlanes(planes, pitches, y).planes, width, 1,
                 srcPitch, pitches, k.matrix, k.offsets);
}

// One line pair: the steps, then the pair's end through the twin.
template <class Layout, class Ops>
TLX_SIMD_INLINE void convertPair(const PairRows& r, int32_t width, int32_t x0, const Rows& rows,
                                 const KernelCoefs& k) {
    constexpr ptrdiff_t bpp = Layout::bytesPerPixel;
    if constexpr (Ops::kWide) {
        int32_t x = 0;
        for (; x0 - x >= 32; x += 32)
            stepWide<Layout, Ops, 2>(r.s0 + bpp * x, r.s1 + bpp * x, r.y0 + x, r.y1 + x,
                                     r.cb + x / 2, r.cr + x / 2, rows);
        if (x < x0)
            stepWide<Layout, Ops, 1>(r.s0 + bpp * x, r.s1 + bpp * x, r.y0 + x, r.y1 + x,
                                     r.cb + x / 2, r.cr + x / 2, rows);
    } else {
        for (int32_t x = 0; x < x0; x += 16)
            step16<Layout, Ops>(r.s0 + bpp * x, r.s1 + bpp * x, r.y0 + x, r.y1 + x, r.cb + x / 2,
                                r.cr + x / 2, rows);
    }
    _mm_empty();
    if (x0 < width) twinPairEnd<Layout>(r, width, x0, k);
}

// The full-width rows weigh the fourth byte by 0 where the layout has no
// alpha: that byte is then 0 in the one-group step, so every sum is the same
// and the full-width step need not clear it.
template <class Layout>
TLX_SIMD_INLINE SplitRow wideRow(const int16_t w[4]) {
    const int16_t row[4] = {w[0], w[1], w[2], Layout::kAlphaByte ? w[3] : int16_t(0)};
    return splitRow(row);
}

template <class Layout>
TLX_SIMD_INLINE Rows rowsOf(const KernelCoefs& k) {
    return {loadWords(k.coef[1]),       loadWords(k.coef[0]),       loadWords(k.coef[2]),
            wideRow<Layout>(k.coef[1]), wideRow<Layout>(k.coef[0]), wideRow<Layout>(k.coef[2])};
}

template <class Layout, class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, uint8_t* const planes[4], int32_t width,
                                 uint32_t lines, int32_t srcPitch, const int32_t pitches[4],
                                 const KernelCoefs& k) {
    const Rows rows = rowsOf<Layout>(k);
    const int32_t x0 = groupEnd(width, 16);
    uint32_t y = 0;
    for (; lines - y >= 2; y += 2) {
        const uint8_t* s0 = src + byteRowOffset(y, srcPitch);
        uint8_t* y0 = planes[0] + byteRowOffset(y, pitches[0]);
        const PairRows r{s0,
                         s0 + srcPitch,
                         y0,
                         y0 + pitches[0],
                         planes[1] + byteRowOffset(y / 2, pitches[1]),
                         planes[2] + byteRowOffset(y / 2, pitches[2])};
        convertPair<Layout, Ops>(r, width, x0, rows, k);
    }
    // The last line of an odd count has no partner inside the picture: the
    // twin converts it whole, reading nothing below it.
    if (y < lines) twinLine<Layout>(src, planes, width, y, srcPitch, pitches, k);
    _mm_empty();
}

// The last one to three lines of an interlaced picture (from line y, a
// multiple of 4) exactly as the interlaced twin converts them, 16 columns at
// a time through copies, so that every line is found at its exact pitch.
// Its blocks are two pixels wide, so the columns split between them.
void twinInterlacedEnd(const uint8_t* src, uint8_t* const planes[4], int32_t width, uint32_t y,
                       uint32_t n, int32_t srcPitch, const int32_t pitches[4],
                       const KernelCoefs& k) {
    constexpr int32_t kColumns = 16;
    constexpr int32_t kCopyPitch = kColumns * 4;
    alignas(8) uint8_t pixels[3 * kCopyPitch];
    uint8_t luma[3 * kColumns] = {}, cb[2 * kColumns / 2] = {}, cr[2 * kColumns / 2] = {};
    uint8_t* const own[4] = {luma, cb, cr, nullptr};
    const int32_t ownPitches[4] = {kColumns, kColumns / 2, kColumns / 2, 0};
    // Its chroma lines: those of the picture's from y / 2 on.
    const uint32_t chromaLines = scalar::chromaLines420(n);
    for (int32_t x = 0; x < width; x += kColumns) {
        const int32_t w = std::min(kColumns, width - x);
        for (uint32_t l = 0; l < n; ++l)
            std::memcpy(pixels + l * kCopyPitch, src + byteRowOffset(y + l, srcPitch) + 4 * x,
                        size_t(w) * 4);
        kernRgb32ToPlanar420Interlaced(pixels, own, w, int32_t(n), kCopyPitch, ownPitches, k.matrix,
                                       k.offsets);
        for (uint32_t l = 0; l < n; ++l)
            std::memcpy(planes[0] + byteRowOffset(y + l, pitches[0]) + x, luma + l * kColumns,
                        size_t(w));
        for (uint32_t j = 0; j < chromaLines; ++j) {
            std::memcpy(planes[1] + byteRowOffset(y / 2 + j, pitches[1]) + x / 2,
                        cb + j * kColumns / 2, size_t(w + 1) / 2);
            std::memcpy(planes[2] + byteRowOffset(y / 2 + j, pitches[2]) + x / 2,
                        cr + j * kColumns / 2, size_t(w + 1) / 2);
        }
    }
}

// Each field as a progressive picture: in pass f, the group of frame lines
// 4k to 4k + 3 pairs lines 4k + f and 4k + 2 + f into chroma line 2k + f.
// Only whole groups of four lines go through the steps; the lines after the
// last whole group go to the twin, which reads nothing below the picture.
template <class Layout, class Ops>
TLX_SIMD_INLINE void convertFieldRows(const uint8_t* src, uint8_t* const planes[4], int32_t width,
                                      uint32_t lines, int32_t srcPitch, const int32_t pitches[4],
                                      const KernelCoefs& k) {
    const Rows rows = rowsOf<Layout>(k);
    const int32_t x0 = groupEnd(width, 16);
    const uint32_t whole = lines - lines % 4;
    for (uint32_t f = 0; f < 2; ++f)
        for (uint32_t g = 0; g < whole; g += 4) {
            const uint32_t a = g + f, b = g + 2 + f, c = g / 2 + f;
            const PairRows r{
                src + byteRowOffset(a, srcPitch),         src + byteRowOffset(b, srcPitch),
                planes[0] + byteRowOffset(a, pitches[0]), planes[0] + byteRowOffset(b, pitches[0]),
                planes[1] + byteRowOffset(c, pitches[1]), planes[2] + byteRowOffset(c, pitches[2])};
            convertPair<Layout, Ops>(r, width, x0, rows, k);
        }
    _mm_empty();
    if (whole < lines && width > 0)
        twinInterlacedEnd(src, planes, width, whole, lines - whole, srcPitch, pitches, k);
}

template <class Layout>
struct ToPlanar420 {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Layout, Ops>(a...);
    }
};

template <class Layout>
struct ToPlanar420Interlaced {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertFieldRows<Layout, Ops>(a...);
    }
};

template <class Layout, class Kernel = ToPlanar420<Layout>>
void convert(const uint8_t* src, uint8_t* const planes[4], int32_t width, int32_t lines,
             int32_t srcPitch, const int32_t pitches[4], const KernelCoefs& coefs,
             uint8_t useMmxExt) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    runWideLoopCopy<Kernel>(useMmxExt, src, planes, width, countOf(lines), srcPitch, pitches, k);
}

}  // namespace
}  // namespace simd

void kernRgb32ToPlanar420Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                             int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                             KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert<simd::Rgb32Pixels>(src, dstPlanes, width, lines, srcPitch, dstPitches, coefs,
                                     useMmxExt);
}

void kernRgb32ToPlanar420FlatMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                 uint8_t useMmxExt) {
    const auto flat = simd::flatPlanar420(dst, width, lines, dstPitch);
    simd::convert<simd::Rgb32Pixels>(src, flat.planes, width, lines, srcPitch, flat.pitches, coefs,
                                     useMmxExt);
}

void kernRgb24ToPlanar420Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                             int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                             KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert<simd::Rgb24Pixels>(src, dstPlanes, width, lines, srcPitch, dstPitches, coefs,
                                     useMmxExt);
}

void kernRgb32ToPlanar420InterlacedMmx(const uint8_t* src, uint8_t* const dstPlanes[4],
                                       int32_t width, int32_t lines, int32_t srcPitch,
                                       const int32_t dstPitches[4], KernelCoefs coefs,
                                       uint8_t useMmxExt) {
    using namespace simd;
    convert<Rgb32Pixels, ToPlanar420Interlaced<Rgb32Pixels>>(src, dstPlanes, width, lines, srcPitch,
                                                             dstPitches, coefs, useMmxExt);
}

void kernRgb32ToPlanar420InterlacedFlatMmx(const uint8_t* src, uint8_t* dst, int32_t width,
                                           int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                           KernelCoefs coefs, uint8_t useMmxExt) {
    const auto flat = simd::flatPlanar420(dst, width, lines, dstPitch);
    kernRgb32ToPlanar420InterlacedMmx(src, flat.planes, width, lines, srcPitch, flat.pitches, coefs,
                                      useMmxExt);
}

}  // namespace tlx
