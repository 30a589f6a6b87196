// EngineContext::convert on path 2 with the road's own kernels between RGB,
// planar 4:2:0 (progressive and interlaced), 4:2:2 and 4:1:1, UYVY (with
// and without an alpha plane, grey or not, straight or premultiplied), YUY2,
// Block422 and luma-first YUVA, the same-layout copies, the repacks and
// generic matrices between the 32-bit, 24-bit, packed and planar 4:2:2 and
// 4:2:0 and alpha-plane layouts, the alpha treatments into YUVA, and
// premultiplication and un-premultiplication, on every processor class this
// machine can be capped to. A spy in front of each kernel records the
// call and runs the kernel, so each class is seen to reach its own kernel with its own bytes. The
// destination is then the bytes of that kernel run directly on a copy with
// the pair's coefficient block, every pixel of the view is within the
// stated distance of what the scalar road (the kernels' scalar twins, which
// convert every pixel) makes of copies of the pictures (for kernels that
// convert whole groups only, on the pixels of those groups), nothing outside
// the pictures changes and the processor state is as it was.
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
#include "kernels/scalar/packed422_planar.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/scalar/premultiply_rgb32.h"
#include "kernels/scalar/premultiply_uyvy_alpha.h"
#include "kernels/simd/packed32_matrix.h"
#include "kernels/simd/packed422_planar.h"
#include "kernels/simd/packed422_rgb.h"
#include "kernels/simd/planar411_rgb32.h"
#include "kernels/simd/planar420_interlaced_rgb32.h"
#include "kernels/simd/planar420_rgb32.h"
#include "kernels/simd/premultiply_rgb32.h"
#include "kernels/simd/premultiply_uyvy_alpha.h"
#include "kernels/simd/repack422.h"
#include "kernels/simd/rgb32_block422.h"
#include "kernels/simd/rgb32_planar411.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd/rgb32_uyvy_alpha.h"
#include "kernels/simd/rgb32_uyvy_alpha_unpremul.h"
#include "kernels/simd/rgb32_yuva32_alpha_modes.h"
#include "kernels/simd/rgb32_yuva32_blend.h"
#include "kernels/simd/rgb_packed422.h"
#include "kernels/simd/rgb_planar420.h"
#include "kernels/simd/rgb_planar422.h"
#include "kernels/simd/rgb_repack.h"
#include "kernels/simd/row_copies.h"
#include "kernels/simd/uyvy_alpha_rgb32.h"
#include "kernels/simd/uyvy_rgb32.h"
#include "kernels/simd/uyvy_uyvy_matrix.h"
#include "kernels/simd/yuva32_luma_uyvy_alpha.h"
#include "kernels/simd/yuva32_uyvy.h"
#include "picture/picture.h"
#include "support/fake_kernels.h"
#include "support/kernel_harness.h"
#include "tlxconv.h"

