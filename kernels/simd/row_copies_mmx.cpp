/*
 * Copies lines of 32-bit units between two buffers, with one loop chosen per call: 16-byte moves
 * where the wide loops are built in and enabled, otherwise MMX or integer-SSE moves. Each loop
 * finds a line's start from its index and byte pitch, runs large steps while enough units remain,
 * and leaves the remainder to copyRest. Streaming copies fence once after the last line, and those
 * working in MMX registers finish with emms so that x87 code can follow.
 */
#include <cstring>
#include <type_traits>

#include "kernels/scalar/copy_rows.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/row_copies.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

using scalar::load32;

// The units a step leaves: five at a time while six remain, then one by one.
TLX_SIMD_INLINE void copyRest(const uint8_t* s, uint8_t* d, uint32_t n) {
    // Testing for six means a five-unit move leaves at least one unit for the second loop: 13
    // units go as 5, 5 and three singles.
    for (; n >= 6; n -= 5, s += 20, d += 20) std::memcpy(d, s, 20);
    for (; n > 0; --n, s += 4, d += 4) std::memcpy(d, s, 4);
}

__attribute__((target("mmx"))) void copyPlain(const uint8_t* src, uint8_t* dst, uint32_t count,
                                              uint32_t lines, int32_t srcPitch, int32_t dstPitch) {
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* s = src + byteRowOffset(y, srcPitch);
        uint8_t* d = dst + byteRowOffset(y, dstPitch);
        uint32_t n = count;
        // A step needs 12 units, so it leaves at least four for the pair loop: 20 units take two
        // steps and two pairs, 11 take five pairs and a single.
        for (; n >= 12; n -= 8, s += 32, d += 32) {
            const __m64 a = load64(s), b = load64(s + 8), c = load64(s + 16), e = load64(s + 24);
            store64(d, a);
            store64(d + 8, b);
            store64(d + 16, c);
            store64(d + 24, e);
        }
        for (; n >= 2; n -= 2, s += 8, d += 8) store64(d, load64(s));
        copyRest(s, d, n);
    }
    _mm_empty();
}

// The integer-SSE copy's stores: non-temporal, or ordinary ones.
struct StreamStores {
    static TLX_SIMD_INLINE void store(uint8_t* p, __m64 v) { IntegerSse::store(p, v); }
};
struct CachedStores {
    static TLX_SIMD_INLINE void store(uint8_t* p, __m64 v) { store64(p, v); }
};

// Both pointers on 8-byte boundaries: 16 units per step.
template <class Stores>
TLX_SIMD_INLINE void copyAligned(const uint8_t* s, uint8_t* d, uint32_t n) {
    for (; n >= 16; n -= 16, s += 64, d += 64) {
        IntegerSse::prefetch(prefetchAddress(s, 32));
        IntegerSse::prefetch(prefetchAddress(s, 64));
        __m64 q[8];
        for (int i = 0; i < 8; ++i) q[i] = load64(s + 8 * i);
        for (int i = 0; i < 8; ++i) Stores::store(d + 8 * i, q[i]);
    }
    copyRest(s, d, n);
}

// The destination on an 8-byte boundary, the source 4 bytes off: each store
// joins the unit carried from the last load with the first unit of the next
// aligned load, so a step of 8 units reads the unit after it.
template <class Stores>
TLX_SIMD_INLINE void copyRealigned(const uint8_t* s, uint8_t* d, uint32_t n) {
    // The test for nine also guards the carry's first load: a one-unit line whose unit the caller
    // has already copied arrives with n at 0, and loading here would read past it.
    if (n >= 9) {
        __m64 carry = _mm_cvtsi32_si64(int32_t(load32(s)));
        for (; n >= 9; n -= 8, s += 32, d += 32) {
            IntegerSse::prefetch(prefetchAddress(s, 32));
            for (int i = 0; i < 4; ++i) {
                // For units u0 to u8 the loads bring u1 u2, then u3 u4 and so on, while the stores
                // write u0 u1 up to u6 u7; u8 stays in carry as the next step's first unit.
                const __m64 next = load64(s + 4 + 8 * i);
                Stores::store(d + 8 * i, _mm_unpacklo_pi32(carry, next));
                carry = _mm_srli_si64(next, 32);
            }
        }
    }
    copyRest(s, d, n);
}

