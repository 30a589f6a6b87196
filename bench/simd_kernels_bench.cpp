// Whole frames through the SIMD kernels between RGB32/RGB24, planar 4:2:0
// and UYVY, each beside its scalar twin and a memcpy that reads and writes as
// many bytes as the kernel does (half the kernel's source plus destination
// bytes copied), all in one run so that the figures read as ratios.
//
// Names: <pair>/<kernel>/<width>/<height>; "Time" is the time per frame and
// "bytes_per_second" counts the kernel's source plus destination bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/colour_matrix.h"
#include "engine/engine_format.h"
#include "engine/kernel_coefs.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/planar420_rgb32.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd/rgb_planar420.h"
#include "kernels/simd/uyvy_rgb32.h"

namespace {

using namespace tlx;

// A linear congruential sequence from a fixed seed, so buffers of one length hold the same bytes
// in every run and the figures stay comparable. Filling a buffer also touches its pages before the
// timed loop, which keeps first-touch costs out of the measurement.
std::vector<uint8_t> noise(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t s = 0x9E3779B9u;
    for (auto& b : v) {
        s = s * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods; with this odd multiplier and odd increment, bit 0 would merely alternate.
        b = uint8_t(s >> 24);
    }
    return v;
}

// One frame of each side: a packed plane or the three planes of 4:2:0,
// tightly packed (pitch = row bytes), so planar sides can also be read as
// one single buffer.
struct Side {
    // rowBytes counts only for a packed side; callers pass 0 for a planar one. At 1920x1080 a
    // planar side holds 2073600 luma bytes and two chroma planes of 960 * 540 = 518400, so 3110400
    // in all. The halves truncate, so w and h have to be even for the chroma to cover the whole
    // picture.
    Side(bool planar, int32_t rowBytes, int32_t w, int32_t h)
        : planar(planar),
          bytes(planar ? noise(size_t(w) * h + 2 * size_t(w / 2) * (h / 2))
                       : noise(size_t(rowBytes) * h)) {
        uint8_t* base = bytes.data();
        planes[0] = base;
        pitches[0] = planar ? w : rowBytes;
        if (planar) {
            planes[1] = base + size_t(w) * h;
            planes[2] = planes[1] + size_t(w / 2) * (h / 2);
            pitches[1] = pitches[2] = w / 2;
        }
    }

    bool planar;
    std::vector<uint8_t> bytes;
    // These point into bytes, so a copied Side would still aim at the original's buffer. Entries a
    // side does not use stay null, with pitch 0.
    uint8_t* planes[4] = {};
    int32_t pitches[4] = {};
    const uint8_t* const* in() const { return const_cast<const uint8_t* const*>(planes); }
};

// Built once per benchmark, ahead of the timed loop. The scalar kernels take matrix and offsets
// while the SIMD kernels take coefs, which is filled from those same two, so both sides of a
// comparison start from one colour matrix.
struct Frame {
    Frame(int32_t w, int32_t h, bool srcPlanar, int32_t srcRow, bool dstPlanar, int32_t dstRow,
          int32_t srcFormat, int32_t dstFormat)
        : w(w), h(h), src(srcPlanar, srcRow, w, h), dst(dstPlanar, dstRow, w, h) {
        // This has to come first: matrix and offsets hold no values until it has run, and
        // fillKernelCoefs takes them as input.
        buildFlatMatrixForFormats(&matrix[0][0], &offsets[0][0], srcFormat, dstFormat);
        fillKernelCoefs(coefs, srcFormat, dstFormat, matrix, offsets);
    }

