// The equal-size line loops of the classic YUV to RGB converters in SSE2:
// 16 pixels per step from contiguous samples; the last steps of a line, and
// those whose samples the resampler would hold at an edge, from a small
// gathered copy through the same step.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "classic/equal_size_paths.h"
#include "classic/yuv_to_rgb_sse2.h"

namespace tlx {
namespace {

using namespace sse2;

// The 8 Cb and 8 Cr bytes of eight pairs in bytes 0..7.
template <class Form>
inline Chroma16 pairChroma(const Form& form, __m128i cb, __m128i cr) {
    return spreadPairs(form.pairChroma(centred(cb), centred(cr)));
}

template <class Form>
inline RgbBytes pixels16(const Form& form, __m128i luma, const Chroma16& c) {
    return clampToBytes(form.pixels(widenLow(luma), c.low), form.pixels(widenHigh(luma), c.high));
}

// Sixteen pixels of planar 4:2:2: 16 luma bytes and their pairs' chroma.
template <class Form>
inline RgbBytes planar422Step(const Form& form, __m128i luma, __m128i cb, __m128i cr) {
    return pixels16(form, luma, pairChroma(form, cb, cr));
}

// Four 4:1:1 steps: luma words of pixels 0..7 and 8..15, one Cb and one Cr
// byte per step in bytes 0..3, each serving both pairs of its step.
inline RgbBytes planar411Step(const FiveBitForm& form, __m128i lumaLow, __m128i lumaHigh,
                              __m128i cb, __m128i cr) {
    // Sample k for pairs 2k and 2k+1.
    const Chroma16 c = spreadPairs(
        form.pairChroma(centred(_mm_unpacklo_epi8(cb, cb)), centred(_mm_unpacklo_epi8(cr, cr))));
    return clampToBytes(form.pixels(lumaLow, c.low), form.pixels(lumaHigh, c.high));
}

// The truncated mean of each luma byte and its right neighbour, as words.
inline void pairedLuma(__m128i here, __m128i next, __m128i* low, __m128i* high) {
    *low = _mm_srli_epi16(_mm_add_epi16(widenLow(here), widenLow(next)), 1);
    *high = _mm_srli_epi16(_mm_add_epi16(widenHigh(here), widenHigh(next)), 1);
}

// The first `pixels` pixels of a step written through a copy.
inline void storeBgraPart(uint8_t* out, const RgbBytes& p, int32_t pixels) {
    alignas(16) uint8_t step[64];
    storeBgra(step, p, _mm_setzero_si128());
    std::memcpy(out, step, size_t(4) * size_t(pixels));
}

}  // namespace

namespace {

// The integer form on sixteen pixels of planar 4:2:2 kept as their even and
// odd pixels: the luma bytes parted by a mask and a multiply, and each
// pair's chroma terms serving both its pixels as they stand, so that the
// only unpacks are those that interleave the output. Pixel i multiplies with
// lane i % 4 of the luma word, so even pixels take lanes 0 and 2 in turn and
// odd ones lanes 1 and 3.
struct Planar422EvenOdd {
    IntegerForm form;
    __m128i lumaEven, lumaOdd;

    explicit Planar422EvenOdd(const CoefSet& set) : form(IntegerForm::of(set, 5)) {
        const uint64_t w = set.yuvToRgbFixed[5];
        const auto lanes = [w](int a, int b) {
            return _mm_set1_epi32(static_cast<int32_t>(((w >> (16 * a)) & 0xFFFF) |
                                                       ((w >> (16 * b)) & 0xFFFF) << 16));
        };
        lumaEven = lanes(0, 2);
        lumaOdd = lanes(1, 3);
    }

