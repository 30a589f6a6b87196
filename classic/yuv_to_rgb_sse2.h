// The two 16-bit fixed-point forms of yuv_to_rgb_mmx.h, eight pixels (four
// chroma pairs) per SSE2 register, for the equal-size paths. Each
// coefficient register holds the MMX word twice, so pairs 0 and 2 of a
// register multiply with lanes 0 and 1 of the word and pairs 1 and 3 with
// lanes 2 and 3, as the two pairs of an MMX step do: the bytes are those of
// the MMX loops.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

#include "classic/sse2_memory.h"
#include "colour/coef_set.h"

namespace tlx::sse2 {

// One of the CoefSet's 64-bit words in both halves.
inline __m128i word(uint64_t w) { return _mm_set1_epi64x(static_cast<long long>(w)); }

inline __m128i widenLow(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline __m128i widenHigh(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }

// The chroma contributions of eight pixels, pixels 2i and 2i+1 taking pair i.
struct ChromaTerms {
    __m128i b, g, r;
};

// (b0, r0, ..., b3, r3) and the four 32-bit green sums shifted down,
// saturated to 16 bits as the MMX pack does.
inline ChromaTerms spreadChroma(__m128i br, __m128i g32) {
    const __m128i g = _mm_packs_epi32(g32, g32);
    const __m128i b = _mm_shufflehi_epi16(_mm_shufflelo_epi16(br, _MM_SHUFFLE(2, 2, 0, 0)),
                                          _MM_SHUFFLE(2, 2, 0, 0));
    const __m128i r = _mm_shufflehi_epi16(_mm_shufflelo_epi16(br, _MM_SHUFFLE(3, 3, 1, 1)),
                                          _MM_SHUFFLE(3, 3, 1, 1));
    return {b, _mm_unpacklo_epi16(g, g), r};
}

// Eight pixels' channels as signed words, before the byte clamp.
struct RgbWords {
    __m128i b, g, r;
};

// Sixteen pixels' channels as clamped bytes.
struct RgbBytes {
    __m128i b, g, r;
};

inline RgbBytes clampToBytes(const RgbWords& low, const RgbWords& high) {
    return {_mm_packus_epi16(low.b, high.b), _mm_packus_epi16(low.g, high.g),
            _mm_packus_epi16(low.r, high.r)};
}

// x << Bits (wrapping) as the low word of x * 2^Bits: the same word, on the
// multipliers, which these steps leave idle more than the shifter, busy with
// the unpacks and packs. The factor is hidden from the compiler, which would
// turn the product back into the shift.
template <int Bits>
inline __m128i shiftUp(__m128i x) {
    __m128i factor = _mm_set1_epi16(static_cast<int16_t>(1 << Bits));
    __asm__("" : "+x"(factor));
    return _mm_mullo_epi16(x, factor);
}

// The chroma words of a form for eight pairs in pair order, one word per
// pair: pair k multiplies with lanes 0 and 1 of a coefficient word for even
// k and lanes 2 and 3 for odd k, as in the interleaved form, so each term is
// the same.
struct PairCoefficients {
    __m128i blue, red, green;

    PairCoefficients(uint64_t blueRed, uint64_t greenWord) {
        constexpr int kCb = _MM_SHUFFLE(2, 0, 2, 0), kCr = _MM_SHUFFLE(3, 1, 3, 1);
        const __m128i w = word(blueRed);
        blue = _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, kCb), kCb);
        red = _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, kCr), kCr);
        green = word(greenWord);
    }
};

// u, v: the centred Cb and Cr of pairs 0..7; the B and R factors take them
// Shift bits up, the green sums go GreenShift bits down.
template <int Shift, int GreenShift, bool OnMultipliers = false>
inline ChromaTerms pairTerms(const PairCoefficients& k, __m128i u, __m128i v) {
    const __m128i gLow =
        _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(u, v), k.green), GreenShift);
    const __m128i gHigh =
        _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(u, v), k.green), GreenShift);
    const auto up = [](__m128i x) {
        if constexpr (OnMultipliers)
            return shiftUp<Shift>(x);
        else
            return _mm_slli_epi16(x, Shift);
    };
    return {_mm_mulhi_epi16(up(u), k.blue), _mm_packs_epi32(gLow, gHigh),
            _mm_mulhi_epi16(up(v), k.red)};
}

