// The full-width loops of the x86-64 build. There the compiler carries MMX
// code in SSE registers, half of each idle; a full-width step carries as many
// of the one-group step's groups per 128-bit register as fit, with the same
// arithmetic lane for lane, so the bytes are those of the one-group step. A
// kernel's body, written over its policy, takes its full-width step under
// PlainWide and IntegerSseWide and its one-group step under PlainMmx and
// IntegerSse; the 32-bit build has only the latter, its MMX loops as they
// were. There nothing calls the full-width steps' own helpers, so they are
// marked [[maybe_unused]].
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

#include "kernels/simd/call_settings.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx::simd {

#if defined(__x86_64__)
inline constexpr bool kWideLoops = true;
#else
inline constexpr bool kWideLoops = false;
#endif

TLX_SIMD_INLINE __m128i load128(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
TLX_SIMD_INLINE __m128i loadLow64(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
TLX_SIMD_INLINE void store128(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
TLX_SIMD_INLINE void storeLow64(uint8_t* p, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

// Four words, then the same four again: one coefficient row for two pixels.
TLX_SIMD_INLINE __m128i wordsTwice(const int16_t w[4]) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w));
    return _mm_unpacklo_epi64(v, v);
}

// [S(a0), S(a1), S(b0), S(b1)] from the pmaddwd results of four pixels, two
// in each register, each pixel's result its two 32-bit partial sums and S
// their sum.
TLX_SIMD_INLINE __m128i addPairSums(__m128i ma, __m128i mb) {
    const __m128 a = _mm_castsi128_ps(ma), b = _mm_castsi128_ps(mb);
    return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
}

// The low 16 bits of each 32-bit lane as a signed value (for packssdw).
TLX_SIMD_INLINE __m128i low16Signed(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }

// Pixels split into their even bytes (B, R) and their odd bytes (G, A), as
// words of registers of their own: pmaddwd with a coef row split the same
// way sums a pixel's four products in the pixel's own 32-bit lane, with no
// shuffle, the same integer as the lane sums of the pixel's four words.
struct SplitRow {
    __m128i even, odd;  // weights (w0, w2) and (w1, w3), four times each
};

TLX_SIMD_INLINE SplitRow splitRow(const int16_t w[4]) {
    const auto pair = [](int16_t lo, int16_t hi) {
        return _mm_set1_epi32(int32_t(uint32_t(uint16_t(lo)) | uint32_t(uint16_t(hi)) << 16));
    };
    return {pair(w[0], w[2]), pair(w[1], w[3])};
}

// Bytes 0 and 2, and bytes 1 and 3, of each of four pixels, as words.
TLX_SIMD_INLINE __m128i evenByteWords(__m128i q) {
    return _mm_and_si128(q, _mm_set1_epi16(0x00FF));
}
TLX_SIMD_INLINE __m128i oddByteWords(__m128i q) { return _mm_srli_epi16(q, 8); }

// S of each of four pixels (or pairs, or blocks), a 32-bit lane each.
TLX_SIMD_INLINE __m128i laneSums(__m128i even, __m128i odd, const SplitRow& row) {
    return _mm_add_epi32(_mm_madd_epi16(even, row.even), _mm_madd_epi16(odd, row.odd));
}

// The words of pixels 0 to 3 (v0) and 4 to 7 (v1), one 32-bit lane each,
// added in neighbouring pairs: pairs 0 to 3.
TLX_SIMD_INLINE __m128i neighbourSums(__m128i v0, __m128i v1) {
    const __m128 a = _mm_castsi128_ps(v0), b = _mm_castsi128_ps(v1);
    return _mm_add_epi16(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
}

// The plain copy at full width: its byte limits by saturating adds and
// subtracts, stores through the caches, no prefetch.
struct PlainWide {
    static constexpr bool kWide = true;
    static constexpr bool kIntegerSse = false;
    using Narrow = PlainMmx;
    using Stores = LineStores<false>;

    static TLX_SIMD_INLINE __m128i limit1To254(__m128i v) {
        const __m128i one = _mm_set1_epi8(1);
        v = _mm_subs_epu8(v, one);
        v = _mm_adds_epu8(v, one);
        v = _mm_adds_epu8(v, one);
        return _mm_subs_epu8(v, one);
    }
    static TLX_SIMD_INLINE __m128i clearByte3(__m128i v) {
        return _mm_and_si128(v, _mm_set1_epi32(0x00FFFFFF));
    }
    static TLX_SIMD_INLINE void prefetch(const char*) {}
    static TLX_SIMD_INLINE void fence() {}
};

// The integer-SSE copy at full width: byte minimum and maximum; where the
// call streams (IntegerSseWide<true>) streamed stores and prefetches, else
// (IntegerSseWide<false>) neither: for a frame the caches hold, both only
// cost.
template <bool Streamed>
struct IntegerSseWide {
    static constexpr bool kWide = true;
    static constexpr bool kIntegerSse = true;
    using Narrow = IntegerSse;
    using Stores = LineStores<Streamed>;

    static TLX_SIMD_INLINE __m128i limit1To254(__m128i v) {
        return _mm_min_epu8(_mm_max_epu8(v, _mm_set1_epi8(1)), _mm_set1_epi8(char(0xFE)));
    }
    static TLX_SIMD_INLINE __m128i clearByte3(__m128i v) {
        return _mm_srli_epi32(_mm_slli_epi32(v, 8), 8);
    }
    static TLX_SIMD_INLINE void prefetch(const char* p) {
        if constexpr (Streamed) _mm_prefetch(p, _MM_HINT_NTA);
    }
    static TLX_SIMD_INLINE void fence() {
        if constexpr (Streamed) _mm_sfence();
    }
};

// The stores of a loop copy's destination lines; the one-group loops keep
// their own, so theirs are never used.
template <class Ops, class = void>
struct StoresOf {
    using type = LineStores<false>;
};
template <class Ops>
struct StoresOf<Ops, std::void_t<typename Ops::Stores>> {
    using type = typename Ops::Stores;
};
template <class Ops>
using LineStoresOf = typename StoresOf<Ops>::type;

// The full-width line loop of the kernels over 32-bit pixels whose one-group
// loops take 8 pixels (integer SSE) or 2 (plain MMX): eight pixels per
// iteration in two registers, then four, then the plain copy's last two, so
// that each copy leaves its tail where its one-group loop does; every load of
// a step before its stores. four(q) converts the four pixels of q (its low
// two for the last two), tail(in, out, x0) the rest of the line. Lines step
// by whole 32-bit units of the pitches where WholeUnits.
template <class Ops, bool WholeUnits = false, class Four, class Tail>
TLX_SIMD_INLINE void forEachWidePixelLine(const uint8_t* src, uint8_t* dst, int32_t width,
                                          uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                          Four&& four, Tail&& tail) {
    const auto rowOffset = [](uint32_t y, int32_t pitch) {
        return WholeUnits ? scalar::unitRowOffset(y, pitch) : byteRowOffset(y, pitch);
    };
    const int32_t x0 = groupEnd(width, Ops::kIntegerSse ? 8 : 2);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + rowOffset(y, srcPitch);
        uint8_t* out = dst + rowOffset(y, dstPitch);
        const LineStoresOf<Ops> stores(out, 4 * size_t(x0));
        int32_t x = 0;
        for (; x0 - x >= 8; x += 8) {
            const uint8_t* p = in + 4 * (ptrdiff_t)x;
            Ops::prefetch(prefetchAddress(p, 32));
            const __m128i q0 = load128(p), q1 = load128(p + 16);
            stores.put(out + 4 * (ptrdiff_t)x, four(q0));
            stores.put(out + 4 * (ptrdiff_t)x + 16, four(q1));
        }
        for (; x0 - x >= 4; x += 4)
            stores.put(out + 4 * (ptrdiff_t)x, four(load128(in + 4 * (ptrdiff_t)x)));
        if (x < x0) storeLow64(out + 4 * (ptrdiff_t)x, four(loadLow64(in + 4 * (ptrdiff_t)x)));
        tail(in, out, x0);
    }
    Ops::fence();
}

template <class Kernel, class... A>
__attribute__((target("sse2"), noinline)) void plainWideCopy(const A&... a) {
    Kernel::template rows<PlainWide>(a...);
}

template <class Kernel, bool Streamed, class... A>
__attribute__((target("sse2"), noinline)) void integerSseWideCopy(const A&... a) {
    Kernel::template rows<IntegerSseWide<Streamed>>(a...);
}

// The integer-SSE copy at full width with this call's stores.
template <class Kernel, class... A>
inline void runIntegerSseWideCopy(const A&... a) {
    if (streamsThisCall())
        integerSseWideCopy<Kernel, true>(a...);
    else
        integerSseWideCopy<Kernel, false>(a...);
}

// runLoopCopy for a kernel whose body has a full-width step: the loop copy of
// the flag byte, at full width where the build has it.
template <class Kernel, class... A>
inline void runWideLoopCopy(uint8_t useMmxExt, const A&... a) {
    if constexpr (kWideLoops) {
        if (wideLoopsEnabled()) {
            if (useMmxExt)
                runIntegerSseWideCopy<Kernel>(a...);
            else
                plainWideCopy<Kernel>(a...);
            return;
        }
    }
    runLoopCopy<Kernel>(useMmxExt, a...);
}

// The integer-SSE copy alone (kernels whose flag 0 hands over to the twin),
// at full width where the build has it.
template <class Kernel, class... A>
inline void runIntegerSseCopy(const A&... a) {
    if constexpr (kWideLoops) {
        if (wideLoopsEnabled()) {
            runIntegerSseWideCopy<Kernel>(a...);
            return;
        }
    }
    integerSseCopy<Kernel>(a...);
}

}  // namespace tlx::simd