    // The even and odd pixels' channels, clamped: B, G, R bytes of even
    // pixels 0..7 in bytes 0..7 and of odd ones in bytes 8..15.
    RgbBytes step(__m128i luma, __m128i cb, __m128i cr) const {
        const __m128i sixteen = _mm_set1_epi16(16);
        const __m128i even = _mm_and_si128(luma, _mm_set1_epi16(0xFF));
        const __m128i odd = _mm_mulhi_epu16(luma, _mm_set1_epi16(1 << 8));
        const __m128i ye = _mm_mulhi_epi16(shiftUp<2>(_mm_sub_epi16(even, sixteen)), lumaEven);
        const __m128i yo = _mm_mulhi_epi16(shiftUp<2>(_mm_sub_epi16(odd, sixteen)), lumaOdd);
        const ChromaTerms t = form.pairChroma(centred(cb), centred(cr));
        return {_mm_packus_epi16(_mm_adds_epi16(ye, t.b), _mm_adds_epi16(yo, t.b)),
                _mm_packus_epi16(_mm_adds_epi16(ye, t.g), _mm_adds_epi16(yo, t.g)),
                _mm_packus_epi16(_mm_adds_epi16(ye, t.r), _mm_adds_epi16(yo, t.r))};
    }
};

// Sixteen pixels as B, G, R, A from even and odd bytes (as Planar422EvenOdd
// gives them, alpha parted the same way).
inline void storeBgraEvenOdd(uint8_t* out, const RgbBytes& p, __m128i alpha) {
    const __m128i bgEven = _mm_unpacklo_epi8(p.b, p.g), bgOdd = _mm_unpackhi_epi8(p.b, p.g);
    const __m128i raEven = _mm_unpacklo_epi8(p.r, alpha), raOdd = _mm_unpackhi_epi8(p.r, alpha);
    // Pixels 0, 2, 4, 6 and 8, 10, 12, 14; then the odd ones.
    const __m128i even0 = _mm_unpacklo_epi16(bgEven, raEven);
    const __m128i even1 = _mm_unpackhi_epi16(bgEven, raEven);
    const __m128i odd0 = _mm_unpacklo_epi16(bgOdd, raOdd);
    const __m128i odd1 = _mm_unpackhi_epi16(bgOdd, raOdd);
    store16(out, _mm_unpacklo_epi32(even0, odd0));
    store16(out + 16, _mm_unpackhi_epi32(even0, odd0));
    store16(out + 32, _mm_unpacklo_epi32(even1, odd1));
    store16(out + 48, _mm_unpackhi_epi32(even1, odd1));
}

// Sixteen alpha bytes as their even bytes, then their odd ones.
inline __m128i evenOddBytes(__m128i v) {
    return _mm_packus_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)), _mm_srli_epi16(v, 8));
}

template <bool HasAlpha>
void planar422Line(const CoefSet& set, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                   const uint8_t* alpha, uint8_t* out, int32_t pixels) {
    const IntegerForm form = IntegerForm::of(set, 5);
    const Planar422EvenOdd evenOdd(set);
    const ptrdiff_t steps = pixels / 16;
    for (ptrdiff_t s = 0; s < steps; ++s)
        storeBgraEvenOdd(out + 64 * s,
                         evenOdd.step(load16(y + 16 * s), load8(cb + 8 * s), load8(cr + 8 * s)),
                         HasAlpha ? evenOddBytes(load16(alpha + 16 * s)) : _mm_setzero_si128());
    const int32_t x = static_cast<int32_t>(16 * steps);
    if (x == pixels) return;
    // The last eight pixels of a line whose width is an odd multiple of 8.
    const RgbBytes p = planar422Step(form, load8(y + x), load4(cb + x / 2), load4(cr + x / 2));
    const __m128i a = HasAlpha ? load8(alpha + x) : _mm_setzero_si128();
    const __m128i bg = _mm_unpacklo_epi8(p.b, p.g), ra = _mm_unpacklo_epi8(p.r, a);
    store16(out + 4 * x, _mm_unpacklo_epi16(bg, ra));
    store16(out + 4 * x + 16, _mm_unpackhi_epi16(bg, ra));
}

}  // namespace

void planar422LineToBgraSse2(const CoefSet& set, const uint8_t* y, const uint8_t* cb,
                             const uint8_t* cr, const uint8_t* alpha, uint8_t* out,
                             int32_t pixels) {
    if (alpha != nullptr)
        planar422Line<true>(set, y, cb, cr, alpha, out, pixels);
    else
        planar422Line<false>(set, y, cb, cr, nullptr, out, pixels);
}

