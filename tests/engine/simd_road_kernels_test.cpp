// EngineContext::convert on path 2 with the road's own kernels between RGB
// and planar 4:2:0 (progressive and interlaced), planar 4:1:1, UYVY, YUY2 and
// Block422, on every processor class this machine can be capped to. A spy in front of each kernel
// records the call and runs the kernel, so each class is seen to reach its own kernel with its own
// bytes. The destination is then the bytes of that kernel run directly on a copy with the pair's
// coefficient block, every pixel of the view is within the stated distance of what the scalar road
// (the kernels' scalar twins, which convert every pixel) makes of copies of the pictures (for
// kernels that convert whole groups only, on the pixels of those groups), nothing outside the
// pictures changes and the processor state is as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cpu/cpu_info.h"
#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/kernel_coefs.h"
#include "engine/road_kernel.h"
#include "engine/simd_kernels.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/planar411_rgb32.h"
#include "kernels/simd/planar420_interlaced_rgb32.h"
#include "kernels/simd/planar420_rgb32.h"
#include "kernels/simd/rgb32_block422.h"
#include "kernels/simd/rgb32_planar411.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd/rgb_packed422.h"
#include "kernels/simd/rgb_planar420.h"
#include "kernels/simd/uyvy_rgb32.h"
#include "picture/picture.h"
#include "support/fake_kernels.h"
#include "support/kernel_harness.h"
#include "tlxconv.h"

namespace tlx {
namespace {

using test::Image;
using test::Placement;
using test::PlaneSpec;
using test::Rng;
using test::TestPicture;
using Images = std::array<Image, 4>;
using K = SimdKernel;

// The road's kernels of these pairs behind spies; afterwards the road's own
// kernels and the processor class come back.
class KernelSpies {
public:
    KernelSpies() {
        test::gFakeKernelLog = test::FakeKernelLog{};
#define TLX_SPY(name) setSimdKernelForTests(K::name, test::spyKernel<K::name, name>())
        TLX_SPY(kernPlanar420ToRgb32AltMmx);
        TLX_SPY(kernPlanar420ToRgb32Mmx);
        TLX_SPY(kernPlanar420ToRgb32AltFlatMmx);
        TLX_SPY(kernPlanar420ToRgb32FlatMmx);
        TLX_SPY(kernRgb32ToPlanar420Mmx);
        TLX_SPY(kernRgb32ToPlanar420FlatMmx);
        TLX_SPY(kernRgb24ToPlanar420Mmx);
        TLX_SPY(kernRgb32ToUyvySse2);
        TLX_SPY(kernRgb32ToUyvyMmx);
        TLX_SPY(kernUyvyToRgb32Sse2);
        TLX_SPY(kernUyvyToRgb32Mmx);
        TLX_SPY(kernRgb32ToYuy2Mmx);
        TLX_SPY(kernRgb24ToUyvyMmx);
        TLX_SPY(kernRgb24ToYuy2Mmx);
        TLX_SPY(kernRgb32ToBlock422Mmx);
        TLX_SPY(kernRgb32ToPlanar411Mmx);
        TLX_SPY(kernRgb32ToPlanar411FlatMmx);
        TLX_SPY(kernPlanar420InterlacedToRgb32Mmx);
        TLX_SPY(kernPlanar420InterlacedToRgb32FlatMmx);
        TLX_SPY(kernPlanar411ToRgb32Mmx);
#undef TLX_SPY
    }
    ~KernelSpies() {
        clearSimdKernelsForTests();
        setCpuClassCapForTests(kCpuSse2);
        test::gFakeKernelLog = test::FakeKernelLog{};
    }
    KernelSpies(const KernelSpies&) = delete;
    KernelSpies& operator=(const KernelSpies&) = delete;