// pairTerms with the shifts up on the multipliers (shiftUp), for steps whose
// shifter the unpacks and packs keep busier than their multipliers.
template <int Shift, int GreenShift>
inline ChromaTerms pairTermsOnMultipliers(const PairCoefficients& k, __m128i u, __m128i v) {
    return pairTerms<Shift, GreenShift, true>(k, u, v);
}

// The chroma terms of sixteen pixels, pixels 0..7 and 8..15.
struct Chroma16 {
    ChromaTerms low, high;
};

// Terms in pair order, each repeated for the two pixels of its pair.
inline Chroma16 spreadPairs(const ChromaTerms& t) {
    return {
        {_mm_unpacklo_epi16(t.b, t.b), _mm_unpacklo_epi16(t.g, t.g), _mm_unpacklo_epi16(t.r, t.r)},
        {_mm_unpackhi_epi16(t.b, t.b), _mm_unpackhi_epi16(t.g, t.g), _mm_unpackhi_epi16(t.r, t.r)}};
}

// Cb or Cr bytes 0..7 widened and centred.
inline __m128i centred(__m128i bytes) {
    return _mm_sub_epi16(widenLow(bytes), _mm_set1_epi16(128));
}

// Integer form: y = (Y-16)*4*luma >> 16; b, r = u*8, v*8 times the biased
// B and R factors >> 16; g = (u, v) . green factors >> 15; each channel y
// plus its term, saturated to 16 bits.
struct IntegerForm {
    __m128i luma, blueRed, green;
    PairCoefficients pairs;

    // luma word: 5 for the planar converters, 0 for the packed 4:2:2 rows.
    static IntegerForm of(const CoefSet& set, int lumaWord) {
        return {word(set.yuvToRgbFixed[lumaWord]), word(set.yuvToRgbFixed[1]),
                word(set.yuvToRgbFixed[2]),
                PairCoefficients(set.yuvToRgbFixed[1], set.yuvToRgbFixed[2])};
    }
    ChromaTerms pairChroma(__m128i u, __m128i v) const { return pairTerms<3, 15>(pairs, u, v); }
    ChromaTerms chroma(__m128i uv) const {
        return spreadChroma(_mm_mulhi_epi16(_mm_slli_epi16(uv, 3), blueRed),
                            _mm_srai_epi32(_mm_madd_epi16(uv, green), 15));
    }
    RgbWords pixels(__m128i lumaWords, const ChromaTerms& c) const {
        const __m128i y =
            _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(lumaWords, _mm_set1_epi16(16)), 2), luma);
        return {_mm_adds_epi16(y, c.b), _mm_adds_epi16(y, c.g), _mm_adds_epi16(y, c.r)};
    }
};

// Five-bit form: five more fractional bits from the unbiased words, each
// channel (y + term + 16) >> 5; Y below 16 is not clamped.
struct FiveBitForm {
    __m128i luma;
    PairCoefficients pairs;

    static FiveBitForm of(const CoefSet& set) {
        return {word(set.yuvToRgbFixed[0]),
                PairCoefficients(set.yuvToRgbFixed[3], set.yuvToRgbFixed[4])};
    }
    ChromaTerms pairChroma(__m128i u, __m128i v) const { return pairTerms<8, 10>(pairs, u, v); }
    RgbWords pixels(__m128i lumaWords, const ChromaTerms& c) const {
        const __m128i y = _mm_add_epi16(
            _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(lumaWords, _mm_set1_epi16(16)), 7), luma),
            _mm_set1_epi16(16));
        // x >> 5 as the high word of x * 2^11: the same floor, on the
        // multiplier rather than the busier shifter.
        const __m128i fifth = _mm_set1_epi16(1 << 11);
        return {_mm_mulhi_epi16(_mm_add_epi16(y, c.b), fifth),
                _mm_mulhi_epi16(_mm_add_epi16(y, c.g), fifth),
                _mm_mulhi_epi16(_mm_add_epi16(y, c.r), fifth)};
    }
};