    int32_t w, h;
    Side src, dst;
    double matrix[4][4];
    double offsets[2][4];
    KernelCoefs coefs;
};

// Repeats convert on one source and one destination. DoNotOptimize lets the buffer's address
// escape and ClobberMemory makes the compiler assume that memory is read, so the writes of a
// kernel it can see into are not dropped as dead.
template <class Convert>
void runFrames(benchmark::State& state, Frame& f, Convert&& convert) {
    for (auto _ : state) {
        convert(f);
        benchmark::DoNotOptimize(f.dst.bytes.data());
        benchmark::ClobberMemory();
    }
    // For RGB32 to 4:2:0 at 1920x1080 one frame counts 8294400 + 3110400 = 11404800 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(f.src.bytes.size() + f.dst.bytes.size()));
}

void copyFrames(benchmark::State& state, Frame& f) {
    // For those 11404800 bytes half is 5702400: memcpy reads that many and writes that many, so 2
    // * half below matches the kernel's count. Only the sizes of the frame are used; the copy runs
    // between two buffers of its own.
    const size_t half = (f.src.bytes.size() + f.dst.bytes.size()) / 2;
    std::vector<uint8_t> from = noise(half), to(half);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), half);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(2 * half));
}

// Each benchmark names only some of these in its switch. A value it does not name falls to default
// and runs an MMX kernel, so a new enumerator needs a case in every benchmark that is registered
// with it.
enum Which { kMemcpy, kScalar, kPlain, kExt, kSse2, kAltPlain, kAltExt, kFlatExt, kAltFlatExt };

// 0>6 and 10>6.
void rgbToPlanar420(benchmark::State& state, bool rgb24, Which which) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    Frame f(w, h, false, (rgb24 ? 3 : 4) * w, true, 0, rgb24 ? kFmtRgb24 : kFmtRgb32,
            kFmtPlanar420);
    // Choosing with ?: requires the RGB32 and RGB24 kernels to have the same signature, here and
    // for the scalar twins below.
    const auto simd = rgb24 ? kernRgb24ToPlanar420Mmx : kernRgb32ToPlanar420Mmx;
    const auto twin = rgb24 ? kernRgb24ToPlanar420 : kernRgb32ToPlanar420;
    switch (which) {
    case kMemcpy: return copyFrames(state, f);
    case kScalar:
        return runFrames(state, f, [&](Frame& g) {
            twin(g.src.planes[0], g.dst.planes, g.w, g.h, g.src.pitches[0], g.dst.pitches, g.matrix,
                 g.offsets);
        });
    // The flat kernel gets one destination pointer and one pitch, so it depends on Side placing
    // both chroma planes straight after the luma. It is the RGB32 kernel whatever rgb24 says,
    // hence it goes only with rgb24 false.
    case kFlatExt:
        return runFrames(state, f, [&](Frame& g) {
            kernRgb32ToPlanar420FlatMmx(g.src.planes[0], g.dst.planes[0], g.w, g.h,
                                        g.src.pitches[0], g.dst.pitches[0], g.coefs, 1);
        });
    default:
        return runFrames(state, f, [&](Frame& g) {
            simd(g.src.planes[0], g.dst.planes, g.w, g.h, g.src.pitches[0], g.dst.pitches, g.coefs,
                 which == kExt ? 1 : 0);
        });
    }
}

// 6>0.
void planar420ToRgb32(benchmark::State& state, Which which) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    Frame f(w, h, true, 0, false, 4 * w, kFmtPlanar420, kFmtRgb32);
    // alt picks the kernel function and ext its last argument: kPlain gives false and 0, kAltExt
    // true and 1, kFlatExt false and 1.
    const bool alt = which == kAltPlain || which == kAltExt || which == kAltFlatExt;
    const uint8_t ext =
        which == kExt || which == kAltExt || which == kFlatExt || which == kAltFlatExt;
    switch (which) {
    case kMemcpy: return copyFrames(state, f);
    case kScalar:
        return runFrames(state, f, [&](Frame& g) {
            kernPlanar420ToRgb32(g.src.in(), g.dst.planes[0], g.w, g.h, g.src.pitches,
                                 g.dst.pitches[0], g.matrix, g.offsets);
        });
    // As in the other direction, only plane 0 and its pitch are handed over, here for the source.
    case kFlatExt:
    case kAltFlatExt:
        return runFrames(state, f, [&](Frame& g) {
            (alt ? kernPlanar420ToRgb32AltFlatMmx : kernPlanar420ToRgb32FlatMmx)(
                g.src.planes[0], g.dst.planes[0], g.w, g.h, g.src.pitches[0], g.dst.pitches[0],
                g.coefs, ext);
        });
    default:
        return runFrames(state, f, [&](Frame& g) {
            (alt ? kernPlanar420ToRgb32AltMmx : kernPlanar420ToRgb32Mmx)(
                g.src.in(), g.dst.planes[0], g.w, g.h, g.src.pitches, g.dst.pitches[0], g.coefs,
                ext);
        });
    }
}