    const std::vector<test::KernelCall>& calls() const { return test::gFakeKernelLog.calls; }
    void clear() { test::gFakeKernelLog.calls.clear(); }
};

// The kernel itself, to run directly.
RoadKernel realKernel(K id) {
    switch (id) {
    case K::kernPlanar420ToRgb32AltMmx: return kernPlanar420ToRgb32AltMmx;
    case K::kernPlanar420ToRgb32Mmx: return kernPlanar420ToRgb32Mmx;
    case K::kernPlanar420ToRgb32AltFlatMmx: return kernPlanar420ToRgb32AltFlatMmx;
    case K::kernPlanar420ToRgb32FlatMmx: return kernPlanar420ToRgb32FlatMmx;
    case K::kernRgb32ToPlanar420Mmx: return kernRgb32ToPlanar420Mmx;
    case K::kernRgb32ToPlanar420FlatMmx: return kernRgb32ToPlanar420FlatMmx;
    case K::kernRgb24ToPlanar420Mmx: return kernRgb24ToPlanar420Mmx;
    case K::kernRgb32ToUyvySse2: return kernRgb32ToUyvySse2;
    case K::kernRgb32ToUyvyMmx: return kernRgb32ToUyvyMmx;
    case K::kernUyvyToRgb32Sse2: return kernUyvyToRgb32Sse2;
    case K::kernUyvyToRgb32Mmx: return kernUyvyToRgb32Mmx;
    case K::kernRgb32ToYuy2Mmx: return kernRgb32ToYuy2Mmx;
    case K::kernRgb24ToUyvyMmx: return kernRgb24ToUyvyMmx;
    case K::kernRgb24ToYuy2Mmx: return kernRgb24ToYuy2Mmx;
    case K::kernRgb32ToBlock422Mmx: return kernRgb32ToBlock422Mmx;
    case K::kernRgb32ToPlanar411Mmx: return kernRgb32ToPlanar411Mmx;
    case K::kernRgb32ToPlanar411FlatMmx: return kernRgb32ToPlanar411FlatMmx;
    case K::kernPlanar420InterlacedToRgb32Mmx: return kernPlanar420InterlacedToRgb32Mmx;
    case K::kernPlanar420InterlacedToRgb32FlatMmx: return kernPlanar420InterlacedToRgb32FlatMmx;
    case K::kernPlanar411ToRgb32Mmx: return kernPlanar411ToRgb32Mmx;
    default: return RoadKernel();
    }
}

bool takesAlphaFill(K id) { return id == K::kernUyvyToRgb32Sse2 || id == K::kernUyvyToRgb32Mmx; }
bool takesFlag(K id) { return id != K::kernRgb32ToUyvySse2 && id != K::kernUyvyToRgb32Sse2; }

enum class Layout {
    kRgb32,
    kRgb24,
    kUyvy,
    kYuy2,
    kPlanar420,
    kPlanar420Interlaced,
    kPlanar411,
    kBlock422
};

Layout layoutOf(int32_t format) {
    switch (format) {
    case kFmtRgb24: return Layout::kRgb24;
    case kFmtUyvy:
    case kFmtUyvy709: return Layout::kUyvy;
    case kFmtYuy2: return Layout::kYuy2;
    case kFmtPlanar420: return Layout::kPlanar420;
    case kFmtPlanar420Interlaced: return Layout::kPlanar420Interlaced;
    case kFmtPlanar411: return Layout::kPlanar411;
    case kFmtBlock422: return Layout::kBlock422;
    default: return Layout::kRgb32;
    }
}

bool isPacked422(Layout l) { return l == Layout::kUyvy || l == Layout::kYuy2; }
bool isPlanar420(Layout l) { return l == Layout::kPlanar420 || l == Layout::kPlanar420Interlaced; }
bool isYuv(Layout l) { return l != Layout::kRgb32 && l != Layout::kRgb24; }

// Planes of a pw x pl picture; unit 1, so a pitch need not be a multiple of 4.
std::unique_ptr<TestPicture> planesFor(const char* name, Layout layout, int32_t pw, int32_t pl,
                                       const Placement& at, Rng& rng) {
    using S = PlaneSpec;
    using List = std::initializer_list<S>;
    switch (layout) {
    case Layout::kRgb32:
        return std::make_unique<TestPicture>(name, List{S::bytes(4 * pw, pl)}, at, rng);
    case Layout::kRgb24:
        return std::make_unique<TestPicture>(name, List{S::bytes(3 * pw, pl)}, at, rng);
    case Layout::kUyvy:
    case Layout::kYuy2:
        return std::make_unique<TestPicture>(name, List{S::bytes(2 * pw, pl)}, at, rng);
    case Layout::kPlanar420:
    case Layout::kPlanar420Interlaced:
        return std::make_unique<TestPicture>(
            name, List{S::bytes(pw, pl), S::bytes(pw / 2, pl / 2), S::bytes(pw / 2, pl / 2)}, at,
            rng);
    case Layout::kPlanar411:
        return std::make_unique<TestPicture>(
            name, List{S::bytes(pw, pl), S::bytes(pw / 4, pl), S::bytes(pw / 4, pl)}, at, rng);
    case Layout::kBlock422:
        // The chroma lines are as long as the luma lines: 8 Cb, 8 Cr per 16 pixels.
        return std::make_unique<TestPicture>(name, List{S::bytes(pw, pl), S::bytes(pw, pl)}, at,
                                             rng);
    }
    return nullptr;
}

int32_t planeCount(Layout layout) {
    switch (layout) {
    case Layout::kPlanar420:
    case Layout::kPlanar420Interlaced:
    case Layout::kPlanar411: return 3;
    case Layout::kBlock422: return 2;
    default: return 1;
    }
}

PictureFormat formatFor(int32_t code, int32_t pw, int32_t pl, bool bottomUp) {
    const Layout layout = layoutOf(code);
    const int32_t model = isYuv(layout) ? kColourYuv : kColourRgb;
    int32_t sampling = kSampling422, order = kOrderPlanarYuv;
    switch (layout) {
    case Layout::kRgb32: sampling = kSampling4444, order = kOrderNone; break;
    case Layout::kRgb24: sampling = kSampling444, order = kOrderNone; break;
    case Layout::kUyvy: order = kOrderChromaFirst; break;
    case Layout::kYuy2: order = kOrderLumaFirst422; break;
    case Layout::kPlanar420:
    case Layout::kPlanar420Interlaced: sampling = kSampling420; break;
    case Layout::kPlanar411: sampling = kSampling411; break;
    case Layout::kBlock422: order = kOrderPlanarBlock; break;
    }
    const int32_t fields = layout == Layout::kPlanar420Interlaced ? kFieldsFirstEven : 0;
    PictureFormat f(pw, pl, model, sampling, order, planeCount(layout) > 1 ? 1 : 0, fields, 0,
                    bottomUp ? 1 : 0, kSample8, 1.0f, code == kFmtRgb32Premul ? 1 : 0);
    if (code == kFmtUyvy709) f.matrixStandard = kMatrixBt709;
    return f;
}

// A picture of the engine format `code` over guarded planes of its own,
// seen through a view of width x lines from its top left. The picture is
// raised to even sizes (the 4:2:0 and 4:2:2 grids) and 4:1:1 to a width of
// whole groups of 4, the view is not.
struct EnginePicture {
    Layout layout;
    std::unique_ptr<TestPicture> planes;
    PictureFormat format;
    Picture picture;
    PictureView view;

