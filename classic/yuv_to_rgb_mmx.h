// The two 16-bit fixed-point forms in which the classic converters turn YUV
// into RGB, four pixels (two chroma pairs) per step in MMX words, on the
// packed words of the thread's CoefSet. Pair 0 multiplies with lanes 0 and 1
// of a word, pair 1 with lanes 2 and 3: the lanes differ where the packing
// borrowed, so the two pairs of a step are not interchangeable.
//
// Only for translation units whose callers carry TLX_TARGET_MMX; every
// caller ends with _mm_empty().
#pragma once

#include <mmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

#include "colour/coef_set.h"

// MMX plus the integer-SSE word shuffle, which the classic converters use
// without consulting the processor class.
#define TLX_TARGET_MMX __attribute__((target("mmx,sse")))

namespace tlx::mmx {

TLX_TARGET_MMX inline __m64 load64(const uint8_t* p) {
    __m64 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
TLX_TARGET_MMX inline void store64(uint8_t* p, __m64 v) { std::memcpy(p, &v, sizeof v); }
TLX_TARGET_MMX inline __m64 load32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return _mm_cvtsi32_si64(v);
}
TLX_TARGET_MMX inline __m64 word(uint64_t w) {
    __m64 v;
    std::memcpy(&v, &w, sizeof v);
    return v;
}
// Bytes 0..3 of v widened to four 16-bit lanes.
TLX_TARGET_MMX inline __m64 widenLow(__m64 v) { return _mm_unpacklo_pi8(v, _mm_setzero_si64()); }

// Chroma of one step, (Cb0, Cr0, Cb1, Cr1) in bytes 0..3, as the centred
// words (u0, v0, u1, v1).
TLX_TARGET_MMX inline __m64 centredChroma(__m64 cbCrBytes) {
    return _mm_sub_pi16(widenLow(cbCrBytes), _mm_set1_pi16(128));
}

// The chroma contributions of one step, spread to the four pixels.
struct ChromaTerms {
    __m64 b, g, r;
};

// (b0, r0, b1, r1) and the two 32-bit green sums shifted down, spread so
// that pixels 0 and 1 take pair 0 and pixels 2 and 3 take pair 1.
TLX_TARGET_MMX inline ChromaTerms spreadChroma(__m64 br, __m64 g32) {
    const __m64 g = _mm_packs_pi32(g32, g32);
    return {_mm_shuffle_pi16(br, _MM_SHUFFLE(2, 2, 0, 0)),
            _mm_shuffle_pi16(g, _MM_SHUFFLE(1, 1, 0, 0)),
            _mm_shuffle_pi16(br, _MM_SHUFFLE(3, 3, 1, 1))};
}

// Four clamped pixels, B, G and R each in bytes 0..3 of its word.
struct RgbBytes {
    __m64 b, g, r;
};

// Integer form: y = (Y-16)*4*luma >> 16; b, r = u*8, v*8 times the biased
// B and R factors >> 16; g = (u, v) . green factors >> 15; each channel is
// y plus its term, saturated to 16 bits, then clamped to a byte.
struct IntegerForm {
    __m64 luma, blueRed, green;

    // luma word: F5 for the planar converters, F0 (the same lanes) for the
    // packed 4:2:2 row kernels.
    TLX_TARGET_MMX static IntegerForm of(const CoefSet& set, int lumaWord) {
        return {word(set.yuvToRgbFixed[lumaWord]), word(set.yuvToRgbFixed[1]),
                word(set.yuvToRgbFixed[2])};
    }

    TLX_TARGET_MMX ChromaTerms chroma(__m64 uv) const {
        return spreadChroma(_mm_mulhi_pi16(_mm_slli_pi16(uv, 3), blueRed),
                            _mm_srai_pi32(_mm_madd_pi16(uv, green), 15));
    }
    // lumaWords: Y0..Y3 as 16-bit lanes.
    TLX_TARGET_MMX RgbBytes pixels(__m64 lumaWords, const ChromaTerms& c) const {
        const __m64 y =
            _mm_mulhi_pi16(_mm_slli_pi16(_mm_sub_pi16(lumaWords, _mm_set1_pi16(16)), 2), luma);
        const __m64 b = _mm_adds_pi16(y, c.b), g = _mm_adds_pi16(y, c.g), r = _mm_adds_pi16(y, c.r);
        return {_mm_packs_pu16(b, b), _mm_packs_pu16(g, g), _mm_packs_pu16(r, r)};
    }
};

// Five-bit form: the same products with five more fractional bits taken from
// the unbiased words, each channel (y + term + 16) >> 5. Y below 16 is not
// clamped, so it darkens below black.
struct FiveBitForm {
    __m64 luma, blueRed, green;

    TLX_TARGET_MMX static FiveBitForm of(const CoefSet& set) {
        return {word(set.yuvToRgbFixed[0]), word(set.yuvToRgbFixed[3]), word(set.yuvToRgbFixed[4])};
    }

    TLX_TARGET_MMX ChromaTerms chroma(__m64 uv) const {
        return spreadChroma(_mm_mulhi_pi16(_mm_slli_pi16(uv, 8), blueRed),
                            _mm_srai_pi32(_mm_madd_pi16(uv, green), 10));
    }
    TLX_TARGET_MMX RgbBytes pixels(__m64 lumaWords, const ChromaTerms& c) const {
        const __m64 y =
            _mm_mulhi_pi16(_mm_slli_pi16(_mm_sub_pi16(lumaWords, _mm_set1_pi16(16)), 7), luma);
        const __m64 half = _mm_set1_pi16(16);
        const __m64 b = _mm_srai_pi16(_mm_adds_pi16(_mm_adds_pi16(y, c.b), half), 5);
        const __m64 g = _mm_srai_pi16(_mm_adds_pi16(_mm_adds_pi16(y, c.g), half), 5);
        const __m64 r = _mm_srai_pi16(_mm_adds_pi16(_mm_adds_pi16(y, c.r), half), 5);
        return {_mm_packs_pu16(b, b), _mm_packs_pu16(g, g), _mm_packs_pu16(r, r)};
    }
};

// Four pixels as B, G, R, A bytes; alpha in bytes 0..3.
TLX_TARGET_MMX inline void storeBgra(uint8_t* dst, const RgbBytes& p, __m64 alpha) {
    const __m64 bg = _mm_unpacklo_pi8(p.b, p.g);
    const __m64 ra = _mm_unpacklo_pi8(p.r, alpha);
    store64(dst, _mm_unpacklo_pi16(bg, ra));
    store64(dst + 8, _mm_unpackhi_pi16(bg, ra));
}

}  // namespace tlx::mmx
