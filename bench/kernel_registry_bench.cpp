// Whole frames of 1920x1080, 1912x1080 and 720x576 through every registered kernel
// version (tests/kernels/kernel_registry.h), each family's versions beside
// its scalar twin and a memcpy that reads and writes as many bytes as the
// kernels do (half their source plus destination bytes copied), all in one
// run so that the figures read as ratios. A kernel joins by registering.
//
// Names: Kernels/<family>/<version>/<width>/<height>, the version being the kernel's
// name, with ".scalarTwin" for the family's scalar twin and the loop copy its
// flag byte picks (".plainMmxCopy", ".integerSseCopy", ".sseCopy") where it
// has two. "Time" is the time per frame; "bytes_per_second" counts the
// kernel's source plus destination bytes. Versions above this machine's
// processor class are reported as skipped. The kernels stream their stores
// or not as the SIMD road would choose for the frame (--stores=streamed or
// --stores=cached: always one or the other).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernels/kernel_registry.h"
#include "kernels/simd/call_settings.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// One side of a frame: its planes as sidesOf gives them, each 64-byte
// aligned with a pitch of whole 16 bytes (as hosts allocate frames), filled
// with noise.
class BenchSide {
public:
    explicit BenchSide(const std::vector<PlaneGeometry>& slots) {
        uint32_t seed = 0x9E3779B9u;
        for (size_t i = 0; i < slots.size() && i < 4; ++i) {
            const PlaneGeometry& p = slots[i];
            if (p.aliasOf >= 0) {
                set.planes[i] = set.planes[p.aliasOf];
                set.pitches[i] = set.pitches[p.aliasOf];
                continue;
            }
            if (p.rowBytes < 0) continue;
            const int32_t pitch = (p.rowBytes + 15) / 16 * 16;
            storage[i].resize(size_t(pitch) * size_t(p.lines) + 64);
            for (uint8_t& b : storage[i]) {
                seed = seed * 1664525u + 1013904223u;
                b = uint8_t(seed >> 24);
            }
            const uintptr_t at = reinterpret_cast<uintptr_t>(storage[i].data());
            set.planes[i] = storage[i].data() + (64 - at % 64) % 64;
            set.pitches[i] = pitch;
            bytes += size_t(p.rowBytes) * size_t(p.lines);
        }
    }

    PlaneSet set;
    size_t bytes = 0;  // picture bytes, without the padding

private:
    std::vector<uint8_t> storage[4];
};

struct Frame {
    Frame(const KernelVersion& v, int32_t w, int32_t h)
        : sides(sidesOf(v, w, h)), src(sides.src), dst(sides.dst) {
        const auto& pairs = v.family->pairs;
        if (pairs.empty()) {
            run.coefs = coefsFor(-1, -1, identityMatrix());
        } else {
            run.srcFormat = pairs[0].src;
            run.dstFormat = pairs[0].dst;
            run.coefs =
                coefsFor(run.srcFormat, run.dstFormat, defaultMatrix(run.srcFormat, run.dstFormat));
        }
        run.width = w;
        run.lines = h;
        run.alphaMode = v.family->alphaMode;
        // The first byte arguments it is registered with; a data byte (the
        // alpha fill) 255.
        for (int i = 0; i < 2; ++i) {
            const int16_t b = v.bytes.front().value[i];
            run.bytes[i] = b >= 0 ? uint8_t(b) : 255;
        }
        args = argsOf(v, src.set, dst.set, run);
    }

    size_t bytes() const { return src.bytes + dst.bytes; }

    Sides sides;
    BenchSide src, dst;
    KernelRun run;
    KernelArgs args;
};

// --stores=streamed or --stores=cached hold every version to one kind of
// store; by default the kernels store as the SIMD road chooses for a frame
// of these bytes.
enum class Stores { kRoad, kStreamed, kCached };
Stores gStores = Stores::kRoad;

bool streams(size_t frameBytes) {
    switch (gStores) {
    case Stores::kStreamed: return true;
    case Stores::kCached: return false;
    case Stores::kRoad: break;
    }
    const uint64_t cache = lastLevelCacheBytes();
    return cache == 0 || frameBytes > cache;
}

int32_t machineClass() {
    setCpuClassCapForTests(kCpuSse2);
    return engineCpuInfo().getCpuClass();
}

void timeVersion(benchmark::State& state, const KernelVersion* v, int32_t w, int32_t h) {
    if (machineClass() < v->cpuClass) {
        state.SkipWithError("needs a higher processor class");
        return;
    }
    Frame f(*v, w, h);
    const simd::StreamingForCall stores(streams(f.bytes()));
    for (auto _ : state) {
        v->fn(f.args);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes()));
}

void timeMemcpy(benchmark::State& state, const KernelVersion* twin, int32_t w, int32_t h) {
    const Frame f(*twin, w, h);
    const size_t half = f.bytes() / 2;
    std::vector<uint8_t> from(half, 0x5A), to(half);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), half);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(2 * half));
}

std::string rowName(const KernelFamily& family, const std::string& version, int32_t w, int32_t h) {
    return "Kernels/" + std::string(family.name) + "/" + version + "/" + std::to_string(w) + "/" +
           std::to_string(h);
}

std::string versionName(const KernelVersion& v) {
    return v.scalarTwin ? v.kernel + ".scalarTwin" : v.label();
}

// Per family: the memcpy, the scalar twin, then every other version in the
// order registered, each frame size in turn.
void registerKernelBenchmarks() {
    std::vector<const KernelFamily*> families;
    for (const KernelVersion* v : registeredVersions())
        if (families.empty() || families.back() != v->family) families.push_back(v->family);
    // 1912 wide: every kernel's lines end in a tail.
    const int32_t sizes[][2] = {{1920, 1080}, {1912, 1080}, {720, 576}};
    for (const KernelFamily* family : families) {
        const KernelVersion* twin = twinOf(*family);
        if (!twin) continue;
        std::vector<const KernelVersion*> order = {twin};
        for (const KernelVersion* v : registeredVersions())
            if (v->family == family && v != twin) order.push_back(v);
        for (const auto& size : sizes) {
            const int32_t w = size[0], h = size[1];
            benchmark::RegisterBenchmark(rowName(*family, "memcpy", w, h).c_str(), timeMemcpy, twin,
                                         w, h)
                ->Unit(benchmark::kMicrosecond);
            for (const KernelVersion* v : order)
                benchmark::RegisterBenchmark(rowName(*family, versionName(*v), w, h).c_str(),
                                             timeVersion, v, w, h)
                    ->Unit(benchmark::kMicrosecond);
        }
    }
}

}  // namespace
}  // namespace tlx::test

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--stores=streamed")
            tlx::test::gStores = tlx::test::Stores::kStreamed;
        else if (a == "--stores=cached")
            tlx::test::gStores = tlx::test::Stores::kCached;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    tlx::test::registerKernelBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
