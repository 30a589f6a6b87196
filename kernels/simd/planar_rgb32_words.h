// The MMX arithmetic of the planar YUV to RGB32 kernels (4:2:0 progressive
// and interlaced, 4:1:1), on the block's words transposed: row 0 Cb, row 1
// Y, row 2 Cr, each over the outputs B, G, R, A. A sample becomes
// (s - 16) x 128 or (s - 128) x 128, each product is rounded down to 1/16
// (pmulhw), the post-offset words are added, the sum is shifted by 4 and
// saturated to 0..255, all additions wrapping in 16 bits. The chroma terms
// of a sample are formed once for every pixel it serves.
#pragma once

#include <mmintrin.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "kernels/kernel_coefs.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/wide_ops.h"

namespace tlx::simd {

struct PlanarRgbCoefs {
    __m64 cb, y, cr;  // coef rows 0, 1, 2: one input's weights for B, G, R, A
    __m64 post;       // postOffset, 1/16 sample
};

inline PlanarRgbCoefs planarRgbCoefs(const KernelCoefs& k) {
    return {loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2]),
            loadWords(k.postOffset)};
}

// Sample bytes as (b - bias) x 128: 128 x b minus 2048 (luma) or 16384
// (chroma).
TLX_SIMD_INLINE __m64 widenLow(__m64 q, __m64 bias) { return _mm_sub_pi16(widen128Low(q), bias); }

TLX_SIMD_INLINE __m64 widenHigh(__m64 q, __m64 bias) { return _mm_sub_pi16(widen128High(q), bias); }

TLX_SIMD_INLINE __m64 lumaBias() { return _mm_set1_pi16(2048); }
TLX_SIMD_INLINE __m64 chromaBias() { return _mm_set1_pi16(16384); }

// The eight luma words of 8 bytes: pixel p in word p % 4 of y[p / 4].
TLX_SIMD_INLINE void widenLuma8(const uint8_t* p, __m64 y[2]) {
    const __m64 q = load64(p);
    y[0] = widenLow(q, lumaBias());
    y[1] = widenHigh(q, lumaBias());
}

// The chroma terms of the sample in word k of cb and cr, for each output:
// H(cb, row 0) + H(cr, row 2) + post, H the upper half of the product.
template <class Ops, int k>
TLX_SIMD_INLINE __m64 chromaTerms(__m64 cb, __m64 cr, const PlanarRgbCoefs& c) {
    const __m64 b = Ops::template broadcastWord<k>(cb);
    const __m64 r = Ops::template broadcastWord<k>(cr);
    return _mm_add_pi16(_mm_add_pi16(_mm_mulhi_pi16(b, c.cb), _mm_mulhi_pi16(r, c.cr)), c.post);
}

// Pixels p and p + 1 (p even; pixel p in word p % 4 of y[p / 4]) with one
// sample's terms, 8 bytes: (H(y, row 1) + terms) >> 4, saturated.
template <class Ops, int p>
TLX_SIMD_INLINE __m64 pixelPair(const __m64* y, __m64 terms, const PlanarRgbCoefs& c) {
    const __m64 s0 =
        _mm_add_pi16(_mm_mulhi_pi16(Ops::template broadcastWord<p % 4>(y[p / 4]), c.y), terms);
    const __m64 s1 =
        _mm_add_pi16(_mm_mulhi_pi16(Ops::template broadcastWord<p % 4 + 1>(y[p / 4]), c.y), terms);
    return _mm_packs_pu16(_mm_srai_pi16(s0, 4), _mm_srai_pi16(s1, 4));
}

// ---------------------------------------------------------------------------
// 4:2:0 steps: 16 pixels of up to two lines that share one chroma line,
// chroma position i serving pixels 2i and 2i + 1.

// The samples of one step: luma of pixel p in word p % 4 of y[line][p / 4],
// chroma of position i in word i % 4 of cb[i / 4], cr[i / 4].
template <int Lines>
struct Samples420 {
    __m64 y[Lines][4];
    __m64 cb[2];
    __m64 cr[2];
};