    EnginePicture(const char* name, int32_t code, int32_t width, int32_t lines, const Placement& at,
                  bool bottomUp, Rng& rng)
        : layout(layoutOf(code)),
          planes(planesFor(name, layout, pictureWidth(layout, width), evenSize(lines), at, rng)),
          format(formatFor(code, pictureWidth(layout, width), evenSize(lines), bottomUp)) {
        planes->randomize(rng);
        EXPECT_EQ(picture.create(planes->planes(), planes->pitches(), nullptr, nullptr, nullptr,
                                 &format, 1, 1),
                  0);
        if (code == kFmtRgb32Studio)
            for (uint32_t i = 0; i < 2; ++i) picture.setPlaneLevels(16.0f / 255, 235.0f / 255, i);
        view.set(&picture, ViewRect(0, 0, width, lines), kViewWholeFrame);
    }

    static int32_t evenSize(int32_t n) { return std::max(2, n + (n & 1)); }
    static int32_t pictureWidth(Layout layout, int32_t n) {
        return layout == Layout::kPlanar411 ? std::max(4, (n + 3) / 4 * 4) : evenSize(n);
    }
};

// A side's planes and pitches as a kernel takes them.
struct Side {
    uint8_t* planes[4] = {};
    int32_t pitches[4] = {};
};

Side sideOf(const EnginePicture& p) {
    Side s;
    for (int32_t i = 0; i < planeCount(p.layout); ++i) {
        s.planes[i] = p.view.planeOrigin(uint32_t(i));
        s.pitches[i] = p.view.planePitch(uint32_t(i));
    }
    return s;
}

KernelArgs argsOf(Side& s, Side& d, int32_t width, int32_t lines) {
    KernelArgs a;
    a.src = s.planes[0];
    a.srcPlanes = s.planes;
    a.srcPitch = s.pitches[0];
    a.srcPitches = s.pitches;
    a.dst = d.planes[0];
    a.dstPlanes = d.planes;
    a.dstPitch = d.pitches[0];
    a.dstPitches = d.pitches;
    a.width = width;
    a.lines = lines;
    return a;
}

// How far each destination byte may be from the scalar twin's with the engine's own
// matrices (below, above): planar YUV to RGB rounds each of its three
// products down to 1/16 (the twin's byte or one less); UYVY to RGB is exact,
// also on SSE2 with the rounding half it adds for full-range destinations;
// into planar YUV, UYVY, YUY2 and Block422 the steps round (or floor) where
// the twin truncates, and some limit to 1..254 (one either way).
struct Tolerance {
    int below, above;
};

Tolerance toleranceOf(Layout src) {
    if (isPlanar420(src) || src == Layout::kPlanar411) return {1, 0};
    if (src == Layout::kUyvy) return {0, 0};
    return {1, 1};
}

// The bytes a kernel's result is held to the scalar road's by, and what
// the road's luma is moved by first.
struct Comparison {
    Tolerance tolerance;
    // Planar 4:1:1 from studio-range RGB: the kernel subtracts no input
    // offset, so its luma lies 16 above the twin's on the view's lines.
    int lumaShift = 0;
    int32_t lines = 0;
    std::function<bool(int plane, int32_t byte)> skip;
};

// Which of the destination's bytes the scalar road is compared on:
// - whole-group kernels leave the pixels past their last group as they
//   were (the run beside them holds those), so only the groups' bytes;
// - a 4:2:2 pair finished by a row tail takes its chroma from its even pixel
//   where the twin takes the pair's mean, so the chroma of pairs the steps do
//   not cover is not compared; at an odd width the last pair word of the
//   YUY2 kernels is their own (RGB32: 0 in the cut pair's luma; RGB24: left
//   as it was) where the twin writes black's luma there.
Comparison comparisonFor(K kernel, int32_t src, int32_t dst, int32_t width, int32_t lines) {
    Comparison c;
    c.lines = lines;
    c.tolerance = toleranceOf(layoutOf(src));
    const Layout out = layoutOf(dst);
    const auto groups = [width](int32_t g) { return width - width % g; };
    if (isPacked422(out)) {
        const int32_t step = kernel == K::kernRgb32ToUyvySse2  ? 16
                             : kernel == K::kernRgb32ToUyvyMmx ? 4
                                                               : 8;
        const int32_t x0 = groups(step), lastUnit = 4 * (width / 2);
        const int chromaParity = out == Layout::kYuy2 ? 1 : 0;
        const bool odd = width % 2 == 1;
        c.skip = [=](int plane, int32_t byte) {
            if (plane != 0) return false;
            if (odd && byte >= lastUnit &&
                (kernel == K::kernRgb24ToYuy2Mmx ||
                 (kernel == K::kernRgb32ToYuy2Mmx && byte == lastUnit + 2)))
                return true;
            return byte % 2 == chromaParity && 2 * (byte / 4) >= x0;
        };
    } else if (out == Layout::kBlock422) {
        const int32_t x1 = groups(16);
        c.skip = [x1](int, int32_t byte) { return byte >= x1; };
    } else if (out == Layout::kPlanar411) {
        const int32_t x1 = groups(8);
        c.skip = [x1](int plane, int32_t byte) { return byte >= (plane == 0 ? x1 : x1 / 4); };
        if (src == kFmtRgb32Studio) c.lumaShift = 16;
    } else if (layoutOf(src) == Layout::kPlanar420Interlaced ||
               layoutOf(src) == Layout::kPlanar411) {
        const int32_t x1 = groups(16);
        c.skip = [x1](int, int32_t byte) { return byte >= 4 * x1; };
    }
    return c;
}

::testing::AssertionResult nearScalarRoad(const Images& got, const Images& twin,
                                          const Comparison& c) {
    for (int s = 0; s < 4; ++s)
        for (int32_t y = 0; y < got[s].lines; ++y)
            for (int32_t x = 0; x < got[s].rowBytes; ++x) {
                if (c.skip && c.skip(s, x)) continue;
                const int want = int(twin[s].at(x, y)) + (s == 0 && y < c.lines ? c.lumaShift : 0);
                const int d = int(got[s].at(x, y)) - want;
                if (d < -c.tolerance.below || d > c.tolerance.above)
                    return ::testing::AssertionFailure()
                           << "plane " << s << " byte " << x << " of line " << y << ": "
                           << int(got[s].at(x, y)) << ", the scalar road " << int(twin[s].at(x, y));
            }
    return ::testing::AssertionSuccess();
}

struct PairKernels {
    int32_t src, dst;
    K class4, below;
};

const PairKernels kPairs[] = {
    {kFmtPlanar420, kFmtRgb32, K::kernPlanar420ToRgb32AltMmx, K::kernPlanar420ToRgb32Mmx},
    {kFmtPlanar420, kFmtRgb32Studio, K::kernPlanar420ToRgb32AltMmx, K::kernPlanar420ToRgb32Mmx},
    {kFmtRgb32, kFmtPlanar420, K::kernRgb32ToPlanar420Mmx, K::kernRgb32ToPlanar420Mmx},
    {kFmtRgb24, kFmtPlanar420, K::kernRgb24ToPlanar420Mmx, K::kernRgb24ToPlanar420Mmx},
    {kFmtRgb32, kFmtUyvy, K::kernRgb32ToUyvySse2, K::kernRgb32ToUyvyMmx},
    {kFmtRgb32, kFmtUyvy709, K::kernRgb32ToUyvySse2, K::kernRgb32ToUyvyMmx},
    {kFmtRgb32Studio, kFmtUyvy, K::kernRgb32ToUyvySse2, K::kernRgb32ToUyvyMmx},
    {kFmtRgb32Studio, kFmtUyvy709, K::kernRgb32ToUyvySse2, K::kernRgb32ToUyvyMmx},
    {kFmtRgb32Premul, kFmtUyvy, K::kernRgb32ToUyvySse2, K::kernRgb32ToUyvyMmx},
    {kFmtRgb32Premul, kFmtUyvy709, K::kernRgb32ToUyvySse2, K::kernRgb32ToUyvyMmx},
    {kFmtUyvy, kFmtRgb32, K::kernUyvyToRgb32Sse2, K::kernUyvyToRgb32Mmx},
    {kFmtUyvy, kFmtRgb32Studio, K::kernUyvyToRgb32Sse2, K::kernUyvyToRgb32Mmx},
    {kFmtUyvy, kFmtRgb32Premul, K::kernUyvyToRgb32Sse2, K::kernUyvyToRgb32Mmx},
    {kFmtUyvy709, kFmtRgb32, K::kernUyvyToRgb32Sse2, K::kernUyvyToRgb32Mmx},
    {kFmtUyvy709, kFmtRgb32Studio, K::kernUyvyToRgb32Sse2, K::kernUyvyToRgb32Mmx},
    {kFmtUyvy709, kFmtRgb32Premul, K::kernUyvyToRgb32Sse2, K::kernUyvyToRgb32Mmx},
    {kFmtRgb32, kFmtYuy2, K::kernRgb32ToYuy2Mmx, K::kernRgb32ToYuy2Mmx},
    {kFmtRgb32Studio, kFmtYuy2, K::kernRgb32ToYuy2Mmx, K::kernRgb32ToYuy2Mmx},
    {kFmtRgb24, kFmtUyvy, K::kernRgb24ToUyvyMmx, K::kernRgb24ToUyvyMmx},
    {kFmtRgb24, kFmtUyvy709, K::kernRgb24ToUyvyMmx, K::kernRgb24ToUyvyMmx},
    {kFmtRgb24, kFmtYuy2, K::kernRgb24ToYuy2Mmx, K::kernRgb24ToYuy2Mmx},
    {kFmtRgb32, kFmtBlock422, K::kernRgb32ToBlock422Mmx, K::kernRgb32ToBlock422Mmx},
    {kFmtRgb32Studio, kFmtBlock422, K::kernRgb32ToBlock422Mmx, K::kernRgb32ToBlock422Mmx},
    {kFmtRgb32, kFmtPlanar411, K::kernRgb32ToPlanar411Mmx, K::kernRgb32ToPlanar411Mmx},
    {kFmtRgb32Studio, kFmtPlanar411, K::kernRgb32ToPlanar411Mmx, K::kernRgb32ToPlanar411Mmx},
    {kFmtPlanar420Interlaced, kFmtRgb32, K::kernPlanar420InterlacedToRgb32Mmx,
     K::kernPlanar420InterlacedToRgb32Mmx},
    {kFmtPlanar420Interlaced, kFmtRgb32Studio, K::kernPlanar420InterlacedToRgb32Mmx,
     K::kernPlanar420InterlacedToRgb32Mmx},
    {kFmtPlanar411, kFmtRgb32, K::kernPlanar411ToRgb32Mmx, K::kernPlanar411ToRgb32Mmx},
    {kFmtPlanar411, kFmtRgb32Studio, K::kernPlanar411ToRgb32Mmx, K::kernPlanar411ToRgb32Mmx},
};

bool haveClass(int32_t cpuClass) {
    setCpuClassCapForTests(kCpuSse2);
    return engineCpuInfo().getCpuClass() >= cpuClass;
}

struct Conversion {
    PairKernels pair;
    int32_t cpuClass;
    uint8_t disable;
    int32_t width, lines;
    uint8_t alphaFill;
    const double (*matrix)[4];  // null: the pair's own
    Placement srcAt, dstAt;

