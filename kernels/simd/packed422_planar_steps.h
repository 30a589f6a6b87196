// The MMX steps of the packed 4:2:2 to planar repackers, shared by the MMX
// kernels and the SSE2 kernel that finishes its lines with them, and the
// hand-overs of what the steps leave to the scalar twins.
#pragma once

#include <mmintrin.h>
#include <xmmintrin.h>

#include <cstring>
#include <type_traits>

#include "kernels/scalar/kernel_frame.h"
#include "kernels/scalar/packed422_planar.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/wide_ops.h"

namespace tlx::simd {

// The low byte of each word, by a mask: the full-width steps are bound by
// the vector shifts, so they shift only where a byte must move.
TLX_SIMD_INLINE __m128i lowByteWords(__m128i q) { return _mm_and_si128(q, _mm_set1_epi16(0x00FF)); }

// The truncating mean (a + b) >> 1 of each byte pair without widening, as
// its complement: the rounding-up average of the complements is
// 255 - ((a + b) >> 1). Moving and packing bytes commutes with complementing
// them, so the steps complement the chroma once, when they store it.
TLX_SIMD_INLINE __m128i complementedMeanBytes(__m128i a, __m128i b) {
    const __m128i ones = _mm_set1_epi8(-1);
    return _mm_avg_epu8(_mm_xor_si128(a, ones), _mm_xor_si128(b, ones));
}

// Byte layouts of a pair word; each quadword holds two pair words (four
// pixels). lumaWords gives Y0 Y1 Y2 Y3, chromaWords Cb0 Cr0 Cb1 Cr1.
struct UyvyBytes {
    static constexpr KernToPlanarFn* twin422 = kernUyvyToPlanar422;
    static constexpr KernToPlanarFn* twin420 = kernUyvyToPlanar420;
    static TLX_SIMD_INLINE __m64 lumaWords(__m64 q) { return _mm_srli_pi16(q, 8); }
    static TLX_SIMD_INLINE __m64 chromaWords(__m64 q) {
        return _mm_and_si64(q, _mm_set1_pi16(0x00FF));
    }
    static TLX_SIMD_INLINE __m128i lumaWords(__m128i q) { return _mm_srli_epi16(q, 8); }
    static TLX_SIMD_INLINE __m128i chromaWords(__m128i q) { return lowByteWords(q); }
};

struct Yuy2Bytes {
    static constexpr KernToPlanarFn* twin422 = kernYuy2ToPlanar422;
    static constexpr KernToPlanarFn* twin420 = kernYuy2ToPlanar420;
    static TLX_SIMD_INLINE __m64 lumaWords(__m64 q) {
        return _mm_srli_pi16(_mm_slli_pi16(q, 8), 8);
    }
    static TLX_SIMD_INLINE __m64 chromaWords(__m64 q) { return _mm_srli_pi16(q, 8); }
    static TLX_SIMD_INLINE __m128i lumaWords(__m128i q) { return lowByteWords(q); }
    static TLX_SIMD_INLINE __m128i chromaWords(__m128i q) { return _mm_srli_epi16(q, 8); }
};

// (Cb0 Cr0 Cb1 Cr1), (Cb2 Cr2 Cb3 Cr3) into Cb0..Cb3 and Cr0..Cr3 as words:
// by a word shuffle in the integer-SSE copy, by packing and shifting in the
// plain one.
template <class Ops>
TLX_SIMD_INLINE void splitChroma(__m64 c, __m64 d, __m64& cb, __m64& cr) {
    if constexpr (std::is_same_v<Ops, IntegerSse>) {
        const __m64 cs = _mm_shuffle_pi16(c, _MM_SHUFFLE(3, 1, 2, 0));
        const __m64 ds = _mm_shuffle_pi16(d, _MM_SHUFFLE(3, 1, 2, 0));
        cb = _mm_unpacklo_pi32(cs, ds);
        cr = _mm_unpackhi_pi32(cs, ds);
    } else {
        const __m64 bytes = _mm_packs_pu16(c, d);
        cb = _mm_srli_pi16(_mm_slli_pi16(bytes, 8), 8);
        cr = _mm_srli_pi16(bytes, 8);
    }
}

// Pixels x to x + 15 of one line: 16 luma bytes, 8 Cb and 8 Cr bytes.
template <class Bytes, class Ops>
TLX_SIMD_INLINE void step422(const uint8_t* in, uint8_t* luma, uint8_t* cb, uint8_t* cr) {
    __m64 q[4];
    for (int i = 0; i < 4; ++i) q[i] = load64(in + 8 * i);
    store64(luma, _mm_packs_pu16(Bytes::lumaWords(q[0]), Bytes::lumaWords(q[1])));
    store64(luma + 8, _mm_packs_pu16(Bytes::lumaWords(q[2]), Bytes::lumaWords(q[3])));
    __m64 b0, r0, b1, r1;
    splitChroma<Ops>(Bytes::chromaWords(q[0]), Bytes::chromaWords(q[1]), b0, r0);
    splitChroma<Ops>(Bytes::chromaWords(q[2]), Bytes::chromaWords(q[3]), b1, r1);
    store64(cb, _mm_packs_pu16(b0, b1));
    store64(cr, _mm_packs_pu16(r0, r1));
}

// Pixels x to x + 15 of two lines: 16 luma bytes per line, and 8 Cb and 8 Cr
// bytes of the truncating mean of the two lines' chroma (words, no rounding).
template <class Bytes, class Ops>
TLX_SIMD_INLINE void step420(const uint8_t* in0, const uint8_t* in1, uint8_t* luma0, uint8_t* luma1,
                             uint8_t* cb, uint8_t* cr) {
    Ops::prefetch(prefetchAddress(in0, 32));
    Ops::prefetch(prefetchAddress(in1, 32));
    __m64 a[4], b[4], mean[4];
    for (int i = 0; i < 4; ++i) {
        a[i] = load64(in0 + 8 * i);
        b[i] = load64(in1 + 8 * i);
        mean[i] =
            _mm_srli_pi16(_mm_add_pi16(Bytes::chromaWords(a[i]), Bytes::chromaWords(b[i])), 1);
    }
    store64(luma0, _mm_packs_pu16(Bytes::lumaWords(a[0]), Bytes::lumaWords(a[1])));
    store64(luma0 + 8, _mm_packs_pu16(Bytes::lumaWords(a[2]), Bytes::lumaWords(a[3])));
    store64(luma1, _mm_packs_pu16(Bytes::lumaWords(b[0]), Bytes::lumaWords(b[1])));
    store64(luma1 + 8, _mm_packs_pu16(Bytes::lumaWords(b[2]), Bytes::lumaWords(b[3])));
    __m64 b0, r0, b1, r1;
    splitChroma<Ops>(mean[0], mean[1], b0, r0);
    splitChroma<Ops>(mean[2], mean[3], b1, r1);
    store64(cb, _mm_packs_pu16(b0, b1));
    store64(cr, _mm_packs_pu16(r0, r1));
}

// The full-width steps (x86-64): Groups (1 or 2) of the steps above, four
// pair words per register. The Cb and Cr words of pairs 0..7 of a group,
// (Cb, Cr) interleaved, come apart by packing and shifting, as in the plain
// copy.
// Complemented: the words hold 255 minus each chroma byte, the bytes stored
// are complemented back.
template <int Groups, bool Complemented = false>
TLX_SIMD_INLINE void storeChroma(const __m128i words[2][2], uint8_t* cb, uint8_t* cr) {
    const auto out = [](__m128i v) {
        return Complemented ? _mm_xor_si128(v, _mm_set1_epi8(-1)) : v;
    };
    __m128i cbWords[2], crWords[2];
    for (int g = 0; g < Groups; ++g) {
        const __m128i bytes = _mm_packus_epi16(words[g][0], words[g][1]);
        cbWords[g] = lowByteWords(bytes);
        crWords[g] = _mm_srli_epi16(bytes, 8);
    }
    if constexpr (Groups == 2) {
        store128(cb, out(_mm_packus_epi16(cbWords[0], cbWords[1])));
        store128(cr, out(_mm_packus_epi16(crWords[0], crWords[1])));
    } else {
        const __m128i both = out(_mm_packus_epi16(cbWords[0], crWords[0]));
        storeLow64(cb, both);
        storeLow64(cr, _mm_srli_si128(both, 8));
    }
}

template <class Bytes, int Groups>
TLX_SIMD_INLINE void step422Wide(const uint8_t* in, uint8_t* luma, uint8_t* cb, uint8_t* cr) {
    __m128i chroma[2][2];
    for (int g = 0; g < Groups; ++g) {
        const __m128i a = load128(in + 32 * g), b = load128(in + 32 * g + 16);
        store128(luma + 16 * g, _mm_packus_epi16(Bytes::lumaWords(a), Bytes::lumaWords(b)));
        chroma[g][0] = Bytes::chromaWords(a);
        chroma[g][1] = Bytes::chromaWords(b);
    }
    storeChroma<Groups>(chroma, cb, cr);
}

template <class Bytes, class Ops, int Groups>
TLX_SIMD_INLINE void step420Wide(const uint8_t* in0, const uint8_t* in1, uint8_t* luma0,
                                 uint8_t* luma1, uint8_t* cb, uint8_t* cr) {
    __m128i mean[2][2];
    for (int g = 0; g < Groups; ++g) {
        const uint8_t* p0 = in0 + 32 * g;
        const uint8_t* p1 = in1 + 32 * g;
        Ops::prefetch(prefetchAddress(p0, 32));
        Ops::prefetch(prefetchAddress(p1, 32));
        __m128i a[2], b[2];
        for (int i = 0; i < 2; ++i) {
            a[i] = load128(p0 + 16 * i);
            b[i] = load128(p1 + 16 * i);
            mean[g][i] = Bytes::chromaWords(complementedMeanBytes(a[i], b[i]));
        }
        store128(luma0 + 16 * g, _mm_packus_epi16(Bytes::lumaWords(a[0]), Bytes::lumaWords(a[1])));
        store128(luma1 + 16 * g, _mm_packus_epi16(Bytes::lumaWords(b[0]), Bytes::lumaWords(b[1])));
    }
    storeChroma<Groups, true>(mean, cb, cr);
}

// The rows of line y (luma and chroma line cy) from pixel x0 on, as the
// twins take a picture: plane array and pitches.
struct RowPlanes {
    uint8_t* planes[4];
};

inline RowPlanes rowPlanes(uint8_t* const planes[4], const int32_t pitches[4], uint32_t y,
                           uint32_t cy, int32_t x0) {
    return {{planes[0] + byteRowOffset(y, pitches[0]) + x0,
             planes[1] + byteRowOffset(cy, pitches[1]) + x0 / 2,
             planes[2] + byteRowOffset(cy, pitches[2]) + x0 / 2, nullptr}};
}

// One line of packed 4:2:2 from pixel x0 (even) on, through the twin as one
// line of its own: a single line never steps by the pitch.
template <class Bytes>
void twinLine422(const uint8_t* in, uint8_t* const planes[4], const int32_t pitches[4], uint32_t y,
                 int32_t x0, int32_t width) {
    Bytes::twin422(in + 2 * (ptrdiff_t)x0, rowPlanes(planes, pitches, y, y, x0).planes, width - x0,
                   1, 0, pitches);
}

// The end of a line pair from pixel x0 (even) on through the twin, 16 pixels
// at a time. The twin steps packed lines by whole 32-bit units of the pitch,
// the steps by the exact pitch: the pieces of both lines go through a copy
// of their own, so the second line is the one the steps read whatever the
// pitch. The twin's blocks are two pixels wide, so the pieces split
// between them.
template <class Bytes>
void twinPairEnd420(const uint8_t* in0, const uint8_t* in1, uint8_t* const planes[4],
                    const int32_t pitches[4], uint32_t y, int32_t x0, int32_t width) {
    constexpr int32_t kPixels = 16;
    constexpr int32_t kCopyPitch = 2 * kPixels;
    alignas(8) uint8_t pairs[2 * kCopyPitch] = {};
    for (int32_t x = x0; x < width; x += kPixels) {
        const int32_t n = width - x < kPixels ? width - x : kPixels;
        // The twin reads whole pairs only.
        const size_t bytes = size_t(n / 2) * 4;
        std::memcpy(pairs, in0 + 2 * (ptrdiff_t)x, bytes);
        std::memcpy(pairs + kCopyPitch, in1 + 2 * (ptrdiff_t)x, bytes);
        Bytes::twin420(pairs, rowPlanes(planes, pitches, y, y / 2, x).planes, n, 2, kCopyPitch,
                       pitches);
    }
}

// The whole picture as the twin converts it, for the kernels whose fast loop
// the flag switches off: the twin itself where the source's lines lie whole
// 32-bit units apart, as it steps them; else line by line (and line pair by
// line pair) at the exact pitch, as the steps would have read them.
template <class Bytes>
void twinPicture422(const uint8_t* src, uint8_t* const planes[4], int32_t width, int32_t lines,
                    int32_t srcPitch, const int32_t pitches[4]) {
    if (srcPitch % 4 == 0) {
        Bytes::twin422(src, planes, width, lines, srcPitch, pitches);
        return;
    }
    for (uint32_t y = 0; y < countOf(lines); ++y)
        twinLine422<Bytes>(src + byteRowOffset(y, srcPitch), planes, pitches, y, 0, width);
}

template <class Bytes>
void twinPicture420(const uint8_t* src, uint8_t* const planes[4], int32_t width, int32_t lines,
                    int32_t srcPitch, const int32_t pitches[4]) {
    if (srcPitch % 4 == 0) {
        Bytes::twin420(src, planes, width, lines, srcPitch, pitches);
        return;
    }
    const uint32_t n = countOf(lines);
    uint32_t y = 0;
    for (; n - y >= 2; y += 2) {
        const uint8_t* in0 = src + byteRowOffset(y, srcPitch);
        twinPairEnd420<Bytes>(in0, in0 + srcPitch, planes, pitches, y, 0, width);
    }
    if (y < n)
        Bytes::twin420(src + byteRowOffset(y, srcPitch),
                       rowPlanes(planes, pitches, y, y / 2, 0).planes, width, 1, srcPitch, pitches);
}

// Lines through the 16-pixel steps, one line per step, then each line's end
// through the twin.
template <class Bytes, class Ops>
TLX_SIMD_INLINE void rows422(const uint8_t* src, uint8_t* const planes[4], int32_t width,
                             uint32_t lines, int32_t srcPitch, const int32_t pitches[4]) {
    const int32_t x0 = groupEnd(width, 16);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        const RowPlanes row = rowPlanes(planes, pitches, y, y, 0);
        if constexpr (Ops::kWide) {
            // Whole pairs of groups, then the last odd group alone: the
            // group count known at compile time keeps the step in registers.
            int32_t x = 0;
            for (; x0 - x >= 32; x += 32)
                step422Wide<Bytes, 2>(in + 2 * (ptrdiff_t)x, row.planes[0] + x,
                                      row.planes[1] + x / 2, row.planes[2] + x / 2);
            if (x < x0)
                step422Wide<Bytes, 1>(in + 2 * (ptrdiff_t)x, row.planes[0] + x,
                                      row.planes[1] + x / 2, row.planes[2] + x / 2);
        } else {
            for (int32_t x = 0; x < x0; x += 16)
                step422<Bytes, Ops>(in + 2 * (ptrdiff_t)x, row.planes[0] + x, row.planes[1] + x / 2,
                                    row.planes[2] + x / 2);
        }
        _mm_empty();
        if (x0 < width) twinLine422<Bytes>(in, planes, pitches, y, x0, width);
    }
    _mm_empty();
}

