// Building blocks of the MMX loops. A kernel with two loop copies writes its
// body once over a policy (PlainMmx or IntegerSse) and instantiates it inside
// two functions, each compiled for its own instruction set; the policies'
// operations give the same bytes, so the copies agree byte for byte.
//
// Loads and stores go through memcpy: MMX moves need no alignment, and the
// compiler then knows exactly which bytes are touched.
#pragma once

#include <mmintrin.h>
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#define TLX_SIMD_INLINE inline __attribute__((always_inline))

namespace tlx::simd {

TLX_SIMD_INLINE __m64 load64(const uint8_t* p) {
    __m64 v;
    std::memcpy(&v, p, 8);
    return v;
}

TLX_SIMD_INLINE void store64(uint8_t* p, __m64 v) { std::memcpy(p, &v, 8); }

TLX_SIMD_INLINE __m64 loadWords(const int16_t w[4]) {
    __m64 v;
    std::memcpy(&v, w, 8);
    return v;
}

// A prefetch never faults, so its address may lie past the plane; it is
// formed as an integer so that no out-of-object pointer is ever made.
TLX_SIMD_INLINE const char* prefetchAddress(const uint8_t* p, ptrdiff_t ahead) {
    return reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + uintptr_t(ahead));
}

// [S(a), S(b)] from the pmaddwd results of two pixels, where each result
// holds (w0 k0 + w1 k1, w2 k2 + w3 k3) and S is their 32-bit sum.
TLX_SIMD_INLINE __m64 addPairSums(__m64 ma, __m64 mb) {
    return _mm_add_pi32(_mm_unpacklo_pi32(ma, mb), _mm_unpackhi_pi32(ma, mb));
}

// The low or high four bytes of q as the words 128 x b: each byte in the
// upper half of its word, shifted down by one.
TLX_SIMD_INLINE __m64 widen128Low(__m64 q) {
    return _mm_srli_pi16(_mm_unpacklo_pi8(_mm_setzero_si64(), q), 1);
}
TLX_SIMD_INLINE __m64 widen128High(__m64 q) {
    return _mm_srli_pi16(_mm_unpackhi_pi8(_mm_setzero_si64(), q), 1);
}

// Keeps the low 16 bits of each 32-bit lane as a signed value, so that a
// following packssdw passes them on unchanged.
TLX_SIMD_INLINE __m64 low16Signed(__m64 v) { return _mm_srai_pi32(_mm_slli_pi32(v, 16), 16); }

// Plain MMX: byte limits by saturating adds and subtracts, ordinary stores,
// broadcasts by unpacking, no prefetch.
struct PlainMmx {
    static constexpr bool kWide = false;

    // psubusb 1, paddusb 1, paddusb 1, psubusb 1: min(254, max(1, v)).
    static TLX_SIMD_INLINE __m64 limit1To254(__m64 v) {
        const __m64 one = _mm_set1_pi8(1);
        v = _mm_subs_pu8(v, one);
        v = _mm_adds_pu8(v, one);
        v = _mm_adds_pu8(v, one);
        return _mm_subs_pu8(v, one);
    }

    // Word k of w in all four words.
    template <int k>
    static TLX_SIMD_INLINE __m64 broadcastWord(__m64 w) {
        const __m64 pairs = k < 2 ? _mm_unpacklo_pi16(w, w) : _mm_unpackhi_pi16(w, w);
        return (k & 1) ? _mm_unpackhi_pi32(pairs, pairs) : _mm_unpacklo_pi32(pairs, pairs);
    }

    // Clears byte 3 of each 32-bit lane.
    static TLX_SIMD_INLINE __m64 clearByte3(__m64 v) {
        return _mm_and_si64(v, _mm_set_pi32(0x00FFFFFF, 0x00FFFFFF));
    }

    static TLX_SIMD_INLINE void store(uint8_t* p, __m64 v) { store64(p, v); }
    static TLX_SIMD_INLINE void prefetch(const char*) {}
    static TLX_SIMD_INLINE void fence() {}
};

// Integer SSE: pmaxub / pminub, pshufw, movntq and prefetchnta.
struct IntegerSse {
    static constexpr bool kWide = false;

    static TLX_SIMD_INLINE __m64 limit1To254(__m64 v) {
        return _mm_min_pu8(_mm_max_pu8(v, _mm_set1_pi8(1)), _mm_set1_pi8(char(0xFE)));
    }

    template <int k>
    static TLX_SIMD_INLINE __m64 broadcastWord(__m64 w) {
        return _mm_shuffle_pi16(w, k * 0x55);
    }

    static TLX_SIMD_INLINE __m64 clearByte3(__m64 v) {
        return _mm_srli_pi32(_mm_slli_pi32(v, 8), 8);
    }

    // Non-temporal: the destination bypasses the caches. movntq needs no
    // alignment.
    static TLX_SIMD_INLINE void store(uint8_t* p, __m64 v) {
        _mm_stream_pi(reinterpret_cast<__m64*>(p), v);
    }
    static TLX_SIMD_INLINE void prefetch(const char* p) { _mm_prefetch(p, _MM_HINT_NTA); }
    // Non-temporal stores are weakly ordered: fence them before the caller
    // (or another thread) reads the picture.
    static TLX_SIMD_INLINE void fence() { _mm_sfence(); }
};

// A kernel's two loop copies: Kernel::rows<Ops>(args...), which must be
// always inline, compiled into one function per instruction set; and the
// choice between them, made once per call from the flag byte (any non-zero
// value takes the integer-SSE copy).
template <class Kernel, class... A>
__attribute__((target("mmx"), noinline)) void plainMmxCopy(const A&... a) {
    Kernel::template rows<PlainMmx>(a...);
}

template <class Kernel, class... A>
__attribute__((target("sse"), noinline)) void integerSseCopy(const A&... a) {
    Kernel::template rows<IntegerSse>(a...);
}

template <class Kernel, class... A>
inline void runLoopCopy(uint8_t useMmxExt, const A&... a) {
    if (useMmxExt)
        integerSseCopy<Kernel>(a...);
    else
        plainMmxCopy<Kernel>(a...);
}

}  // namespace tlx::simd