// Null chroma lines read as neutral (128 gives the word 0).
template <int Lines>
TLX_SIMD_INLINE void loadSamples420(Samples420<Lines>& s, const uint8_t* const luma[Lines],
                                    const uint8_t* cb, const uint8_t* cr, int32_t x) {
    for (int l = 0; l < Lines; ++l) {
        widenLuma8(luma[l] + x, s.y[l]);
        widenLuma8(luma[l] + x + 8, s.y[l] + 2);
    }
    if (cb == nullptr) {
        s.cb[0] = s.cb[1] = s.cr[0] = s.cr[1] = _mm_setzero_si64();
        return;
    }
    const __m64 qb = load64(cb + x / 2);
    const __m64 qr = load64(cr + x / 2);
    s.cb[0] = widenLow(qb, chromaBias());
    s.cb[1] = widenHigh(qb, chromaBias());
    s.cr[0] = widenLow(qr, chromaBias());
    s.cr[1] = widenHigh(qr, chromaBias());
}

template <class Ops, int i, int Lines>
TLX_SIMD_INLINE __m64 chromaTerms420(const Samples420<Lines>& s, const PlanarRgbCoefs& c) {
    return chromaTerms<Ops, i % 4>(s.cb[i / 4], s.cr[i / 4], c);
}

// The step block by block: chroma position i, then its two pixels on each
// line, at byte 4 (x + 2i) of each output line.
template <class Ops, int Lines, int i>
TLX_SIMD_INLINE void store420Block(const Samples420<Lines>& s, uint8_t* const out[Lines], int32_t x,
                                   const PlanarRgbCoefs& c) {
    const __m64 terms = chromaTerms420<Ops, i>(s, c);
    for (int l = 0; l < Lines; ++l)
        Ops::store(out[l] + 4 * (ptrdiff_t)(x + 2 * i), pixelPair<Ops, 2 * i>(s.y[l], terms, c));
}

template <class Ops, int Lines, int... I>
TLX_SIMD_INLINE void store420Step(std::integer_sequence<int, I...>, const Samples420<Lines>& s,
                                  uint8_t* const out[Lines], int32_t x, const PlanarRgbCoefs& c) {
    (store420Block<Ops, Lines, I>(s, out, x, c), ...);
}

// ---------------------------------------------------------------------------
// The full-width form (x86-64): the same products output lane by output
// lane over eight samples per register instead of one pixel's four lanes per
// register, so no sample is broadcast; the lanes are interleaved into pixels
// at the end. Every sum is the same 16-bit sum of the same three products and
// the post-offset word.

struct PlanarRgbWide {
    __m128i k[3][4];  // k[c][j]: coef[c][j] in every word (c: Cb, Y, Cr; j: B, G, R, A)
    __m128i post[4];
    // Where column 3 is zero (every matrix the engine builds) each alpha
    // product is 0 and the alpha byte is the saturated post word >> 4.
    bool fixedAlpha;
    __m128i alpha;
    // Where alpha is fixed, luma weighs the same in B, G and R (every YCbCr
    // matrix) and lumaShortcutOf proves it for that weight: the one luma
    // product of the three from one multiply of the byte as it stands, its
    // offset added to the post words instead.
    bool lumaShortcut;
    __m128i lumaLow, lumaFactor;
    __m128i shortcutPost[3];
};

// H((b - 16) x 128, k) for every byte b as H((b - 128) x 256 + low, k / 2) +
// offset: the byte with its top bit flipped in the high byte of a word and
// `low` in its low byte, times half the weight. Where no low gives all 256
// products exactly, exact is false.
struct LumaShortcut {
    bool exact;
    uint8_t low;
    int16_t factor, offset;
};

inline int64_t floorDiv65536(int64_t v) { return v >= 0 ? v / 65536 : -((-v + 65535) / 65536); }

