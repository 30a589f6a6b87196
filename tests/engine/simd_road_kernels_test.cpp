// EngineContext::convert on path 2 with the road's own kernels between RGB,
// planar 4:2:0, UYVY (with and without an alpha plane, grey or not) and
// YUY2, and the same-layout copies, on every processor class this machine
// can be capped to. A spy in front of each kernel records the call and runs the kernel, so
// each class is seen to reach its own kernel with its own bytes. The
// destination is then the bytes of that kernel run directly on a copy with
// the pair's coefficient block, every pixel of the view is within the
// stated distance of what the scalar road (the kernels' scalar twins, which
// convert every pixel) makes of copies of the pictures, nothing outside the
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
#include "kernels/scalar/copy_rows.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/packed422_rgb.h"
#include "kernels/simd/planar420_rgb32.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd/rgb_planar420.h"
#include "kernels/simd/row_copies.h"
#include "kernels/simd/uyvy_rgb32.h"
#include "kernels/simd/uyvy_uyvy_matrix.h"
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
        TLX_SPY(kernYuy2ToRgb32Sse2);
        TLX_SPY(kernYuy2ToRgb32Mmx);
        TLX_SPY(kernUyvyToRgb24Sse2);
        TLX_SPY(kernUyvyToRgb24Mmx);
        TLX_SPY(kernYuy2ToRgb24Sse2);
        TLX_SPY(kernYuy2ToRgb24Mmx);
        TLX_SPY(kernUyvyToUyvyMatrixSse2);
        TLX_SPY(kernUyvyToUyvyMatrixMmx);
        TLX_SPY(kernUyvyToUyvyGreyMmx);
        TLX_SPY(kernCopyRows32StreamMmx);
        TLX_SPY(kernCopyRows32Mmx);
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
    case K::kernYuy2ToRgb32Sse2: return kernYuy2ToRgb32Sse2;
    case K::kernYuy2ToRgb32Mmx: return kernYuy2ToRgb32Mmx;
    case K::kernUyvyToRgb24Sse2: return kernUyvyToRgb24Sse2;
    case K::kernUyvyToRgb24Mmx: return kernUyvyToRgb24Mmx;
    case K::kernYuy2ToRgb24Sse2: return kernYuy2ToRgb24Sse2;
    case K::kernYuy2ToRgb24Mmx: return kernYuy2ToRgb24Mmx;
    case K::kernUyvyToUyvyMatrixSse2: return kernUyvyToUyvyMatrixSse2;
    case K::kernUyvyToUyvyMatrixMmx: return kernUyvyToUyvyMatrixMmx;
    case K::kernUyvyToUyvyGreyMmx: return kernUyvyToUyvyGreyMmx;
    case K::kernCopyRows32StreamMmx: return kernCopyRows32StreamMmx;
    case K::kernCopyRows32Mmx: return kernCopyRows32Mmx;
    default: return RoadKernel();
    }
}

bool takesAlphaFill(K id) {
    return id == K::kernUyvyToRgb32Sse2 || id == K::kernUyvyToRgb32Mmx ||
           id == K::kernYuy2ToRgb32Sse2 || id == K::kernYuy2ToRgb32Mmx;
}
bool takesFlag(K id) {
    return std::string(kSimdKernelInfo[size_t(id)].name).find("Sse2") == std::string::npos &&
           id != K::kernCopyRows32StreamMmx;
}
bool takesCoefs(K id) {
    return id != K::kernUyvyToUyvyGreyMmx && id != K::kernCopyRows32StreamMmx &&
           id != K::kernCopyRows32Mmx;
}

// The trailing bytes of the kernel's call: alphaFill, then useMmxExt; the
// copy takes useMmxExt, then 1 (streamed stores).
void setBytes(KernelArgs& a, K id, uint8_t alphaFill, uint8_t useMmxExt) {
    if (id == K::kernCopyRows32Mmx) {
        a.bytes[0] = useMmxExt;
        a.bytes[1] = 1;
        return;
    }
    a.bytes[0] = takesAlphaFill(id) ? alphaFill : useMmxExt;
    a.bytes[1] = useMmxExt;
}

enum class Layout { kRgb32, kRgb24, kUyvy, kYuy2, kUyvyAlpha, kPlanar420 };