    std::string describe() const {
        return std::to_string(pair.src) + ">" + std::to_string(pair.dst) + " class " +
               std::to_string(cpuClass) + (disable ? " (extensions off)" : "") + ", " +
               std::to_string(width) + "x" + std::to_string(lines) +
               (matrix ? ", caller matrix" : "");
    }
};

// One conversion through EngineContext::convert, held to the kernel the
// class selects and to the scalar road.
void checkRun(const Conversion& r, KernelSpies& spies, Rng& rng) {
    SCOPED_TRACE(r.describe());
    setCpuClassCapForTests(r.cpuClass);
    EnginePicture src("source", r.pair.src, r.width, r.lines, r.srcAt, false, rng);
    EnginePicture dst("destination", r.pair.dst, r.width, r.lines, r.dstAt, false, rng);
    EnginePicture direct("direct", r.pair.dst, r.width, r.lines, r.dstAt, false, rng);
    if (r.pair.src == kFmtRgb32Studio) {
        // Studio levels: the twin limits each pixel's chroma before the
        // pair's mean, the steps after it, which agree inside 16..235.
        Image studio = src.planes->images()[0];
        for (uint8_t& b : studio.bytes) b = uint8_t(16 + b % 220);
        src.planes->load(0, studio);
    }
    const Images in = src.planes->images();
    const Images before = dst.planes->images();
    for (int i = 0; i < planeCount(dst.layout); ++i) direct.planes->load(i, before[i]);

    EngineContext c;
    c.setDisableMmxExt(r.disable);
    c.setAlphaFill(r.alphaFill);
    spies.clear();
    const test::CpuState state = test::captureCpuState();
    ASSERT_EQ(c.convert(&src.view, &dst.view, kPathSimd, r.matrix, nullptr), kEngineDone);
    ASSERT_EQ(c.srcFormat, r.pair.src);
    ASSERT_EQ(c.dstFormat, r.pair.dst);
    EXPECT_TRUE(test::cpuStateClean(state));
    EXPECT_TRUE(src.planes->intact());
    EXPECT_TRUE(dst.planes->intact());
    EXPECT_TRUE(src.planes->matches(in));

    // The class's own kernel, once, with the class's bytes.
    const K want = r.cpuClass == kCpuSse2 ? r.pair.class4 : r.pair.below;
    const uint8_t useMmxExt = r.cpuClass >= kCpuMmxExt && r.disable == 0 ? 1 : 0;
    ASSERT_EQ(spies.calls().size(), 1u);
    const test::KernelCall& call = spies.calls()[0];
    EXPECT_EQ(std::string(kSimdKernelInfo[call.id].name), kSimdKernelInfo[size_t(want)].name);
    if (takesFlag(want)) {
        EXPECT_EQ(call.words.back(), useMmxExt);
    }
    if (takesAlphaFill(want)) {
        EXPECT_EQ(call.words[6], r.alphaFill);
    }

    // Its bytes, run directly with the block of the pair's transform.
    double m[4][4] = {}, o[2][4] = {};
    if (r.matrix)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) m[i][j] = r.matrix[i][j];
    KernelCoefs coefs;
    ASSERT_TRUE(buildKernelCoefs(r.pair.src, r.pair.dst, r.matrix != nullptr, m, false, o, coefs));
    Side s = sideOf(src), d = sideOf(direct);
    KernelArgs a = argsOf(s, d, r.width, r.lines);
    a.coefs = &coefs;
    a.bytes[0] = takesAlphaFill(want) ? r.alphaFill : useMmxExt;
    a.bytes[1] = useMmxExt;
    realKernel(want)(a);
    EXPECT_TRUE(dst.planes->matches(direct.planes->images()));
    if (r.matrix) return;