inline LumaShortcut findLumaShortcut(int16_t k) {
    if (k % 2 != 0) return {false, 0, 0, 0};
    const int64_t factor = k / 2;
    for (int64_t low = 0; low < 256; ++low) {
        const int64_t offset =
            floorDiv65536(-2048 * int64_t{k}) - floorDiv65536(-32768 * factor + low * factor);
        bool every = true;
        for (int64_t b = 0; b < 256 && every; ++b)
            every = floorDiv65536(((b - 128) * 256 + low) * factor) + offset ==
                    floorDiv65536((b - 16) * 128 * int64_t{k});
        if (every)
            return {true, uint8_t(low), int16_t(factor), int16_t(uint16_t(uint64_t(offset)))};
    }
    return {false, 0, 0, 0};
}

// findLumaShortcut for the weight of the last call: a conversion's slices
// and frames ask for one weight again and again.
inline LumaShortcut lumaShortcutOf(int16_t k) {
    static std::atomic<uint64_t> last{0};  // weight, result, and bit 63 when set
    const uint64_t seen = last.load(std::memory_order_relaxed);
    if ((seen >> 63) != 0 && int16_t(uint16_t(seen)) == k) {
        const bool exact = ((seen >> 62) & 1) != 0;
        return {exact, uint8_t(seen >> 16), int16_t(uint16_t(seen >> 24)),
                int16_t(uint16_t(seen >> 40))};
    }
    const LumaShortcut s = findLumaShortcut(k);
    last.store(uint64_t{1} << 63 | uint64_t{s.exact} << 62 | uint64_t(uint16_t(s.offset)) << 40 |
                   uint64_t(uint16_t(s.factor)) << 24 | uint64_t{s.low} << 16 | uint16_t(k),
               std::memory_order_relaxed);
    return s;
}

TLX_SIMD_INLINE PlanarRgbWide planarRgbWide(const KernelCoefs& k) {
    PlanarRgbWide w;
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 4; ++j) w.k[c][j] = _mm_set1_epi16(k.coef[c][j]);
    for (int j = 0; j < 4; ++j) w.post[j] = _mm_set1_epi16(k.postOffset[j]);
    w.fixedAlpha = k.coef[0][3] == 0 && k.coef[1][3] == 0 && k.coef[2][3] == 0;
    const __m128i a = _mm_srai_epi16(w.post[3], 4);
    w.alpha = _mm_packus_epi16(a, a);
    const int16_t luma = k.coef[1][0];
    w.lumaShortcut = false;
    if (w.fixedAlpha && k.coef[1][1] == luma && k.coef[1][2] == luma) {
        const LumaShortcut s = lumaShortcutOf(luma);
        w.lumaShortcut = s.exact;
        w.lumaLow = _mm_set1_epi8(char(s.low));
        w.lumaFactor = _mm_set1_epi16(s.factor);
        for (int j = 0; j < 3; ++j)
            w.shortcutPost[j] = _mm_add_epi16(w.post[j], _mm_set1_epi16(s.offset));
    }
    return w;
}

// Eight bytes at the bottom of q, or its top eight, as (b - bias) x 128.
TLX_SIMD_INLINE __m128i widenLow(__m128i q, __m128i bias) {
    return _mm_sub_epi16(_mm_srli_epi16(_mm_unpacklo_epi8(_mm_setzero_si128(), q), 1), bias);
}
TLX_SIMD_INLINE __m128i widenHigh(__m128i q, __m128i bias) {
    return _mm_sub_epi16(_mm_srli_epi16(_mm_unpackhi_epi8(_mm_setzero_si128(), q), 1), bias);
}

// The chroma terms of eight chroma samples (words), output lane by lane.
template <bool FixedAlpha, bool Shortcut = false>
TLX_SIMD_INLINE void chromaTermsWide(__m128i cb, __m128i cr, const PlanarRgbWide& w,
                                     __m128i terms[4]) {
    const __m128i* post = Shortcut ? w.shortcutPost : w.post;
    for (int j = 0; j < (FixedAlpha ? 3 : 4); ++j)
        terms[j] = _mm_add_epi16(
            _mm_add_epi16(_mm_mulhi_epi16(cb, w.k[0][j]), _mm_mulhi_epi16(cr, w.k[2][j])), post[j]);
}