namespace {

// The five-bit form as the MMX loops make its products.
struct FiveBitSteps {
    FiveBitForm form;
    Chroma16 chroma(__m128i cb, __m128i cr) const { return pairChroma(form, cb, cr); }
    RgbBytes pixels(__m128i luma, const Chroma16& c) const { return pixels16(form, luma, c); }
};

// The same integers by the shortcut: the luma byte in the high byte of a
// word times the factor, unsigned; the offset and the form's 16 added to the
// chroma terms, shared by both lines, instead of to each luma word. All the
// additions wrap, so their order does not matter. (Cb - 128) x 256 is the
// byte in a word's high byte with its sign bit flipped, and the green sums
// of those words are 256 times the form's, so 8 more bits go down.
struct FiveBitShortcutSteps {
    __m128i low, factor, offset;
    PairCoefficients pairs;

    FiveBitShortcutSteps(const CoefSet& set, const FiveBitShortcut& s)
        : low(_mm_set1_epi8(static_cast<char>(s.low))),
          factor(_mm_set1_epi16(static_cast<int16_t>(s.factor))),
          offset(_mm_set1_epi16(s.offset)),
          pairs(set.yuvToRgbFixed[3], set.yuvToRgbFixed[4]) {}

    Chroma16 chroma(__m128i cb, __m128i cr) const {
        const __m128i zero = _mm_setzero_si128(), flip = _mm_set1_epi16(int16_t(0x8000));
        const __m128i u = _mm_xor_si128(_mm_unpacklo_epi8(zero, cb), flip);
        const __m128i v = _mm_xor_si128(_mm_unpacklo_epi8(zero, cr), flip);
        const __m128i gLow =
            _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(u, v), pairs.green), 18);
        const __m128i gHigh =
            _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(u, v), pairs.green), 18);
        return spreadPairs({_mm_add_epi16(_mm_mulhi_epi16(u, pairs.blue), offset),
                            _mm_add_epi16(_mm_packs_epi32(gLow, gHigh), offset),
                            _mm_add_epi16(_mm_mulhi_epi16(v, pairs.red), offset)});
    }
    static RgbWords channels(__m128i y, const ChromaTerms& c) {
        const __m128i fifth = _mm_set1_epi16(1 << 11);
        return {_mm_mulhi_epi16(_mm_add_epi16(y, c.b), fifth),
                _mm_mulhi_epi16(_mm_add_epi16(y, c.g), fifth),
                _mm_mulhi_epi16(_mm_add_epi16(y, c.r), fifth)};
    }
    RgbBytes pixels(__m128i luma, const Chroma16& c) const {
        return clampToBytes(
            channels(_mm_mulhi_epu16(_mm_unpacklo_epi8(low, luma), factor), c.low),
            channels(_mm_mulhi_epu16(_mm_unpackhi_epi8(low, luma), factor), c.high));
    }
};

template <class Steps>
void planar420Pair(const Steps& steps, const uint8_t* upper, const uint8_t* lower,
                   const uint8_t* cb, const uint8_t* cr, uint8_t* outUpper, uint8_t* outLower,
                   int32_t groups, int64_t lastChromaColumn) {
    const __m128i zero = _mm_setzero_si128();
    // Steps whose 8 chroma samples all lie inside the line.
    const int64_t whole = std::min<int64_t>(groups / 4, (lastChromaColumn + 1) / 8);
    for (int64_t s = 0; s < whole; ++s) {
        const ptrdiff_t x = 16 * s, c = 8 * s;
        // One chroma transform serves both lines.
        const Chroma16 chroma = steps.chroma(load8(cb + c), load8(cr + c));
        storeBgra(outUpper + 4 * x, steps.pixels(load16(upper + x), chroma), zero);
        storeBgra(outLower + 4 * x, steps.pixels(load16(lower + x), chroma), zero);
    }
    for (int64_t k = 4 * whole; k < groups; k += 4) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(4, groups - k));
        alignas(16) uint8_t up[16] = {}, down[16] = {}, cbs[8] = {}, crs[8] = {};
        std::memcpy(up, upper + 4 * k, size_t(4) * size_t(n));
        std::memcpy(down, lower + 4 * k, size_t(4) * size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            const int64_t c0 = std::min(2 * (k + i), lastChromaColumn);
            const int64_t c1 = std::min(c0 + 1, lastChromaColumn);
            cbs[2 * i] = cb[c0], cbs[2 * i + 1] = cb[c1];
            crs[2 * i] = cr[c0], crs[2 * i + 1] = cr[c1];
        }
        const Chroma16 chroma = steps.chroma(load8(cbs), load8(crs));
        storeBgraPart(outUpper + 16 * k, steps.pixels(load16(up), chroma), 4 * n);
        storeBgraPart(outLower + 16 * k, steps.pixels(load16(down), chroma), 4 * n);
    }
}