namespace tlx {
namespace {

using test::Image;
using test::Placement;
using test::PlaneGeometry;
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
        TLX_SPY(kernRgb32ToRgb24Mmx);
        TLX_SPY(kernRgb24ToRgb32Mmx);
        TLX_SPY(kernUyvyToBlock422Mmx);
        TLX_SPY(kernBlock422ToUyvyMmx);
        TLX_SPY(kernPlanar422ToUyvyMmx);
        TLX_SPY(kernUyvyToYuy2Mmx);
        TLX_SPY(kernYuva32ToUyvyMmx);
        TLX_SPY(kernUyvyToYuva32Mmx);
        TLX_SPY(kernUyvyAlphaToYuva32Mmx);
        TLX_SPY(kernYuva32ToUyvyAlphaMmx);
        TLX_SPY(kernUyvyAlphaToYuva32LumaSse2);
        TLX_SPY(kernPacked32ToPacked32MatrixSse2);
        TLX_SPY(kernPacked32ToPacked32MatrixMmx);
        TLX_SPY(kernRgb32ToPlanar422Mmx);
        TLX_SPY(kernRgb24ToPlanar422Mmx);
        TLX_SPY(kernRgb32ToUyvyAlphaMmx);
        TLX_SPY(kernRgb32ToUyvyAlphaPremulMmx);
        TLX_SPY(kernYuva32LumaToUyvyAlphaMmx);
        TLX_SPY(kernUyvyAlphaToRgb32Mmx);
        TLX_SPY(kernUyvyAlphaToRgb32PremulMmx);
        TLX_SPY(kernUyvyAlphaToRgb32UnpremulSse);
        TLX_SPY(kernRgb32ToPlanar420InterlacedMmx);
        TLX_SPY(kernRgb32ToPlanar420InterlacedFlatMmx);
        TLX_SPY(kernRgb32ToYuva32BlendBlackMmx);
        TLX_SPY(kernRgb32ToYuva32BlendWhiteMmx);
        TLX_SPY(kernRgb32ToYuva32OpaqueMmx);
        TLX_SPY(kernUyvyToPlanar422Mmx);
        TLX_SPY(kernUyvyToPlanar422FlatMmx);
        TLX_SPY(kernYuy2ToPlanar422Mmx);
        TLX_SPY(kernYuy2ToPlanar422Sse2);
        TLX_SPY(kernYuy2ToPlanar420Mmx);
        TLX_SPY(kernUyvyToPlanar420Mmx);
        TLX_SPY(kernUyvyToPlanar420FlatMmx);
        TLX_SPY(kernPlanar420ToUyvySse2);
        TLX_SPY(kernPlanar420ToUyvy);
        TLX_SPY(kernPlanar420ToYuy2Sse2);
        TLX_SPY(kernPlanar420ToYuy2);
        TLX_SPY(kernRgb32ToYuy2Mmx);
        TLX_SPY(kernRgb24ToUyvyMmx);
        TLX_SPY(kernRgb24ToYuy2Mmx);
        TLX_SPY(kernRgb32ToBlock422Mmx);
        TLX_SPY(kernRgb32ToPlanar411Mmx);
        TLX_SPY(kernRgb32ToPlanar411FlatMmx);
        TLX_SPY(kernPlanar420InterlacedToRgb32Mmx);
        TLX_SPY(kernPlanar420InterlacedToRgb32FlatMmx);
        TLX_SPY(kernPlanar411ToRgb32Mmx);
        TLX_SPY(kernRgb32ToRgb32PremulMmx);
        TLX_SPY(kernRgb32ToRgb32UnpremulSse2);
        TLX_SPY(kernRgb32ToRgb32Unpremul);
        TLX_SPY(kernUyvyAlphaToUyvyAlphaPremulMmx);
        TLX_SPY(kernUyvyAlphaToUyvyAlphaUnpremulSse2);
        TLX_SPY(kernUyvyAlphaToUyvyAlphaUnpremulSse);
        TLX_SPY(kernUyvyAlphaToUyvyAlphaUnpremul);
        TLX_SPY(kernRgb32ToUyvyAlphaUnpremulSse);
        TLX_SPY(kernRgb32ToYuva32KeepAlphaMmx);
        TLX_SPY(kernRgb32ToYuva32InvertAlphaMmx);
        TLX_SPY(kernRgb32ToYuva32PremulMmx);
        TLX_SPY(kernRgb32ToYuva32InvertPremulMmx);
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
    case K::kernRgb32ToRgb24Mmx: return kernRgb32ToRgb24Mmx;
    case K::kernRgb24ToRgb32Mmx: return kernRgb24ToRgb32Mmx;
    case K::kernUyvyToBlock422Mmx: return kernUyvyToBlock422Mmx;
    case K::kernBlock422ToUyvyMmx: return kernBlock422ToUyvyMmx;
    case K::kernPlanar422ToUyvyMmx: return kernPlanar422ToUyvyMmx;
    case K::kernUyvyToYuy2Mmx: return kernUyvyToYuy2Mmx;
    case K::kernYuva32ToUyvyMmx: return kernYuva32ToUyvyMmx;
    case K::kernUyvyToYuva32Mmx: return kernUyvyToYuva32Mmx;
    case K::kernUyvyAlphaToYuva32Mmx: return kernUyvyAlphaToYuva32Mmx;
    case K::kernYuva32ToUyvyAlphaMmx: return kernYuva32ToUyvyAlphaMmx;
    case K::kernUyvyAlphaToYuva32LumaSse2: return kernUyvyAlphaToYuva32LumaSse2;
    case K::kernPacked32ToPacked32MatrixSse2: return kernPacked32ToPacked32MatrixSse2;
    case K::kernPacked32ToPacked32MatrixMmx: return kernPacked32ToPacked32MatrixMmx;
    case K::kernRgb32ToPlanar422Mmx: return kernRgb32ToPlanar422Mmx;
    case K::kernRgb24ToPlanar422Mmx: return kernRgb24ToPlanar422Mmx;
    case K::kernRgb32ToUyvyAlphaMmx: return kernRgb32ToUyvyAlphaMmx;
    case K::kernRgb32ToUyvyAlphaPremulMmx: return kernRgb32ToUyvyAlphaPremulMmx;
    case K::kernYuva32LumaToUyvyAlphaMmx: return kernYuva32LumaToUyvyAlphaMmx;
    case K::kernUyvyAlphaToRgb32Mmx: return kernUyvyAlphaToRgb32Mmx;
    case K::kernUyvyAlphaToRgb32PremulMmx: return kernUyvyAlphaToRgb32PremulMmx;
    case K::kernUyvyAlphaToRgb32UnpremulSse: return kernUyvyAlphaToRgb32UnpremulSse;
    case K::kernRgb32ToPlanar420InterlacedMmx: return kernRgb32ToPlanar420InterlacedMmx;
    case K::kernRgb32ToPlanar420InterlacedFlatMmx: return kernRgb32ToPlanar420InterlacedFlatMmx;
    case K::kernRgb32ToYuva32BlendBlackMmx: return kernRgb32ToYuva32BlendBlackMmx;
    case K::kernRgb32ToYuva32BlendWhiteMmx: return kernRgb32ToYuva32BlendWhiteMmx;
    case K::kernRgb32ToYuva32OpaqueMmx: return kernRgb32ToYuva32OpaqueMmx;
    case K::kernUyvyToPlanar422Mmx: return kernUyvyToPlanar422Mmx;
    case K::kernUyvyToPlanar422FlatMmx: return kernUyvyToPlanar422FlatMmx;
    case K::kernYuy2ToPlanar422Mmx: return kernYuy2ToPlanar422Mmx;
    case K::kernYuy2ToPlanar422Sse2: return kernYuy2ToPlanar422Sse2;
    case K::kernYuy2ToPlanar420Mmx: return kernYuy2ToPlanar420Mmx;
    case K::kernUyvyToPlanar420Mmx: return kernUyvyToPlanar420Mmx;
    case K::kernUyvyToPlanar420FlatMmx: return kernUyvyToPlanar420FlatMmx;
    case K::kernPlanar420ToUyvySse2: return kernPlanar420ToUyvySse2;
    case K::kernPlanar420ToUyvy: return kernPlanar420ToUyvy;
    case K::kernPlanar420ToYuy2Sse2: return kernPlanar420ToYuy2Sse2;
    case K::kernPlanar420ToYuy2: return kernPlanar420ToYuy2;
    case K::kernRgb32ToYuy2Mmx: return kernRgb32ToYuy2Mmx;
    case K::kernRgb24ToUyvyMmx: return kernRgb24ToUyvyMmx;
    case K::kernRgb24ToYuy2Mmx: return kernRgb24ToYuy2Mmx;
    case K::kernRgb32ToBlock422Mmx: return kernRgb32ToBlock422Mmx;
    case K::kernRgb32ToPlanar411Mmx: return kernRgb32ToPlanar411Mmx;
    case K::kernRgb32ToPlanar411FlatMmx: return kernRgb32ToPlanar411FlatMmx;
    case K::kernPlanar420InterlacedToRgb32Mmx: return kernPlanar420InterlacedToRgb32Mmx;
    case K::kernPlanar420InterlacedToRgb32FlatMmx: return kernPlanar420InterlacedToRgb32FlatMmx;
    case K::kernPlanar411ToRgb32Mmx: return kernPlanar411ToRgb32Mmx;
    case K::kernRgb32ToRgb32PremulMmx: return kernRgb32ToRgb32PremulMmx;
    case K::kernRgb32ToRgb32UnpremulSse2: return kernRgb32ToRgb32UnpremulSse2;
    case K::kernRgb32ToRgb32Unpremul: return kernRgb32ToRgb32Unpremul;
    case K::kernUyvyAlphaToUyvyAlphaPremulMmx: return kernUyvyAlphaToUyvyAlphaPremulMmx;
    case K::kernUyvyAlphaToUyvyAlphaUnpremulSse2: return kernUyvyAlphaToUyvyAlphaUnpremulSse2;
    case K::kernUyvyAlphaToUyvyAlphaUnpremulSse: return kernUyvyAlphaToUyvyAlphaUnpremulSse;
    case K::kernUyvyAlphaToUyvyAlphaUnpremul: return kernUyvyAlphaToUyvyAlphaUnpremul;
    case K::kernRgb32ToUyvyAlphaUnpremulSse: return kernRgb32ToUyvyAlphaUnpremulSse;
    case K::kernRgb32ToYuva32KeepAlphaMmx: return kernRgb32ToYuva32KeepAlphaMmx;
    case K::kernRgb32ToYuva32InvertAlphaMmx: return kernRgb32ToYuva32InvertAlphaMmx;
    case K::kernRgb32ToYuva32PremulMmx: return kernRgb32ToYuva32PremulMmx;
    case K::kernRgb32ToYuva32InvertPremulMmx: return kernRgb32ToYuva32InvertPremulMmx;
    default: return RoadKernel();
    }
}

bool takesAlphaFill(K id) {
    return id == K::kernUyvyToRgb32Sse2 || id == K::kernUyvyToRgb32Mmx ||
           id == K::kernYuy2ToRgb32Sse2 || id == K::kernYuy2ToRgb32Mmx ||
           id == K::kernRgb24ToRgb32Mmx || id == K::kernUyvyToYuy2Mmx ||
           id == K::kernUyvyToYuva32Mmx;
}
// The UYVY-with-alpha to luma-first kernel takes the SSE2 choice as its byte.
bool takesSse2Byte(K id) { return id == K::kernUyvyAlphaToYuva32LumaSse2; }
// The fast loops of the YUY2 to planar 4:2:0 kernel and of the
// un-premultiplying kernels between RGB32 and UYVY with alpha are chosen by
// useSse.
bool takesUseSse(K id) {
    return id == K::kernYuy2ToPlanar420Mmx || id == K::kernUyvyAlphaToRgb32UnpremulSse ||
           id == K::kernRgb32ToUyvyAlphaUnpremulSse;
}
// The scalar twins the road calls itself, and the kernels that run on one
// class only, take no flag.
bool takesFlag(K id) {
    const KernelForm form = kSimdKernelInfo[size_t(id)].form;
    return std::string(kSimdKernelInfo[size_t(id)].name).find("Sse2") == std::string::npos &&
           id != K::kernCopyRows32StreamMmx && id != K::kernPlanar420ToUyvy &&
           id != K::kernPlanar420ToYuy2 && form != KernelForm::kP && form != KernelForm::kAA;
}
bool takesCoefs(K id) {
    switch (kSimdKernelInfo[size_t(id)].form) {
    case KernelForm::kPK:
    case KernelForm::kPK1:
    case KernelForm::kPK2:
    case KernelForm::kPDK1:
    case KernelForm::kPSK1:
    case KernelForm::kASK1:
    case KernelForm::kADK1: return true;
    default: return false;
    }
}

