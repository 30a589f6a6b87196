#include "resampler.h"

#include <cstring>

namespace tlx::morfa {
namespace {

const uint8_t* lineAt(Plane p, int32_t y) { return p.top + static_cast<ptrdiff_t>(y) * p.pitch; }

// Output line y of the vertical pass over width samples.
void verticalLine(const FilterTable& t, Plane src, int32_t y, int32_t width, int32_t* sums,
                  uint8_t* out) {
    const size_t base = static_cast<size_t>(y) * static_cast<size_t>(t.taps);
    std::memset(sums, 0, static_cast<size_t>(width) * sizeof *sums);
    for (int32_t k = 0; k < t.taps; ++k) {
        const int32_t w = t.weight[base + static_cast<size_t>(k)];
        if (w == 0) continue;
        const uint8_t* in = lineAt(src, t.index[base + static_cast<size_t>(k)]);
        for (int32_t x = 0; x < width; ++x) sums[x] += w * in[x];
    }
    if (t.holdBetweenNeighbours) {
        const uint8_t* a = lineAt(src, t.neighbours[2 * static_cast<size_t>(y)]);
        const uint8_t* b = lineAt(src, t.neighbours[2 * static_cast<size_t>(y) + 1]);
        for (int32_t x = 0; x < width; ++x) out[x] = roundBetween(sums[x], a[x], b[x]);
    } else {
        for (int32_t x = 0; x < width; ++x) out[x] = roundWeighted(sums[x]);
    }
}

void horizontalLine(const FilterTable& t, const uint8_t* in, uint8_t* out) {
    const size_t taps = static_cast<size_t>(t.taps);
    for (int32_t x = 0; x < t.outCount; ++x) {
        const size_t base = static_cast<size_t>(x) * taps;
        int32_t sum = 0;
        for (size_t k = 0; k < taps; ++k) sum += t.weight[base + k] * in[t.index[base + k]];
        out[x] = t.holdBetweenNeighbours
                     ? roundBetween(sum, in[t.neighbours[2 * static_cast<size_t>(x)]],
                                    in[t.neighbours[2 * static_cast<size_t>(x) + 1]])
                     : roundWeighted(sum);
    }
}

}  // namespace

Resampler::Resampler(const PlaneSizes& s, Interpolation kind)
    : sizes(s),
      interpolation(kind),
      vertical(buildFilterTable(s.srcHeight, s.dstHeight, kind)),
      horizontal(buildFilterTable(s.srcWidth, s.dstWidth, kind)) {}

void Resampler::run(Plane src, uint8_t* dstTop, ptrdiff_t dstPitch, int32_t* sums,
                    uint8_t* line) const {
    for (int32_t y = 0; y < sizes.dstHeight; ++y) {
        uint8_t* out = dstTop + static_cast<ptrdiff_t>(y) * dstPitch;
        if (horizontal.identity) {
            if (vertical.identity) {
                std::memcpy(out, lineAt(src, y), static_cast<size_t>(sizes.dstWidth));
            } else {
                verticalLine(vertical, src, y, sizes.srcWidth, sums, out);
            }
            continue;
        }
        const uint8_t* in = lineAt(src, y);
        if (!vertical.identity) {
            verticalLine(vertical, src, y, sizes.srcWidth, sums, line);
            in = line;
        }
        horizontalLine(horizontal, in, out);
    }
}

}  // namespace tlx::morfa
