#include "kernels/scalar/copy_rows.h"

#include <cstring>

#include "kernels/scalar/kernel_frame.h"

namespace tlx {

using scalar::byteRowOffset;
using scalar::countOf;

namespace {

void copyRows(const uint8_t* src, uint8_t* dst, size_t rowBytes, uint32_t lines, int32_t srcPitch,
              int32_t dstPitch) {
    if (rowBytes == 0) return;
    // memmove: a copy onto the same picture must not be undefined.
    for (uint32_t y = 0; y < lines; ++y)
        std::memmove(dst + byteRowOffset(y, dstPitch), src + byteRowOffset(y, srcPitch), rowBytes);
}

}  // namespace

void kernCopyRows32(const uint8_t* src, uint8_t* dst, int32_t count, int32_t lines,
                    int32_t srcPitch, int32_t dstPitch) {
    copyRows(src, dst, size_t(countOf(count)) * 4, countOf(lines), srcPitch, dstPitch);
}

void kernCopyRows8(const uint8_t* src, uint8_t* dst, int32_t count, int32_t lines, int32_t srcPitch,
                   int32_t dstPitch) {
    copyRows(src, dst, countOf(count), countOf(lines), srcPitch, dstPitch);
}

void kernFillRows8(uint8_t* dst, int32_t count, int32_t lines, int32_t dstPitch, uint8_t value) {
    const size_t rowBytes = countOf(count);
    if (rowBytes == 0) return;
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) std::memset(dst + byteRowOffset(y, dstPitch), value, rowBytes);
}

}  // namespace tlx
