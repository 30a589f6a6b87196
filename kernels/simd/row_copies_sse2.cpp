#include <cstring>

#include "kernels/simd/row_copies.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx {

namespace simd {
namespace {

using scalar::load32;

// The units a step leaves: five at a time while six remain, then one by one.
TLX_SIMD_INLINE void copyRest(const uint8_t* s, uint8_t* d, uint32_t n) {
    for (; n >= 6; n -= 5, s += 20, d += 20) std::memcpy(d, s, 20);
    for (; n > 0; --n, s += 4, d += 4) std::memcpy(d, s, 4);
}

// 16 units per step; movntdq needs the 16-byte boundary, so a destination
// line off it streams through 8-byte stores instead of faulting.
__attribute__((target("sse2"))) void streamLine(const uint8_t* s, uint8_t* d, uint32_t n) {
    const bool aligned = alignedTo16(d);
    for (; n >= 16; n -= 16, s += 64, d += 64) {
        __m128i v[4];
        for (int i = 0; i < 4; ++i) v[i] = load16<false>(s + 16 * i);
        for (int i = 0; i < 4; ++i) {
            if (aligned)
                _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16 * i), v[i]);
            else
                streamUnaligned16(d + 16 * i, v[i]);
        }
    }
    copyRest(s, d, n);
}

// One unit streamed where its address allows movnti.
__attribute__((target("sse2"))) void streamUnit(uint8_t* d, const uint8_t* s) {
    if ((reinterpret_cast<uintptr_t>(d) & 3) == 0)
        _mm_stream_si32(reinterpret_cast<int*>(d), int32_t(load32(s)));
    else
        std::memcpy(d, s, 4);
}

// The staging scratch: a line is placed at its start, or 1536 bytes on when
// the start itself would alias the source; a line needs room for both.
constexpr uint32_t kScratchBytes = 8192;
constexpr uint32_t kScratchShift = 1536;
constexpr uint32_t kStagedLineBytes = kScratchBytes - kScratchShift;

// Addresses whose low 16 bits lie within 512 of each other, either way.
bool aliases(const void* a, const void* b) {
    const uint16_t d = uint16_t(reinterpret_cast<uintptr_t>(a) - reinterpret_cast<uintptr_t>(b));
    return d < 512 || d > 65536 - 512;
}

__attribute__((target("sse2"))) void stagedLine(const uint8_t* s, uint8_t* d, uint32_t n,
                                                uint8_t* scratch) {
    uint8_t* stage = aliases(scratch, s) ? scratch + kScratchShift : scratch;
    uint32_t i = 0;
    for (; n - i >= 4; i += 4)
        _mm_store_si128(reinterpret_cast<__m128i*>(stage + 4 * i), load16<false>(s + 4 * i));
    for (; i < n; ++i) std::memcpy(stage + 4 * i, s + 4 * i, 4);
    uint32_t j = 0;
    if ((reinterpret_cast<uintptr_t>(d) & 7) == 4) {
        streamUnit(d, stage);
        j = 1;
    }
    for (; n - j >= 2; j += 2) IntegerSse::store(d + 4 * j, load64(stage + 4 * j));
    if (j < n) streamUnit(d + 4 * j, stage + 4 * j);
}

template <bool Staged>
__attribute__((target("sse2"))) void copyRows(const uint8_t* src, uint8_t* dst, int32_t count,
                                              int32_t lines, int32_t srcPitch, int32_t dstPitch) {
    const uint32_t units = countOf(count), n = countOf(lines);
    if (units == 0) return;
    alignas(16) uint8_t scratch[Staged ? kScratchBytes : 16];
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* s = src + byteRowOffset(y, srcPitch);
        uint8_t* d = dst + byteRowOffset(y, dstPitch);
        if (Staged && units <= kStagedLineBytes / 4 && aliases(s, d))
            stagedLine(s, d, units, scratch);
        else
            streamLine(s, d, units);
    }
    _mm_sfence();
    _mm_empty();
}

}  // namespace
}  // namespace simd

void kernCopyRows32StreamSse2(const uint8_t* src, uint8_t* dst, int32_t count, int32_t lines,
                              int32_t srcPitch, int32_t dstPitch) {
    simd::copyRows<false>(src, dst, count, lines, srcPitch, dstPitch);
}

void kernCopyRows32StagedSse2(const uint8_t* src, uint8_t* dst, int32_t count, int32_t lines,
                              int32_t srcPitch, int32_t dstPitch) {
    simd::copyRows<true>(src, dst, count, lines, srcPitch, dstPitch);
}

}  // namespace tlx