template <class Stores>
__attribute__((target("sse"))) void copyIntegerSse(const uint8_t* src, uint8_t* dst, uint32_t count,
                                                   uint32_t lines, int32_t srcPitch,
                                                   int32_t dstPitch) {
    // Alignment is judged once, from the first line. A pitch that is not a multiple of 8 can put
    // later lines off the boundary, which costs speed but not correctness, since MMX moves accept
    // any address.
    const bool srcAligned = (reinterpret_cast<uintptr_t>(src) & 7) == 0;
    const bool dstAligned = (reinterpret_cast<uintptr_t>(dst) & 7) == 0;
    // A first unit copied alone puts a 4-off pointer on the boundary.
    const bool firstAlone = !dstAligned;
    // The lone first unit moves both pointers by 4, so their difference stays. Both 4 off become
    // aligned together; with only the destination off, the source ends up 4 off and needs the
    // carry.
    const bool realign = srcAligned != dstAligned;
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* s = src + byteRowOffset(y, srcPitch);
        uint8_t* d = dst + byteRowOffset(y, dstPitch);
        uint32_t n = count;
        if (firstAlone) {
            std::memcpy(d, s, 4);
            s += 4;
            d += 4;
            // Needs a count of at least 1, which kernCopyRows32Mmx ensures by returning early;
            // from 0 this would wrap to a huge unsigned count.
            --n;
        }
        if (realign)
            copyRealigned<Stores>(s, d, n);
        else
            copyAligned<Stores>(s, d, n);
    }
    // Non-temporal stores are weakly ordered, so the fence puts them ahead of any later store; the
    // cached variant needs none.
    if constexpr (std::is_same_v<Stores, StreamStores>) _mm_sfence();
    _mm_empty();
}

__attribute__((target("sse"))) void copyStreamed(const uint8_t* src, uint8_t* dst, int32_t count,
                                                 int32_t lines, int32_t srcPitch,
                                                 int32_t dstPitch) {
    const uint32_t units = countOf(count), n = countOf(lines);
    if (units == 0) return;
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* s = src + byteRowOffset(y, srcPitch);
        uint8_t* d = dst + byteRowOffset(y, dstPitch);
        uint32_t m = units;
        for (; m >= 16; m -= 16, s += 64, d += 64) {
            __m64 q[8];
            for (int i = 0; i < 8; ++i) q[i] = load64(s + 8 * i);
            for (int i = 0; i < 8; ++i) IntegerSse::store(d + 8 * i, q[i]);
        }
        copyRest(s, d, m);
    }
    _mm_sfence();
    _mm_empty();
}

