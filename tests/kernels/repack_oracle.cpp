#include "kernels/repack_oracle.h"

namespace tlx::test {

void refPackedToPlanar422(const Images& in, Images& out, bool yuy2, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x + 2 <= w; x += 2) {
            const Px p = packedAt(in[0], yuy2, x, y, w, l);
            out[0].at(x, y) = p[1];
            out[0].at(x + 1, y) = packedAt(in[0], yuy2, x + 1, y, w, l)[1];
            out[1].at(x / 2, y) = p[0];
            out[2].at(x / 2, y) = p[2];
        }
    }
}

void refPackedToPlanar420(const Images& in, Images& out, bool yuy2, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; y += 2) {
        for (int32_t x = 0; x + 2 <= w; x += 2) {
            for (int32_t i = 0; i < 4; ++i)
                if (y + i / 2 < l)
                    out[0].at(x + i % 2, y + i / 2) =
                        packedAt(in[0], yuy2, x + i % 2, y + i / 2, w, l)[1];
            const Px a = packedAt(in[0], yuy2, x + 1, y, w, l);
            const Px b = packedAt(in[0], yuy2, x + 1, y + 1, w, l);
            out[1].at(x / 2, y / 2) = uint8_t((a[0] + b[0]) / 2);
            out[2].at(x / 2, y / 2) = uint8_t((a[2] + b[2]) / 2);
        }
    }
}

void refPackedToPlanar420Interlaced(const Images& in, Images& out, bool yuy2, int32_t w,
                                    int32_t l) {
    // Every luma sample inside the picture is written.
    for (int32_t y = 0; y < l; ++y)
        for (int32_t x = 0; x < w; ++x) out[0].at(x, y) = packedAt(in[0], yuy2, x, y, w, l)[1];
    for (int32_t cl = 0; 2 * cl < l; ++cl) {
        const int32_t o = (cl / 2) * 4 + cl % 2;
        for (int32_t x = 0; x < w; x += 2) {
            const Px a = packedAt(in[0], yuy2, x + 1, o, w, l);
            const Px b = packedAt(in[0], yuy2, x + 1, o + 2, w, l);
            out[1].at(x / 2, cl) = uint8_t((a[0] + b[0]) / 2);
            out[2].at(x / 2, cl) = uint8_t((a[2] + b[2]) / 2);
        }
    }
}

void refPlanar420ToPacked(const Images& in, Images& out, bool yuy2, int32_t w, int32_t l) {
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; x += 2) {
            const bool pair = x + 1 < w;
            setPackedChroma(out[0], yuy2, x, y, pair ? in[1].at(x / 2, y / 2) : uint8_t(kChroma),
                            pair ? in[2].at(x / 2, y / 2) : uint8_t(kChroma));
            setPackedLuma(out[0], yuy2, x, y, in[0].at(x, y));
            if (pair) setPackedLuma(out[0], yuy2, x + 1, y, in[0].at(x + 1, y));
        }
    }
}

}  // namespace tlx::test
