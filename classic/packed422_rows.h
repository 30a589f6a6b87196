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
void packPairs(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out, ptrdiff_t pairs) {
    for (ptrdiff_t k = 0; k < pairs; ++k) storePackedPair<Order>(out + 4 * k, y[2 * k], cb[k], y[2 * k + 1], cr[k]);
}

// `pairs` pixel pairs of 4:1:1: chroma k / 2 serves pairs k (four pixels per
// chroma sample).
template <PackedOrder Order>
void packPairs411(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out, ptrdiff_t pairs) {
    for (ptrdiff_t k = 0; k < pairs; ++k)
        storePackedPair<Order>(out + 4 * k, y[2 * k], cb[k / 2], y[2 * k + 1], cr[k / 2]);
}

}  // namespace tlx
