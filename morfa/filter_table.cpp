/*
 * Turns a pair of sample counts into the input indexes and fixed-point weights for one axis.
 * buildFilterTable picks the path: equal counts only set the identity flag and leave the vectors
 * empty, fewer outputs go to the area filter, more outputs to an interpolating kernel. Both
 * builders round the running total and store differences, so rounding errors do not add up.
 */
#include "filter_table.h"

#include <algorithm>
#include <cmath>

namespace tlx::morfa {
namespace {

constexpr double kPi = 3.14159265358979323846;

int supportRadius(Interpolation kind) {
    switch (kind) {
    case Interpolation::Linear: return 1;
    case Interpolation::CatmullRom: return 2;
    case Interpolation::Lanczos3: return 3;
    }
    return 1;
}

double kernel(Interpolation kind, double x) {
    double ax = std::fabs(x);
    switch (kind) {
    case Interpolation::Linear: return ax < 1.0 ? 1.0 - ax : 0.0;
    case Interpolation::CatmullRom:
        if (ax < 1.0) return (1.5 * ax - 2.5) * ax * ax + 1.0;
        if (ax < 2.0) return ((-0.5 * ax + 2.5) * ax - 4.0) * ax + 2.0;
        return 0.0;
    case Interpolation::Lanczos3:
        // The quotient below would be 0/0 at the centre, so its limit is returned instead.
        if (ax < 1e-12) return 1.0;
        if (ax >= 3.0) return 0.0;
        return 3.0 * std::sin(kPi * ax) * std::sin(kPi * ax / 3.0) / (kPi * kPi * ax * ax);
    }
    return 0.0;
}

int32_t clampIndex(int64_t i, int32_t count) {
    return static_cast<int32_t>(i < 0 ? 0 : (i >= count ? count - 1 : i));
}

// Exact area weights. Output i covers [i*in, (i+1)*in) and input k covers
// [k*out, (k+1)*out), both in units of 1/(in*out) of the extent; the weights
// are cumulative overlaps rounded, so they sum to exactly one.
void buildReduction(FilterTable& t) {
    // With counts up to 65536 the products can pass 2^31, hence 64 bits.
    const int64_t in = t.inCount, out = t.outCount;
    int32_t taps = 0;
    // Finds the widest footprint, since all outputs get the same number of slots. For 5 inputs and
    // 3 outputs, output 1 spans 5..10 and touches inputs 1 to 3, so taps is 3.
    for (int64_t i = 0; i < out; ++i) {
        int64_t first = i * in / out, last = ((i + 1) * in - 1) / out;
        taps = static_cast<int32_t>(std::max<int64_t>(taps, last - first + 1));
    }
    t.taps = taps;
    t.index.resize(static_cast<size_t>(out) * static_cast<size_t>(taps));
    t.weight.assign(t.index.size(), 0);
    for (int64_t i = 0; i < out; ++i) {
        const int64_t start = i * in, end = (i + 1) * in;
        const int64_t first = start / out;
        int64_t covered = 0;
        int32_t given = 0;
        for (int32_t j = 0; j < taps; ++j) {
            const int64_t k = first + j;
            const size_t slot =
                static_cast<size_t>(i) * static_cast<size_t>(taps) + static_cast<size_t>(j);
            t.index[slot] = clampIndex(k, t.inCount);
            const int64_t overlap = std::min(end, (k + 1) * out) - std::max(start, k * out);
            if (overlap <= 0) continue;
            covered += overlap;
            // In the same 5 to 3 case, output 1 overlaps its inputs by 1, 3 and 1: the totals
            // 3277, 13107 and 16384 give weights 3277, 9830 and 3277.
            const int32_t cumulative = static_cast<int32_t>((covered * kWeightOne + in / 2) / in);
            t.weight[slot] = cumulative - given;
            given = cumulative;
        }
    }
}

void buildEnlargement(FilterTable& t, Interpolation kind) {
    const int radius = supportRadius(kind);
    const int32_t taps = 2 * radius;
    const size_t out = static_cast<size_t>(t.outCount);
    t.taps = taps;
    // The two wider kernels have negative lobes and can overshoot their inputs; linear weights
    // cannot.
    t.holdBetweenNeighbours = kind != Interpolation::Linear;
    t.index.resize(out * static_cast<size_t>(taps));
    t.weight.resize(t.index.size());
    t.neighbours.resize(out * 2);
    double raw[6];
    for (size_t i = 0; i < out; ++i) {
        // Centre of output i in input samples: ((2i+1)*in - out) / (2*out).
        const double centre =
            static_cast<double>(static_cast<int64_t>(2 * i + 1) * t.inCount - t.outCount) /
            static_cast<double>(2 * static_cast<int64_t>(t.outCount));
        // The centre can be negative, where a plain cast would round towards zero: going from 2 to
        // 4 samples, output 0 lies at -0.25, so below is -1 and both neighbours clamp to input 0.
        const int64_t below = static_cast<int64_t>(std::floor(centre));
        const int64_t first = below - radius + 1;
        double sum = 0.0;
        for (int32_t j = 0; j < taps; ++j) {
            raw[j] = kernel(kind, static_cast<double>(first + j) - centre);
            sum += raw[j];
        }
        double cumulative = 0.0;
        int32_t given = 0;
        for (int32_t j = 0; j < taps; ++j) {
            const size_t slot = i * static_cast<size_t>(taps) + static_cast<size_t>(j);
            // Sampled Lanczos values do not sum to exactly one, so they are normalised here; the
            // last total is then forced to kWeightOne.
            cumulative += raw[j] / sum;
            const int32_t rounded =
                j + 1 == taps ? kWeightOne
                              : static_cast<int32_t>(std::lround(cumulative * kWeightOne));
            t.index[slot] = clampIndex(first + j, t.inCount);
            t.weight[slot] = rounded - given;
            given = rounded;
        }
        t.neighbours[2 * i] = clampIndex(below, t.inCount);
        t.neighbours[2 * i + 1] = clampIndex(below + 1, t.inCount);
    }
}

}  // namespace

FilterTable buildFilterTable(int32_t inCount, int32_t outCount, Interpolation interpolation) {
    FilterTable t;
    t.inCount = inCount;
    t.outCount = outCount;
    if (inCount == outCount) {
        t.identity = true;
    } else if (outCount < inCount) {
        buildReduction(t);
    } else {
        buildEnlargement(t, interpolation);
    }
    return t;
}

}  // namespace tlx::morfa