// The trailing bytes of the kernel's call: alphaFill, then useMmxExt; the
// copy takes useMmxExt, then 1 (streamed stores).
void setBytes(KernelArgs& a, K id, uint8_t alphaFill, uint8_t useMmxExt, uint8_t useSse,
              uint8_t useSse2) {
    if (takesUseSse(id)) {
        a.bytes[0] = useSse;
        return;
    }
    if (id == K::kernCopyRows32Mmx) {
        a.bytes[0] = useMmxExt;
        a.bytes[1] = 1;
        return;
    }
    if (takesSse2Byte(id)) {
        a.bytes[0] = useSse2;
        return;
    }
    a.bytes[0] = takesAlphaFill(id) ? alphaFill : useMmxExt;
    a.bytes[1] = useMmxExt;
}

// kRgb32 is every layout of one 32-bit word per pixel, RGB or YUVA.
enum class Layout {
    kRgb32,
    kRgb24,
    kUyvy,
    kYuy2,
    kUyvyAlpha,
    kPlanar420,
    kPlanar422,
    kBlock422,
    kPlanar420Interlaced,
    kPlanar411
};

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
    case kFmtPlanar422: return Layout::kPlanar422;
    case kFmtBlock422: return Layout::kBlock422;
    case kFmtPlanar420: return Layout::kPlanar420;
    case kFmtPlanar420Interlaced: return Layout::kPlanar420Interlaced;
    case kFmtPlanar411: return Layout::kPlanar411;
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
    case kFmtYuva32LumaPremul:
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
    using S = PlaneGeometry;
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
    case Layout::kPlanar420Interlaced:
        return std::make_unique<TestPicture>(
            name, List{S::bytes(pw, pl), S::bytes(pw / 2, pl / 2), S::bytes(pw / 2, pl / 2)}, at,
            rng);
    case Layout::kPlanar422:
        return std::make_unique<TestPicture>(
            name, List{S::bytes(pw, pl), S::bytes(pw / 2, pl), S::bytes(pw / 2, pl)}, at, rng);
    case Layout::kPlanar411:
        return std::make_unique<TestPicture>(
            name, List{S::bytes(pw, pl), S::bytes(pw / 4, pl), S::bytes(pw / 4, pl)}, at, rng);
    case Layout::kBlock422:
        // One chroma line of the luma line's bytes: 8 Cb then 8 Cr per 16 pixels.
        return std::make_unique<TestPicture>(name, List{S::bytes(pw, pl), S::bytes(pw, pl)}, at,
                                             rng);
    }
    return nullptr;
}

// The test picture's planes: the alpha plane of UYVY with alpha is the
// second.
int32_t planeCount(Layout layout) {
    switch (layout) {
    case Layout::kPlanar420:
    case Layout::kPlanar420Interlaced:
    case Layout::kPlanar411:
    case Layout::kPlanar422: return 3;
    case Layout::kUyvyAlpha:
    case Layout::kBlock422: return 2;
    default: return 1;
    }
}

// The pixel that byte b of a line of the test picture's plane i belongs to
// (for a UYVY pair word, its first pixel).
int32_t pixelOfByte(Layout layout, int32_t plane, int32_t b) {
    switch (layout) {
    case Layout::kRgb32: return b / 4;
    case Layout::kRgb24: return b / 3;
    case Layout::kUyvy:
    case Layout::kYuy2: return 2 * (b / 4);
    case Layout::kUyvyAlpha: return plane == 0 ? 2 * (b / 4) : b;
    case Layout::kPlanar420:
    case Layout::kPlanar420Interlaced:
    case Layout::kPlanar422: return plane == 0 ? b : 2 * b;
    case Layout::kPlanar411: return plane == 0 ? b : 4 * b;
    case Layout::kBlock422: return b;
    }
    return b;
}

PictureFormat formatFor(int32_t code, int32_t pw, int32_t pl, bool bottomUp) {
    const Layout layout = layoutOf(code);
    const bool yuv = isYuv(code);
    int32_t sampling = kSampling4444, order = yuv ? kOrderChromaFirst : kOrderNone;
    switch (layout) {
    case Layout::kRgb32:
        if (code == kFmtYuva32Luma || code == kFmtYuva32LumaPremul) order = kOrderLumaFirst444;
        break;
    case Layout::kRgb24: sampling = kSampling444; break;
    case Layout::kUyvy: sampling = kSampling422; break;
    case Layout::kYuy2:
        sampling = kSampling422;
        order = kOrderLumaFirst422;
        break;
    case Layout::kUyvyAlpha: sampling = kSampling422Extra; break;
    case Layout::kPlanar420:
    case Layout::kPlanar420Interlaced:
        sampling = kSampling420;
        order = kOrderPlanarYuv;
        break;
    case Layout::kPlanar411:
        sampling = kSampling411;
        order = kOrderPlanarYuv;
        break;
    case Layout::kPlanar422:
        sampling = kSampling422;
        order = kOrderPlanarYuv;
        break;
    case Layout::kBlock422:
        sampling = kSampling422;
        order = kOrderPlanarBlock;
        break;
    }
    const bool planar = layout == Layout::kPlanar420 || layout == Layout::kPlanar422 ||
                        layout == Layout::kBlock422 || layout == Layout::kPlanar420Interlaced ||
                        layout == Layout::kPlanar411;
    const int32_t fields = layout == Layout::kPlanar420Interlaced ? kFieldsFirstEven : 0;
    PictureFormat f(pw, pl, yuv ? kColourYuv : kColourRgb, sampling, order, planar ? 1 : 0, fields,
                    0, bottomUp ? 1 : 0, kSample8, 1.0f, isPremultiplied(code) ? 1 : 0);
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
        if (!isYuv(code)) setRgbRanges(picture, code);
        view.set(&picture, ViewRect(0, 0, width, lines), kViewWholeFrame);
    }

    static int32_t evenSize(int32_t n) { return std::max(2, n + (n & 1)); }
    static int32_t pictureWidth(Layout layout, int32_t n) {
        return layout == Layout::kPlanar411 ? std::max(4, (n + 3) / 4 * 4) : evenSize(n);
    }

    // Samples a premultiplied picture can hold: each (c - base) scaled by its
    // alpha / 255 (a pair's chroma by its even pixel's), so alpha 0 holds the
    // bases.
    void holdPremultipliedSamples() {
        Images im = planes->images();
        Image& uyvy = im[0];
        const Image& alpha = im[1];
        for (int32_t y = 0; y < uyvy.lines; ++y)
            for (int32_t b = 0; b < uyvy.rowBytes; ++b) {
                const int32_t x = b % 2 ? b / 2 : b / 4 * 2;
                const int32_t base = b % 2 ? 16 : 128;
                uint8_t& c = uyvy.at(b, y);
                c = uint8_t(base + (c - base) * alpha.at(x, y) / 255);
            }
        planes->load(0, uyvy);
    }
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
// to 1..254 below class 4. The repacks give their twins' bytes; the generic
// matrices quantise the transform to 16-bit words (one either way). RGB into
// YUY2, Block422 and planar 4:1:1 round or floor as into UYVY and 4:2:0, and
// interlaced 4:2:0 and 4:1:1 to RGB floor their products as 4:2:0 does. Into
// 4:2:2 and UYVY with alpha the steps round and limit as into UYVY;
// premultiplying after that may carry one more step of rounding (two either
// way). Premultiplying RGB, the steps round to nearest where the twin rounds
// a half up (one below). Un-premultiplying, the steps' samples may be one
// off near a half (the reciprocal estimate), which the matrix turns into up
// to four either way.
struct Tolerance {
    int below, above;
};
constexpr Tolerance kExact{0, 0}, kFloored{1, 0}, kOneEitherWay{1, 1}, kTwoEitherWay{2, 2},
    kFourEitherWay{4, 4};