// The integer form with its terms in pair order, the pairs' two pixels
// kept apart (even and odd) rather than each term repeated for both.
struct IntegerPairForm {
    __m128i luma;
    PairCoefficients pairs;

    static IntegerPairForm of(const CoefSet& set, int lumaWord) {
        return {word(set.yuvToRgbFixed[lumaWord]),
                PairCoefficients(set.yuvToRgbFixed[1], set.yuvToRgbFixed[2])};
    }
    ChromaTerms chroma(__m128i u, __m128i v) const { return pairTerms<3, 15>(pairs, u, v); }
    // Luma words already less 16.
    RgbWords pixels(__m128i lumaLess16, const ChromaTerms& c) const {
        const __m128i y = _mm_mulhi_epi16(_mm_slli_epi16(lumaLess16, 2), luma);
        return {_mm_adds_epi16(y, c.b), _mm_adds_epi16(y, c.g), _mm_adds_epi16(y, c.r)};
    }
};

// Sixteen pixels as the words of their even and of their odd pixels.
struct EvenOdd {
    RgbWords even, odd;
};

// Luma bytes less 16 (bytes 2k and 2k+1 the pixels of pair k).
inline EvenOdd evenOddPixels(const IntegerPairForm& form, __m128i lumaLess16,
                             const ChromaTerms& c) {
    return {form.pixels(_mm_and_si128(lumaLess16, _mm_set1_epi16(0xFF)), c),
            form.pixels(_mm_srli_epi16(lumaLess16, 8), c)};
}

// Sixteen pixels as B, G, R, A bytes (64 bytes), alpha bytes in `alpha`.
inline void storeBgra(uint8_t* out, const RgbBytes& p, __m128i alpha) {
    const __m128i bgLow = _mm_unpacklo_epi8(p.b, p.g), bgHigh = _mm_unpackhi_epi8(p.b, p.g);
    const __m128i raLow = _mm_unpacklo_epi8(p.r, alpha), raHigh = _mm_unpackhi_epi8(p.r, alpha);
    store16(out, _mm_unpacklo_epi16(bgLow, raLow));
    store16(out + 16, _mm_unpackhi_epi16(bgLow, raLow));
    store16(out + 32, _mm_unpacklo_epi16(bgHigh, raHigh));
    store16(out + 48, _mm_unpackhi_epi16(bgHigh, raHigh));
}

// Sixteen pixels as Rgb565 words (32 bytes): R in bits 11..15, G in 5..10,
// B in 0..4.
inline void storeRgb565(uint8_t* out, const RgbBytes& p) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i r = _mm_unpacklo_epi8(zero, _mm_and_si128(p.r, _mm_set1_epi8(char(0xF8))));
    const __m128i rHigh = _mm_unpackhi_epi8(zero, _mm_and_si128(p.r, _mm_set1_epi8(char(0xF8))));
    const __m128i g = _mm_and_si128(p.g, _mm_set1_epi8(char(0xFC)));
    const __m128i b = p.b;
    store16(out, _mm_or_si128(_mm_or_si128(r, _mm_slli_epi16(widenLow(g), 3)),
                              _mm_srli_epi16(widenLow(b), 3)));
    store16(out + 16, _mm_or_si128(_mm_or_si128(rHigh, _mm_slli_epi16(widenHigh(g), 3)),
                                   _mm_srli_epi16(widenHigh(b), 3)));
}

// The three words of pixel pairs 0..7 as 48 bytes, 2 more past them.
inline void storeBgr24Pairs(uint8_t* out, __m128i bg, __m128i rb, __m128i gr) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bgrbLow = _mm_unpacklo_epi16(bg, rb), bgrbHigh = _mm_unpackhi_epi16(bg, rb);
    const __m128i grLow = _mm_unpacklo_epi16(gr, zero), grHigh = _mm_unpackhi_epi16(gr, zero);
    const __m128i pairs[4] = {
        _mm_unpacklo_epi32(bgrbLow, grLow), _mm_unpackhi_epi32(bgrbLow, grLow),
        _mm_unpacklo_epi32(bgrbHigh, grHigh), _mm_unpackhi_epi32(bgrbHigh, grHigh)};
    for (int i = 0; i < 4; ++i) {
        store8(out + 12 * i, pairs[i]);
        store8(out + 12 * i + 6, _mm_srli_si128(pairs[i], 8));
    }
}