    // The scalar road on copies whose pitches are whole 32-bit units, as its
    // kernels step them: every pixel of the view converted, nothing else
    // written.
    // The scalar road has no Uyvy into Rgb32Premul; a premultiplied destination converts as
    // full-range RGB, its colour not multiplied by the fill.
    const int32_t scalarDstCode =
        r.pair.src == kFmtUyvy && r.pair.dst == kFmtRgb32Premul ? kFmtRgb32 : r.pair.dst;
    const Placement units{false, test::Anchor::End, 0, 4};
    EnginePicture scalarSrc("scalar source", r.pair.src, r.width, r.lines, units, false, rng);
    EnginePicture scalarDst("scalar destination", scalarDstCode, r.width, r.lines, units, false,
                            rng);
    for (int i = 0; i < planeCount(src.layout); ++i) scalarSrc.planes->load(i, in[i]);
    for (int i = 0; i < planeCount(dst.layout); ++i) scalarDst.planes->load(i, before[i]);
    EngineContext scalar;
    scalar.setAlphaFill(r.alphaFill);
    ASSERT_EQ(scalar.convert(&scalarSrc.view, &scalarDst.view, kPathScalar, nullptr, nullptr),
              kEngineDone);
    EXPECT_TRUE(nearScalarRoad(dst.planes->images(), scalarDst.planes->images(),
                               comparisonFor(want, r.pair.src, r.pair.dst, r.width, r.lines)));
}

Placement randomPlacement(Rng& rng) {
    // Gaps of any byte count: pitches of 32-bit and 4:2:2 lines need not be
    // multiples of 4.
    return Placement{false, rng.coin() ? test::Anchor::End : test::Anchor::Start, rng.below(16),
                     int32_t(rng.below(8))};
}

TEST(SimdRoadKernels, EachClassConvertsEveryPixelWithItsOwnKernel) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    KernelSpies spies;
    const int32_t widths[] = {0, 1, 2, 3, 5, 8, 15, 16, 17, 23, 32, 33, 47};
    const int32_t lineCounts[] = {1, 2, 3, 5, 6};
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        if (!haveClass(cpuClass)) continue;
        for (uint8_t disable = 0; disable <= (cpuClass > kCpuMmx ? 1 : 0); ++disable)
            for (const PairKernels& p : kPairs)
                for (int32_t w : widths)
                    for (int32_t l : lineCounts) {
                        const uint8_t fill = rng.coin() ? 255 : rng.byte();
                        const Placement srcAt = randomPlacement(rng), dstAt = randomPlacement(rng);
                        checkRun({p, cpuClass, disable, w, l, fill, nullptr, srcAt, dstAt}, spies,
                                 rng);
                        if (::testing::Test::HasFailure()) return;
                    }
    }
}