// The bytes not held to the scalar road: a UYVY pair finished by the row
// tail takes its chroma from its even pixel where the twin takes the pair's
// mean; the last pixel of an odd width, which the twins of the UYVY matrix,
// the grey form and the 4:2:2 repacks leave alone (every plane's bytes of
// that pixel); the pixels past a line's last group of 16, which the SIMD
// repacks between packed and planar 4:2:2 leave and their twins convert, as
// do Block422 from RGB32 and interlaced 4:2:0 and 4:1:1 to RGB32 (and RGB32
// to 4:1:1 past its groups of 8); the RGB into packed 4:2:2 kernels of 8
// pixels a step finish tail pairs with their even pixel's chroma as the UYVY
// kernels do, and at an odd width the last pair word is their own (from
// RGB32 into YUY2 0 in the cut pair's luma, from RGB24 left as it was) where
// the twin writes black's luma there.
enum class Skip {
    kNone,
    kTailPairChroma,
    kLastOddPixel,
    kPastGroupsOf16,
    kPastGroupsOf8,
    kEightPixelTail
};
// The road's steps on the destination after the kernel: the alpha plane's
// copy or fill; and, where the fill is not 255, the colour premultiplied in
// place by it (after the fill, for UYVY with an alpha plane).
enum class After { kNone, kCopyAlpha, kFillAlpha, kPremultiply, kFillAndPremultiply };

// Whether byte b of a line of plane i is left out.
using SkipByte = std::function<bool(int32_t plane, int32_t b)>;