// The terms of the eight 4:2:0 chroma positions at x / 2, each repeated for
// its two pixels: tp[j][0] for pixels 0..7, tp[j][1] for 8..15. Null chroma
// lines read as neutral.
template <bool FixedAlpha, bool Shortcut = false>
TLX_SIMD_INLINE void chromaTermsWide420(const uint8_t* cb, const uint8_t* cr, int32_t x,
                                        const PlanarRgbWide& w, __m128i tp[4][2]) {
    const __m128i bias = _mm_set1_epi16(16384);
    const __m128i zero = _mm_setzero_si128();
    const __m128i b = cb ? widenLow(loadLow64(cb + x / 2), bias) : zero;
    const __m128i r = cr ? widenLow(loadLow64(cr + x / 2), bias) : zero;
    __m128i t[4];
    chromaTermsWide<FixedAlpha, Shortcut>(b, r, w, t);
    for (int j = 0; j < (FixedAlpha ? 3 : 4); ++j) {
        tp[j][0] = _mm_unpacklo_epi16(t[j], t[j]);
        tp[j][1] = _mm_unpackhi_epi16(t[j], t[j]);
    }
}

// Sixteen pixels (64 bytes at out) from 16 luma bytes and each pixel's
// terms (pixels 0..7 in tp[j][0], 8..15 in tp[j][1]).
template <bool FixedAlpha, bool Shortcut = false, class Stores>
TLX_SIMD_INLINE void storePixels16(const uint8_t* luma, const __m128i tp[4][2], uint8_t* out,
                                   const Stores& stores, const PlanarRgbWide& w) {
    const __m128i bias = _mm_set1_epi16(2048);
    const __m128i q = load128(luma);
    __m128i lane[4];  // the sixteen bytes of output lane j, in pixel order
    lane[3] = w.alpha;
    // x >> 4 as the high word of x * 2^12: the same floor, on the multipliers
    // rather than the shifter, which the unpacks and packs keep busy.
    const __m128i sixteenth = _mm_set1_epi16(1 << 12);
    if constexpr (Shortcut) {
        // Terms made with the shortcut's post words (Shortcut needs FixedAlpha).
        const __m128i flipped = _mm_xor_si128(q, _mm_set1_epi8(char(0x80)));
        const __m128i product[2] = {
            _mm_mulhi_epi16(_mm_unpacklo_epi8(w.lumaLow, flipped), w.lumaFactor),
            _mm_mulhi_epi16(_mm_unpackhi_epi8(w.lumaLow, flipped), w.lumaFactor)};
        for (int j = 0; j < 3; ++j) {
            __m128i words[2];
            for (int h = 0; h < 2; ++h)
                words[h] = _mm_mulhi_epi16(_mm_add_epi16(product[h], tp[j][h]), sixteenth);
            lane[j] = _mm_packus_epi16(words[0], words[1]);
        }
    } else {
        const __m128i y[2] = {widenLow(q, bias), widenHigh(q, bias)};
        for (int j = 0; j < (FixedAlpha ? 3 : 4); ++j) {
            __m128i words[2];
            for (int h = 0; h < 2; ++h)
                words[h] = _mm_mulhi_epi16(
                    _mm_add_epi16(_mm_mulhi_epi16(y[h], w.k[1][j]), tp[j][h]), sixteenth);
            lane[j] = _mm_packus_epi16(words[0], words[1]);
        }
    }
    const __m128i bgLo = _mm_unpacklo_epi8(lane[0], lane[1]);
    const __m128i bgHi = _mm_unpackhi_epi8(lane[0], lane[1]);
    const __m128i raLo = _mm_unpacklo_epi8(lane[2], lane[3]);
    const __m128i raHi = _mm_unpackhi_epi8(lane[2], lane[3]);
    stores.put(out, _mm_unpacklo_epi16(bgLo, raLo));
    stores.put(out + 16, _mm_unpackhi_epi16(bgLo, raLo));
    stores.put(out + 32, _mm_unpacklo_epi16(bgHi, raHi));
    stores.put(out + 48, _mm_unpackhi_epi16(bgHi, raHi));
}

}  // namespace tlx::simd
