#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "kernels/repack_oracle.h"
#include "kernels/simd/repack422.h"

namespace tlx::test {
namespace {

// One kernel on one case with one flag byte, held to its oracle.
struct Repack {
    const char* name;
    std::function<void(const KernelCase& c, Rng& rng, uint8_t flag)> check;
};

// Every plane at any pitch, also one that is not a multiple of 8 bytes: each
// line lies exactly one pitch after the one before.
const Repack kRepacks[] = {
    {"Uyvy to Block422",
     [](const KernelCase& c, Rng& rng, uint8_t flag) {
         const int32_t w = c.width, l = c.lines;
         checkKernel(
             c, rng, {uyvyBytes(w, l)}, {bytePlane(w, l), bytePlane(w, l)},
             [&](const Images& in, Images& out) { refUyvyToBlock422(in, out, w, l); },
             [&](TestPicture& s, TestPicture& d) {
                 kernUyvyToBlock422Mmx(s.plane(0), d.planes(), w, l, s.pitch(0), d.pitches(), flag);
             });
     }},
    {"Block422 to Uyvy",
     [](const KernelCase& c, Rng& rng, uint8_t flag) {
         const int32_t w = c.width, l = c.lines;
         checkKernel(
             c, rng, {bytePlane(w, l), bytePlane(w, l)}, {uyvyBytes(w, l)},
             [&](const Images& in, Images& out) { refBlock422ToUyvy(in, out, w, l); },
             [&](TestPicture& s, TestPicture& d) {
                 kernBlock422ToUyvyMmx(s.srcPlanes(), d.plane(0), w, l, s.pitches(), d.pitch(0),
                                       flag);
             });
     }},
    {"Planar422 to Uyvy",
     [](const KernelCase& c, Rng& rng, uint8_t flag) {
         const int32_t w = c.width, l = c.lines;
         checkKernel(
             c, rng, {bytePlane(w, l), chroma422Plane(w, l), chroma422Plane(w, l)},
             {uyvyBytes(w, l)},
             [&](const Images& in, Images& out) { refPlanar422ToUyvy(in, out, w, l); },
             [&](TestPicture& s, TestPicture& d) {
                 kernPlanar422ToUyvyMmx(s.srcPlanes(), d.plane(0), w, l, s.pitches(), d.pitch(0),
                                        flag);
             });
     }},
    {"Uyvy and Yuy2 swapped",
     [](const KernelCase& c, Rng& rng, uint8_t flag) {
         const int32_t w = c.width, l = c.lines;
         checkKernel(
             c, rng, {uyvyBytes(w, l)}, {uyvyBytes(w, l)},
             [&](const Images& in, Images& out) { refSwapPairBytes(in, out, w, l); },
             [&](TestPicture& s, TestPicture& d) {
                 kernUyvyToYuy2Mmx(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), 0x33,
                                   flag);
             });
     }},
};

void checkRepack(const Repack& r) {
    SCOPED_TRACE(r.name);
    for (uint8_t flag : flagValues()) {
        SCOPED_TRACE("useMmxExt " + std::to_string(flag));
        forEachKernelCase([&](const KernelCase& c, Rng& rng) { r.check(c, rng, flag); });
        if (::testing::Test::HasFailure()) return;
    }
}

// Whole groups of 16 pixels; the rest of each line keeps its bytes.
TEST(SimdRepack422, PlanarKernelsConvertWholeGroupsAtExactPitches) {
    for (int i = 0; i < 3; ++i) checkRepack(kRepacks[i]);
}

TEST(SimdRepack422, SwapWritesEveryPairWordOfTheLine) { checkRepack(kRepacks[3]); }

// YUY2 to UYVY with an odd width: the last pair word, whose Cr belongs to the
// line's last pixel, is swapped whole; swapping back gives the line again.
TEST(SimdRepack422, OddWidthYuy2GetsItsLastChroma) {
    const uint8_t yuy2[] = {10, 20, 11, 21, 12, 22, 13, 23};  // Y0 Cb Y1 Cr, Y2 Cb Y3 Cr
    for (uint8_t flag : {0, 1}) {
        uint8_t uyvy[8], again[8];
        std::memset(uyvy, 0xEE, sizeof uyvy);
        kernUyvyToYuy2Mmx(yuy2, uyvy, 3, 1, 8, 8, 255, flag);
        const uint8_t want[] = {20, 10, 21, 11, 22, 12, 23, 13};
        EXPECT_EQ(0, std::memcmp(uyvy, want, 8)) << "useMmxExt " << int(flag);
        kernUyvyToYuy2Mmx(uyvy, again, 3, 1, 8, 8, 255, flag);
        EXPECT_EQ(0, std::memcmp(again, yuy2, 8));
    }
}

}  // namespace
}  // namespace tlx::test
