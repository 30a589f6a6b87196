// Whole frames through TlxConvert between planar YUV and RGB at equal sizes:
// each pair on its equal-size path, on the road the path stands in for (the
// paths switched off), and beside a memcpy of as many bytes as the
// conversion reads and writes, all in one run so that the figures read as
// ratios. Run with --benchmark_enable_random_interleaving=true and
// repetitions on a shared machine.
//
// Names: convert/<pair>/<road>/<width>/<height>; road 0 the path, 1 the
// old road, 2 memcpy. The RGB to YUV converters hand equal sizes to the
// general engine first; their own roads are timed with the bridge off.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "classic/engine_bridge.h"
#include "classic/equal_size_paths.h"
#include "tlxconv.h"

namespace {

struct Side {
    int32_t colourSpace, layout;
    int32_t bytesPerPixel;  // 0: planar
};

constexpr Side kI420{TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, 0};
constexpr Side kI411{TLX_CS_YUV411, TLX_LAYOUT_PLANAR3, 0};
constexpr Side kI422{TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, 0};
constexpr Side kBgra{TLX_CS_RGB32, TLX_LAYOUT_PACKED, 4};
constexpr Side kBgr24{TLX_CS_RGB24, TLX_LAYOUT_PACKED, 3};
constexpr Side kRgb565{TLX_CS_RGB565, TLX_LAYOUT_PACKED, 2};
constexpr Side kBlock422{TLX_CS_BLOCK422, TLX_LAYOUT_PACKED, 0};
constexpr Side kYuy2{TLX_CS_YUV422, TLX_LAYOUT_PACKED, 2};
constexpr Side kUyvy{TLX_CS_YUV422, TLX_LAYOUT_UYVY, 2};
constexpr Side kYuva{TLX_CS_YUVA444, TLX_LAYOUT_PACKED, 4};

size_t bytesOf(const Side& s, int32_t w, int32_t h) {
    if (s.bytesPerPixel != 0) return size_t(s.bytesPerPixel) * w * h;
    const size_t luma = size_t(w) * h;
    if (s.colourSpace == TLX_CS_BLOCK422) return 2 * luma;
    return luma + 2 * (s.colourSpace == TLX_CS_YUV422   ? luma / 2
                       : s.colourSpace == TLX_CS_YUV411 ? luma / 4
                                                        : luma / 4);
}

struct Frame {
    std::vector<uint8_t> bytes;
    FrameDesc desc{};

    Frame(const Side& s, int32_t w, int32_t h) : bytes(bytesOf(s, w, h)) {
        uint32_t v = 0x9E3779B9u;
        for (auto& b : bytes) {
            v = v * 1664525u + 1013904223u;
            b = uint8_t(v >> 24);
        }
        const int32_t pitch = s.bytesPerPixel != 0 ? s.bytesPerPixel * w : w;
        desc = FrameDesc{w, h, pitch, bytes.data(), nullptr, nullptr, s.colourSpace, s.layout, 0};
    }
};

void convert(benchmark::State& state, const Side& from, const Side& to, int32_t quality,
             bool ownRoad = false) {
    const int32_t road = int32_t(state.range(0)), w = int32_t(state.range(1)),
                  h = int32_t(state.range(2));
    Frame s(from, w, h), d(to, w, h);
    const size_t total = s.bytes.size() + d.bytes.size();
    if (road == 2) {
        std::vector<uint8_t> a(total), b(total);
        for (auto _ : state) {
            std::memcpy(b.data(), a.data(), total);
            benchmark::ClobberMemory();
        }
    } else {
        tlx::setEqualSizePathsEnabledForTests(road == 0);
        tlx::setEngineBridgeEnabledForTests(!ownRoad);
        for (auto _ : state) {
            FrameDesc src = s.desc, dst = d.desc;
            benchmark::DoNotOptimize(TlxConvert(&src, &dst, quality));
            benchmark::ClobberMemory();
        }
        tlx::setEqualSizePathsEnabledForTests(true);
        tlx::setEngineBridgeEnabledForTests(true);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"road", "w", "h"});
    for (int road = 0; road < 3; ++road)
        for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{720, 576}})
            b->Args({road, w, h});
}

// Quality 0: 4:2:0 to Bgra resamples instead of doubling its chroma through
// the image scaler.
BENCHMARK_CAPTURE(convert, I420ToBgra, kI420, kBgra, 0)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I411ToBgra, kI411, kBgra, 0)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I422ToBgra, kI422, kBgra, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I420ToBgr24, kI420, kBgr24, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I420ToRgb565, kI420, kRgb565, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I422ToBgr24, kI422, kBgr24, 10000)->Apply(sizes);

BENCHMARK_CAPTURE(convert, BgraToI420OwnRoad, kBgra, kI420, 10000, true)->Apply(sizes);
BENCHMARK_CAPTURE(convert, Bgr24ToI420OwnRoad, kBgr24, kI420, 10000, true)->Apply(sizes);
BENCHMARK_CAPTURE(convert, BgraToI422OwnRoad, kBgra, kI422, 10000, true)->Apply(sizes);
BENCHMARK_CAPTURE(convert, Bgr24ToI411, kBgr24, kI411, 10000)->Apply(sizes);

// Repacks: chroma relayouts between the planar forms and into Block422, and
// planar into packed 4:2:2.
BENCHMARK_CAPTURE(convert, I420ToI411, kI420, kI411, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I420ToI422, kI420, kI422, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I411ToI420, kI411, kI420, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I411ToI422, kI411, kI422, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I422ToI411, kI422, kI411, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I422ToI420, kI422, kI420, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I420ToBlock422, kI420, kBlock422, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I411ToBlock422, kI411, kBlock422, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I422ToBlock422, kI422, kBlock422, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I411ToYuy2, kI411, kYuy2, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I411ToUyvy, kI411, kUyvy, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, YuvaToYuy2, kYuva, kYuy2, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, YuvaToUyvy, kYuva, kUyvy, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, YuvaToI422, kYuva, kI422, 10000)->Apply(sizes);
BENCHMARK_CAPTURE(convert, YuvaToI420, kYuva, kI420, 10000)->Apply(sizes);

// Repacks into packed Yuva and between Bgra32 and Bgr24.
BENCHMARK_CAPTURE(convert, I420ToYuva, kI420, kYuva, 0)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I422ToYuva, kI422, kYuva, 0)->Apply(sizes);
BENCHMARK_CAPTURE(convert, I411ToYuva, kI411, kYuva, 0)->Apply(sizes);
BENCHMARK_CAPTURE(convert, Yuy2ToYuva, kYuy2, kYuva, 0)->Apply(sizes);
BENCHMARK_CAPTURE(convert, UyvyToYuva, kUyvy, kYuva, 0)->Apply(sizes);
BENCHMARK_CAPTURE(convert, BgraToBgr24, kBgra, kBgr24, 0)->Apply(sizes);
BENCHMARK_CAPTURE(convert, Bgr24ToBgra, kBgr24, kBgra, 0)->Apply(sizes);

}  // namespace
