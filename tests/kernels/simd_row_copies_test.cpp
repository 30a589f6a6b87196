/*
 * Checks the row-copy kernels by comparing destination memory after a call with a prediction built
 * from a snapshot taken before it. Random bytes fill source and destination first, so a skipped or
 * misplaced unit is very likely to show as a mismatch. The MMX copy is tried over short widths,
 * pointer offsets and flags, then with a null plane on either side. The staged SSE2 copy runs
 * inside one large buffer, where the distance between the two pointers can be set exactly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernels/simd/row_copies.h"
#include "kernels/simd_packed422_oracle.h"

namespace tlx::test {
namespace {

// count units (4 x count bytes) of every line.
void refCopyUnits(const Image& in, Image& out, int32_t count, int32_t lines) {
    // Only the first 4 x count bytes of a line change in out; whatever else it held stays as the
    // caller left it.
    for (int32_t y = 0; y < lines; ++y)
        for (int32_t x = 0; x < 4 * count; ++x) out.at(x, y) = in.at(x, y);
}

// Every copy form of the MMX kernel (plain, and the integer-SSE forms for
// each pointer 0 or 4 bytes off an 8-byte boundary) moves the same units.
TEST(SimdRowCopies, MmxCopyForEveryFlagAndAlignment) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (int32_t n = 1; n <= 40; ++n)
        for (uint32_t srcOff : {0u, 4u})
            for (uint32_t dstOff : {0u, 4u})
                for (uint8_t flag : flagValues())
                    for (uint8_t stream : {uint8_t(0), uint8_t(1)}) {
                        SCOPED_TRACE(std::to_string(n) + " units, offsets " +
                                     std::to_string(srcOff) + "/" + std::to_string(dstOff) +
                                     ", useMmxExt " + std::to_string(flag) + ", stream " +
                                     std::to_string(stream));
                        const int32_t l = 3;
                        TestPicture src("source", {PlaneGeometry::units(n, l)},
                                        Placement{false, Anchor::Start, srcOff, 8}, rng);
                        TestPicture dst("destination", {PlaneGeometry::units(n, l)},
                                        Placement{false, Anchor::Start, dstOff, 8}, rng);
                        src.randomize(rng);
                        dst.randomize(rng);
                        // The snapshot has to come after randomize and before the kernel call,
                        // since the expected picture is the old destination with the copied units
                        // laid over it.
                        Images want = dst.images();
                        refCopyUnits(src.images()[0], want[0], n, l);
                        ASSERT_TRUE(checkedCall(
                            [&] {
                                kernCopyRows32Mmx(src.plane(0), dst.plane(0), n, l, src.pitch(0),
                                                  dst.pitch(0), flag, stream);
                            },
                            {&src, &dst}));
                        ASSERT_TRUE(dst.matches(want));
                    }
}

TEST(SimdRowCopies, MmxCopyOfANullPlaneDoesNothing) {
    Rng rng = Rng::forTest();
    TestPicture pic("plane", {PlaneGeometry::units(8, 2)}, Placement{}, rng);
    pic.randomize(rng);
    const Images before = pic.images();
    for (uint8_t flag : flagValues()) {
        // The null side gets pitch 32, the exact size of a line of 8 units.
        kernCopyRows32Mmx(nullptr, pic.plane(0), 8, 2, 32, pic.pitch(0), flag, 1);
        kernCopyRows32Mmx(pic.plane(0), nullptr, 8, 2, pic.pitch(0), 32, flag, 1);
    }
    EXPECT_TRUE(pic.matches(before));
}

// Lines whose addresses alias in their low 16 bits go through the staged
// copy's scratch line, unless they are longer than it: those take the
// streaming copy, and nothing past the scratch is touched.
TEST(SimdRowCopies, StagedCopyOfAliasingLinesOfEveryLength) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    // The longest line, 4999 units, is 19996 bytes and so fits the pitch. The source then ends at
    // byte 40060, below the destination's lowest start at 65600, so the two never overlap.
    const int32_t pitch = 20000, lines = 2;
    std::vector<uint8_t> memory(4 * 65536);
    for (int32_t n : {1, 2, 5, 6, 17, 1663, 1664, 1665, 1700, 4999})
        for (int32_t delta : {0, 4, 12, 508, 65536 - 8}) {
            SCOPED_TRACE(std::to_string(n) + " units, destination " + std::to_string(delta) +
                         " bytes past the alias");
            rng.fill(memory.data(), memory.size());
            const std::vector<uint8_t> before = memory;
            const uint8_t* src = memory.data() + 64;
            // The low 16 bits of the two addresses differ by delta, and the equal pitches keep
            // that true on the second line. Delta 65528 puts the destination 8 bytes short of the
            // next alias.
            uint8_t* dst = memory.data() + 64 + 65536 + delta;
            kernCopyRows32StagedSse2(src, dst, n, lines, pitch, pitch);
            std::vector<uint8_t> want = before;
            for (int32_t y = 0; y < lines; ++y)
                std::memcpy(want.data() + (dst - memory.data()) + ptrdiff_t(y) * pitch,
                            before.data() + 64 + ptrdiff_t(y) * pitch, size_t(4) * n);
            // Comparing the whole buffer also covers the source, the gaps between lines and the
            // bytes around both pictures.
            ASSERT_TRUE(memory == want);
        }
}

}  // namespace
}  // namespace tlx::test