Layout layoutOf(int32_t format) {
    switch (format) {
    case kFmtRgb24: return Layout::kRgb24;
    case kFmtUyvy:
    case kFmtUyvy709:
    case kFmtUyvyGrey:
    case kFmtUyvyGrey709: return Layout::kUyvy;
    case kFmtYuy2: return Layout::kYuy2;
    case kFmtUyvyAlphaPremul:
    case kFmtUyvyAlpha:
    case kFmtUyvyAlphaGrey:
    case kFmtUyvyAlphaGreyPremul:
    case kFmtUyvyAlpha709:
    case kFmtUyvyAlphaPremul709:
    case kFmtUyvyAlphaGrey709:
    case kFmtUyvyAlphaGreyPremul709: return Layout::kUyvyAlpha;
    case kFmtPlanar420: return Layout::kPlanar420;
    default: return Layout::kRgb32;
    }
}

bool isYuv(int32_t code) {
    switch (code) {
    case kFmtRgb32:
    case kFmtRgb32Clip:
    case kFmtRgb32StudioClip:
    case kFmtRgb32Studio:
    case kFmtRgb24:
    case kFmtRgb32Premul: return false;
    default: return true;
    }
}

bool isPremultiplied(int32_t code) {
    switch (code) {
    case kFmtRgb32Premul:
    case kFmtYuva32Premul:
    case kFmtUyvyAlphaPremul:
    case kFmtUyvyAlphaGreyPremul:
    case kFmtUyvyAlphaPremul709:
    case kFmtUyvyAlphaGreyPremul709: return true;
    default: return false;
    }
}

bool isGrey(int32_t code) {
    switch (code) {
    case kFmtUyvyGrey:
    case kFmtUyvyAlphaGrey:
    case kFmtUyvyAlphaGreyPremul:
    case kFmtUyvyGrey709:
    case kFmtUyvyAlphaGrey709:
    case kFmtUyvyAlphaGreyPremul709: return true;
    default: return false;
    }
}

bool isBt709(int32_t code) { return code >= kFmtUyvy709 && code <= kFmtUyvyAlphaGreyPremul709; }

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
    case Layout::kUyvyAlpha:
        return std::make_unique<TestPicture>(name, List{S::bytes(2 * pw, pl), S::bytes(pw, pl)}, at,
                                             rng);
    case Layout::kPlanar420:
        return std::make_unique<TestPicture>(
            name, List{S::bytes(pw, pl), S::bytes(pw / 2, pl / 2), S::bytes(pw / 2, pl / 2)}, at,
            rng);
    }
    return nullptr;
}

// The test picture's planes: the alpha plane of UYVY with alpha is the
// second.
int32_t planeCount(Layout layout) {
    return layout == Layout::kPlanar420 ? 3 : layout == Layout::kUyvyAlpha ? 2 : 1;
}

PictureFormat formatFor(int32_t code, int32_t pw, int32_t pl, bool bottomUp) {
    const Layout layout = layoutOf(code);
    const bool yuv = isYuv(code);
    int32_t sampling = kSampling4444, order = yuv ? kOrderChromaFirst : kOrderNone;
    switch (layout) {
    case Layout::kRgb32: order = code == kFmtYuva32Luma ? kOrderLumaFirst444 : order; break;
    case Layout::kRgb24: sampling = kSampling444; break;
    case Layout::kUyvy: sampling = kSampling422; break;
    case Layout::kYuy2:
        sampling = kSampling422;
        order = kOrderLumaFirst422;
        break;
    case Layout::kUyvyAlpha: sampling = kSampling422Extra; break;
    case Layout::kPlanar420:
        sampling = kSampling420;
        order = kOrderPlanarYuv;
        break;
    }
    PictureFormat f(pw, pl, yuv ? kColourYuv : kColourRgb, sampling, order,
                    layout == Layout::kPlanar420 ? 1 : 0, 0, 0, bottomUp ? 1 : 0, kSample8, 1.0f,
                    isPremultiplied(code) ? 1 : 0);
    if (isBt709(code) || code == kFmtYuva32_709) f.matrixStandard = kMatrixBt709;
    if (isGrey(code)) f.chromaMode = 3;
    return f;
}

// The RGB codes told apart by their levels (studio: 16..235) and clip ranges.
void setRgbRanges(Picture& p, int32_t code) {
    const bool studio = code == kFmtRgb32Studio || code == kFmtRgb32StudioClip;
    const bool clip = code == kFmtRgb32Clip || code == kFmtRgb32StudioClip;
    for (uint32_t i = 0; i < 2; ++i) {
        if (studio) p.setPlaneLevels(16.0f / 255, 235.0f / 255, i);
        if (clip) p.setPlaneClip(0.1f, 0.9f, i);
    }
}

