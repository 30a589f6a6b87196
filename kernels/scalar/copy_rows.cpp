/*
 * Copies or fills rows of bytes, merging them into one library call when the lines have no gaps.
 * Copies first try memcpy, allowed only when the address ranges of the two pictures are disjoint,
 * and fall back to memmove line by line. Pitches may be negative, so ranges are worked out from
 * the lowest line, not from the pointer passed in.
 */
#include "kernels/scalar/copy_rows.h"

#include <cstring>

#include "kernels/scalar/kernel_frame.h"

namespace tlx {

using scalar::byteRowOffset;
using scalar::countOf;

namespace {

// Half-open range, hi being one past the last byte. Integers are used because ordering pointers
// into different buffers is not defined by the language.
struct Span {
    uintptr_t lo, hi;
};

// The bytes from the first byte of the lowest line to the last of the highest.
Span spanOf(const uint8_t* p, size_t rowBytes, uint32_t lines, int32_t pitch) {
    // Needs lines >= 1, as 0 - 1 would wrap. With 3 lines, 80 row bytes and pitch -100, last is
    // -200 and the span runs from p - 200 to p + 80.
    const ptrdiff_t last = byteRowOffset(lines - 1, pitch);
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    const uintptr_t lo = last < 0 ? at - uintptr_t(-last) : at;
    const uintptr_t hi = (last < 0 ? at : at + uintptr_t(last)) + rowBytes;
    return {lo, hi};
}

}  // namespace

bool scalar::copyRowsByMemcpy(const uint8_t* src, uint8_t* dst, size_t rowBytes, uint32_t lines,
                              int32_t srcPitch, int32_t dstPitch) {
    // An empty copy counts as done; leaving here also keeps lines - 1 in spanOf from wrapping.
    if (rowBytes == 0 || lines == 0) return true;
    const Span s = spanOf(src, rowBytes, lines, srcPitch);
    const Span d = spanOf(dst, rowBytes, lines, dstPitch);
    // Spans include the padding between lines, so two pictures interleaved in one buffer are
    // refused even if no row bytes coincide. Spans that merely touch pass.
    if (s.lo < d.hi && d.lo < s.hi) return false;
    // Widened before negating, because the lowest int32_t has no positive counterpart.
    const size_t pitch = size_t(srcPitch < 0 ? -int64_t(srcPitch) : int64_t(srcPitch));
    // The signed pitches must match, not just their sizes: 80 against -80 would need the line
    // order reversed, which one block copy cannot do.
    if (lines == 1 || (srcPitch == dstPitch && pitch == rowBytes)) {
        // Bottom-up frames too: both spans start at their highest line.
        std::memcpy(reinterpret_cast<uint8_t*>(d.lo), reinterpret_cast<const uint8_t*>(s.lo),
                    size_t(s.hi - s.lo));
        return true;
    }
    for (uint32_t y = 0; y < lines; ++y)
        std::memcpy(dst + byteRowOffset(y, dstPitch), src + byteRowOffset(y, srcPitch), rowBytes);
    return true;
}

namespace {

void copyRows(const uint8_t* src, uint8_t* dst, size_t rowBytes, uint32_t lines, int32_t srcPitch,
              int32_t dstPitch) {
    if (rowBytes == 0) return;
    if (scalar::copyRowsByMemcpy(src, dst, rowBytes, lines, srcPitch, dstPitch)) return;
    // memmove: a copy onto the same picture must not be undefined.
    for (uint32_t y = 0; y < lines; ++y)
        std::memmove(dst + byteRowOffset(y, dstPitch), src + byteRowOffset(y, srcPitch), rowBytes);
}

}  // namespace

void kernCopyRows32(const uint8_t* src, uint8_t* dst, int32_t count, int32_t lines,
                    int32_t srcPitch, int32_t dstPitch) {
    // Widens before multiplying, so that on a 64-bit target a large count times 4 does not wrap.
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
    if (n == 0) return;
    const size_t pitch = size_t(dstPitch < 0 ? -int64_t(dstPitch) : int64_t(dstPitch));
    // Only the size of the pitch matters here, since every byte gets the same value and line order
    // has no effect.
    if (pitch == rowBytes) {
        // Lines without gaps: one fill from the lowest line.
        const Span d = spanOf(dst, rowBytes, n, dstPitch);
        std::memset(reinterpret_cast<uint8_t*>(d.lo), value, size_t(d.hi - d.lo));
        return;
    }
    // Padding between lines keeps its contents.
    for (uint32_t y = 0; y < n; ++y) std::memset(dst + byteRowOffset(y, dstPitch), value, rowBytes);
}

}  // namespace tlx
