#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernels/simd/row_copies.h"
#include "kernels/simd_packed422_oracle.h"

namespace tlx::test {
namespace {

using CopyCall = std::function<void(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t)>;

struct CopyVersion {
    const char* name;
    CopyCall call;
};

std::vector<CopyVersion> copyVersions() {
    std::vector<CopyVersion> v;
    for (uint8_t flag : flagValues())
        for (uint8_t stream : {uint8_t(0), uint8_t(1)})
            v.push_back({flag == 0 ? (stream ? "Mmx plain, stream 1" : "Mmx plain, stream 0")
                         : stream  ? "Mmx integer-SSE, streamed"
                                   : "Mmx integer-SSE, cached",
                         [flag, stream](const uint8_t* s, uint8_t* d, int32_t n, int32_t l,
                                        int32_t sp, int32_t dp) {
                             kernCopyRows32Mmx(s, d, n, l, sp, dp, flag, stream);
                         }});
    v.push_back({"StreamMmx", kernCopyRows32StreamMmx});
    v.push_back({"StreamDupMmx", kernCopyRows32StreamDupMmx});
    v.push_back({"StreamSse2", kernCopyRows32StreamSse2});
    v.push_back({"StagedSse2", kernCopyRows32StagedSse2});
    return v;
}

// count units (4 x count bytes) of every line.
void refCopyUnits(const Image& in, Image& out, int32_t count, int32_t lines) {
    for (int32_t y = 0; y < lines; ++y)
        for (int32_t x = 0; x < 4 * count; ++x) out.at(x, y) = in.at(x, y);
}

void checkCopies(const std::vector<KernelCase>& cases, bool bytePitches, Rng& rng) {
    for (const CopyVersion& v : copyVersions()) {
        SCOPED_TRACE(v.name);
        forCases(cases, [&](const KernelCase& c) {
            const int32_t n = c.width, l = c.lines;
            const PlaneSpec plane =
                bytePitches ? PlaneSpec::bytes(4 * n, l) : PlaneSpec::units(n, l);
            checkKernel(
                c, rng, {plane}, {plane},
                [&](const Images& in, Images& out) { refCopyUnits(in[0], out[0], n, l); },
                [&](TestPicture& s, TestPicture& d) {
                    v.call(s.plane(0), d.plane(0), n, l, s.pitch(0), d.pitch(0));
                });
        });
    }
}

TEST(SimdRowCopies, CopyEveryUnitOfEachLine) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    checkCopies(kernelCases(rng), false, rng);
}

// Each line lies its own byte pitch after the last, also off the 4-byte grid.
TEST(SimdRowCopies, PitchesOffTheWordGrid) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    checkCopies(offGridPitchCases(), true, rng);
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
                        TestPicture src("source", {PlaneSpec::units(n, l)},
                                        Placement{false, Anchor::Start, srcOff, 8}, rng);
                        TestPicture dst("destination", {PlaneSpec::units(n, l)},
                                        Placement{false, Anchor::Start, dstOff, 8}, rng);
                        src.randomize(rng);
                        dst.randomize(rng);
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
    TestPicture pic("plane", {PlaneSpec::units(8, 2)}, Placement{}, rng);
    pic.randomize(rng);
    const Images before = pic.images();
    for (uint8_t flag : flagValues()) {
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
    const int32_t pitch = 20000, lines = 2;
    std::vector<uint8_t> memory(4 * 65536);
    for (int32_t n : {1, 2, 5, 6, 17, 1663, 1664, 1665, 1700, 4999})
        for (int32_t delta : {0, 4, 12, 508, 65536 - 8}) {
            SCOPED_TRACE(std::to_string(n) + " units, destination " + std::to_string(delta) +
                         " bytes past the alias");
            rng.fill(memory.data(), memory.size());
            const std::vector<uint8_t> before = memory;
            const uint8_t* src = memory.data() + 64;
            uint8_t* dst = memory.data() + 64 + 65536 + delta;
            kernCopyRows32StagedSse2(src, dst, n, lines, pitch, pitch);
            std::vector<uint8_t> want = before;
            for (int32_t y = 0; y < lines; ++y)
                std::memcpy(want.data() + (dst - memory.data()) + ptrdiff_t(y) * pitch,
                            before.data() + 64 + ptrdiff_t(y) * pitch, size_t(4) * n);
            ASSERT_TRUE(memory == want);
        }
}

TEST(SimdUyvyToUyvyGrey, KeepsTheLumaOnBothLoops) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const auto check = [&](const std::vector<KernelCase>& cases, bool bytePitches) {
        for (uint8_t flag : flagValues()) {
            SCOPED_TRACE("useMmxExt " + std::to_string(flag));
            forCases(cases, [&](const KernelCase& c) {
                const int32_t w = c.width, l = c.lines;
                const PlaneSpec plane =
                    bytePitches ? PlaneSpec::bytes(4 * ((w + 1) / 2), l) : packed422Plane(w, l);
                checkKernel(
                    c, rng, {plane}, {plane},
                    [&](const Images& in, Images& out) { refUyvyToUyvyGrey(in[0], out[0], w, l); },
                    [&](TestPicture& s, TestPicture& d) {
                        kernUyvyToUyvyGreyMmx(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0),
                                              flag);
                    });
            });
        }
    };
    check(kernelCases(rng), false);
    // Odd pitches advance each line by exactly the pitch.
    check(offGridPitchCases(), true);
}

}  // namespace
}  // namespace tlx::test
