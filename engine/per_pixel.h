// The per-pixel converter (ConversionPath 6, and the last stage of path 5):
// any two 8-bit EngineFormat codes, one pixel at a time, through a full-range
// RGB intermediate. No fast path: it is the engine's general fall-back and a
// second reference for the kernels. The operations below are its pieces,
// each choosing its case by the code (codes outside 0..32 have no layout).
#pragma once

#include <cstdint>

#include "engine/colour_matrix.h"

namespace tlx {

// One pixel's components. Preset before every read and every conversion of
// the intermediate: R = G = B = 0, A = 255, Y = 16, Cr = Cb = 128; a layout
// sets only the components it has.
struct PixelComponents {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
    uint8_t y = 16;
    uint8_t cr = 128;
    uint8_t cb = 128;
};

// The code's matrix into the intermediate (source) or out of it
// (destination), offsets in 8-bit sample units. Only the destination's
// post-offsets carry the half step that makes its truncation round, so
// every component is rounded once.
void buildSourceMatrix(int32_t code, ColourMatrix& m, ColourOffsets& off);
void buildDestMatrix(int32_t code, ColourMatrix& m, ColourOffsets& off);

// Pixel (x, y) of a picture of width x lines by the code's layout; a pixel
// outside reads as Y 16, Cb = Cr = 128 on the 4:2:x layouts, as all-zero
// bytes on the packed 24- and 32-bit layouts and as alpha 0 on an alpha
// plane, and is never written. Line y starts at plane + pitch x y.
void fetchPixel(int32_t code, const uint8_t* const planes[4], uint32_t width, uint32_t lines,
                const int32_t pitches[4], uint32_t x, uint32_t y, PixelComponents& out);
void storePixel(int32_t code, uint8_t* const planes[4], uint32_t width, uint32_t lines,
                const int32_t pitches[4], uint32_t x, uint32_t y, const PixelComponents& in);

// The source step: the components (alpha removed for premultiplied codes)
// into the intermediate B, G, R, A, unclamped.
void transformPixelToVector(int32_t code, const PixelComponents& in, const ColourMatrix& m,
                            const ColourOffsets& off, float out[4]);
// The destination step: the intermediate into components, each limited to
// 0..255 and truncated (premultiplied codes then multiply the alpha in).
void transformVectorToPixel(int32_t code, const float in[4], const ColourMatrix& m,
                            const ColourOffsets& off, PixelComponents& out);

}  // namespace tlx
