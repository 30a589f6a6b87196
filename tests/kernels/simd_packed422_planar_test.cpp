// The SIMD repackers between packed 4:2:2 and planar 4:2:2 or 4:2:0 write
// exactly the bytes the layout rules give (those of their scalar twins) on
// every width, line count and loop copy, odd line counts included.
#include <gtest/gtest.h>

#include <functional>

#include "kernels/repack_oracle.h"
#include "kernels/simd/packed422_planar.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

enum class To { kPlanar422, kPlanar420 };

struct ToPlanarKernel {
    const char* name;
    bool yuy2;
    To to;
    // The kernel with its flag byte: (src, planes, width, lines, pitch, pitches).
    std::function<void(const uint8_t*, uint8_t* const*, int32_t, int32_t, int32_t, const int32_t*)>
        call;
};

template <KernToPlanarFlagFn* kernel>
ToPlanarKernel withFlag(const char* name, bool yuy2, To to, uint8_t flag) {
    return {name, yuy2, to,
            [flag](const uint8_t* s, uint8_t* const* p, int32_t w, int32_t l, int32_t sp,
                   const int32_t* pp) { kernel(s, p, w, l, sp, pp, flag); }};
}

std::vector<ToPlanarKernel> toPlanarKernels() {
    std::vector<ToPlanarKernel> kernels;
    for (const uint8_t flag : flagValues()) {
        kernels.push_back(withFlag<kernUyvyToPlanar422Mmx>("kernUyvyToPlanar422Mmx", false,
                                                           To::kPlanar422, flag));
        kernels.push_back(
            withFlag<kernYuy2ToPlanar422Mmx>("kernYuy2ToPlanar422Mmx", true, To::kPlanar422, flag));
        kernels.push_back(
            withFlag<kernYuy2ToPlanar420Mmx>("kernYuy2ToPlanar420Mmx", true, To::kPlanar420, flag));
        kernels.push_back(withFlag<kernUyvyToPlanar420Mmx>("kernUyvyToPlanar420Mmx", false,
                                                           To::kPlanar420, flag));
    }
    kernels.push_back({"kernYuy2ToPlanar422Sse2", true, To::kPlanar422, kernYuy2ToPlanar422Sse2});
    return kernels;
}

void checkToPlanar(const ToPlanarKernel& k, const KernelCase& c, Rng& rng, const PlaneSpec& src) {
    const int32_t w = c.width, l = c.lines;
    const PlaneSpec chroma = k.to == To::kPlanar420 ? chroma420Plane(w, l) : chroma422Plane(w, l);
    checkKernel(
        c, rng, {src}, {bytePlane(w, l), chroma, chroma},
        [&](const Images& in, Images& out) {
            if (k.to == To::kPlanar420)
                refPackedToPlanar420(in, out, k.yuy2, w, l);
            else
                refPackedToPlanar422(in, out, k.yuy2, w, l);
        },
        [&](TestPicture& s, TestPicture& d) {
            k.call(s.plane(0), d.planes(), w, l, s.pitch(0), d.pitches());
        });
}

// Widths through the 64-pixel SSE2 step, the 16-pixel steps after it and
// every length of the rest.
TEST(SimdPackedToPlanar, EveryLoopCopyWritesTheLayoutRulesBytes) {
    for (const ToPlanarKernel& k : toPlanarKernels()) {
        SCOPED_TRACE(k.name);
        forEachKernelCase(
            [&](const KernelCase& c, Rng& rng) {
                checkToPlanar(k, c, rng, packed422Plane(c.width, c.lines));
            },
            100, 5);
        if (::testing::Test::HasFailure()) return;
    }
}

// Source lines 1 to 3 bytes past their pairs, which the twins would step as
// whole 32-bit units: the ends of the lines, and the pictures the kernels
// without a plain loop hand over, come from the lines the steps read.
TEST(SimdPackedToPlanar, SourcePitchesOffTheWordGrid) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (const ToPlanarKernel& k : toPlanarKernels()) {
        SCOPED_TRACE(k.name);
        forCases(offGridPitchCases(), [&](const KernelCase& c) {
            checkToPlanar(k, c, rng, PlaneSpec::bytes(4 * ((c.width + 1) / 2), c.lines));
        });
    }
}

TEST(SimdPlanarToPacked, RepeatsChromaOverLinePairsOnEveryWidth) {
    for (const bool yuy2 : {false, true}) {
        SCOPED_TRACE(yuy2 ? "kernPlanar420ToYuy2Sse2" : "kernPlanar420ToUyvySse2");
        forEachKernelCase([&](const KernelCase& c, Rng& rng) {
            const int32_t w = c.width, l = c.lines;
            checkKernel(
                c, rng, {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
                {packed422Plane(w, l)},
                [&](const Images& in, Images& out) { refPlanar420ToPacked(in, out, yuy2, w, l); },
                [&](TestPicture& s, TestPicture& d) {
                    (yuy2 ? kernPlanar420ToYuy2Sse2 : kernPlanar420ToUyvySse2)(
                        s.srcPlanes(), d.plane(0), w, l, s.pitches(), d.pitch(0));
                });
        });
        if (::testing::Test::HasFailure()) return;
    }
}

// The single buffers: 4:2:0 Cr a quarter of width x lines after Cb, 4:2:2
// half of it (a 64 x 32 buffer: Cb 2048 bytes in, Cr 512 or 1024 after it).
TEST(SimdPackedToPlanar, SingleBufferMatchesThePlaneArrays) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t sizes[][2] = {{64, 32}, {48, 6}, {38, 4}, {18, 2}, {6, 2}};
    for (const auto& size : sizes) {
        const int32_t w = size[0], l = size[1];
        std::vector<uint8_t> src(size_t(2) * w * l);
        rng.fill(src.data(), src.size());
        for (const uint8_t flag : flagValues()) {
            expectFlatEqualsPlanar(
                rng, w, l, flat420(w, l),
                [&](uint8_t* const planes[4], const int32_t pitches[4]) {
                    kernUyvyToPlanar420Mmx(src.data(), planes, w, l, 2 * w, pitches, flag);
                },
                [&](uint8_t* base, int32_t pitch) {
                    kernUyvyToPlanar420FlatMmx(src.data(), base, w, l, 2 * w, pitch, flag);
                });
            expectFlatEqualsPlanar(
                rng, w, l, flat422(w, l),
                [&](uint8_t* const planes[4], const int32_t pitches[4]) {
                    kernUyvyToPlanar422Mmx(src.data(), planes, w, l, 2 * w, pitches, flag);
                },
                [&](uint8_t* base, int32_t pitch) {
                    kernUyvyToPlanar422FlatMmx(src.data(), base, w, l, 2 * w, pitch, flag);
                });
        }
    }
}

}  // namespace
}  // namespace tlx::test
