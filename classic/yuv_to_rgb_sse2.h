// The two 16-bit fixed-point forms of yuv_to_rgb_mmx.h, eight pixels (four
// chroma pairs) per SSE2 register, for the equal-size paths. Each
// coefficient register holds the MMX word twice, so pairs 0 and 2 of a
// register multiply with lanes 0 and 1 of the word and pairs 1 and 3 with
// lanes 2 and 3, as the two pairs of an MMX step do: the bytes are those of
// the MMX loops.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "colour/coef_set.h"

namespace tlx::sse2 {

inline __m128i load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i load8(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline __m128i load4(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return _mm_cvtsi32_si128(v);
}
inline void store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
// One of the CoefSet's 64-bit words in both halves.
inline __m128i word(uint64_t w) { return _mm_set1_epi64x(static_cast<long long>(w)); }

inline __m128i widenLow(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline __m128i widenHigh(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }

// (Cb0, Cr0, ..., Cb3, Cr3) bytes widened and centred: (u0, v0, ..., u3, v3).
inline __m128i centredChroma(__m128i cbCrBytes) {
    return _mm_sub_epi16(widenLow(cbCrBytes), _mm_set1_epi16(128));
}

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

// Integer form: y = (Y-16)*4*luma >> 16; b, r = u*8, v*8 times the biased
// B and R factors >> 16; g = (u, v) . green factors >> 15; each channel y
// plus its term, saturated to 16 bits.
struct IntegerForm {
    __m128i luma, blueRed, green;

    // luma word: 5 for the planar converters, 0 for the packed 4:2:2 rows.
    static IntegerForm of(const CoefSet& set, int lumaWord) {
        return {word(set.yuvToRgbFixed[lumaWord]), word(set.yuvToRgbFixed[1]),
                word(set.yuvToRgbFixed[2])};
    }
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
    __m128i luma, blueRed, green;

    static FiveBitForm of(const CoefSet& set) {
        return {word(set.yuvToRgbFixed[0]), word(set.yuvToRgbFixed[3]), word(set.yuvToRgbFixed[4])};
    }
    ChromaTerms chroma(__m128i uv) const {
        return spreadChroma(_mm_mulhi_epi16(_mm_slli_epi16(uv, 8), blueRed),
                            _mm_srai_epi32(_mm_madd_epi16(uv, green), 10));
    }
    RgbWords pixels(__m128i lumaWords, const ChromaTerms& c) const {
        const __m128i y = _mm_add_epi16(
            _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(lumaWords, _mm_set1_epi16(16)), 7), luma),
            _mm_set1_epi16(16));
        return {_mm_srai_epi16(_mm_add_epi16(y, c.b), 5), _mm_srai_epi16(_mm_add_epi16(y, c.g), 5),
                _mm_srai_epi16(_mm_add_epi16(y, c.r), 5)};
    }
};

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

// Sixteen pixels as Bgr24 bytes (48 bytes). Pixel pair i is the three words
// B0 G0, R0 B1, G1 R1, each made for all eight pairs at once from the bytes
// of even and odd pixels; the pair's 6 bytes go out in an 8-byte store that
// the next store covers, so the last one writes 2 bytes past the 48.
inline void storeBgr24Over(uint8_t* out, const RgbBytes& p) {
    const __m128i low = _mm_set1_epi16(0x00FF), high = _mm_set1_epi16(int16_t(0xFF00));
    const __m128i bg = _mm_or_si128(_mm_and_si128(p.b, low), _mm_slli_epi16(p.g, 8));
    const __m128i rb = _mm_or_si128(_mm_and_si128(p.r, low), _mm_and_si128(p.b, high));
    const __m128i gr = _mm_or_si128(_mm_srli_epi16(p.g, 8), _mm_and_si128(p.r, high));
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

}  // namespace tlx::sse2
