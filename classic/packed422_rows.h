// Row bodies shared by the converters into packed 4:2:2: one body over the
// two byte orders. Plain loops that the compiler vectorises (it versions them
// against overlapping rows).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tlx {

enum class PackedOrder {
    kYuy2,  // Y0 Cb Y1 Cr
    kUyvy,  // Cb Y0 Cr Y1
};

template <PackedOrder Order>
inline void storePackedPair(uint8_t* out, uint8_t y0, uint8_t cb, uint8_t y1, uint8_t cr) {
    if (Order == PackedOrder::kYuy2) {
        out[0] = y0;
        out[1] = cb;
        out[2] = y1;
        out[3] = cr;
    } else {
        out[0] = cb;
        out[1] = y0;
        out[2] = cr;
        out[3] = y1;
    }
}

// `pairs` pixel pairs: luma 2k and 2k + 1 with chroma k.
template <PackedOrder Order>
void packPairs(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
               ptrdiff_t pairs) {
    for (ptrdiff_t k = 0; k < pairs; ++k)
        storePackedPair<Order>(out + 4 * k, y[2 * k], cb[k], y[2 * k + 1], cr[k]);
}

// `groups` groups of 4 pixels of 4:1:1: one Cb and one Cr serve both pairs.
template <PackedOrder Order>
void packGroups411(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                   ptrdiff_t groups) {
    for (ptrdiff_t g = 0; g < groups; ++g) {
        storePackedPair<Order>(out + 8 * g, y[4 * g], cb[g], y[4 * g + 1], cr[g]);
        storePackedPair<Order>(out + 8 * g + 4, y[4 * g + 2], cb[g], y[4 * g + 3], cr[g]);
    }
}

}  // namespace tlx