// A picture of the engine format `code` over guarded planes of its own,
// seen through a view of width x lines from its top left. The picture is
// raised to even sizes (the 4:2:0 and 4:2:2 grids), the view is not.
struct EnginePicture {
    Layout layout;
    std::unique_ptr<TestPicture> planes;
    PictureFormat format;
    Picture picture;
    PictureView view;

    EnginePicture(const char* name, int32_t code, int32_t width, int32_t lines, const Placement& at,
                  bool bottomUp, Rng& rng)
        : layout(layoutOf(code)),
          planes(planesFor(name, layout, evenSize(width), evenSize(lines), at, rng)),
          format(formatFor(code, evenSize(width), evenSize(lines), bottomUp)) {
        planes->randomize(rng);
        EXPECT_EQ(picture.create(planes->planes(), planes->pitches(), nullptr, nullptr, nullptr,
                                 &format, 1, 1),
                  0);
        if (!isYuv(code)) setRgbRanges(picture, code);
        view.set(&picture, ViewRect(0, 0, width, lines), kViewWholeFrame);
    }

    static int32_t evenSize(int32_t n) { return std::max(2, n + (n & 1)); }
};

// A side's planes and pitches as a kernel takes them.
struct Side {
    uint8_t* planes[4] = {};
    int32_t pitches[4] = {};
};

Side sideOf(const EnginePicture& p) {
    Side s;
    const bool alpha = p.layout == Layout::kUyvyAlpha;
    for (int32_t i = 0; i < planeCount(p.layout); ++i) {
        const uint32_t slot = alpha && i == 1 ? 3 : uint32_t(i);
        s.planes[slot] = p.view.planeOrigin(slot);
        s.pitches[slot] = p.view.planePitch(slot);
    }
    return s;
}