// A caller matrix reaches the class's kernel as its block.
TEST(SimdRoadKernels, CallerMatrixReachesTheKernel) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    KernelSpies spies;
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        if (!haveClass(cpuClass)) continue;
        for (const PairKernels& p : kPairs) {
            double m[4][4] = {}, o[2][4] = {};
            KernelCoefs pairOwn;
            ASSERT_TRUE(buildKernelCoefs(p.src, p.dst, false, m, false, o, pairOwn));
            for (auto& row : m)
                for (double& e : row) e *= 0.75;
            const Conversion r{
                p, cpuClass, 0, 37, 3, 200, m, randomPlacement(rng), randomPlacement(rng)};
            checkRun(r, spies, rng);
        }
    }
}

// Lines run as the views give them: with both pictures bottom-up (a line
// count that is a multiple of 4, so the line pairs and the fields' line
// groups are the same) memory ends as it does with both top-down.
TEST(SimdRoadKernels, BottomUpPicturesConvertLineForLine) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    KernelSpies spies;
    for (int32_t cpuClass : {kCpuMmx, kCpuSse2}) {
        if (!haveClass(cpuClass)) continue;
        setCpuClassCapForTests(cpuClass);
        for (const PairKernels& p : kPairs) {
            SCOPED_TRACE(std::to_string(p.src) + ">" + std::to_string(p.dst) + " class " +
                         std::to_string(cpuClass));
            const int32_t w = 37, l = 8;
            const Placement at{};
            EnginePicture src("source", p.src, w, l, at, false, rng);
            EnginePicture dst("destination", p.dst, w, l, at, false, rng);
            EnginePicture srcUp("source bottom-up", p.src, w, l, at, true, rng);
            EnginePicture dstUp("destination bottom-up", p.dst, w, l, at, true, rng);
            const Images in = src.planes->images(), out = dst.planes->images();
            for (int i = 0; i < planeCount(src.layout); ++i) srcUp.planes->load(i, in[i]);
            for (int i = 0; i < planeCount(dst.layout); ++i) dstUp.planes->load(i, out[i]);
            EngineContext c, up;
            ASSERT_EQ(c.convert(&src.view, &dst.view, kPathSimd, nullptr, nullptr), kEngineDone);
            ASSERT_EQ(up.convert(&srcUp.view, &dstUp.view, kPathSimd, nullptr, nullptr),
                      kEngineDone);
            EXPECT_LT(up.dstPitches[0], 0);
            EXPECT_TRUE(dstUp.planes->matches(dst.planes->images()));
        }
    }
}

