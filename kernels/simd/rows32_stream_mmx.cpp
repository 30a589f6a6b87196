/*
 * Copies lines of 32-bit units with non-temporal 8-byte stores, going from eight-unit blocks to a
 * six-unit block to single units. The count stays signed, so zero or less fails every loop test
 * and only the fence and emms run.
 */
#include <mmintrin.h>
#include <xmmintrin.h>

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rows32_stream.h"
#include "kernels/simd/simd_frame.h"

namespace tlx {

namespace simd {
namespace {

using scalar::load32;
using scalar::store32;

__attribute__((target("sse"))) void copyRows(const uint8_t* src, uint8_t* dst, int32_t count,
                                             uint32_t lines, int32_t srcPitch, int32_t dstPitch) {
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        int32_t u = 0;
        for (; count - u >= 8; u += 8)
            for (int i = 0; i < 4; ++i)
                IntegerSse::store(out + 4 * (ptrdiff_t)u + 8 * i,
                                  load64(in + 4 * (ptrdiff_t)u + 8 * i));
        // At most seven units arrive here, so this runs once at most. With 14 units, u is 8: units
        // 8 to 13 are stored, u becomes 13, and the last loop writes unit 13 again with the same
        // value.
        for (; count - u >= 6; u += 5)
            for (int i = 0; i < 3; ++i)
                IntegerSse::store(out + 4 * (ptrdiff_t)u + 8 * i,
                                  load64(in + 4 * (ptrdiff_t)u + 8 * i));
        for (; u < count; ++u) store32(out + 4 * (ptrdiff_t)u, load32(in + 4 * (ptrdiff_t)u));
    }
    _mm_sfence();
    _mm_empty();
}

}  // namespace
}  // namespace simd

int32_t kernCopyRows32StreamEightsMmx(const uint8_t* src, uint8_t* dst, int32_t count,
                                      int32_t lines, int32_t srcPitch, int32_t dstPitch) {
    simd::copyRows(src, dst, count, simd::countOf(lines), srcPitch, dstPitch);
    return 0;
}

}  // namespace tlx
