// A prepared resampling of one plane size pair, and its run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filter_table.h"

namespace tlx::morfa {

struct PlaneSizes {
    int32_t srcWidth, srcHeight, dstWidth, dstHeight;
    bool operator==(const PlaneSizes& o) const {
        return srcWidth == o.srcWidth && srcHeight == o.srcHeight && dstWidth == o.dstWidth &&
               dstHeight == o.dstHeight;
    }
};

struct Plane {
    const uint8_t* top;  // the top line
    ptrdiff_t pitch;     // bytes from one line to the next below, negative bottom-up
};

struct Resampler {
    PlaneSizes sizes;
    Interpolation interpolation;
    FilterTable vertical;
    FilterTable horizontal;

    // Throws std::bad_alloc only.
    Resampler(const PlaneSizes& sizes, Interpolation interpolation);

    // Work space: sums is srcWidth entries, line srcWidth bytes (used only
    // when both axes change).
    void run(Plane src, uint8_t* dstTop, ptrdiff_t dstPitch, int32_t* sums, uint8_t* line) const;
};

// Output line y of a vertical pass over width samples (sums: width
// entries of work space): as the scalar loop computes it for every sample,
// and as Resampler::run computes it, in SSE2 steps of 16 samples on the
// x86-64 build. The two give the same bytes; the scalar one is kept for the
// test that holds them to it.
void verticalLineScalar(const FilterTable& table, Plane src, int32_t y, int32_t width,
                        int32_t* sums, uint8_t* out);
void verticalLineInSteps(const FilterTable& table, Plane src, int32_t y, int32_t width,
                         int32_t* sums, uint8_t* out);

}  // namespace tlx::morfa
