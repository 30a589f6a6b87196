// The routines behind the planar YUV to BGRA converters of the table, one
// per arithmetic form. Each takes the CoefSet its converter fetched for the
// calling thread at the start of the call.
#pragma once

#include <algorithm>
#include <cstdint>

#include "classic/frame_lines.h"
#include "colour/coef_set.h"
#include "tlxconv.h"

namespace tlx {

// How chroma samples map onto luma pixels.
enum ChromaMode : int32_t {
    kChroma422 = 1,  // pixels 2x, 2x+1 of line y
    kChroma411 = 2,  // pixels 4x..4x+3 of line y
    kChroma420 = 3,  // pixels 2x, 2x+1 of lines 2y, 2y+1
};

// The chroma pitch a mode reads or writes: the frame's own where the mode is
// its colour space's, else the mode's share of the pitch (a quarter for
// 4:1:1, half for the others).
inline int32_t chromaPitchForMode(const FrameDesc& f, ChromaMode mode) {
    if ((mode == kChroma411) == (f.colourSpace == TLX_CS_YUV411)) return chromaPitchOf(f);
    return mode == kChroma411 ? f.pitch / 4 : f.pitch / 2;
}

// The last luma and chroma index of each direction that a planar source
// holds, chroma counted as fill and crop count it (width / 2 or / 4 samples,
// height / 2 lines for 4:2:0) and never past one chroma pitch. Resampling
// holds every index an enlargement carries further at these.
struct PlanarExtent {
    int64_t lastColumn, lastLine, lastChromaColumn, lastChromaLine;

    PlanarExtent(int32_t width, int32_t height, int32_t chromaPitch, ChromaMode mode)
        : lastColumn(int64_t{width} - 1),
          lastLine(int64_t{height} - 1),
          lastChromaColumn(
              std::min<int64_t>(width / (mode == kChroma411 ? 4 : 2),
                                chromaPitch < 0 ? -int64_t{chromaPitch} : chromaPitch) -
              1),
          lastChromaLine((mode == kChroma420 ? height / 2 : height) - int64_t{1}) {}
    // No sample to take in some direction.
    bool empty() const {
        return lastColumn < 0 || lastLine < 0 || lastChromaColumn < 0 || lastChromaLine < 0;
    }
};

// Planar 4:2:2 in the integer form, eight pixels per step: equal sizes, or
// equal widths with the source at half the destination height (each line
// doubled) or at twice it (every second line). E_NOTIMPL for any other
// geometry and for widths that are not a multiple of 8.
int32_t convPlanar422ToBgraMmx(FrameDesc* source, FrameDesc* destination, const CoefSet& set);

// Equal sizes: the double form; other sizes: the table form's resampler.
int32_t convPlanarToBgra(FrameDesc* source, FrameDesc* destination, ChromaMode mode,
                         const CoefSet& set);
// The double form, reading the source at the destination's coordinates.
int32_t convPlanarToBgraScalar(FrameDesc* source, FrameDesc* destination, ChromaMode mode,
                               const CoefSet& set);
// The fixed scalar form; 4:2:0 chroma for kChroma420, 4:1:1 chroma for any
// other mode.
int32_t convPlanarToBgraFixed(FrameDesc* source, FrameDesc* destination, ChromaMode mode,
                              const CoefSet& set);

// Per-sample products of the table form, 8 fractional bits.
struct YuvRgbTables {
    int32_t luma[256];
    int32_t redV[256];
    int32_t greenU[256];
    int32_t greenV[256];
    int32_t blueU[256];
};
void buildYuvRgbTables(const CoefSet& set, YuvRgbTables* tables);

struct PlanarSource {
    int32_t width, height, pitch;
    ChromaMode mode;
    const uint8_t *y, *cb, *cr;
    int32_t chromaPitch;  // between two chroma lines
};
struct PackedTarget {
    int32_t width, height;
    int32_t bitsPerPixel;  // 32, 24, 16 (5-6-5) or 15 (5-5-5)
    int32_t pitch;
    uint8_t* pixels;
};
// Nearest-neighbour resampling in 16.16 steps with the table form. Other
// bit depths write nothing; E_NOTIMPL for a frame without pixels (whose
// steps cannot be divided out) or a source without chroma samples.
int32_t scalePlanarToBgraScalar(const PlanarSource& source, const PackedTarget& target,
                                const CoefSet& set);

// The five-bit form, resampling in 16.16 steps: 4:2:0 two destination lines
// per step (one chroma transform for both), 4:1:1 one line per step with
// luma averaged over two columns. E_NOTIMPL as the table form.
int32_t scalePlanar420ToBgra(FrameDesc* source, FrameDesc* destination, const CoefSet& set);
int32_t scalePlanar411ToBgra(FrameDesc* source, FrameDesc* destination, const CoefSet& set);

}  // namespace tlx