// The copies at full width (x86-64): 16 units per step in four registers.
// A streamed line first copies the units before its first 16-byte boundary
// through the caches, so the rest can stream whatever the line's start.
template <bool Streamed>
__attribute__((target("sse2"))) void copyWide(const uint8_t* src, uint8_t* dst, uint32_t count,
                                              uint32_t lines, int32_t srcPitch, int32_t dstPitch) {
    // Through the caches the bytes are a plain copy: memcpy's wider moves,
    // one call for a frame without gaps.
    if constexpr (!Streamed) {
        if (scalar::copyRowsByMemcpy(src, dst, 4 * size_t(count), lines, srcPitch, dstPitch))
            return;
    }
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* s = src + byteRowOffset(y, srcPitch);
        uint8_t* d = dst + byteRowOffset(y, dstPitch);
        uint32_t n = count;
        if constexpr (Streamed) {
            const uintptr_t at = reinterpret_cast<uintptr_t>(d);
            if ((at & 3) == 0) {
                // A line starting 4 bytes past a boundary gives (16 - 4) / 4 = 3 units, and one on
                // it gives 0 through the outer mask. The minimum with n keeps a two-unit line from
                // being overrun. Starts off the 4-byte grid skip this, as whole units cannot reach
                // the boundary.
                const uint32_t head = uint32_t((16 - (at & 15)) & 15) / 4;
                const uint32_t m = head < n ? head : n;
                copyRest(s, d, m);
                s += 4 * m;
                d += 4 * m;
                n -= m;
            }
        }
        // Built only after the head is copied, so that it is given the advanced start and the
        // bytes still to write.
        const LineStores<Streamed> stores(d, 4 * size_t(n));
        for (; n >= 16; n -= 16, s += 64, d += 64) {
            __m128i q[4];
            for (int i = 0; i < 4; ++i) q[i] = load128(s + 16 * i);
            for (int i = 0; i < 4; ++i) stores.put(d + 16 * i, q[i]);
        }
        for (; n >= 4; n -= 4, s += 16, d += 16) stores.put(d, load128(s));
        copyRest(s, d, n);
    }
    if constexpr (Streamed) _mm_sfence();
}

// Turns the run-time flag into a template argument once per call, outside the loops. Its calls sit
// in if constexpr branches, so nothing uses it where kWideLoops is false.
[[maybe_unused]] void copyWideStores(const uint8_t* src, uint8_t* dst, uint32_t count,
                                     uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                     bool stream) {
    if (stream)
        copyWide<true>(src, dst, count, lines, srcPitch, dstPitch);
    else
        copyWide<false>(src, dst, count, lines, srcPitch, dstPitch);
}

}  // namespace
}  // namespace simd

void kernCopyRows32Mmx(const uint8_t* src, uint8_t* dst, int32_t count, int32_t lines,
                       int32_t srcPitch, int32_t dstPitch, uint8_t useMmxExt, uint8_t stream) {
    using namespace simd;
    const uint32_t units = countOf(count), n = countOf(lines);
    if (units == 0 || n == 0 || src == nullptr || dst == nullptr) return;
    if constexpr (kWideLoops) {
        if (wideLoopsEnabled()) {
            // Streaming needs both flags and streamsThisCall; as in the narrow branches below,
            // stream has no effect while useMmxExt is 0.
            copyWideStores(src, dst, units, n, srcPitch, dstPitch,
                           useMmxExt != 0 && stream != 0 && streamsThisCall());
            return;
        }
    }
    if (useMmxExt == 0)
        copyPlain(src, dst, units, n, srcPitch, dstPitch);
    else if (stream != 0)
        copyIntegerSse<StreamStores>(src, dst, units, n, srcPitch, dstPitch);
    else
        copyIntegerSse<CachedStores>(src, dst, units, n, srcPitch, dstPitch);
}

namespace simd {
namespace {

void copyRows32Streaming(const uint8_t* src, uint8_t* dst, int32_t count, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch) {
    if constexpr (kWideLoops) {
        if (wideLoopsEnabled()) {
            copyWideStores(src, dst, countOf(count), countOf(lines), srcPitch, dstPitch,
                           streamsThisCall());
            return;
        }
    }
    // This path streams its 16-unit steps without consulting streamsThisCall, and needs a
    // processor with the integer-SSE instructions because nothing here tests for them.
    copyStreamed(src, dst, count, lines, srcPitch, dstPitch);
}

}  // namespace
}  // namespace simd

void kernCopyRows32StreamMmx(const uint8_t* src, uint8_t* dst, int32_t count, int32_t lines,
                             int32_t srcPitch, int32_t dstPitch) {
    simd::copyRows32Streaming(src, dst, count, lines, srcPitch, dstPitch);
}

void kernCopyRows32StreamDupMmx(const uint8_t* src, uint8_t* dst, int32_t count, int32_t lines,
                                int32_t srcPitch, int32_t dstPitch) {
    simd::copyRows32Streaming(src, dst, count, lines, srcPitch, dstPitch);
}

}  // namespace tlx