// The form's luma product of byte y with luma factor l.
int64_t fiveBitLuma(int64_t y, int64_t l) {
    const int64_t p = (y - 16) * 128 * l;
    return p >= 0 ? p / 65536 : -((-p + 65535) / 65536);
}

int16_t lane(uint64_t word, int i) { return static_cast<int16_t>(word >> (16 * i)); }

}  // namespace

FiveBitShortcut fiveBitShortcutOf(const CoefSet& set) {
    const FiveBitShortcut none{false, 0, 0, 0};
    // Each green sum of words 256 times the form's fits 32 bits unless both
    // factors of a pair are -32768.
    const uint64_t green = set.yuvToRgbFixed[4];
    for (int p = 0; p < 4; p += 2)
        if (lane(green, p) == INT16_MIN && lane(green, p + 1) == INT16_MIN) return none;
    // One factor for every lane; the unsigned multiply's factor is half of it.
    const uint64_t luma = set.yuvToRgbFixed[0];
    const int64_t l = lane(luma, 0);
    for (int i = 1; i < 4; ++i)
        if (lane(luma, i) != l) return none;
    if (l < 0 || l % 2 != 0) return none;
    const int64_t factor = l / 2;
    for (int64_t low = 0; low < 256; ++low) {
        const int64_t offset = fiveBitLuma(0, l) - low * factor / 65536;
        bool every = true;
        for (int64_t y = 0; y < 256 && every; ++y)
            every = (256 * y + low) * factor / 65536 + offset == fiveBitLuma(y, l);
        if (every)
            return {true, static_cast<uint8_t>(low), static_cast<uint16_t>(factor),
                    static_cast<int16_t>(static_cast<uint16_t>(offset + 16))};
    }
    return none;
}

void planar420PairToBgraSse2(const CoefSet& set, const FiveBitShortcut& shortcut,
                             const uint8_t* upper, const uint8_t* lower, const uint8_t* cb,
                             const uint8_t* cr, uint8_t* outUpper, uint8_t* outLower,
                             int32_t groups, int64_t lastChromaColumn) {
    if (shortcut.exact)
        planar420Pair(FiveBitShortcutSteps(set, shortcut), upper, lower, cb, cr, outUpper, outLower,
                      groups, lastChromaColumn);
    else
        planar420Pair(FiveBitSteps{FiveBitForm::of(set)}, upper, lower, cb, cr, outUpper, outLower,
                      groups, lastChromaColumn);
}

void planar411LineToBgraSse2(const CoefSet& set, const uint8_t* luma, const uint8_t* cb,
                             const uint8_t* cr, uint8_t* out, int32_t groups, int64_t lastColumn,
                             int64_t lastChromaColumn) {
    const FiveBitForm form = FiveBitForm::of(set);
    const __m128i zero = _mm_setzero_si128();
    // Steps that read their right neighbours and 4 chroma samples inside the line.
    const int64_t whole =
        std::min({int64_t{groups} / 4, lastColumn / 16, (lastChromaColumn + 1) / 4});
    for (int64_t s = 0; s < whole; ++s) {
        const ptrdiff_t x = 16 * s;
        __m128i low, high;
        pairedLuma(load16(luma + x), load16(luma + x + 1), &low, &high);
        storeBgra(out + 4 * x, planar411Step(form, low, high, load4(cb + 4 * s), load4(cr + 4 * s)),
                  zero);
    }
    for (int64_t k = 4 * whole; k < groups; k += 4) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(4, groups - k));
        alignas(16) uint8_t here[16] = {}, next[16] = {}, cbs[4] = {}, crs[4] = {};
        for (int32_t i = 0; i < 4 * n; ++i) {
            const int64_t x = 4 * k + i;
            here[i] = luma[x];
            next[i] = luma[std::min(x + 1, lastColumn)];
        }
        for (int32_t i = 0; i < n; ++i) {
            const int64_t c = std::min(k + i, lastChromaColumn);
            cbs[i] = cb[c], crs[i] = cr[c];
        }
        __m128i low, high;
        pairedLuma(load16(here), load16(next), &low, &high);
        storeBgraPart(out + 16 * k, planar411Step(form, low, high, load4(cbs), load4(crs)), 4 * n);
    }
}

