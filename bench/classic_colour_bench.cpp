// Whole frames through the classic converters between planar YUV and RGB,
// each beside a memcpy of as many bytes as the converter reads and writes;
// planar 4:2:2 to BGRA also beside its scalar twin (the double form), all in
// one run so that the figures read as ratios.
//
// Names: <pair>/<road>/<width>/<height>; "Time" is the time per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "classic/converters.h"
#include "classic/rgb_to_yuv.h"
#include "classic/yuv_to_bgra.h"
#include "colour/coef_set.h"

namespace {

using namespace tlx;

// The descriptor points into `bytes`, so a copied Frame would still point at the original's
// buffer; the functions below therefore take frames by reference.
struct Frame {
    std::vector<uint8_t> bytes;
    FrameDesc desc{};

    // A frame of `size` bytes of noise, its planes derived.
    Frame(int32_t cs, int32_t layout, int32_t w, int32_t h, int32_t pitch, size_t size)
        : bytes(size) {
        // The seed is fixed, so runs and roads convert the same noise.
        uint32_t s = 0x9E3779B9u;
        for (auto& b : bytes) {
            s = s * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of such a generator repeat after short
            // periods.
            b = uint8_t(s >> 24);
        }
        desc = FrameDesc{w, h, pitch, bytes.data(), nullptr, nullptr, cs, layout, 0};
    }
};

// Three planes in one block with a pitch of `w`. At 1920x1080 luma is 2,073,600 bytes; 4:2:2 adds
// two planes of 1,036,800 (4,147,200 in all), while other colour spaces get two of 518,400
// (3,110,400).
Frame planar(int32_t cs, int32_t w, int32_t h) {
    const size_t luma = size_t(w) * h;
    const size_t chroma = cs == TLX_CS_YUV422 ? luma / 2 : luma / 4;
    return Frame(cs, TLX_LAYOUT_PLANAR3, w, h, w, luma + 2 * chroma);
}
Frame packed(int32_t cs, int32_t bytesPerPixel, int32_t w, int32_t h) {
    return Frame(cs, TLX_LAYOUT_PACKED, w, h, w * bytesPerPixel, size_t(w) * bytesPerPixel * h);
}

// Convert is a template parameter so that plain converter functions and the capturing lambda of
// the scalar twin share one timed loop.
template <typename Convert>
void run(benchmark::State& state, Frame& s, Frame& d, Convert convert) {
    for (auto _ : state) {
        // The converter gets pointers it may write through, so every pass starts from fresh copies
        // of the descriptors.
        FrameDesc src = s.desc, dst = d.desc;
        benchmark::DoNotOptimize(convert(&src, &dst));
        benchmark::ClobberMemory();
    }
    // Counts both sides: planar 4:2:2 to BGRA at 1920x1080 is 4,147,200 + 8,294,400 = 12,441,600
    // bytes a pass.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes.size() + d.bytes.size()));
}

void memcpyOf(benchmark::State& state, Frame& s, Frame& d) {
    // `b` takes its size from `a`, which is declared before it. Both vectors are zero-filled here,
    // so their memory is touched before timing starts.
    std::vector<uint8_t> a(s.bytes.size() + d.bytes.size()), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() / 2);
        // The second length is a remainder rather than another half, so an odd total is still
        // copied whole: 5 bytes go as 2 and 3.
        std::memcpy(b.data() + a.size() / 2, a.data() + a.size() / 2, a.size() - a.size() / 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}

CoefSet coefs() {
    CoefSet set{};
    buildCoefSet(0, &set);
    return set;
}

void Planar422ToBgra(benchmark::State& state) {
    const int32_t w = int32_t(state.range(1)), h = int32_t(state.range(2));
    Frame s = planar(TLX_CS_YUV422, w, h), d = packed(TLX_CS_RGB32, 4, w, h);
    const CoefSet set = coefs();
    switch (state.range(0)) {
    case 0: run(state, s, d, convPlanar422ToBgra); break;
    case 1:
        // Binds the chroma form and coefficients so that the four-argument twin fits the
        // two-argument call in run; `set` outlives the loop that uses it.
        run(state, s, d, [&](FrameDesc* a, FrameDesc* b) {
            return convPlanarToBgraScalar(a, b, kChroma422, set);
        });
        break;
    default: memcpyOf(state, s, d);
    }
}

void Planar420ToBgra(benchmark::State& state) {
    const int32_t w = int32_t(state.range(1)), h = int32_t(state.range(2));
    Frame s = planar(TLX_CS_YUV420, w, h), d = packed(TLX_CS_RGB32, 4, w, h);
    // Any road but 0 is the memcpy here, so this pair must be registered with two roads.
    state.range(0) == 0 ? run(state, s, d, convPlanar420ToBgra) : memcpyOf(state, s, d);
}

void Planar420ToRgb565(benchmark::State& state) {
    const int32_t w = int32_t(state.range(1)), h = int32_t(state.range(2));
    Frame s = planar(TLX_CS_YUV420, w, h), d = packed(TLX_CS_RGB565, 2, w, h);
    state.range(0) == 0 ? run(state, s, d, convPlanar420ToRgb565) : memcpyOf(state, s, d);
}

void BgraToPlanar422(benchmark::State& state) {
    const int32_t w = int32_t(state.range(1)), h = int32_t(state.range(2));
    Frame s = packed(TLX_CS_RGB32, 4, w, h), d = planar(TLX_CS_YUV422, w, h);
    state.range(0) == 0 ? run(state, s, d, convBgraToPlanar422) : memcpyOf(state, s, d);
}

void BgraToPlanar420(benchmark::State& state) {
    const int32_t w = int32_t(state.range(1)), h = int32_t(state.range(2));
    Frame s = packed(TLX_CS_RGB32, 4, w, h), d = planar(TLX_CS_YUV420, w, h);
    state.range(0) == 0 ? run(state, s, d, convBgraToPlanar420) : memcpyOf(state, s, d);
}

// road 0: the converter; 1: the scalar twin where there is one; 2 (or 1
// without a twin): memcpy of the same bytes.
void sizes(benchmark::internal::Benchmark* b, int roads) {
    // The order here must match the state.range indices read above: 0 road, 1 width, 2 height.
    b->ArgNames({"road", "w", "h"});
    for (int road = 0; road < roads; ++road)
        for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{720, 576}})
            b->Args({road, w, h});
}

// Three roads, because this pair's switch has a scalar case; with two, its memcpy would not run.
// Apply passes only the benchmark, hence the lambda to add the count.
BENCHMARK(Planar422ToBgra)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 3); });
BENCHMARK(Planar420ToBgra)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 2); });
BENCHMARK(Planar420ToRgb565)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 2); });
BENCHMARK(BgraToPlanar422)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 2); });
BENCHMARK(BgraToPlanar420)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 2); });

}  // namespace
