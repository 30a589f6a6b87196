// Premultiplication and un-premultiplication of one picture in place, with
// the conversion roads' premultiply kernels run on the picture's own planes
// as source and destination. The premultiplied flag belongs to the whole
// picture, so only views of the whole picture are changed.
#include "cpu/cpu_info.h"
#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/road_kernel.h"
#include "engine/roads.h"
#include "engine/simd_kernels.h"
#include "kernels/scalar/premultiply_rgb32.h"
#include "kernels/scalar/premultiply_uyvy_alpha.h"

namespace tlx {
namespace {

enum class Layout { kNone, kRgba, kUyvyAlpha };

// The kernels of one operation and layout: the scalar kernel (paths 0 and
// 1, and below SSE2 where no SIMD kernel is named), the SSE2 kernel, the
// kernel of the classes below.
struct InPlaceKernels {
    RoadKernel scalar;
    SimdKernel sse2;
    SimdKernel below;  // none: the scalar kernel
};

using K = SimdKernel;

constexpr InPlaceKernels kPremultiply[] = {
    {kernRgb32ToRgb32Premul, K::kernRgb32ToRgb32PremulSse2, K::kernRgb32ToRgb32PremulMmx},
    {kernUyvyAlphaToUyvyAlphaPremul, K::kernUyvyAlphaToUyvyAlphaPremulSse2,
     K::kernUyvyAlphaToUyvyAlphaPremulMmx},
};
constexpr InPlaceKernels kUnpremultiply[] = {
    {kernRgb32ToRgb32Unpremul, K::kernRgb32ToRgb32UnpremulSse2, K::none},
    {kernUyvyAlphaToUyvyAlphaUnpremul, K::kernUyvyAlphaToUyvyAlphaUnpremulSse2, K::none},
};

// RGBA (one plane of B, G, R, A) or UYVY with its alpha plane, 8-bit
// samples, alpha in the asked-for form; kNone for any other picture.
Layout layoutOf(const Picture& p, int32_t premultiplied) {
    if (p.alphaPremultiplied() != premultiplied || p.sampleSize() != kSample8 || p.planar() != 0)
        return Layout::kNone;
    if (p.sampling() == kSampling4444 && p.colourModel() == kColourRgb &&
        p.componentOrder() == kOrderNone && p.bytesPerPixel() == 4.0)
        return Layout::kRgba;
    if (p.sampling() == kSampling422Extra && p.colourModel() == kColourYuv &&
        p.componentOrder() == kOrderChromaFirst && p.bytesPerPixel() == 3.0)
        return Layout::kUyvyAlpha;
    return Layout::kNone;
}

// The view's picture when the view covers all of it, else null.
Picture* wholePicture(const PictureView* view) {
    if (view == nullptr || view->getPicture() == nullptr) return nullptr;
    Picture* picture = view->getPicture();
    if (picture->getFormat() == nullptr || view->getField() != kViewWholeFrame) return nullptr;
    // A host's rectangle is clipped as setRect clips it.
    PictureView clipped;
    clipped.set(picture, view->getRect(), kViewWholeFrame);
    const ViewRect r = clipped.getRect();
    if (r.x != 0 || r.y != 0 || r.width != picture->width() || r.height != picture->height())
        return nullptr;
    return picture;
}

struct Request {
    const PictureView* view;
    int32_t path;
    int32_t premultiplied;  // the form the picture must be in
    bool flagOnly;          // the extra plane makes both forms the same pixels
    const InPlaceKernels* kernels;
    uint8_t useMmxExt;
};

int32_t changeInPlace(const Request& q) {
    Picture* picture = wholePicture(q.view);
    if (picture == nullptr) {
        const bool readable = q.view != nullptr && q.view->getPicture() != nullptr &&
                              q.view->getPicture()->getFormat() != nullptr;
        return readable ? kEngineUnsupportedPair : kEngineMissingPlane;
    }
    const Layout layout = layoutOf(*picture, q.premultiplied);
    if (layout == Layout::kNone) return kEngineUnsupportedPair;
    const int32_t next = q.premultiplied != 0 ? 0 : 1;
    if (q.flagOnly) {
        picture->setAlphaPremultiplied(next);
        return kEngineDone;
    }

    const PictureView view(picture);
    KernelArgs a;
    a.dst = view.planeOrigin(0);
    a.src = a.dst;
    a.dstPitch = a.srcPitch = view.planePitch(0);
    if (layout == Layout::kUyvyAlpha) {
        a.dstAlpha = view.planeOrigin(3);
        a.srcAlpha = a.dstAlpha;
        a.dstAlphaPitch = a.srcAlphaPitch = view.planePitch(3);
        if (a.dstAlpha == nullptr) return kEngineMissingPlane;
    }
    if (a.dst == nullptr) return kEngineMissingPlane;
    a.width = view.width();
    a.lines = view.lineCount();
    a.bytes[0] = q.useMmxExt;

    const InPlaceKernels& k = q.kernels[layout == Layout::kRgba ? 0 : 1];
    const CpuInfo& cpu = engineCpuInfo();
    const bool scalar = q.path == kPathScalar || q.path == kPathPlain;
    const SimdKernel id = scalar ? K::none : cpu.hasSse2() ? k.sse2 : k.below;
    const RoadKernel kernel = id == K::none ? k.scalar : simdKernel(simdKernelId(id));
    // A kernel that has not landed changes nothing.
    if (!kernel.present()) return kEngineUnsupportedPair;
    kernel(a);
    if (id != K::none) afterSimdKernel();
    picture->setAlphaPremultiplied(next);
    return kEngineDone;
}

}  // namespace

int32_t EngineContext::premultiplyInPlace(const PictureView* view, int32_t pathValue) {
    const Picture* p = view != nullptr ? view->getPicture() : nullptr;
    const int32_t usage = p != nullptr && p->getFormat() != nullptr ? p->extraPlaneUsage() : 0;
    const bool flagOnly = usage == kUsageExtraVariant2 ||
                          (usage == kUsageExtraVariant3 && p->chromaMode() == kChromaOrdinaryAlt);
    const CpuInfo& cpu = engineCpuInfo();
    return changeInPlace(Request{view, pathValue, 0, flagOnly, kPremultiply,
                                 uint8_t(cpu.hasMmxExt() && disableMmxExt == 0 ? 1 : 0)});
}

int32_t unpremultiplyInPlace(const PictureView* view, int32_t path) {
    const Picture* p = view != nullptr ? view->getPicture() : nullptr;
    const int32_t usage = p != nullptr && p->getFormat() != nullptr ? p->extraPlaneUsage() : 0;
    const bool flagOnly = usage == kUsageExtraVariant2 || usage == kUsageExtraVariant3;
    return changeInPlace(Request{view, path, 1, flagOnly, kUnpremultiply, 0});
}

}  // namespace tlx