// Pairs between two packed planes, with an MMX kernel (two loop copies) and
// an SSE2 twin; rows of srcUnit and dstUnit bytes per pixel pair.
template <class Scalar, class Mmx, class Sse2>
void packedPair(benchmark::State& state, Which which, int32_t srcUnit, int32_t dstUnit,
                int32_t srcFormat, int32_t dstFormat, Scalar scalar, Mmx mmx, Sse2 sse2) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    // The product is formed before the halving: at width 1920 a UYVY row is 4 * 1920 / 2 = 3840
    // bytes and an RGB32 row 8 * 1920 / 2 = 7680.
    Frame f(w, h, false, srcUnit * w / 2, false, dstUnit * w / 2, srcFormat, dstFormat);
    switch (which) {
    case kMemcpy: return copyFrames(state, f);
    case kScalar: return runFrames(state, f, scalar);
    case kSse2: return runFrames(state, f, sse2);
    // Only the MMX callable takes a second argument, so it needs this wrapper; scalar and sse2
    // take the frame alone and are passed on as they are.
    default: return runFrames(state, f, [&](Frame& g) { mmx(g, which == kExt ? 1 : 0); });
    }
}

// 2>0.
void uyvyToRgb32(benchmark::State& state, Which which) {
    packedPair(
        state, which, 4, 8, kFmtUyvy, kFmtRgb32,
        [](Frame& g) {
            // The scalar, MMX and SSE2 calls all pass the same 255, so that the three are asked
            // for the same output.
            kernUyvyToRgb32(g.src.planes[0], g.dst.planes[0], g.w, g.h, g.src.pitches[0],
                            g.dst.pitches[0], 255, g.matrix, g.offsets);
        },
        [](Frame& g, uint8_t ext) {
            kernUyvyToRgb32Mmx(g.src.planes[0], g.dst.planes[0], g.w, g.h, g.src.pitches[0],
                               g.dst.pitches[0], g.coefs, 255, ext);
        },
        [](Frame& g) {
            kernUyvyToRgb32Sse2(g.src.planes[0], g.dst.planes[0], g.w, g.h, g.src.pitches[0],
                                g.dst.pitches[0], g.coefs, 255);
        });
}

// 0>2.
void rgb32ToUyvy(benchmark::State& state, Which which) {
    packedPair(
        state, which, 8, 4, kFmtRgb32, kFmtUyvy,
        [](Frame& g) {
            kernRgb32ToUyvy(g.src.planes[0], g.dst.planes[0], g.w, g.h, g.src.pitches[0],
                            g.dst.pitches[0], g.matrix, g.offsets);
        },
        [](Frame& g, uint8_t ext) {
            kernRgb32ToUyvyMmx(g.src.planes[0], g.dst.planes[0], g.w, g.h, g.src.pitches[0],
                               g.dst.pitches[0], g.coefs, ext);
        },
        [](Frame& g) {
            kernRgb32ToUyvySse2(g.src.planes[0], g.dst.planes[0], g.w, g.h, g.src.pitches[0],
                                g.dst.pitches[0], g.coefs);
        });
}

// Width comes first, since the benchmarks read range(0) as width and range(1) as height. Both
// sizes are even in each direction, as the halved chroma planes need.
void frames(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({720, 576})->Unit(benchmark::kMicrosecond);
}

}  // namespace