// The single-buffer variants, which only a filled context reaches
// (EngineContext::convert clears the flag): the class's Flat kernel, giving
// the bytes of its plane-array twin on the same buffer.
TEST(SimdRoadKernels, SingleBufferVariantsOnAFilledContext) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    KernelSpies spies;
    struct Case {
        int32_t src, dst;
        K class4, below, planar4, planarBelow;
    } cases[] = {
        {kFmtPlanar420, kFmtRgb32, K::kernPlanar420ToRgb32AltFlatMmx,
         K::kernPlanar420ToRgb32FlatMmx, K::kernPlanar420ToRgb32AltMmx, K::kernPlanar420ToRgb32Mmx},
        {kFmtPlanar420, kFmtRgb32Studio, K::kernPlanar420ToRgb32AltFlatMmx,
         K::kernPlanar420ToRgb32FlatMmx, K::kernPlanar420ToRgb32AltMmx, K::kernPlanar420ToRgb32Mmx},
        {kFmtRgb32, kFmtPlanar420, K::kernRgb32ToPlanar420FlatMmx, K::kernRgb32ToPlanar420FlatMmx,
         K::kernRgb32ToPlanar420Mmx, K::kernRgb32ToPlanar420Mmx},
        {kFmtPlanar420Interlaced, kFmtRgb32, K::kernPlanar420InterlacedToRgb32FlatMmx,
         K::kernPlanar420InterlacedToRgb32FlatMmx, K::kernPlanar420InterlacedToRgb32Mmx,
         K::kernPlanar420InterlacedToRgb32Mmx},
        {kFmtPlanar420Interlaced, kFmtRgb32Studio, K::kernPlanar420InterlacedToRgb32FlatMmx,
         K::kernPlanar420InterlacedToRgb32FlatMmx, K::kernPlanar420InterlacedToRgb32Mmx,
         K::kernPlanar420InterlacedToRgb32Mmx},
        {kFmtRgb32, kFmtPlanar411, K::kernRgb32ToPlanar411FlatMmx, K::kernRgb32ToPlanar411FlatMmx,
         K::kernRgb32ToPlanar411Mmx, K::kernRgb32ToPlanar411Mmx},
        {kFmtRgb32Studio, kFmtPlanar411, K::kernRgb32ToPlanar411FlatMmx,
         K::kernRgb32ToPlanar411FlatMmx, K::kernRgb32ToPlanar411Mmx, K::kernRgb32ToPlanar411Mmx},
    };
    const int32_t sizes[][2] = {{32, 16}, {48, 6}, {18, 2}, {6, 4}};
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        if (!haveClass(cpuClass)) continue;
        setCpuClassCapForTests(cpuClass);
        const uint8_t useMmxExt = cpuClass >= kCpuMmxExt ? 1 : 0;
        for (const Case& k : cases)
            for (const auto& size : sizes) {
                const int32_t w = size[0], l = size[1];
                SCOPED_TRACE(std::to_string(k.src) + ">" + std::to_string(k.dst) + " class " +
                             std::to_string(cpuClass) + ", " + std::to_string(w) + "x" +
                             std::to_string(l));
                const bool fromPlanar = isYuv(layoutOf(k.src));
                const int32_t across =
                    layoutOf(fromPlanar ? k.src : k.dst) == Layout::kPlanar411 ? 4 : 2;
                std::vector<uint8_t> planar(size_t(w) * l * 3 / 2), rgb(size_t(4) * w * l);
                rng.fill(planar.data(), planar.size());
                rng.fill(rgb.data(), rgb.size());
                std::vector<uint8_t> directPlanar = planar, directRgb = rgb;

                EngineContext c;
                c.srcFormat = k.src;
                c.dstFormat = k.dst;
                c.srcPlanes[0] = fromPlanar ? planar.data() : rgb.data();
                c.dstPlanes[0] = fromPlanar ? rgb.data() : planar.data();
                c.srcPitches[0] = fromPlanar ? w : 4 * w;
                c.dstPitches[0] = fromPlanar ? 4 * w : w;
                c.width = w;
                c.lines = l;
                c.singleBuffer = 1;
                spies.clear();
                ASSERT_EQ(c.convertSimd(), kEngineDone);
                ASSERT_EQ(spies.calls().size(), 1u);
                EXPECT_EQ(spies.calls()[0].id, int(cpuClass == kCpuSse2 ? k.class4 : k.below));

                // The plane-array kernel on the same buffer as three planes.
                Side three, packed;
                uint8_t* base = directPlanar.data();
                three.planes[0] = base;
                three.planes[1] = base + w * l;
                three.planes[2] = base + w * l + w * l / 4;
                three.pitches[0] = w;
                three.pitches[1] = three.pitches[2] = w / across;
                packed.planes[0] = directRgb.data();
                packed.pitches[0] = 4 * w;
                KernelCoefs coefs;
                double m[4][4] = {}, o[2][4] = {};
                ASSERT_TRUE(buildKernelCoefs(k.src, k.dst, false, m, false, o, coefs));
                KernelArgs a =
                    fromPlanar ? argsOf(three, packed, w, l) : argsOf(packed, three, w, l);
                a.coefs = &coefs;
                a.bytes[0] = useMmxExt;
                realKernel(cpuClass == kCpuSse2 ? k.planar4 : k.planarBelow)(a);
                EXPECT_EQ(rgb, directRgb);
                EXPECT_EQ(planar, directPlanar);
            }
    }
}