// Line pairs through the 16-pixel steps, each pair's end through the twin;
// the last line of an odd count has no partner inside the picture and goes
// to the twin whole, which reads nothing below it.
template <class Bytes, class Ops>
TLX_SIMD_INLINE void rows420(const uint8_t* src, uint8_t* const planes[4], int32_t width,
                             uint32_t lines, int32_t srcPitch, const int32_t pitches[4]) {
    const int32_t x0 = groupEnd(width, 16);
    uint32_t y = 0;
    for (; lines - y >= 2; y += 2) {
        const uint8_t* in0 = src + byteRowOffset(y, srcPitch);
        const uint8_t* in1 = in0 + srcPitch;
        uint8_t* luma0 = planes[0] + byteRowOffset(y, pitches[0]);
        uint8_t* luma1 = luma0 + pitches[0];
        uint8_t* cb = planes[1] + byteRowOffset(y / 2, pitches[1]);
        uint8_t* cr = planes[2] + byteRowOffset(y / 2, pitches[2]);
        if constexpr (Ops::kWide) {
            int32_t x = 0;
            for (; x0 - x >= 32; x += 32)
                step420Wide<Bytes, Ops, 2>(in0 + 2 * (ptrdiff_t)x, in1 + 2 * (ptrdiff_t)x,
                                           luma0 + x, luma1 + x, cb + x / 2, cr + x / 2);
            if (x < x0)
                step420Wide<Bytes, Ops, 1>(in0 + 2 * (ptrdiff_t)x, in1 + 2 * (ptrdiff_t)x,
                                           luma0 + x, luma1 + x, cb + x / 2, cr + x / 2);
        } else {
            for (int32_t x = 0; x < x0; x += 16)
                step420<Bytes, Ops>(in0 + 2 * (ptrdiff_t)x, in1 + 2 * (ptrdiff_t)x, luma0 + x,
                                    luma1 + x, cb + x / 2, cr + x / 2);
        }
        _mm_empty();
        if (x0 < width) twinPairEnd420<Bytes>(in0, in1, planes, pitches, y, x0, width);
    }
    if (y < lines)
        Bytes::twin420(src + byteRowOffset(y, srcPitch),
                       rowPlanes(planes, pitches, y, y / 2, 0).planes, width, 1, srcPitch, pitches);
    _mm_empty();
}

}  // namespace tlx::simd
