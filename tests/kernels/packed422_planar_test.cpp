#include <gtest/gtest.h>

#include "kernels/oracle.h"
#include "kernels/scalar/packed422_planar.h"

namespace tlx::test {
namespace {

using Images = std::array<Image, 4>;

// Every kernel against its arithmetic, with the single-buffer forms and the
// SIMD versions, is in the registry (packed422_planar_registry.cpp,
// repack422_registry.cpp); here a round trip.

TEST(Block422, RoundTripRestoresWholeGroups) {
    Rng rng = Rng::forTest();
    const int32_t w = 32, l = 3;
    TestPicture block("block", {bytePlane(w, l), bytePlane(w, l), PlaneGeometry::alias(1)},
                      Placement{}, rng);
    TestPicture uyvy("uyvy", {packed422Plane(w, l)}, Placement{true}, rng);
    TestPicture back("back", {bytePlane(w, l), bytePlane(w, l), PlaneGeometry::alias(1)},
                     Placement{}, rng);
    block.randomize(rng);
    kernBlock422ToUyvy(block.srcPlanes(), uyvy.plane(0), w, l, block.pitches(), uyvy.pitch(0));
    kernUyvyToBlock422(uyvy.plane(0), back.planes(), w, l, uyvy.pitch(0), back.pitches());
    EXPECT_TRUE(back.matches(block.images()));
}

}  // namespace
}  // namespace tlx::test