// One pair of each family through the picture export, on the lowest and
// the highest class: the bytes EngineContext::convert gives.
TEST(SimdRoadKernels, ThroughThePictureExport) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t pairs[][2] = {
        {kFmtRgb32, kFmtYuy2},
        {kFmtRgb24, kFmtUyvy},
        {kFmtRgb24, kFmtYuy2},
        {kFmtRgb32, kFmtBlock422},
        {kFmtRgb32Studio, kFmtPlanar411},
        {kFmtPlanar420Interlaced, kFmtRgb32},
        {kFmtPlanar411, kFmtRgb32Studio},
    };
    const Placement at{};
    for (int32_t cpuClass : {kCpuMmx, kCpuSse2}) {
        if (!haveClass(cpuClass)) continue;
        setCpuClassCapForTests(cpuClass);
        for (const auto& pair : pairs) {
            SCOPED_TRACE(std::to_string(pair[0]) + ">" + std::to_string(pair[1]) + " class " +
                         std::to_string(cpuClass));
            const int32_t w = 45, l = 7;
            EnginePicture src("source", pair[0], w, l, at, false, rng);
            EnginePicture dst("destination", pair[1], w, l, at, false, rng);
            EnginePicture engine("engine", pair[1], w, l, at, false, rng);
            const Images before = dst.planes->images();
            for (int i = 0; i < planeCount(dst.layout); ++i) engine.planes->load(i, before[i]);
            ASSERT_EQ(TlxConvertRvo(&src.view, &dst.view, nullptr, nullptr, 10000), 0);
            EngineContext c;
            ASSERT_EQ(c.convert(&src.view, &engine.view, kPathSimd, nullptr, nullptr), kEngineDone);
            EXPECT_TRUE(dst.planes->intact());
            EXPECT_TRUE(dst.planes->matches(engine.planes->images()));
            EXPECT_FALSE(dst.planes->matches(before));
        }
    }
    setCpuClassCapForTests(kCpuSse2);
}

// Where the classes' kernels differ in their bytes, each capped class gives
// its own: a luma weight of 1 takes white to 255 on SSE2 and to 254 (the
// MMX kernel's limit) below; a blue weight on Cr reaches the MMX kernel's
// blue bytes and not the SSE2 kernel's, which reads five coefficients only.
TEST(SimdRoadKernels, EachClassGivesItsOwnKernelsBytes) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    KernelSpies spies;
    const Placement at{};
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        if (!haveClass(cpuClass)) continue;
        setCpuClassCapForTests(cpuClass);
        SCOPED_TRACE("class " + std::to_string(cpuClass));

        EnginePicture white("white", kFmtRgb32, 16, 2, at, false, rng);
        EnginePicture pairs("pairs", kFmtUyvy, 16, 2, at, false, rng);
        white.planes->load(0, Image(64, 2, 0xFF));
        const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        EngineContext c;
        ASSERT_EQ(c.convert(&white.view, &pairs.view, kPathSimd, identity, nullptr), kEngineDone);
        EXPECT_EQ(pairs.planes->images()[0].at(1, 0), cpuClass == kCpuSse2 ? 255 : 254);

        EnginePicture grey("grey", kFmtUyvy, 16, 2, at, false, rng);
        Image words(32, 2);
        for (int32_t i = 0; i < 16; ++i)
            words.setUnit(i % 8, i / 8, 0xA0F0A080u);  // Cb 128, Y 160, Cr 240
        grey.planes->load(0, words);
        EnginePicture plain("own matrix", kFmtRgb32, 16, 2, at, false, rng);
        EnginePicture blueOnCr("blue on Cr", kFmtRgb32, 16, 2, at, false, rng);
        double m[4][4] = {}, o[2][4] = {};
        KernelCoefs own;
        ASSERT_TRUE(buildKernelCoefs(kFmtUyvy, kFmtRgb32, false, m, false, o, own));
        m[0][2] = 0.5;
        ASSERT_EQ(c.convert(&grey.view, &plain.view, kPathSimd, nullptr, nullptr), kEngineDone);
        ASSERT_EQ(c.convert(&grey.view, &blueOnCr.view, kPathSimd, m, nullptr), kEngineDone);
        if (cpuClass == kCpuSse2)
            EXPECT_TRUE(blueOnCr.planes->matches(plain.planes->images()));
        else
            EXPECT_FALSE(blueOnCr.planes->matches(plain.planes->images()));
    }
}

}  // namespace
}  // namespace tlx