namespace {

// Sixteen pixels of a Yuy2 row (32 bytes): luma in the low byte of each
// word, Cb or Cr in the high byte.
inline RgbBytes yuy2Step(const IntegerForm& form, const uint8_t* in) {
    const __m128i lumaMask = _mm_set1_epi16(0xFF), half = _mm_set1_epi16(128);
    const __m128i low = load16(in), high = load16(in + 16);
    const ChromaTerms lowTerms = form.chroma(_mm_sub_epi16(_mm_srli_epi16(low, 8), half));
    const ChromaTerms highTerms = form.chroma(_mm_sub_epi16(_mm_srli_epi16(high, 8), half));
    return clampToBytes(form.pixels(_mm_and_si128(low, lumaMask), lowTerms),
                        form.pixels(_mm_and_si128(high, lumaMask), highTerms));
}

// kOver: bytes a step's store writes past its pixels, which the next step
// (or the last step's copy) writes over.
struct Rgb565Out {
    static constexpr int32_t kBytesPerPixel = 2, kOver = 0;
    static void store(uint8_t* out, const RgbBytes& p) { storeRgb565(out, p); }
    static void store(uint8_t* out, const EvenOdd& p) { storeRgb565(out, p); }
};
struct Bgr24Out {
    static constexpr int32_t kBytesPerPixel = 3, kOver = 2;
    static void store(uint8_t* out, const RgbBytes& p) { storeBgr24Over(out, p); }
    static void store(uint8_t* out, const EvenOdd& p) { storeBgr24(out, p); }
};

template <class Out>
void yuy2Row(const CoefSet& set, const uint8_t* in, uint8_t* out, int32_t pixels) {
    const IntegerForm form = IntegerForm::of(set, 0);
    // A step whose store runs over is followed by at least one more pixel.
    const int32_t last = Out::kOver > 0 ? pixels - 1 : pixels;
    int32_t x = 0;
    for (; x + 16 <= last; x += 16)
        Out::store(out + Out::kBytesPerPixel * x, yuy2Step(form, in + 2 * x));
    if (x == pixels) return;
    uint8_t step[16 * Out::kBytesPerPixel + Out::kOver];
    Out::store(step, yuy2Step(form, in + 2 * x));
    std::memcpy(out + Out::kBytesPerPixel * x, step, size_t(Out::kBytesPerPixel) * (pixels - x));
}

}  // namespace

namespace {

// The centred Cb or Cr of the 8 pairs of 16 pixels, as the Yuy2 stage
// gives them to the pairs.
template <bool Quarter>
inline __m128i pairSamples(const uint8_t* chroma, ptrdiff_t step) {
    const __m128i samples =
        Quarter ? _mm_unpacklo_epi8(load4(chroma + 4 * step), load4(chroma + 4 * step))
                : load8(chroma + 8 * step);
    return centred(samples);
}

template <class Out, bool Quarter, int Lines>
void planarLines(const CoefSet& set, const uint8_t* const luma[2], uint8_t* const out[2],
                 const uint8_t* cb, const uint8_t* cr, int32_t steps) {
    const IntegerPairForm form = IntegerPairForm::of(set, 0);
    const __m128i black = _mm_set1_epi8(16);
    for (ptrdiff_t s = 0; s < steps; ++s) {
        // One chroma transform serves both lines.
        const ChromaTerms c = form.chroma(pairSamples<Quarter>(cb, s), pairSamples<Quarter>(cr, s));
        // Luma raised to at least 16, less 16.
        for (int i = 0; i < Lines; ++i)
            Out::store(out[i] + 16 * Out::kBytesPerPixel * s,
                       evenOddPixels(form, _mm_subs_epu8(load16(luma[i] + 16 * s), black), c));
    }
}

template <class Out>
void planarLinesTo(const CoefSet& set, const uint8_t* const luma[2], uint8_t* const out[2],
                   int32_t lines, const uint8_t* cb, const uint8_t* cr, bool quarter,
                   int32_t steps) {
    if (quarter && lines == 2)
        planarLines<Out, true, 2>(set, luma, out, cb, cr, steps);
    else if (quarter)
        planarLines<Out, true, 1>(set, luma, out, cb, cr, steps);
    else if (lines == 2)
        planarLines<Out, false, 2>(set, luma, out, cb, cr, steps);
    else
        planarLines<Out, false, 1>(set, luma, out, cb, cr, steps);
}

}  // namespace

