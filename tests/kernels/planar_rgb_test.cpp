/*
 * Checks that the RGB24 and RGB32 to planar 4:2:0 kernels write the same planes whether they get
 * the matrix and offsets through pointers or in a block passed by value. Both forms convert one
 * random source into separate destinations. The by-pointer output serves as the expected one, so
 * the arithmetic itself is not judged here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kernels/oracle.h"
#include "kernels/scalar/planar_rgb.h"

namespace tlx::test {
namespace {

// Every kernel against its arithmetic, with the single-buffer forms, is in
// the registry (planar_rgb_registry.cpp, planar420_rgb32_registry.cpp,
// rgb_planar420_registry.cpp); here the by-value forms, which only read the
// block's doubles.

TEST(RgbToPlanar, ByValueFormsReadOnlyTheBlocksDoubles) {
    struct Block {
        int16_t words[64];  // stands for the fixed-point words, never read
        double matrix[4][4];
        double offsets[2][4];
    };
    Rng rng = Rng::forTest();
    const Matrix mx = rgbToYuvMatrix();
    Block block;
    // Random words, so that a kernel reading them would be likely to differ from the by-pointer
    // output.
    for (int16_t& v : block.words) v = int16_t(rng.next());
    std::memcpy(block.matrix, mx.m, sizeof mx.m);
    std::memcpy(block.offsets, mx.o, sizeof mx.o);
    for (bool rgb24 : {false, true}) {
        // Odd sizes leave a last column and a last line without a partner, so chroma shared by 2 x
        // 2 pixels meets incomplete blocks at both edges.
        const int32_t w = 9, l = 5;
        TestPicture src("source", {rgb24 ? rgb24Plane(w, l) : rgb32Plane(w, l)}, Placement{}, rng);
        TestPicture a("by pointer", {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
                      Placement{}, rng);
        TestPicture b("by value", {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
                      Placement{true}, rng);
        src.randomize(rng);
        if (rgb24) {
            kernRgb24ToPlanar420(src.plane(0), a.planes(), w, l, src.pitch(0), a.pitches(), mx.m,
                                 mx.o);
            kernRgb24ToPlanar420ByValue(src.plane(0), b.planes(), w, l, src.pitch(0), b.pitches(),
                                        block);
        } else {
            kernRgb32ToPlanar420(src.plane(0), a.planes(), w, l, src.pitch(0), a.pitches(), mx.m,
                                 mx.o);
            kernRgb32ToPlanar420ByValue(src.plane(0), b.planes(), w, l, src.pitch(0), b.pitches(),
                                        block);
        }
        EXPECT_TRUE(b.matches(a.images()));
    }
}

}  // namespace
}  // namespace tlx::test
