// Whole frames through the re-layout, packed YUVA and RGB-to-RGB converters,
// each beside a memcpy of the destination's bytes, in one run so that the
// figures read as ratios.
//
// Names: <converter>/<width>/<height>; "bytes_per_second" counts the
// destination's bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "classic/converters.h"
#include "tlxconv.h"

namespace {

using namespace tlx;

// Asks the library for the frame's size, so one constructor serves the planar and the packed cases
// of the table. The pitch stays zero both in that query and in the descriptor a converter
// receives.
struct OwnedFrame {
    FrameDesc desc{};
    std::vector<uint8_t> bytes;

    OwnedFrame(int32_t colourSpace, int32_t layout, int32_t w, int32_t h) {
        desc.width = w;
        desc.height = h;
        desc.colourSpace = colourSpace;
        desc.layout = layout;
        uint32_t size = 0;
        TlxFrameSize(&desc, &size);
        bytes.resize(size);
        uint32_t s = 0x9E3779B9u;
        for (auto& b : bytes) {
            s = s * 1664525u + 1013904223u;
            b = uint8_t(s >> 24);
        }
        // Set only after the resize, which may move the storage and would leave an earlier pointer
        // dangling.
        desc.plane0 = bytes.data();
    }
};

struct Case {
    const char* name;
    ConverterFn fn;
    int32_t sourceSpace, sourceLayout, destinationSpace, destinationLayout;
};

// Colour space and layout are both needed to name a format: TLX_CS_YUV422 appears here with 3 for
// planar, 1 for Yuy2 and -1 for Uyvy. They must match what the converter expects, as they size
// both buffers.
const Case kCases[] = {
    {"convPlanar420ToYuy2", convPlanar420ToYuy2, TLX_CS_YUV420, 3, TLX_CS_YUV422, 1},
    {"swapYuy2Uyvy", swapYuy2Uyvy, TLX_CS_YUV422, 1, TLX_CS_YUV422, -1},
    {"convPlanar411ToUyvy", convPlanar411ToUyvy, TLX_CS_YUV411, 3, TLX_CS_YUV422, -1},
    {"convPlanar422ToYuva", convPlanar422ToYuva, TLX_CS_YUV422, 3, TLX_CS_YUVA444, 1},
    {"convYuv444ToUyvy", convYuv444ToUyvy, TLX_CS_YUVA444, 1, TLX_CS_YUV422, -1},
    {"convPlanar422ToPlanar420", convPlanar422ToPlanar420, TLX_CS_YUV422, 3, TLX_CS_YUV420, 3},
    {"convBgraToBgr24", convBgraToBgr24, TLX_CS_RGB32, 1, TLX_CS_RGB24, 1},
    {"convBgr24ToBgra", convBgr24ToBgra, TLX_CS_RGB24, 1, TLX_CS_RGB32, 1},
};

void runConverter(benchmark::State& state, const Case& c) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    OwnedFrame src(c.sourceSpace, c.sourceLayout, w, h),
        dst(c.destinationSpace, c.destinationLayout, w, h);
    for (auto _ : state) {
        // Copied on each pass, so changes a converter makes to its descriptors do not carry over
        // into the next.
        FrameDesc s = src.desc, d = dst.desc;
        benchmark::DoNotOptimize(c.fn(&s, &d));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.bytes.size()));
}

void runMemcpy(benchmark::State& state, const Case& c) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    // Both frames take the destination's format, so the copy is exactly as long as the converter's
    // output, whatever the source's size.
    OwnedFrame src(c.destinationSpace, c.destinationLayout, w, h),
        dst(c.destinationSpace, c.destinationLayout, w, h);
    for (auto _ : state) {
        std::memcpy(dst.bytes.data(), src.bytes.data(), dst.bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.bytes.size()));
}

// Registers two rows per case, such as "convBgraToBgr24" and "convBgraToBgr24/memcpy", at two
// sizes each. It returns a value only so that it can initialise a variable.
int registerAll() {
    for (const Case& c : kCases) {
        for (auto* b : {benchmark::RegisterBenchmark(c.name, runConverter, c),
                        benchmark::RegisterBenchmark((std::string(c.name) + "/memcpy").c_str(),
                                                     runMemcpy, c)})
            b->Args({1920, 1080})->Args({720, 576});
    }
    return 0;
}

// The initialiser is what matters, not the value: it registers the rows during static
// initialisation, before the benchmarks are run. It must stay below kCases, which it walks.
const int g_registered = registerAll();

}  // namespace
