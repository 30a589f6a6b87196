// Whole frames through the repackers between packed 4:2:2 and planar YUV,
// RGB32 to interlaced planar 4:2:0 and the blend and opaque alpha kernels,
// each beside its scalar twin and a memcpy of as many bytes as the kernel
// reads and writes, in one run so that the figures read as ratios.
//
// Names: <pair>/<version>/<width>/<height>; "Time" is the time per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/colour_matrix.h"
#include "engine/engine_format.h"
#include "engine/kernel_coefs.h"
#include "kernels/scalar/alpha_mode.h"
#include "kernels/scalar/packed422_planar.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/packed422_planar.h"
#include "kernels/simd/rgb32_yuva32_blend.h"
#include "kernels/simd/rgb_planar420.h"

namespace {

using namespace tlx;

// The seed is the same on every call, so buffers of equal length hold equal noise and the versions
// of a pair read the same picture.
std::vector<uint8_t> noise(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t s = 0x2545F491u;
    for (auto& b : v) {
        s = s * 1664525u + 1013904223u;
        b = uint8_t(s >> 24);
    }
    return v;
}

// A packed plane of `bytesPerPixel`, or three planes with chroma of
// w / 2 x h / chromaDown, tightly packed.
struct Side {
    // At 1920x1080 a packed side of 2 bytes per pixel takes 4,147,200 bytes. A planar side with
    // chromaDown 2 takes 2,073,600 of luma and two planes of 960 x 540 = 518,400, so 3,110,400.
    // chromaDown is ignored for packed sides.
    Side(int32_t bytesPerPixel, int32_t chromaDown, int32_t w, int32_t h) {
        const size_t luma = size_t(w) * h * (bytesPerPixel ? bytesPerPixel : 1);
        const size_t chroma = bytesPerPixel ? 0 : size_t(w / 2) * (h / chromaDown);
        bytes = noise(luma + 2 * chroma);
        planes[0] = bytes.data();
        pitches[0] = bytesPerPixel ? bytesPerPixel * w : w;
        if (!bytesPerPixel) {
            // The chroma planes follow luma directly in the same block, which the flat kernels
            // depend on, since they are handed only the first plane. A packed side leaves these
            // pointers null.
            planes[1] = planes[0] + luma;
            planes[2] = planes[1] + chroma;
            pitches[1] = pitches[2] = w / 2;
        }
    }
    std::vector<uint8_t> bytes;
    uint8_t* planes[4] = {};
    int32_t pitches[4] = {};
    // The same plane table seen as read-only bytes, for the kernels that take a planar source.
    const uint8_t* const* in() const { return const_cast<const uint8_t* const*>(planes); }
};

struct Frame {
    Frame(benchmark::State& state, int32_t srcBytes, int32_t srcDown, int32_t dstBytes,
          int32_t dstDown, int32_t srcFormat, int32_t dstFormat)
        : w(int32_t(state.range(0))),
          h(int32_t(state.range(1))),
          src(srcBytes, srcDown, w, h),
          dst(dstBytes, dstDown, w, h) {
        // The matrix has to be built before the coefficients, which are computed from it. Both are
        // set up for plain repacks too, whose kernels are not passed them.
        buildFlatMatrixForFormats(&matrix[0][0], &offsets[0][0], srcFormat, dstFormat);
        fillKernelCoefs(coefs, srcFormat, dstFormat, matrix, offsets);
    }
    // Members are initialised in this order, and the sides are sized from `w` and `h`, so these
    // must stay declared ahead of them.
    int32_t w, h;
    Side src, dst;
    double matrix[4][4];
    double offsets[2][4];
    KernelCoefs coefs;
};

using Convert = std::function<void(Frame&)>;

// An empty Convert selects the memcpy row, so a registration passes nullptr where the others pass
// a kernel.
void run(benchmark::State& state, Frame& f, const Convert& convert) {
    if (!convert) {
        // Copying half the sum reads that half and writes it, which together equals the kernel's
        // traffic. Uyvy to planar 4:2:0 at 1920x1080 gives (4,147,200 + 3,110,400) / 2 = 3,628,800
        // bytes.
        const size_t half = (f.src.bytes.size() + f.dst.bytes.size()) / 2;
        std::vector<uint8_t> from = noise(half), to(half);
        for (auto _ : state) {
            std::memcpy(to.data(), from.data(), half);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        return;
    }
    for (auto _ : state) {
        convert(f);
        benchmark::DoNotOptimize(f.dst.bytes.data());
        benchmark::ClobberMemory();
    }
}

// Sides: bytes per pixel of a packed side, 0 for a planar one (with its
// chroma lines per luma line).
struct Pair {
    int32_t srcBytes, srcDown, dstBytes, dstDown, srcFormat, dstFormat;
};

void bench(benchmark::State& state, Pair p, Convert convert) {
    Frame f(state, p.srcBytes, p.srcDown, p.dstBytes, p.dstDown, p.srcFormat, p.dstFormat);
    run(state, f, convert);
}

// The first two numbers describe the source and the next two the destination. The 1 after a packed
// side's byte count has no effect; on a planar side it keeps a chroma line for every luma line,
// and 2 halves them.
const Pair kUyvyTo422{2, 1, 0, 1, kFmtUyvy, kFmtPlanar422};
const Pair kYuy2To422{2, 1, 0, 1, kFmtYuy2, kFmtPlanar422};
const Pair kUyvyTo420{2, 1, 0, 2, kFmtUyvy, kFmtPlanar420};
const Pair kYuy2To420{2, 1, 0, 2, kFmtYuy2, kFmtPlanar420};
const Pair k420ToUyvy{0, 2, 2, 1, kFmtPlanar420, kFmtUyvy};
const Pair k420ToYuy2{0, 2, 2, 1, kFmtPlanar420, kFmtYuy2};
const Pair kRgbToInterlaced{4, 1, 0, 2, kFmtRgb32, kFmtPlanar420Interlaced};
const Pair kClipToYuva{4, 1, 4, 1, kFmtRgb32Clip, kFmtYuva32};

// The factories below turn kernels of different signatures into one Convert. The kernel is a
// template argument, so the lambda needs no capture for it.
template <KernToPlanarFn* kernel>
Convert toPlanar() {
    return [](Frame& g) {
        kernel(g.src.planes[0], g.dst.planes, g.w, g.h, g.src.pitches[0], g.dst.pitches);
    };
}
// Shares its name with the factory above; the kernel's type and the flag argument decide which one
// a registration gets. The rows named plain pass 0 and those named ext pass 1.
template <KernToPlanarFlagFn* kernel>
Convert toPlanar(uint8_t flag) {
    return [flag](Frame& g) {
        kernel(g.src.planes[0], g.dst.planes, g.w, g.h, g.src.pitches[0], g.dst.pitches, flag);
    };
}
// Hands over only the first destination plane and its pitch, although the destination may be
// planar; this relies on Side laying its planes back to back.
template <KernPackedFlagFn* kernel>
Convert toFlat(uint8_t flag) {
    return [flag](Frame& g) {
        kernel(g.src.planes[0], g.dst.planes[0], g.w, g.h, g.src.pitches[0], g.dst.pitches[0],
               flag);
    };
}
template <KernFromPlanarFn* kernel>
Convert fromPlanar() {
    return [](Frame& g) {
        kernel(g.src.in(), g.dst.planes[0], g.w, g.h, g.src.pitches, g.dst.pitches[0]);
    };
}
template <KernToPlanarCoefsFlagFn* kernel>
Convert toPlanarCoefs(uint8_t flag) {
    return [flag](Frame& g) {
        kernel(g.src.planes[0], g.dst.planes, g.w, g.h, g.src.pitches[0], g.dst.pitches, g.coefs,
               flag);
    };
}
template <KernPackedCoefsFlagFn* kernel>
Convert packedCoefs(uint8_t flag) {
    return [flag](Frame& g) {
        kernel(g.src.planes[0], g.dst.planes[0], g.w, g.h, g.src.pitches[0], g.dst.pitches[0],
               g.coefs, flag);
    };
}
// One scalar kernel serves as twin for the three alpha treatments, chosen by `mode`. It takes the
// double matrix and offsets where the MMX versions take the prepared coefficients, and its source
// format is fixed, so it fits only kClipToYuva.
Convert alphaModeTwin(int32_t mode) {
    return [mode](Frame& g) {
        kernPacked32ToPacked32Matrix(g.src.planes[0], g.dst.planes[0], g.w, g.h, g.src.pitches[0],
                                     g.dst.pitches[0], kFmtRgb32Clip, mode, g.matrix, g.offsets);
    };
}

// The order matters: Frame reads argument 0 as the width and argument 1 as the height.
void frames(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({720, 576})->Unit(benchmark::kMicrosecond);
}

}  // namespace

// clang-format off
#define TLX_BENCH(pair, name, convert) \
    BENCHMARK_CAPTURE(bench, name, pair, convert)->Apply(frames)

// The name is turned into text by the macro, giving rows such as
// bench/UyvyToPlanar422/memcpy/1920/1080. Spaces around the slash would end up in that text, so
// the formatter stays off here.
TLX_BENCH(kUyvyTo422, UyvyToPlanar422/memcpy, nullptr);
TLX_BENCH(kUyvyTo422, UyvyToPlanar422/scalar, toPlanar<kernUyvyToPlanar422>());
TLX_BENCH(kUyvyTo422, UyvyToPlanar422/Mmx_plain, toPlanar<kernUyvyToPlanar422Mmx>(0));
TLX_BENCH(kUyvyTo422, UyvyToPlanar422/Mmx_ext, toPlanar<kernUyvyToPlanar422Mmx>(1));
TLX_BENCH(kUyvyTo422, UyvyToPlanar422/FlatMmx_ext, toFlat<kernUyvyToPlanar422FlatMmx>(1));
TLX_BENCH(kYuy2To422, Yuy2ToPlanar422/memcpy, nullptr);
TLX_BENCH(kYuy2To422, Yuy2ToPlanar422/scalar, toPlanar<kernYuy2ToPlanar422>());
TLX_BENCH(kYuy2To422, Yuy2ToPlanar422/Mmx_ext, toPlanar<kernYuy2ToPlanar422Mmx>(1));
// This kernel has no flag, so the empty parentheses pick the flagless toPlanar.
TLX_BENCH(kYuy2To422, Yuy2ToPlanar422/Sse2, toPlanar<kernYuy2ToPlanar422Sse2>());
TLX_BENCH(kUyvyTo420, UyvyToPlanar420/memcpy, nullptr);
TLX_BENCH(kUyvyTo420, UyvyToPlanar420/scalar, toPlanar<kernUyvyToPlanar420>());
TLX_BENCH(kUyvyTo420, UyvyToPlanar420/Mmx_plain, toPlanar<kernUyvyToPlanar420Mmx>(0));
TLX_BENCH(kUyvyTo420, UyvyToPlanar420/Mmx_ext, toPlanar<kernUyvyToPlanar420Mmx>(1));
TLX_BENCH(kUyvyTo420, UyvyToPlanar420/FlatMmx_ext, toFlat<kernUyvyToPlanar420FlatMmx>(1));
TLX_BENCH(kYuy2To420, Yuy2ToPlanar420/memcpy, nullptr);
TLX_BENCH(kYuy2To420, Yuy2ToPlanar420/scalar, toPlanar<kernYuy2ToPlanar420>());
TLX_BENCH(kYuy2To420, Yuy2ToPlanar420/Mmx_ext, toPlanar<kernYuy2ToPlanar420Mmx>(1));
TLX_BENCH(k420ToUyvy, Planar420ToUyvy/memcpy, nullptr);
TLX_BENCH(k420ToUyvy, Planar420ToUyvy/scalar, fromPlanar<kernPlanar420ToUyvy>());
TLX_BENCH(k420ToUyvy, Planar420ToUyvy/Sse2, fromPlanar<kernPlanar420ToUyvySse2>());
TLX_BENCH(k420ToYuy2, Planar420ToYuy2/memcpy, nullptr);
TLX_BENCH(k420ToYuy2, Planar420ToYuy2/scalar, fromPlanar<kernPlanar420ToYuy2>());
TLX_BENCH(k420ToYuy2, Planar420ToYuy2/Sse2, fromPlanar<kernPlanar420ToYuy2Sse2>());
TLX_BENCH(kRgbToInterlaced, Rgb32ToPlanar420Interlaced/memcpy, nullptr);
// Written out here because the twin takes the matrix and offsets, which none of the toPlanar
// factories pass on.
TLX_BENCH(kRgbToInterlaced, Rgb32ToPlanar420Interlaced/scalar, [](Frame& g) {
    kernRgb32ToPlanar420Interlaced(g.src.planes[0], g.dst.planes, g.w, g.h, g.src.pitches[0],
                                   g.dst.pitches, g.matrix, g.offsets);
});
TLX_BENCH(kRgbToInterlaced, Rgb32ToPlanar420Interlaced/Mmx_plain, toPlanarCoefs<kernRgb32ToPlanar420InterlacedMmx>(0));
TLX_BENCH(kRgbToInterlaced, Rgb32ToPlanar420Interlaced/Mmx_ext, toPlanarCoefs<kernRgb32ToPlanar420InterlacedMmx>(1));
// This row also serves the white and opaque groups below: they use the same pair, so their byte
// totals are equal.
TLX_BENCH(kClipToYuva, Rgb32ToYuva32BlendBlack/memcpy, nullptr);
TLX_BENCH(kClipToYuva, Rgb32ToYuva32BlendBlack/scalar, alphaModeTwin(kAlphaBlendBlack));
TLX_BENCH(kClipToYuva, Rgb32ToYuva32BlendBlack/Mmx_plain, packedCoefs<kernRgb32ToYuva32BlendBlackMmx>(0));
TLX_BENCH(kClipToYuva, Rgb32ToYuva32BlendBlack/Mmx_ext, packedCoefs<kernRgb32ToYuva32BlendBlackMmx>(1));
TLX_BENCH(kClipToYuva, Rgb32ToYuva32BlendWhite/scalar, alphaModeTwin(kAlphaBlendWhite));
TLX_BENCH(kClipToYuva, Rgb32ToYuva32BlendWhite/Mmx_plain, packedCoefs<kernRgb32ToYuva32BlendWhiteMmx>(0));
TLX_BENCH(kClipToYuva, Rgb32ToYuva32BlendWhite/Mmx_ext, packedCoefs<kernRgb32ToYuva32BlendWhiteMmx>(1));
TLX_BENCH(kClipToYuva, Rgb32ToYuva32Opaque/scalar, alphaModeTwin(kAlphaOpaque));
TLX_BENCH(kClipToYuva, Rgb32ToYuva32Opaque/Mmx_plain, packedCoefs<kernRgb32ToYuva32OpaqueMmx>(0));
TLX_BENCH(kClipToYuva, Rgb32ToYuva32Opaque/Mmx_ext, packedCoefs<kernRgb32ToYuva32OpaqueMmx>(1));
// clang-format on
