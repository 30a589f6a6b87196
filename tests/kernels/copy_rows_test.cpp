// The row copies take memcpy where the two sides do not meet, one call for a
// frame without gaps between its lines: frames packed tight (top-down and
// bottom-up), with gaps, and sides that meet (a picture copied onto itself
// or a line off), each against the line-by-line memmove the copies did;
// the byte fill likewise, one memset for lines without gaps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernels/scalar/copy_rows.h"
#include "kernels/simd/call_settings.h"
#include "kernels/simd/row_copies.h"

namespace tlx::test {
namespace {

struct CopyCase {
    const char* name;
    int32_t rowBytes, lines;
    int32_t srcPitch, dstPitch;
    ptrdiff_t srcAt, dstAt;  // first line's offsets in one shared buffer
};

// Row bytes are whole 32-bit units, so every case suits both kernels.
const CopyCase kCases[] = {
    {"tight", 64, 5, 64, 64, 0, 1024},
    {"tight bottom-up", 64, 5, -64, -64, 256, 1280},
    {"tight, one line", 20, 1, 20, 20, 0, 600},
    {"gaps", 36, 4, 52, 40, 0, 700},
    {"one side bottom-up", 36, 4, 40, -40, 0, 900},
    {"onto itself", 64, 5, 64, 64, 128, 128},
    {"a line down", 64, 5, 64, 64, 0, 64},
    {"a line up", 64, 5, 64, 64, 64, 0},
    {"half a line down", 64, 5, 64, 64, 0, 32},
    {"bottom-up a line up", 64, 5, -64, -64, 320, 256},
};

std::vector<uint8_t> pattern() {
    std::vector<uint8_t> b(2048);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 37 + i / 7);
    return b;
}

// The copies as they were: line after line, each by memmove.
std::vector<uint8_t> lineByLine(const CopyCase& c) {
    std::vector<uint8_t> b = pattern();
    for (int32_t y = 0; y < c.lines; ++y)
        std::memmove(b.data() + c.dstAt + ptrdiff_t(y) * c.dstPitch,
                     b.data() + c.srcAt + ptrdiff_t(y) * c.srcPitch, size_t(c.rowBytes));
    return b;
}

using CopyFn = void (*)(const uint8_t*, uint8_t*, const CopyCase&);

void copy8(const uint8_t* s, uint8_t* d, const CopyCase& c) {
    kernCopyRows8(s, d, c.rowBytes, c.lines, c.srcPitch, c.dstPitch);
}
void copy32(const uint8_t* s, uint8_t* d, const CopyCase& c) {
    kernCopyRows32(s, d, c.rowBytes / 4, c.lines, c.srcPitch, c.dstPitch);
}

TEST(CopyRows, MemcpyWhereTheSidesDoNotMeetGivesTheLineByLineBytes) {
    for (CopyFn fn : {copy8, copy32}) {
        for (const CopyCase& c : kCases) {
            SCOPED_TRACE(c.name);
            std::vector<uint8_t> b = pattern();
            fn(b.data() + c.srcAt, b.data() + c.dstAt, c);
            EXPECT_EQ(b, lineByLine(c));
        }
    }
}

// The fill of lines without gaps is one memset; every case's destination,
// against a fill line by line.
TEST(CopyRows, FillOfLinesWithoutGapsGivesTheLineByLineBytes) {
    for (const CopyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = pattern(), ref = pattern();
        for (int32_t y = 0; y < c.lines; ++y)
            std::memset(ref.data() + c.dstAt + ptrdiff_t(y) * c.dstPitch, 0xA7, size_t(c.rowBytes));
        kernFillRows8(b.data() + c.dstAt, c.rowBytes, c.lines, c.dstPitch, 0xA7);
        EXPECT_EQ(b, ref);
    }
}

// The 32-bit SIMD copy through the caches, against the copy it makes
// under the one-group test seam, on the frames whose sides do not meet.
TEST(CopyRows, SimdCopyThroughTheCachesByMemcpyGivesTheOneGroupBytes) {
    const simd::StreamingForCall cached(false);
    for (const CopyCase& c : kCases) {
        if (c.dstAt - c.srcAt < 512 && c.srcAt - c.dstAt < 512) continue;  // sides meet
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> ref = pattern(), b = pattern();
        simd::setWideLoopsForTests(false);
        kernCopyRows32StreamMmx(ref.data() + c.srcAt, ref.data() + c.dstAt, c.rowBytes / 4, c.lines,
                                c.srcPitch, c.dstPitch);
        simd::setWideLoopsForTests(true);
        kernCopyRows32StreamMmx(b.data() + c.srcAt, b.data() + c.dstAt, c.rowBytes / 4, c.lines,
                                c.srcPitch, c.dstPitch);
        EXPECT_EQ(b, ref);
        EXPECT_EQ(b, lineByLine(c));
    }
}

}  // namespace
}  // namespace tlx::test
