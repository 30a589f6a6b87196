#include <emmintrin.h>

#include "kernels/simd/packed422_planar.h"
#include "kernels/simd/packed422_planar_steps.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx {

namespace simd {
namespace {

TLX_SIMD_INLINE __m128i loadu(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

TLX_SIMD_INLINE void storeu(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Pixels x to x + 63 of one Yuy2 line (128 bytes): the 64 luma bytes
// streamed where the line's stores stream, the 32 Cb and 32 Cr bytes with
// ordinary unaligned 16-byte stores.
template <class Stores>
TLX_SIMD_INLINE void yuy2Step64(const uint8_t* in, uint8_t* luma, uint8_t* cb, uint8_t* cr,
                                const Stores& stores) {
    __m128i cbWords[4], crWords[4];
    for (int i = 0; i < 4; ++i) {
        const __m128i a = loadu(in + 32 * i);
        const __m128i b = loadu(in + 32 * i + 16);
        const __m128i y = _mm_packus_epi16(lowByteWords(a), lowByteWords(b));
        stores.put(luma + 16 * i, y);
        // Cb Cr of pairs 0..7 as bytes, then each component as words.
        const __m128i c = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        cbWords[i] = lowByteWords(c);
        crWords[i] = _mm_srli_epi16(c, 8);
    }
    storeu(cb, _mm_packus_epi16(cbWords[0], cbWords[1]));
    storeu(cb + 16, _mm_packus_epi16(cbWords[2], cbWords[3]));
    storeu(cr, _mm_packus_epi16(crWords[0], crWords[1]));
    storeu(cr + 16, _mm_packus_epi16(crWords[2], crWords[3]));
}

template <bool Streamed>
__attribute__((target("sse2"))) void yuy2ToPlanar422Rows(const uint8_t* src,
                                                         uint8_t* const planes[4], int32_t width,
                                                         uint32_t lines, int32_t srcPitch,
                                                         const int32_t pitches[4]) {
    // Without the wide loops (a test seam) the 16-pixel steps take the whole
    // line, the reference the 64-pixel steps are compared with.
    const int32_t x1 = wideLoopsEnabled() ? groupEnd(width, 64) : 0;
    const int32_t x0 = groupEnd(width, 16);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        const RowPlanes row = rowPlanes(planes, pitches, y, y, 0);
        const LineStores<Streamed> stores(row.planes[0], size_t(x1));
        int32_t x = 0;
        for (; x < x1; x += 64)
            yuy2Step64(in + 2 * (ptrdiff_t)x, row.planes[0] + x, row.planes[1] + x / 2,
                       row.planes[2] + x / 2, stores);
        for (; x < x0; x += 16)
            step422<Yuy2Bytes, IntegerSse>(in + 2 * (ptrdiff_t)x, row.planes[0] + x,
                                           row.planes[1] + x / 2, row.planes[2] + x / 2);
        _mm_empty();
        if (x0 < width) twinLine422<Yuy2Bytes>(in, planes, pitches, y, x0, width);
    }
    _mm_sfence();
    _mm_empty();
}

// Planar 4:2:0 into packed 4:2:2: the chroma of line y / 2 beside the luma
// of line y, the components interleaved by byte unpacks.
struct UyvyOrder {
    static constexpr KernFromPlanarFn* twin = kernPlanar420ToUyvy;
    static TLX_SIMD_INLINE __m128i lo(__m128i chroma, __m128i luma) {
        return _mm_unpacklo_epi8(chroma, luma);
    }
    static TLX_SIMD_INLINE __m128i hi(__m128i chroma, __m128i luma) {
        return _mm_unpackhi_epi8(chroma, luma);
    }
};

struct Yuy2Order {
    static constexpr KernFromPlanarFn* twin = kernPlanar420ToYuy2;
    static TLX_SIMD_INLINE __m128i lo(__m128i chroma, __m128i luma) {
        return _mm_unpacklo_epi8(luma, chroma);
    }
    static TLX_SIMD_INLINE __m128i hi(__m128i chroma, __m128i luma) {
        return _mm_unpackhi_epi8(luma, chroma);
    }
};

// Pixels x to x + 31 of one line: 64 bytes with unaligned 16-byte stores.
template <class Order>
TLX_SIMD_INLINE void packLine32(const uint8_t* luma, __m128i chroma0, __m128i chroma1,
                                uint8_t* out) {
    const __m128i y0 = loadu(luma);
    const __m128i y1 = loadu(luma + 16);
    storeu(out, Order::lo(chroma0, y0));
    storeu(out + 16, Order::hi(chroma0, y0));
    storeu(out + 32, Order::lo(chroma1, y1));
    storeu(out + 48, Order::hi(chroma1, y1));
}

struct SourceRows {
    const uint8_t* luma0;
    const uint8_t* luma1;  // null for the last line of an odd count
    const uint8_t* cb;
    const uint8_t* cr;
};

// The line's end (under 32 pixels) through the twin as one line of its own.
template <class Order>
void twinLineEnd(const uint8_t* luma, const SourceRows& r, uint8_t* out, int32_t x0, int32_t width,
                 const int32_t pitches[4]) {
    const uint8_t* const planes[4] = {luma + x0, r.cb + x0 / 2, r.cr + x0 / 2, nullptr};
    Order::twin(planes, out + 2 * (ptrdiff_t)x0, width - x0, 1, pitches, 0);
}

// Prefetched: the non-temporal prefetches of a call that streams; for a frame
// the caches hold they only cost.
template <class Order, bool Prefetched>
__attribute__((target("sse2"))) void planar420ToPackedRows(const uint8_t* const planes[4],
                                                           uint8_t* dst, int32_t width,
                                                           uint32_t lines, const int32_t pitches[4],
                                                           int32_t dstPitch) {
    const int32_t x0 = groupEnd(width, 32);
    for (uint32_t y = 0; y < lines; y += 2) {
        // Both lines of the pair share chroma line y / 2; an odd count's last
        // line is converted alone.
        const bool pair = lines - y >= 2;
        SourceRows r{planes[0] + byteRowOffset(y, pitches[0]), nullptr,
                     planes[1] + byteRowOffset(y / 2, pitches[1]),
                     planes[2] + byteRowOffset(y / 2, pitches[2])};
        uint8_t* out0 = dst + byteRowOffset(y, dstPitch);
        uint8_t* out1 = nullptr;
        if (pair) {
            r.luma1 = r.luma0 + pitches[0];
            out1 = out0 + dstPitch;
        }
        for (int32_t x = 0; x < x0; x += 32) {
            if constexpr (Prefetched) {
                _mm_prefetch(prefetchAddress(r.luma0 + x, 64), _MM_HINT_NTA);
                _mm_prefetch(prefetchAddress(r.cb + x / 2, 64), _MM_HINT_NTA);
                _mm_prefetch(prefetchAddress(r.cr + x / 2, 64), _MM_HINT_NTA);
            }
            const __m128i cb = loadu(r.cb + x / 2);
            const __m128i cr = loadu(r.cr + x / 2);
            const __m128i c0 = _mm_unpacklo_epi8(cb, cr);
            const __m128i c1 = _mm_unpackhi_epi8(cb, cr);
            packLine32<Order>(r.luma0 + x, c0, c1, out0 + 2 * (ptrdiff_t)x);
            if (pair) {
                if constexpr (Prefetched)
                    _mm_prefetch(prefetchAddress(r.luma1 + x, 64), _MM_HINT_NTA);
                packLine32<Order>(r.luma1 + x, c0, c1, out1 + 2 * (ptrdiff_t)x);
            }
        }
        if (x0 < width) {
            twinLineEnd<Order>(r.luma0, r, out0, x0, width, pitches);
            if (pair) twinLineEnd<Order>(r.luma1, r, out1, x0, width, pitches);
        }
    }
}

}  // namespace
}  // namespace simd

void kernYuy2ToPlanar422Sse2(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                             int32_t lines, int32_t srcPitch, const int32_t dstPitches[4]) {
    simd::byStores([&](auto streamed) {
        simd::yuy2ToPlanar422Rows<decltype(streamed)::value>(
            src, dstPlanes, width, simd::countOf(lines), srcPitch, dstPitches);
    });
}

void kernPlanar420ToUyvySse2(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                             int32_t lines, const int32_t srcPitches[4], int32_t dstPitch) {
    simd::byStores([&](auto streamed) {
        simd::planar420ToPackedRows<simd::UyvyOrder, decltype(streamed)::value>(
            srcPlanes, dst, width, simd::countOf(lines), srcPitches, dstPitch);
    });
}

void kernPlanar420ToYuy2Sse2(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                             int32_t lines, const int32_t srcPitches[4], int32_t dstPitch) {
    simd::byStores([&](auto streamed) {
        simd::planar420ToPackedRows<simd::Yuy2Order, decltype(streamed)::value>(
            srcPlanes, dst, width, simd::countOf(lines), srcPitches, dstPitch);
    });
}

}  // namespace tlx