void planarLinesToRgb565Sse2(const CoefSet& set, const uint8_t* const luma[2],
                             uint8_t* const out[2], int32_t lines, const uint8_t* cb,
                             const uint8_t* cr, bool quarter, int32_t steps) {
    planarLinesTo<Rgb565Out>(set, luma, out, lines, cb, cr, quarter, steps);
}

void planarLinesToBgr24Sse2(const CoefSet& set, const uint8_t* const luma[2], uint8_t* const out[2],
                            int32_t lines, const uint8_t* cb, const uint8_t* cr, bool quarter,
                            int32_t steps) {
    planarLinesTo<Bgr24Out>(set, luma, out, lines, cb, cr, quarter, steps);
}

void yuy2RowToRgb565Sse2(const CoefSet& set, const uint8_t* yuy2, uint8_t* out, int32_t pixels) {
    yuy2Row<Rgb565Out>(set, yuy2, out, pixels);
}

void yuy2RowToBgr24Sse2(const CoefSet& set, const uint8_t* yuy2, uint8_t* out, int32_t pixels) {
    yuy2Row<Bgr24Out>(set, yuy2, out, pixels);
}

void planarLineToYuy2Sse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                          ptrdiff_t steps, bool quarter) {
    const __m128i black = _mm_set1_epi8(16);
    for (ptrdiff_t s = 0; s < steps; ++s) {
        const __m128i luma = _mm_max_epu8(load16(y + 16 * s), black);
        __m128i chroma;
        if (quarter) {
            const __m128i pairs = _mm_unpacklo_epi8(load4(cb + 4 * s), load4(cr + 4 * s));
            chroma = _mm_unpacklo_epi16(pairs, pairs);
        } else {
            chroma = _mm_unpacklo_epi8(load8(cb + 8 * s), load8(cr + 8 * s));
        }
        store16(out + 32 * s, _mm_unpacklo_epi8(luma, chroma));
        store16(out + 32 * s + 16, _mm_unpackhi_epi8(luma, chroma));
    }
}

void packLineSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                  ptrdiff_t pairs, bool uyvy, bool quarter) {
    // Sixteen pairs per step, the chroma of all of them from one load of each
    // plane; a last step of 8.
    auto store = [&](uint8_t* o, __m128i luma, __m128i chroma) {
        store16(o, uyvy ? _mm_unpacklo_epi8(chroma, luma) : _mm_unpacklo_epi8(luma, chroma));
        store16(o + 16, uyvy ? _mm_unpackhi_epi8(chroma, luma) : _mm_unpackhi_epi8(luma, chroma));
    };
    ptrdiff_t k = 0;
    for (; k + 16 <= pairs; k += 16) {
        __m128i low, high;
        if (quarter) {
            const __m128i samples = _mm_unpacklo_epi8(load8(cb + k / 2), load8(cr + k / 2));
            low = _mm_unpacklo_epi16(samples, samples);
            high = _mm_unpackhi_epi16(samples, samples);
        } else {
            const __m128i b = load16(cb + k), r = load16(cr + k);
            low = _mm_unpacklo_epi8(b, r);
            high = _mm_unpackhi_epi8(b, r);
        }
        store(out + 4 * k, load16(y + 2 * k), low);
        store(out + 4 * k + 32, load16(y + 2 * k + 16), high);
    }
    for (; k + 8 <= pairs; k += 8) {
        const __m128i luma = load16(y + 2 * k);
        __m128i chroma;
        if (quarter) {
            const __m128i samples = _mm_unpacklo_epi8(load4(cb + k / 2), load4(cr + k / 2));
            chroma = _mm_unpacklo_epi16(samples, samples);
        } else {
            chroma = _mm_unpacklo_epi8(load8(cb + k), load8(cr + k));
        }
        store16(out + 4 * k,
                uyvy ? _mm_unpacklo_epi8(chroma, luma) : _mm_unpacklo_epi8(luma, chroma));
        store16(out + 4 * k + 16,
                uyvy ? _mm_unpackhi_epi8(chroma, luma) : _mm_unpackhi_epi8(luma, chroma));
    }
}

}  // namespace tlx