KernelArgs argsOf(Side& s, Side& d, int32_t width, int32_t lines) {
    KernelArgs a;
    a.src = s.planes[0];
    a.srcAlpha = s.planes[3];
    a.srcAlphaPitch = s.pitches[3];
    a.dstAlpha = d.planes[3];
    a.dstAlphaPitch = d.pitches[3];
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
// matrices (below, above): 4:2:0 to RGB rounds each of its three products
// down to 1/16 (the twin's byte or one less); UYVY and YUY2 to RGB are
// exact, also on SSE2 with the rounding half it adds for full-range
// destinations, and so are the copies and the grey form; into 4:2:0 and UYVY
// the steps round where the twin truncates and limit to 1..254 (one either
// way), and the UYVY matrix change floors where the twin rounds and limits
// to 1..254 below class 4.
struct Tolerance {
    int below, above;
};
constexpr Tolerance kExact{0, 0}, kFloored{1, 0}, kOneEitherWay{1, 1};

// The bytes of plane 0 not held to the scalar road: a UYVY pair finished by
// the row tail takes its chroma from its even pixel where the twin takes the
// pair's mean; the last pixel of an odd width, which the twin of a UYVY
// destination leaves alone.
enum class Skip { kNone, kTailPairChroma, kLastOddPixel };
// The road's step on the destination's alpha plane after the kernel.
enum class After { kNone, kCopyAlpha, kFillAlpha };

::testing::AssertionResult nearScalarRoad(const Images& got, const Images& twin, Tolerance t,
                                          const std::function<bool(int32_t x)>& skipByte) {
    for (int s = 0; s < 4; ++s)
        for (int32_t y = 0; y < got[s].lines; ++y)
            for (int32_t x = 0; x < got[s].rowBytes; ++x) {
                if (s == 0 && skipByte && skipByte(x)) continue;
                const int d = int(got[s].at(x, y)) - int(twin[s].at(x, y));
                if (d < -t.below || d > t.above)
                    return ::testing::AssertionFailure()
                           << "plane " << s << " byte " << x << " of line " << y << ": "
                           << int(got[s].at(x, y)) << ", the scalar road " << int(twin[s].at(x, y));
            }
    return ::testing::AssertionSuccess();
}

struct PairKernels {
    int32_t src, dst;
    K class4, below;
    Tolerance tolerance;
    Skip skip = Skip::kNone;
    bool pairUnits = false;  // the count is the 4:2:2 pairs, width / 2, not the pixels
    After after = After::kNone;
    bool scalarTwin = true;  // the scalar road converts the pair alike
};

constexpr K kRgbToUyvy[] = {K::kernRgb32ToUyvySse2, K::kernRgb32ToUyvyMmx};
constexpr K kUyvyToRgb[] = {K::kernUyvyToRgb32Sse2, K::kernUyvyToRgb32Mmx};
constexpr K kCopy32[] = {K::kernCopyRows32StreamMmx, K::kernCopyRows32Mmx};
constexpr K kUyvyRgb24[] = {K::kernUyvyToRgb24Sse2, K::kernUyvyToRgb24Mmx};
constexpr K kGrey = K::kernUyvyToUyvyGreyMmx;

PairKernels rgbToUyvy(int32_t src, int32_t dst) {
    return {src, dst, kRgbToUyvy[0], kRgbToUyvy[1], kOneEitherWay, Skip::kTailPairChroma};
}
PairKernels uyvyToRgb(int32_t src, int32_t dst) {
    return {src, dst, kUyvyToRgb[0], kUyvyToRgb[1], kExact};
}
PairKernels copy32(int32_t code) { return {code, code, kCopy32[0], kCopy32[1], kExact}; }
// A copy of the UYVY pairs, then the step on the alpha plane.
PairKernels copyPairs(int32_t src, int32_t dst, After after = After::kNone,
                      bool scalarTwin = true) {
    return {src, dst, kCopy32[0], kCopy32[1], kExact, Skip::kNone, true, after, scalarTwin};
}
PairKernels grey(int32_t src, int32_t dst, After after = After::kNone, bool scalarTwin = true) {
    return {src, dst, kGrey, kGrey, kExact, Skip::kLastOddPixel, false, after, scalarTwin};
}
PairKernels uyvyToRgb24(int32_t src) {
    return {src, kFmtRgb24, kUyvyRgb24[0], kUyvyRgb24[1], kExact};
}

const PairKernels kPairs[] = {
    {kFmtPlanar420, kFmtRgb32, K::kernPlanar420ToRgb32AltMmx, K::kernPlanar420ToRgb32Mmx, kFloored},
    {kFmtPlanar420, kFmtRgb32Studio, K::kernPlanar420ToRgb32AltMmx, K::kernPlanar420ToRgb32Mmx,
     kFloored},
    {kFmtRgb32, kFmtPlanar420, K::kernRgb32ToPlanar420Mmx, K::kernRgb32ToPlanar420Mmx,
     kOneEitherWay},
    {kFmtRgb24, kFmtPlanar420, K::kernRgb24ToPlanar420Mmx, K::kernRgb24ToPlanar420Mmx,
     kOneEitherWay},
    rgbToUyvy(kFmtRgb32, kFmtUyvy),
    rgbToUyvy(kFmtRgb32, kFmtUyvy709),
    rgbToUyvy(kFmtRgb32Studio, kFmtUyvy),
    rgbToUyvy(kFmtRgb32Studio, kFmtUyvy709),
    rgbToUyvy(kFmtRgb32Premul, kFmtUyvy),
    rgbToUyvy(kFmtRgb32Premul, kFmtUyvy709),
    uyvyToRgb(kFmtUyvy, kFmtRgb32),
    uyvyToRgb(kFmtUyvy, kFmtRgb32Studio),
    uyvyToRgb(kFmtUyvy, kFmtRgb32Premul),
    uyvyToRgb(kFmtUyvy709, kFmtRgb32),
    uyvyToRgb(kFmtUyvy709, kFmtRgb32Studio),
    uyvyToRgb(kFmtUyvy709, kFmtRgb32Premul),

    {kFmtUyvy, kFmtUyvy709, K::kernUyvyToUyvyMatrixSse2, K::kernUyvyToUyvyMatrixMmx, kOneEitherWay,
     Skip::kLastOddPixel},
    {kFmtUyvy709, kFmtUyvy, K::kernUyvyToUyvyMatrixSse2, K::kernUyvyToUyvyMatrixMmx, kOneEitherWay,
     Skip::kLastOddPixel},
    uyvyToRgb24(kFmtUyvy),
    uyvyToRgb24(kFmtUyvy709),
    uyvyToRgb24(kFmtUyvyAlpha),
    uyvyToRgb24(kFmtUyvyAlpha709),
    {kFmtYuy2, kFmtRgb24, K::kernYuy2ToRgb24Sse2, K::kernYuy2ToRgb24Mmx, kExact},
    {kFmtYuy2, kFmtRgb32, K::kernYuy2ToRgb32Sse2, K::kernYuy2ToRgb32Mmx, kExact},
    {kFmtYuy2, kFmtRgb32Studio, K::kernYuy2ToRgb32Sse2, K::kernYuy2ToRgb32Mmx, kExact},

    copy32(kFmtRgb32),
    copy32(kFmtYuva32),
    copy32(kFmtRgb32Clip),
    copy32(kFmtRgb32StudioClip),
    copy32(kFmtRgb32Studio),
    copy32(kFmtYuva32Luma),
    copy32(kFmtRgb32Premul),
    copy32(kFmtYuva32Premul),
    copy32(kFmtYuva32_709),
    copyPairs(kFmtUyvy, kFmtUyvy),
    copyPairs(kFmtUyvyAlphaPremul, kFmtUyvy, After::kNone, false),
    copyPairs(kFmtUyvy709, kFmtUyvy709),
    copyPairs(kFmtUyvyAlpha, kFmtUyvy),
    copyPairs(kFmtUyvyAlpha709, kFmtUyvy709),
    copyPairs(kFmtUyvyAlphaPremul, kFmtUyvyAlphaPremul, After::kCopyAlpha, false),
    copyPairs(kFmtUyvyAlpha, kFmtUyvyAlpha, After::kCopyAlpha),
    copyPairs(kFmtUyvyAlpha709, kFmtUyvyAlpha709, After::kCopyAlpha),
    copyPairs(kFmtUyvyAlphaPremul709, kFmtUyvyAlphaPremul709, After::kCopyAlpha),
    copyPairs(kFmtUyvy, kFmtUyvyAlpha, After::kFillAlpha),
    copyPairs(kFmtUyvy709, kFmtUyvyAlpha709, After::kFillAlpha),
    copyPairs(kFmtUyvy, kFmtUyvyAlphaPremul, After::kFillAlpha, false),
    copyPairs(kFmtUyvy709, kFmtUyvyAlphaPremul709, After::kFillAlpha, false),

    grey(kFmtUyvy, kFmtUyvyGrey),
    grey(kFmtUyvy709, kFmtUyvyGrey709),
    grey(kFmtUyvyGrey, kFmtUyvyGrey, After::kNone, false),
    grey(kFmtUyvyGrey709, kFmtUyvyGrey709, After::kNone, false),
    grey(kFmtUyvyAlphaPremul, kFmtUyvyAlphaGreyPremul, After::kCopyAlpha),
    grey(kFmtUyvyAlpha709, kFmtUyvyAlphaGrey709, After::kCopyAlpha),
    grey(kFmtUyvyAlphaPremul709, kFmtUyvyAlphaGreyPremul709, After::kCopyAlpha),
    grey(kFmtUyvyAlpha, kFmtUyvyAlphaGrey, After::kCopyAlpha, false),
    grey(kFmtUyvyAlphaGrey, kFmtUyvyAlphaGrey, After::kCopyAlpha, false),
    grey(kFmtUyvyAlphaGrey709, kFmtUyvyAlphaGrey709, After::kCopyAlpha, false),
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
    // Below 255 the road would premultiply a filled premultiplied destination.
    const uint8_t alphaFill =
        r.pair.after == After::kFillAlpha && isPremultiplied(r.pair.dst) ? 255 : r.alphaFill;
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
    c.setAlphaFill(alphaFill);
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
    if (want == K::kernCopyRows32Mmx) {
        EXPECT_EQ(call.words[6], useMmxExt);
        EXPECT_EQ(call.words[7], 1);
    } else if (takesFlag(want)) {
        EXPECT_EQ(call.words.back(), useMmxExt);
    }
    if (takesAlphaFill(want)) {
        EXPECT_EQ(call.words[6], alphaFill);
    }

    // Its bytes, run directly with the block of the pair's transform, then
    // the road's step on the alpha plane.
    double m[4][4] = {}, o[2][4] = {};
    if (r.matrix)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) m[i][j] = r.matrix[i][j];
    KernelCoefs coefs{};
    if (takesCoefs(want)) {
        ASSERT_TRUE(
            buildKernelCoefs(r.pair.src, r.pair.dst, r.matrix != nullptr, m, false, o, coefs));
    }
    Side s = sideOf(src), d = sideOf(direct);
    KernelArgs a = argsOf(s, d, r.pair.pairUnits ? r.width / 2 : r.width, r.lines);
    a.coefs = &coefs;
    setBytes(a, want, alphaFill, useMmxExt);
    realKernel(want)(a);
    if (r.pair.after == After::kCopyAlpha)
        kernCopyRows8(s.planes[3], d.planes[3], r.width, r.lines, s.pitches[3], d.pitches[3]);
    else if (r.pair.after == After::kFillAlpha)
        kernFillRows8(d.planes[3], r.width, r.lines, d.pitches[3], alphaFill);
    EXPECT_TRUE(dst.planes->matches(direct.planes->images()));
    if (r.matrix || !r.pair.scalarTwin) return;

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
    scalar.setAlphaFill(alphaFill);
    ASSERT_EQ(scalar.convert(&scalarSrc.view, &scalarDst.view, kPathScalar, nullptr, nullptr),
              kEngineDone);
    const Images scalarBytes = scalarDst.planes->images();
    std::function<bool(int32_t)> skip;
    if (r.pair.skip == Skip::kTailPairChroma) {
        const int32_t x0 = r.width - r.width % (r.cpuClass == kCpuSse2 ? 16 : 4);
        skip = [x0](int32_t byte) { return byte % 2 == 0 && 2 * (byte / 4) >= x0; };
    } else if (r.pair.skip == Skip::kLastOddPixel && r.width % 2 != 0) {
        const int32_t last = 4 * (r.width / 2);
        skip = [last](int32_t byte) { return byte >= last; };
    }
    EXPECT_TRUE(nearScalarRoad(dst.planes->images(), scalarBytes, r.pair.tolerance, skip));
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
    const int32_t lineCounts[] = {1, 2, 3, 5};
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
            if (!takesCoefs(p.class4)) continue;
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

// Lines run as the views give them: with both pictures bottom-up (an even
// line count, so the line pairs are the same) memory ends as it does with
// both top-down.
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
            const int32_t w = 37, l = 6;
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

// One pair of each family of kernels through the export, as a host calls
// it: the class's own kernel, and the bytes of EngineContext::convert.
TEST(SimdRoadKernels, OnePairOfEachFamilyThroughTheExport) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    KernelSpies spies;
    const int32_t pairs[][2] = {
        {kFmtRgb32, kFmtUyvy},   {kFmtUyvy, kFmtRgb32},          {kFmtPlanar420, kFmtRgb32},
        {kFmtUyvy, kFmtUyvy709}, {kFmtUyvy, kFmtRgb24},          {kFmtYuy2, kFmtRgb32},
        {kFmtRgb32, kFmtRgb32},  {kFmtUyvyAlpha, kFmtUyvyAlpha}, {kFmtUyvy, kFmtUyvyGrey}};
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        if (!haveClass(cpuClass)) continue;
        setCpuClassCapForTests(cpuClass);
        for (const auto& pair : pairs) {
            SCOPED_TRACE(std::to_string(pair[0]) + ">" + std::to_string(pair[1]) + " class " +
                         std::to_string(cpuClass));
            const PairKernels* kernels = nullptr;
            for (const PairKernels& p : kPairs)
                if (p.src == pair[0] && p.dst == pair[1]) kernels = &p;
            ASSERT_NE(kernels, nullptr);
            const int32_t w = 45, l = 3;
            const Placement at{};
            EnginePicture src("source", pair[0], w, l, at, false, rng);
            EnginePicture dst("destination", pair[1], w, l, at, false, rng);
            EnginePicture byEngine("engine's destination", pair[1], w, l, at, false, rng);
            for (int i = 0; i < planeCount(dst.layout); ++i)
                byEngine.planes->load(i, dst.planes->images()[i]);
            spies.clear();
            ASSERT_EQ(TlxConvertRvo(&src.view, &dst.view, nullptr, nullptr, 10000), 0);
            ASSERT_FALSE(spies.calls().empty());
            EXPECT_EQ(spies.calls()[0].id,
                      int(cpuClass == kCpuSse2 ? kernels->class4 : kernels->below));
            EngineContext c;
            ASSERT_EQ(c.convert(&src.view, &byEngine.view, kPathSimd, nullptr, nullptr),
                      kEngineDone);
            EXPECT_TRUE(dst.planes->matches(byEngine.planes->images()));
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
                const bool fromPlanar = k.src == kFmtPlanar420;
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
                three.pitches[1] = three.pitches[2] = w / 2;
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