::testing::AssertionResult nearScalarRoad(const Images& got, const Images& twin, Tolerance t,
                                          const SkipByte& skipByte) {
    for (int s = 0; s < 4; ++s)
        for (int32_t y = 0; y < got[s].lines; ++y)
            for (int32_t x = 0; x < got[s].rowBytes; ++x) {
                if (skipByte && skipByte(s, x)) continue;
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
    // Packed lines that the pair's kernels, or the scalar twins the road
    // calls, step by whole 32-bit units of the pitch take pitches that are
    // multiples of 4, as those layouts have them.
    bool wholeUnitPitches = false;
    int32_t alphaMode = 0;  // the context's, for the alpha treatments into YUVA
    // Class 3 with the extensions on, where it has a kernel of its own.
    K sse = K::none;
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
// A repack: one kernel on every class, the scalar twins' bytes exactly.
PairKernels repack(int32_t src, int32_t dst, K kernel, Skip skip = Skip::kNone,
                   bool scalarTwin = true) {
    return {src, dst, kernel, kernel, kExact, skip, false, After::kNone, scalarTwin};
}
// One kernel on every class.
PairKernels every(int32_t src, int32_t dst, K kernel, Tolerance t, Skip skip = Skip::kNone) {
    return {src, dst, kernel, kernel, t, skip};
}
// A repack whose kernels on some class, or their twin, step whole units.
PairKernels repackInUnits(int32_t src, int32_t dst, K class4, K below) {
    PairKernels p{src, dst, class4, below, kExact};
    p.wholeUnitPitches = true;
    return p;
}
// RGB32 with a clip range into YUVA32 with an alpha treatment: the steps
// floor twice and round the blend where the twin truncates once.
PairKernels alphaMode(int32_t src, int32_t mode, K kernel) {
    PairKernels p{src, kFmtYuva32, kernel, kernel, kOneEitherWay};
    p.wholeUnitPitches = true;
    p.alphaMode = mode;
    return p;
}
// Premultiplying: the steps round the division by 255 as the scalar kernel
// does (RGB) or one above it where the product is -128, -383, ... (UYVY).
// Un-premultiplying: the SSE2 steps' 16-bit table is never above the exact
// quotient, the line ends exact, the scalar table below it at halves (RGB);
// the approximate reciprocal rounds to nearest where the scalar table
// rounds down (UYVY); below class 4 (and 3) the scalar table itself, which
// steps whole units.
constexpr Tolerance kOneAbove{0, 1};
// Premultiplied RGB32 into UYVY with alpha: the steps un-premultiply through
// the approximate reciprocal (one either way near halves), then round in
// fixed point and limit to 1..254 (one either way again), kTwoEitherWay
// above. The alpha modes that premultiply scale the rounded colour byte
// where the twin scales the exact result and truncates once: the same.
PairKernels unpremultiply(int32_t src, int32_t dst, K class4, K below, Tolerance t,
                          K sse = K::none) {
    PairKernels p{src, dst, class4, below, t};
    p.wholeUnitPitches = true;
    p.sse = sse;
    return p;
}
PairKernels premultiplyingMode(int32_t src, int32_t mode, K kernel) {
    PairKernels p = alphaMode(src, mode, kernel);
    p.tolerance = kTwoEitherWay;
    return p;
}

// The generic matrices quantise the transform to 16-bit words.
PairKernels packed32Matrix(int32_t src, int32_t dst) {
    return {src, dst, K::kernPacked32ToPacked32MatrixSse2, K::kernPacked32ToPacked32MatrixMmx,
            kOneEitherWay};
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
    copyPairs(kFmtUyvy, kFmtUyvyAlphaPremul, After::kFillAndPremultiply, false),
    copyPairs(kFmtUyvy709, kFmtUyvyAlphaPremul709, After::kFillAndPremultiply, false),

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

    repack(kFmtRgb32, kFmtRgb24, K::kernRgb32ToRgb24Mmx),
    repack(kFmtRgb24, kFmtRgb32, K::kernRgb24ToRgb32Mmx),
    {kFmtRgb24, kFmtRgb32Premul, K::kernRgb24ToRgb32Mmx, K::kernRgb24ToRgb32Mmx, kExact,
     Skip::kNone, false, After::kPremultiply, false},
    repack(kFmtUyvy, kFmtBlock422, K::kernUyvyToBlock422Mmx, Skip::kPastGroupsOf16),
    repack(kFmtBlock422, kFmtUyvy, K::kernBlock422ToUyvyMmx, Skip::kPastGroupsOf16),
    repack(kFmtPlanar422, kFmtUyvy, K::kernPlanar422ToUyvyMmx, Skip::kNone, false),
    repack(kFmtUyvy, kFmtYuy2, K::kernUyvyToYuy2Mmx, Skip::kLastOddPixel),
    repack(kFmtYuy2, kFmtUyvy, K::kernUyvyToYuy2Mmx, Skip::kLastOddPixel),
    repack(kFmtYuva32, kFmtUyvy, K::kernYuva32ToUyvyMmx, Skip::kLastOddPixel),
    repack(kFmtYuva32_709, kFmtUyvy709, K::kernYuva32ToUyvyMmx, Skip::kLastOddPixel),
    repack(kFmtUyvy, kFmtYuva32, K::kernUyvyToYuva32Mmx, Skip::kLastOddPixel),
    repack(kFmtUyvy709, kFmtYuva32_709, K::kernUyvyToYuva32Mmx, Skip::kLastOddPixel),
    repack(kFmtUyvyAlphaPremul, kFmtYuva32Premul, K::kernUyvyAlphaToYuva32Mmx, Skip::kLastOddPixel),
    repack(kFmtUyvyAlpha, kFmtYuva32, K::kernUyvyAlphaToYuva32Mmx, Skip::kLastOddPixel),
    repack(kFmtUyvyAlpha709, kFmtYuva32_709, K::kernUyvyAlphaToYuva32Mmx, Skip::kLastOddPixel),
    repack(kFmtYuva32, kFmtUyvyAlpha, K::kernYuva32ToUyvyAlphaMmx, Skip::kLastOddPixel),
    repack(kFmtYuva32Premul, kFmtUyvyAlphaPremul, K::kernYuva32ToUyvyAlphaMmx, Skip::kLastOddPixel),
    repack(kFmtYuva32_709, kFmtUyvyAlpha709, K::kernYuva32ToUyvyAlphaMmx, Skip::kLastOddPixel),
    repack(kFmtUyvyAlphaPremul, kFmtYuva32LumaPremul, K::kernUyvyAlphaToYuva32LumaSse2),
    repack(kFmtUyvyAlpha, kFmtYuva32Luma, K::kernUyvyAlphaToYuva32LumaSse2),

    packed32Matrix(kFmtRgb32, kFmtYuva32),
    packed32Matrix(kFmtRgb32, kFmtYuva32_709),
    packed32Matrix(kFmtYuva32, kFmtRgb32),
    packed32Matrix(kFmtYuva32, kFmtRgb32Studio),
    packed32Matrix(kFmtRgb32Studio, kFmtYuva32),
    packed32Matrix(kFmtRgb32Studio, kFmtYuva32_709),
    packed32Matrix(kFmtYuva32_709, kFmtRgb32),
    packed32Matrix(kFmtYuva32_709, kFmtRgb32Studio),

    every(kFmtRgb32, kFmtPlanar422, K::kernRgb32ToPlanar422Mmx, kOneEitherWay),
    every(kFmtRgb24, kFmtPlanar422, K::kernRgb24ToPlanar422Mmx, kOneEitherWay),
    every(kFmtRgb32, kFmtUyvyAlpha, K::kernRgb32ToUyvyAlphaMmx, kOneEitherWay),
    every(kFmtRgb32, kFmtUyvyAlpha709, K::kernRgb32ToUyvyAlphaMmx, kOneEitherWay),
    every(kFmtRgb32Studio, kFmtUyvyAlpha, K::kernRgb32ToUyvyAlphaMmx, kOneEitherWay),
    every(kFmtRgb32Studio, kFmtUyvyAlpha709, K::kernRgb32ToUyvyAlphaMmx, kOneEitherWay),
    every(kFmtRgb32, kFmtUyvyAlphaPremul, K::kernRgb32ToUyvyAlphaPremulMmx, kTwoEitherWay),
    every(kFmtRgb32, kFmtUyvyAlphaPremul709, K::kernRgb32ToUyvyAlphaPremulMmx, kTwoEitherWay),
    every(kFmtRgb32Studio, kFmtUyvyAlphaPremul, K::kernRgb32ToUyvyAlphaPremulMmx, kTwoEitherWay),
    every(kFmtRgb32Studio, kFmtUyvyAlphaPremul709, K::kernRgb32ToUyvyAlphaPremulMmx, kTwoEitherWay),
    // The twin takes whole pairs; the kernel also writes an odd last pixel.
    every(kFmtYuva32Luma, kFmtUyvyAlpha, K::kernYuva32LumaToUyvyAlphaMmx, kExact,
          Skip::kLastOddPixel),
    every(kFmtUyvyAlphaPremul, kFmtRgb32Premul, K::kernUyvyAlphaToRgb32Mmx, kExact),
    every(kFmtUyvyAlpha, kFmtRgb32, K::kernUyvyAlphaToRgb32Mmx, kExact),
    every(kFmtUyvyAlpha, kFmtRgb32Studio, K::kernUyvyAlphaToRgb32Mmx, kExact),
    every(kFmtUyvyAlpha709, kFmtRgb32, K::kernUyvyAlphaToRgb32Mmx, kExact),
    every(kFmtUyvyAlpha709, kFmtRgb32Studio, K::kernUyvyAlphaToRgb32Mmx, kExact),
    every(kFmtUyvyAlpha, kFmtRgb32Premul, K::kernUyvyAlphaToRgb32PremulMmx, kFloored),
    every(kFmtUyvyAlphaPremul, kFmtRgb32, K::kernUyvyAlphaToRgb32UnpremulSse, kFourEitherWay),
    every(kFmtUyvyAlphaPremul, kFmtRgb32Studio, K::kernUyvyAlphaToRgb32UnpremulSse, kFourEitherWay),
    every(kFmtUyvyAlphaPremul709, kFmtRgb32, K::kernUyvyAlphaToRgb32UnpremulSse, kFourEitherWay),
    every(kFmtUyvyAlphaPremul709, kFmtRgb32Studio, K::kernUyvyAlphaToRgb32UnpremulSse,
          kFourEitherWay),

    repack(kFmtUyvy, kFmtPlanar422, K::kernUyvyToPlanar422Mmx),
    {kFmtYuy2, kFmtPlanar422, K::kernYuy2ToPlanar422Sse2, K::kernYuy2ToPlanar422Mmx, kExact},
    repack(kFmtUyvy, kFmtPlanar420, K::kernUyvyToPlanar420Mmx),
    repack(kFmtYuy2, kFmtPlanar420, K::kernYuy2ToPlanar420Mmx),
    repackInUnits(kFmtPlanar420, kFmtUyvy, K::kernPlanar420ToUyvySse2, K::kernPlanar420ToUyvy),
    repackInUnits(kFmtPlanar420, kFmtYuy2, K::kernPlanar420ToYuy2Sse2, K::kernPlanar420ToYuy2),
    {kFmtRgb32, kFmtPlanar420Interlaced, K::kernRgb32ToPlanar420InterlacedMmx,
     K::kernRgb32ToPlanar420InterlacedMmx, kOneEitherWay},
    alphaMode(kFmtRgb32Clip, kAlphaBlendBlack, K::kernRgb32ToYuva32BlendBlackMmx),
    alphaMode(kFmtRgb32StudioClip, kAlphaBlendWhite, K::kernRgb32ToYuva32BlendWhiteMmx),
    alphaMode(kFmtRgb32Clip, kAlphaOpaque, K::kernRgb32ToYuva32OpaqueMmx),
    alphaMode(kFmtRgb32StudioClip, kAlphaOpaque, K::kernRgb32ToYuva32OpaqueMmx),
    alphaMode(kFmtRgb32Clip, kAlphaKeep, K::kernRgb32ToYuva32KeepAlphaMmx),
    alphaMode(kFmtRgb32StudioClip, kAlphaKeep, K::kernRgb32ToYuva32KeepAlphaMmx),
    alphaMode(kFmtRgb32Clip, kAlphaInvert, K::kernRgb32ToYuva32InvertAlphaMmx),
    alphaMode(kFmtRgb32StudioClip, kAlphaInvert, K::kernRgb32ToYuva32InvertAlphaMmx),
    premultiplyingMode(kFmtRgb32Clip, kAlphaPremultiply, K::kernRgb32ToYuva32PremulMmx),
    premultiplyingMode(kFmtRgb32StudioClip, kAlphaPremultiply, K::kernRgb32ToYuva32PremulMmx),
    premultiplyingMode(kFmtRgb32Clip, kAlphaInvertPremultiply, K::kernRgb32ToYuva32InvertPremulMmx),
    premultiplyingMode(kFmtRgb32StudioClip, kAlphaInvertPremultiply,
                       K::kernRgb32ToYuva32InvertPremulMmx),

    {kFmtRgb32, kFmtRgb32Premul, K::kernRgb32ToRgb32PremulMmx, K::kernRgb32ToRgb32PremulMmx,
     kExact},
    unpremultiply(kFmtRgb32Premul, kFmtRgb32, K::kernRgb32ToRgb32UnpremulSse2,
                  K::kernRgb32ToRgb32Unpremul, kOneEitherWay),
    {kFmtUyvyAlpha, kFmtUyvyAlphaPremul, K::kernUyvyAlphaToUyvyAlphaPremulMmx,
     K::kernUyvyAlphaToUyvyAlphaPremulMmx, kOneAbove},
    {kFmtUyvyAlpha709, kFmtUyvyAlphaPremul709, K::kernUyvyAlphaToUyvyAlphaPremulMmx,
     K::kernUyvyAlphaToUyvyAlphaPremulMmx, kOneAbove},
    unpremultiply(kFmtUyvyAlphaPremul, kFmtUyvyAlpha, K::kernUyvyAlphaToUyvyAlphaUnpremulSse2,
                  K::kernUyvyAlphaToUyvyAlphaUnpremul, kOneAbove,
                  K::kernUyvyAlphaToUyvyAlphaUnpremulSse),
    unpremultiply(kFmtUyvyAlphaPremul709, kFmtUyvyAlpha709, K::kernUyvyAlphaToUyvyAlphaUnpremulSse2,
                  K::kernUyvyAlphaToUyvyAlphaUnpremul, kOneAbove,
                  K::kernUyvyAlphaToUyvyAlphaUnpremulSse),
    {kFmtRgb32Premul, kFmtUyvyAlpha, K::kernRgb32ToUyvyAlphaUnpremulSse,
     K::kernRgb32ToUyvyAlphaUnpremulSse, kTwoEitherWay},
    {kFmtRgb32Premul, kFmtUyvyAlpha709, K::kernRgb32ToUyvyAlphaUnpremulSse,
     K::kernRgb32ToUyvyAlphaUnpremulSse, kTwoEitherWay},

    every(kFmtRgb32, kFmtYuy2, K::kernRgb32ToYuy2Mmx, kOneEitherWay, Skip::kEightPixelTail),
    every(kFmtRgb32Studio, kFmtYuy2, K::kernRgb32ToYuy2Mmx, kOneEitherWay, Skip::kEightPixelTail),
    every(kFmtRgb24, kFmtUyvy, K::kernRgb24ToUyvyMmx, kOneEitherWay, Skip::kEightPixelTail),
    every(kFmtRgb24, kFmtUyvy709, K::kernRgb24ToUyvyMmx, kOneEitherWay, Skip::kEightPixelTail),
    every(kFmtRgb24, kFmtYuy2, K::kernRgb24ToYuy2Mmx, kOneEitherWay, Skip::kEightPixelTail),
    every(kFmtRgb32, kFmtBlock422, K::kernRgb32ToBlock422Mmx, kOneEitherWay, Skip::kPastGroupsOf16),
    every(kFmtRgb32Studio, kFmtBlock422, K::kernRgb32ToBlock422Mmx, kOneEitherWay,
          Skip::kPastGroupsOf16),
    every(kFmtRgb32, kFmtPlanar411, K::kernRgb32ToPlanar411Mmx, kOneEitherWay,
          Skip::kPastGroupsOf8),
    every(kFmtRgb32Studio, kFmtPlanar411, K::kernRgb32ToPlanar411Mmx, kOneEitherWay,
          Skip::kPastGroupsOf8),
    every(kFmtPlanar420Interlaced, kFmtRgb32, K::kernPlanar420InterlacedToRgb32Mmx, kFloored,
          Skip::kPastGroupsOf16),
    every(kFmtPlanar420Interlaced, kFmtRgb32Studio, K::kernPlanar420InterlacedToRgb32Mmx, kFloored,
          Skip::kPastGroupsOf16),
    every(kFmtPlanar411, kFmtRgb32, K::kernPlanar411ToRgb32Mmx, kFloored, Skip::kPastGroupsOf16),
    every(kFmtPlanar411, kFmtRgb32Studio, K::kernPlanar411ToRgb32Mmx, kFloored,
          Skip::kPastGroupsOf16),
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
        return std::to_string(pair.src) + ">" + std::to_string(pair.dst) +
               (pair.alphaMode ? " mode " + std::to_string(pair.alphaMode) : "") + " class " +
               std::to_string(cpuClass) + (disable ? " (extensions off)" : "") + ", " +
               std::to_string(width) + "x" + std::to_string(lines) +
               (matrix ? ", caller matrix" : "");
    }
};

// A premultiplied RGB32 source's colour made valid for its alpha (c x A /
// 255), so un-premultiplying forms can be held to each other.
void holdPremultipliedColour(EnginePicture& p) {
    Image colour = p.planes->images()[0];
    for (int32_t y = 0; y < colour.lines; ++y)
        for (int32_t b = 0; b < colour.rowBytes; ++b)
            if (b % 4 != 3) colour.at(b, y) = uint8_t(colour.at(b, y) * colour.at(b | 3, y) / 255);
    p.planes->load(0, colour);
}

// One conversion through EngineContext::convert, held to the kernel the
// class selects and to the scalar road.
void checkRun(const Conversion& r, KernelSpies& spies, Rng& rng) {
    SCOPED_TRACE(r.describe());
    setCpuClassCapForTests(r.cpuClass);
    const uint8_t alphaFill = r.alphaFill;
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
    if (r.pair.src == kFmtRgb32Premul) holdPremultipliedColour(src);
    if (src.layout == Layout::kUyvyAlpha && isPremultiplied(r.pair.src))
        src.holdPremultipliedSamples();
    const Images in = src.planes->images();
    const Images before = dst.planes->images();
    for (int i = 0; i < planeCount(dst.layout); ++i) direct.planes->load(i, before[i]);

    EngineContext c;
    c.setDisableMmxExt(r.disable);
    c.setAlphaFill(alphaFill);
    c.setAlphaMode(r.pair.alphaMode);
    spies.clear();
    const test::CpuState state = test::captureCpuState();
    ASSERT_EQ(c.convert(&src.view, &dst.view, kPathSimd, r.matrix, nullptr), kEngineDone);
    ASSERT_EQ(c.srcFormat, r.pair.src);
    ASSERT_EQ(c.dstFormat, r.pair.dst);
    EXPECT_TRUE(test::cpuStateClean(state));
    EXPECT_TRUE(src.planes->intact());
    EXPECT_TRUE(dst.planes->intact());
    EXPECT_TRUE(src.planes->matches(in));

    // The class's own kernel, once, with the class's bytes; then the
    // premultiplying step where the road takes one.
    const uint8_t useMmxExt = r.cpuClass >= kCpuMmxExt && r.disable == 0 ? 1 : 0;
    const uint8_t useSse = r.cpuClass >= kCpuSse && r.disable == 0 ? 1 : 0;
    const uint8_t useSse2 = r.cpuClass == kCpuSse2 ? 1 : 0;
    const K want = r.cpuClass == kCpuSse2            ? r.pair.class4
                   : r.pair.sse != K::none && useSse ? r.pair.sse
                                                     : r.pair.below;
    const bool premultiplies =
        (r.pair.after == After::kPremultiply || r.pair.after == After::kFillAndPremultiply) &&
        alphaFill != 255;
    ASSERT_EQ(spies.calls().size(), premultiplies ? 2u : 1u);
    const test::KernelCall& call = spies.calls()[0];
    EXPECT_EQ(std::string(kSimdKernelInfo[call.id].name), kSimdKernelInfo[size_t(want)].name);
    if (premultiplies) {
        const test::KernelCall& second = spies.calls()[1];
        EXPECT_EQ(second.id,
                  int(r.pair.after == After::kPremultiply ? K::kernRgb32ToRgb32PremulMmx
                                                          : K::kernUyvyAlphaToUyvyAlphaPremulMmx));
        EXPECT_EQ(second.words.back(), useMmxExt);
    }
    if (want == K::kernCopyRows32Mmx) {
        EXPECT_EQ(call.words[6], useMmxExt);
        EXPECT_EQ(call.words[7], 1);
    } else if (takesSse2Byte(want)) {
        EXPECT_EQ(call.words.back(), useSse2);
    } else if (takesUseSse(want)) {
        EXPECT_EQ(call.words.back(), useSse);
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
    setBytes(a, want, alphaFill, useMmxExt, useSse, useSse2);
    realKernel(want)(a);
    if (r.pair.after == After::kCopyAlpha)
        kernCopyRows8(s.planes[3], d.planes[3], r.width, r.lines, s.pitches[3], d.pitches[3]);
    else if (r.pair.after == After::kFillAlpha || r.pair.after == After::kFillAndPremultiply)
        kernFillRows8(d.planes[3], r.width, r.lines, d.pitches[3], alphaFill);
    if (premultiplies && r.pair.after == After::kPremultiply)
        kernRgb32ToRgb32PremulMmx(d.planes[0], d.planes[0], r.width, r.lines, d.pitches[0],
                                  d.pitches[0], useMmxExt);
    else if (premultiplies)
        kernUyvyAlphaToUyvyAlphaPremulMmx(d.planes[0], d.planes[3], d.planes[0], d.planes[3],
                                          r.width, r.lines, d.pitches[0], d.pitches[3],
                                          d.pitches[0], d.pitches[3], useMmxExt);
    EXPECT_TRUE(dst.planes->matches(direct.planes->images()));
    if (r.matrix || !r.pair.scalarTwin) return;

    // The scalar road on copies whose pitches are whole 32-bit units, as its
    // kernels step them: every pixel of the view converted, nothing else
    // written.
    // The scalar road has no Uyvy and no premultiplied UyvyAlpha into
    // Rgb32Premul; their premultiplied destinations convert as full-range RGB
    // (the colour not multiplied by the fill), the premultiplied UYVY as
    // straight UYVY.
    const bool asStraight = (r.pair.src == kFmtUyvy || r.pair.src == kFmtUyvyAlphaPremul) &&
                            r.pair.dst == kFmtRgb32Premul;
    const int32_t scalarDstCode = asStraight ? kFmtRgb32 : r.pair.dst;
    const int32_t scalarSrcCode =
        asStraight && r.pair.src == kFmtUyvyAlphaPremul ? kFmtUyvyAlpha : r.pair.src;
    const Placement units{false, test::Anchor::End, 0, 4};
    EnginePicture scalarSrc("scalar source", scalarSrcCode, r.width, r.lines, units, false, rng);
    EnginePicture scalarDst("scalar destination", scalarDstCode, r.width, r.lines, units, false,
                            rng);
    for (int i = 0; i < planeCount(src.layout); ++i) scalarSrc.planes->load(i, in[i]);
    for (int i = 0; i < planeCount(dst.layout); ++i) scalarDst.planes->load(i, before[i]);
    EngineContext scalar;
    scalar.setAlphaFill(alphaFill);
    scalar.setAlphaMode(r.pair.alphaMode);
    ASSERT_EQ(scalar.convert(&scalarSrc.view, &scalarDst.view, kPathScalar, nullptr, nullptr),
              kEngineDone);
    const Images scalarBytes = scalarDst.planes->images();
    SkipByte skip;
    const Layout out = dst.layout;
    const int32_t w = r.width;
    if (r.pair.skip == Skip::kTailPairChroma) {
        const int32_t x0 = w - w % (r.cpuClass == kCpuSse2 ? 16 : 4);
        skip = [x0](int32_t plane, int32_t byte) {
            return plane == 0 && byte % 2 == 0 && 2 * (byte / 4) >= x0;
        };
    } else if (r.pair.skip == Skip::kLastOddPixel && w % 2 != 0) {
        skip = [out, w](int32_t plane, int32_t byte) {
            return pixelOfByte(out, plane, byte) >= w - 1;
        };
    } else if (r.pair.skip == Skip::kPastGroupsOf16 || r.pair.skip == Skip::kPastGroupsOf8) {
        const int32_t group = r.pair.skip == Skip::kPastGroupsOf16 ? 16 : 8;
        skip = [out, w, group](int32_t plane, int32_t byte) {
            return pixelOfByte(out, plane, byte) >= w - w % group;
        };
    } else if (r.pair.skip == Skip::kEightPixelTail) {
        const int32_t x0 = w - w % 8, chroma = out == Layout::kYuy2 ? 1 : 0;
        skip = [out, w, x0, chroma](int32_t plane, int32_t byte) {
            const int32_t pixel = pixelOfByte(out, plane, byte);
            return (w % 2 != 0 && pixel >= w - 1) || (byte % 2 == chroma && pixel >= x0);
        };
    }
    EXPECT_TRUE(nearScalarRoad(dst.planes->images(), scalarBytes, r.pair.tolerance, skip));
}

Placement randomPlacement(Rng& rng, const PairKernels& p) {
    // Gaps of any byte count: pitches of 32-bit and 4:2:2 lines need not be
    // multiples of 4, unless the pair's kernels step whole units.
    const int32_t gap = int32_t(rng.below(8));
    return Placement{false, rng.coin() ? test::Anchor::End : test::Anchor::Start, rng.below(16),
                     p.wholeUnitPitches ? 4 + (gap & 4) : gap};
}

TEST(SimdRoadKernels, EachClassConvertsEveryPixelWithItsOwnKernel) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    KernelSpies spies;
    const int32_t widths[] = {0, 1, 2, 3, 5, 8, 15, 16, 17, 23, 32, 33, 47};
    const int32_t lineCounts[] = {1, 2, 3, 5, 7};
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        if (!haveClass(cpuClass)) continue;
        for (uint8_t disable = 0; disable <= (cpuClass > kCpuMmx ? 1 : 0); ++disable)
            for (const PairKernels& p : kPairs)
                for (int32_t w : widths)
                    for (int32_t l : lineCounts) {
                        const uint8_t fill = rng.coin() ? 255 : rng.byte();
                        const Placement srcAt = randomPlacement(rng, p),
                                        dstAt = randomPlacement(rng, p);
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
                p, cpuClass, 0, 37, 3, 200, m, randomPlacement(rng, p), randomPlacement(rng, p)};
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
            // Interlaced pictures: whole groups of four lines, so that the
            // fields (and their chroma lines) are the same lines of memory.
            const bool fields =
                p.dst == kFmtPlanar420Interlaced || p.src == kFmtPlanar420Interlaced;
            const int32_t w = 37, l = fields ? 8 : 6;
            const Placement at{};
            EnginePicture src("source", p.src, w, l, at, false, rng);
            EnginePicture dst("destination", p.dst, w, l, at, false, rng);
            EnginePicture srcUp("source bottom-up", p.src, w, l, at, true, rng);
            EnginePicture dstUp("destination bottom-up", p.dst, w, l, at, true, rng);
            const Images in = src.planes->images(), out = dst.planes->images();
            for (int i = 0; i < planeCount(src.layout); ++i) srcUp.planes->load(i, in[i]);
            for (int i = 0; i < planeCount(dst.layout); ++i) dstUp.planes->load(i, out[i]);
            EngineContext c, up;
            c.setAlphaMode(p.alphaMode);
            up.setAlphaMode(p.alphaMode);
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
    const int32_t pairs[][2] = {{kFmtRgb32, kFmtUyvy},
                                {kFmtUyvy, kFmtRgb32},
                                {kFmtPlanar420, kFmtRgb32},
                                {kFmtUyvy, kFmtUyvy709},
                                {kFmtUyvy, kFmtRgb24},
                                {kFmtYuy2, kFmtRgb32},
                                {kFmtRgb32, kFmtRgb32},
                                {kFmtUyvyAlpha, kFmtUyvyAlpha},
                                {kFmtUyvy, kFmtUyvyGrey},
                                {kFmtRgb32, kFmtRgb24},
                                {kFmtUyvy, kFmtYuy2},
                                {kFmtUyvyAlpha, kFmtYuva32},
                                {kFmtRgb32, kFmtYuva32},
                                {kFmtYuy2, kFmtPlanar422},
                                {kFmtPlanar420, kFmtUyvy},
                                {kFmtRgb32, kFmtPlanar420Interlaced},
                                {kFmtRgb32, kFmtYuy2},
                                {kFmtRgb24, kFmtUyvy},
                                {kFmtRgb24, kFmtYuy2},
                                {kFmtRgb32, kFmtBlock422},
                                {kFmtRgb32Studio, kFmtPlanar411},
                                {kFmtPlanar420Interlaced, kFmtRgb32},
                                {kFmtPlanar411, kFmtRgb32Studio},
                                {kFmtRgb32, kFmtPlanar422},
                                {kFmtRgb32, kFmtUyvyAlphaPremul},
                                {kFmtYuva32Luma, kFmtUyvyAlpha},
                                {kFmtUyvyAlpha, kFmtRgb32},
                                {kFmtUyvyAlphaPremul, kFmtRgb32},
                                {kFmtRgb32, kFmtRgb32Premul},
                                {kFmtUyvyAlpha, kFmtUyvyAlphaPremul},
                                {kFmtUyvyAlphaPremul, kFmtUyvyAlpha},
                                {kFmtRgb32Premul, kFmtUyvyAlpha}};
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
            const K want = cpuClass == kCpuSse2                             ? kernels->class4
                           : kernels->sse != K::none && cpuClass == kCpuSse ? kernels->sse
                                                                            : kernels->below;
            EXPECT_EQ(spies.calls()[0].id, int(want));
            EngineContext c;
            ASSERT_EQ(c.convert(&src.view, &byEngine.view, kPathSimd, nullptr, nullptr),
                      kEngineDone);
            EXPECT_TRUE(dst.planes->matches(byEngine.planes->images()));
        }
    }
}