// Sixteen pixels as Bgr24 bytes (48 bytes). Pixel pair i is the three words
// B0 G0, R0 B1, G1 R1, each made for all eight pairs at once from the bytes
// of even and odd pixels; the pair's 6 bytes go out in an 8-byte store that
// the next store covers, so the last one writes 2 bytes past the 48.
inline void storeBgr24Over(uint8_t* out, const RgbBytes& p) {
    const __m128i low = _mm_set1_epi16(0x00FF), high = _mm_set1_epi16(int16_t(0xFF00));
    const __m128i bg = _mm_or_si128(_mm_and_si128(p.b, low), _mm_slli_epi16(p.g, 8));
    const __m128i rb = _mm_or_si128(_mm_and_si128(p.r, low), _mm_and_si128(p.b, high));
    const __m128i gr = _mm_or_si128(_mm_srli_epi16(p.g, 8), _mm_and_si128(p.r, high));
    storeBgr24Pairs(out, bg, rb, gr);
}

// Sixteen pixels of even and odd words as Rgb565 (32 bytes): the high and
// low byte of each word made for all sixteen at once.
inline void storeRgb565(uint8_t* out, const EvenOdd& p) {
    const __m128i b = _mm_packus_epi16(p.even.b, p.odd.b);
    const __m128i g = _mm_packus_epi16(p.even.g, p.odd.g);
    const __m128i r = _mm_packus_epi16(p.even.r, p.odd.r);
    // Byte-wise: the masks drop what the word shifts carry across bytes.
    const __m128i high = _mm_or_si128(_mm_and_si128(r, _mm_set1_epi8(char(0xF8))),
                                      _mm_and_si128(_mm_srli_epi16(g, 5), _mm_set1_epi8(0x07)));
    const __m128i low = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(g, 3), _mm_set1_epi8(char(0xE0))),
                                     _mm_and_si128(_mm_srli_epi16(b, 3), _mm_set1_epi8(0x1F)));
    const __m128i even = _mm_unpacklo_epi8(low, high), odd = _mm_unpackhi_epi8(low, high);
    store16(out, _mm_unpacklo_epi16(even, odd));
    store16(out + 16, _mm_unpackhi_epi16(even, odd));
}

// Sixteen pixels of even and odd words as Bgr24, exactly 48 bytes in three
// stores. From the pair words B0 G0, R0 B1, G1 R1 of pairs 0..7, the 32-bit
// units of the output are, for j = 0..3, A_j (the first two words of pair
// 2j), B_j (the last of pair 2j and the first of pair 2j+1) and C_j (the
// last two of pair 2j+1), in the order A0 B0 C0 A1 B1 C1 ...
inline void storeBgr24(uint8_t* out, const EvenOdd& p) {
    const __m128i blueRed = _mm_packus_epi16(p.even.b, p.even.r);
    const __m128i greenBlue = _mm_packus_epi16(p.even.g, p.odd.b);
    const __m128i greenRed = _mm_packus_epi16(p.odd.g, p.odd.r);
    const __m128i bg = _mm_unpacklo_epi8(blueRed, greenBlue);
    const __m128i rb = _mm_unpackhi_epi8(blueRed, greenBlue);
    const __m128i gr = _mm_unpacklo_epi8(greenRed, _mm_unpackhi_epi64(greenRed, greenRed));
    const __m128i low = _mm_set1_epi32(0xFFFF), high = _mm_set1_epi32(int32_t(0xFFFF0000u));
    const __m128i a = _mm_or_si128(_mm_and_si128(bg, low), _mm_slli_epi32(rb, 16));
    const __m128i b = _mm_or_si128(_mm_and_si128(gr, low), _mm_and_si128(bg, high));
    const __m128i c = _mm_or_si128(_mm_srli_epi32(rb, 16), _mm_and_si128(gr, high));
    storeUnitsInterleaved3(out, a, b, c);
}

}  // namespace tlx::sse2