// clang-format off
BENCHMARK_CAPTURE(rgbToPlanar420, Rgb32ToPlanar420/memcpy, false, kMemcpy)->Apply(frames);
// The second macro argument is turned into text for the benchmark's name, not evaluated, so its
// slash is no division. Reformatting would put spaces around the slash and so into the name.
BENCHMARK_CAPTURE(rgbToPlanar420, Rgb32ToPlanar420/scalar, false, kScalar)->Apply(frames);
BENCHMARK_CAPTURE(rgbToPlanar420, Rgb32ToPlanar420/Mmx_plain, false, kPlain)->Apply(frames);
BENCHMARK_CAPTURE(rgbToPlanar420, Rgb32ToPlanar420/Mmx_ext, false, kExt)->Apply(frames);
BENCHMARK_CAPTURE(rgbToPlanar420, Rgb32ToPlanar420/FlatMmx_ext, false, kFlatExt)->Apply(frames);
// RGB24 needs a memcpy of its own: at 1920x1080 it copies (6220800 + 3110400) / 2 = 4665600 bytes,
// against 5702400 for RGB32.
BENCHMARK_CAPTURE(rgbToPlanar420, Rgb24ToPlanar420/memcpy, true, kMemcpy)->Apply(frames);
BENCHMARK_CAPTURE(rgbToPlanar420, Rgb24ToPlanar420/scalar, true, kScalar)->Apply(frames);
BENCHMARK_CAPTURE(rgbToPlanar420, Rgb24ToPlanar420/Mmx_plain, true, kPlain)->Apply(frames);
BENCHMARK_CAPTURE(rgbToPlanar420, Rgb24ToPlanar420/Mmx_ext, true, kExt)->Apply(frames);

BENCHMARK_CAPTURE(planar420ToRgb32, Planar420ToRgb32/memcpy, kMemcpy)->Apply(frames);
BENCHMARK_CAPTURE(planar420ToRgb32, Planar420ToRgb32/scalar, kScalar)->Apply(frames);
BENCHMARK_CAPTURE(planar420ToRgb32, Planar420ToRgb32/Mmx_plain, kPlain)->Apply(frames);
BENCHMARK_CAPTURE(planar420ToRgb32, Planar420ToRgb32/Mmx_ext, kExt)->Apply(frames);
BENCHMARK_CAPTURE(planar420ToRgb32, Planar420ToRgb32/FlatMmx_ext, kFlatExt)->Apply(frames);
BENCHMARK_CAPTURE(planar420ToRgb32, Planar420ToRgb32/AltMmx_plain, kAltPlain)->Apply(frames);
BENCHMARK_CAPTURE(planar420ToRgb32, Planar420ToRgb32/AltMmx_ext, kAltExt)->Apply(frames);
BENCHMARK_CAPTURE(planar420ToRgb32, Planar420ToRgb32/AltFlatMmx_ext, kAltFlatExt)->Apply(frames);

BENCHMARK_CAPTURE(uyvyToRgb32, UyvyToRgb32/memcpy, kMemcpy)->Apply(frames);
BENCHMARK_CAPTURE(uyvyToRgb32, UyvyToRgb32/scalar, kScalar)->Apply(frames);
BENCHMARK_CAPTURE(uyvyToRgb32, UyvyToRgb32/Mmx_plain, kPlain)->Apply(frames);
BENCHMARK_CAPTURE(uyvyToRgb32, UyvyToRgb32/Mmx_ext, kExt)->Apply(frames);
// kSse2 belongs to the packed pairs only, because packedPair is the one switch that names it.
BENCHMARK_CAPTURE(uyvyToRgb32, UyvyToRgb32/Sse2, kSse2)->Apply(frames);

BENCHMARK_CAPTURE(rgb32ToUyvy, Rgb32ToUyvy/memcpy, kMemcpy)->Apply(frames);
BENCHMARK_CAPTURE(rgb32ToUyvy, Rgb32ToUyvy/scalar, kScalar)->Apply(frames);
BENCHMARK_CAPTURE(rgb32ToUyvy, Rgb32ToUyvy/Mmx_plain, kPlain)->Apply(frames);
BENCHMARK_CAPTURE(rgb32ToUyvy, Rgb32ToUyvy/Mmx_ext, kExt)->Apply(frames);
BENCHMARK_CAPTURE(rgb32ToUyvy, Rgb32ToUyvy/Sse2, kSse2)->Apply(frames);
// clang-format on