// UYVY with an alpha plane into UYVY marked premultiplied: the colour
// premultiplied by the source's alpha plane, no alpha plane written, on
// every class; into straight UYVY the pairs are copied (the table above).
TEST(SimdRoadKernels, PremultipliedUyvyDestinationTakesTheSourcesAlpha) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    KernelSpies spies;
    const PairKernels anyPitch{kFmtUyvyAlpha, kFmtUyvy, K::none, K::none, kExact};
    const int32_t pairs[][2] = {{kFmtUyvyAlpha, kFmtUyvy}, {kFmtUyvyAlpha709, kFmtUyvy709}};
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        if (!haveClass(cpuClass)) continue;
        setCpuClassCapForTests(cpuClass);
        const uint8_t useMmxExt = cpuClass >= kCpuMmxExt ? 1 : 0;
        for (const auto& pair : pairs)
            for (int32_t w : {1, 7, 16, 17, 33}) {
                SCOPED_TRACE(std::to_string(pair[0]) + ">" + std::to_string(pair[1]) + " class " +
                             std::to_string(cpuClass) + ", width " + std::to_string(w));
                const int32_t l = 3;
                EnginePicture src("source", pair[0], w, l, randomPlacement(rng, anyPitch), false,
                                  rng);
                EnginePicture dst("destination", pair[1], w, l, randomPlacement(rng, anyPitch),
                                  false, rng);
                EnginePicture direct("direct", pair[1], w, l, randomPlacement(rng, anyPitch), false,
                                     rng);
                dst.picture.setAlphaPremultiplied(1);
                direct.planes->load(0, dst.planes->images()[0]);
                spies.clear();
                EngineContext c;
                ASSERT_EQ(c.convert(&src.view, &dst.view, kPathSimd, nullptr, nullptr),
                          kEngineDone);
                ASSERT_EQ(spies.calls().size(), 1u);
                const test::KernelCall& call = spies.calls()[0];
                EXPECT_EQ(call.id, int(K::kernUyvyAlphaToUyvyAlphaPremulMmx));
                EXPECT_EQ(call.words[3], 0) << "no destination alpha plane";
                EXPECT_EQ(call.words[9], 0) << "nor its pitch";
                EXPECT_EQ(call.words.back(), useMmxExt);
                Side s = sideOf(src), d = sideOf(direct);
                kernUyvyAlphaToUyvyAlphaPremulMmx(s.planes[0], s.planes[3], d.planes[0], nullptr, w,
                                                  l, s.pitches[0], s.pitches[3], d.pitches[0], 0,
                                                  useMmxExt);
                EXPECT_TRUE(dst.planes->matches(direct.planes->images()));
                EXPECT_TRUE(dst.planes->intact());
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
        int32_t packedBytes;  // per pixel of the packed side
        bool chroma422;       // Cr half of width x lines after Cb, not a quarter
    } cases[] = {
        {kFmtPlanar420, kFmtRgb32, K::kernPlanar420ToRgb32AltFlatMmx,
         K::kernPlanar420ToRgb32FlatMmx, K::kernPlanar420ToRgb32AltMmx, K::kernPlanar420ToRgb32Mmx,
         4, false},
        {kFmtPlanar420, kFmtRgb32Studio, K::kernPlanar420ToRgb32AltFlatMmx,
         K::kernPlanar420ToRgb32FlatMmx, K::kernPlanar420ToRgb32AltMmx, K::kernPlanar420ToRgb32Mmx,
         4, false},
        {kFmtRgb32, kFmtPlanar420, K::kernRgb32ToPlanar420FlatMmx, K::kernRgb32ToPlanar420FlatMmx,
         K::kernRgb32ToPlanar420Mmx, K::kernRgb32ToPlanar420Mmx, 4, false},
        {kFmtRgb32, kFmtPlanar420Interlaced, K::kernRgb32ToPlanar420InterlacedFlatMmx,
         K::kernRgb32ToPlanar420InterlacedFlatMmx, K::kernRgb32ToPlanar420InterlacedMmx,
         K::kernRgb32ToPlanar420InterlacedMmx, 4, false},
        {kFmtUyvy, kFmtPlanar420, K::kernUyvyToPlanar420FlatMmx, K::kernUyvyToPlanar420FlatMmx,
         K::kernUyvyToPlanar420Mmx, K::kernUyvyToPlanar420Mmx, 2, false},
        {kFmtUyvy, kFmtPlanar422, K::kernUyvyToPlanar422FlatMmx, K::kernUyvyToPlanar422FlatMmx,
         K::kernUyvyToPlanar422Mmx, K::kernUyvyToPlanar422Mmx, 2, true},
        {kFmtPlanar420Interlaced, kFmtRgb32, K::kernPlanar420InterlacedToRgb32FlatMmx,
         K::kernPlanar420InterlacedToRgb32FlatMmx, K::kernPlanar420InterlacedToRgb32Mmx,
         K::kernPlanar420InterlacedToRgb32Mmx, 4, false},
        {kFmtPlanar420Interlaced, kFmtRgb32Studio, K::kernPlanar420InterlacedToRgb32FlatMmx,
         K::kernPlanar420InterlacedToRgb32FlatMmx, K::kernPlanar420InterlacedToRgb32Mmx,
         K::kernPlanar420InterlacedToRgb32Mmx, 4, false},
        {kFmtRgb32, kFmtPlanar411, K::kernRgb32ToPlanar411FlatMmx, K::kernRgb32ToPlanar411FlatMmx,
         K::kernRgb32ToPlanar411Mmx, K::kernRgb32ToPlanar411Mmx, 4, false},
        {kFmtRgb32Studio, kFmtPlanar411, K::kernRgb32ToPlanar411FlatMmx,
         K::kernRgb32ToPlanar411FlatMmx, K::kernRgb32ToPlanar411Mmx, K::kernRgb32ToPlanar411Mmx, 4,
         false},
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
                const bool fromPlanar = k.src == kFmtPlanar420 || k.src == kFmtPlanar420Interlaced;
                // The chroma pitch: half the luma pitch, a quarter for 4:1:1.
                const int32_t across = k.dst == kFmtPlanar411 ? 4 : 2;
                const int32_t chromaBytes = k.chroma422 ? w * l / 2 : w * l / 4;
                std::vector<uint8_t> planar(size_t(w) * l + 2 * size_t(chromaBytes)),
                    packedSide(size_t(k.packedBytes) * w * l);
                rng.fill(planar.data(), planar.size());
                rng.fill(packedSide.data(), packedSide.size());
                std::vector<uint8_t> directPlanar = planar, directPackedSide = packedSide;

                EngineContext c;
                c.srcFormat = k.src;
                c.dstFormat = k.dst;
                c.srcPlanes[0] = fromPlanar ? planar.data() : packedSide.data();
                c.dstPlanes[0] = fromPlanar ? packedSide.data() : planar.data();
                c.srcPitches[0] = fromPlanar ? w : k.packedBytes * w;
                c.dstPitches[0] = fromPlanar ? k.packedBytes * w : w;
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
                three.planes[2] = base + w * l + chromaBytes;
                three.pitches[0] = w;
                three.pitches[1] = three.pitches[2] = w / across;
                packed.planes[0] = directPackedSide.data();
                packed.pitches[0] = k.packedBytes * w;
                KernelCoefs coefs;
                double m[4][4] = {}, o[2][4] = {};
                ASSERT_TRUE(buildKernelCoefs(k.src, k.dst, false, m, false, o, coefs));
                KernelArgs a =
                    fromPlanar ? argsOf(three, packed, w, l) : argsOf(packed, three, w, l);
                a.coefs = &coefs;
                a.bytes[0] = useMmxExt;
                realKernel(cpuClass == kCpuSse2 ? k.planar4 : k.planarBelow)(a);
                EXPECT_EQ(packedSide, directPackedSide);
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
