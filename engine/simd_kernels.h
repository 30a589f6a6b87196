// Every kernel the SIMD road and the in-place premultiplication name, with
// the kernel type (form) it must have.
// The road's table refers to kernels by these ids; which ids have a kernel is
// stated in one place, engine/simd_kernel_slots.cpp, one line per kernel, so
// the road is complete before its kernels are: a row whose chosen kernel has
// not landed declines (result 4) and the caller takes its fall-back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/road_kernel.h"

namespace tlx {

// (name, form). Scalar kernels appear where the road calls them itself.
#define TLX_SIMD_ROAD_KERNELS(X)                   \
    X(kernRgb32ToYuva32KeepAlphaMmx, kPK1)         \
    X(kernRgb32ToYuva32InvertAlphaMmx, kPK1)       \
    X(kernRgb32ToYuva32PremulMmx, kPK1)            \
    X(kernRgb32ToYuva32InvertPremulMmx, kPK1)      \
    X(kernRgb32ToYuva32BlendBlackMmx, kPK1)        \
    X(kernRgb32ToYuva32BlendWhiteMmx, kPK1)        \
    X(kernRgb32ToYuva32OpaqueMmx, kPK1)            \
    X(kernPlanar420ToRgb32AltMmx, kPSK1)           \
    X(kernPlanar420ToRgb32Mmx, kPSK1)              \
    X(kernPlanar420ToRgb32AltFlatMmx, kPK1)        \
    X(kernPlanar420ToRgb32FlatMmx, kPK1)           \
    X(kernPlanar420InterlacedToRgb32Mmx, kPSK1)    \
    X(kernPlanar420InterlacedToRgb32FlatMmx, kPK1) \
    X(kernPlanar411ToRgb32Mmx, kPSK1)              \
    X(kernRgb32ToPlanar420Mmx, kPDK1)              \
    X(kernRgb32ToPlanar420FlatMmx, kPK1)           \
    X(kernRgb32ToPlanar422Mmx, kPDK1)              \
    X(kernRgb32ToPlanar420InterlacedMmx, kPDK1)    \
    X(kernRgb32ToPlanar420InterlacedFlatMmx, kPK1) \
    X(kernRgb32ToPlanar411Mmx, kPDK1)              \
    X(kernRgb32ToPlanar411FlatMmx, kPK1)           \
    X(kernRgb32ToBlock422Mmx, kPDK1)               \
    X(kernRgb24ToPlanar420Mmx, kPDK1)              \
    X(kernRgb24ToPlanar422Mmx, kPDK1)              \
    X(kernRgb32ToUyvySse2, kPK)                    \
    X(kernRgb32ToUyvyMmx, kPK1)                    \
    X(kernRgb32ToYuy2Mmx, kPK1)                    \
    X(kernRgb24ToUyvyMmx, kPK1)                    \
    X(kernRgb24ToYuy2Mmx, kPK1)                    \
    X(kernUyvyToRgb32Sse2, kPK1)                   \
    X(kernUyvyToRgb32Mmx, kPK2)                    \
    X(kernYuy2ToRgb32Sse2, kPK1)                   \
    X(kernYuy2ToRgb32Mmx, kPK2)                    \
    X(kernUyvyToRgb24Sse2, kPK)                    \
    X(kernUyvyToRgb24Mmx, kPK1)                    \
    X(kernYuy2ToRgb24Sse2, kPK)                    \
    X(kernYuy2ToRgb24Mmx, kPK1)                    \
    X(kernUyvyToUyvyMatrixSse2, kPK)               \
    X(kernUyvyToUyvyMatrixMmx, kPK1)               \
    X(kernUyvyAlphaToRgb32UnpremulSse, kASK1)      \
    X(kernUyvyAlphaToRgb32Mmx, kASK1)              \
    X(kernUyvyAlphaToRgb32PremulMmx, kASK1)        \
    X(kernRgb32ToUyvyAlphaMmx, kADK1)              \
    X(kernRgb32ToUyvyAlphaPremulMmx, kADK1)        \
    X(kernRgb32ToUyvyAlphaUnpremulSse, kADK1)      \
    X(kernPacked32ToPacked32MatrixSse2, kPK)       \
    X(kernPacked32ToPacked32MatrixMmx, kPK1)       \
    X(kernPlanar420ToUyvySse2, kPS)                \
    X(kernPlanar420ToUyvy, kPS)                    \
    X(kernPlanar420ToYuy2Sse2, kPS)                \
    X(kernPlanar420ToYuy2, kPS)                    \
    X(kernYuy2ToPlanar420Mmx, kPD1)                \
    X(kernYuy2ToPlanar422Sse2, kPD)                \
    X(kernYuy2ToPlanar422Mmx, kPD1)                \
    X(kernUyvyToPlanar420Mmx, kPD1)                \
    X(kernUyvyToPlanar420FlatMmx, kP1)             \
    X(kernUyvyToPlanar422Mmx, kPD1)                \
    X(kernUyvyToPlanar422FlatMmx, kP1)             \
    X(kernUyvyToBlock422Mmx, kPD1)                 \
    X(kernBlock422ToUyvyMmx, kPS1)                 \
    X(kernPlanar422ToUyvyMmx, kPS1)                \
    X(kernUyvyToYuy2Mmx, kP2)                      \
    X(kernYuva32ToUyvyMmx, kP1)                    \
    X(kernUyvyToYuva32Mmx, kP2)                    \
    X(kernUyvyAlphaToYuva32Mmx, kAS1)              \
    X(kernYuva32ToUyvyAlphaMmx, kAD1)              \
    X(kernYuva32LumaToUyvyAlphaMmx, kAD1)          \
    X(kernUyvyAlphaToYuva32LumaSse2, kAS1)         \
    X(kernRgb32ToRgb24Mmx, kP1)                    \
    X(kernRgb24ToRgb32Mmx, kP2)                    \
    X(kernRgb32ToRgb32PremulMmx, kP1)              \
    X(kernRgb32ToRgb32PremulSse2, kP)              \
    X(kernRgb32ToRgb32UnpremulSse2, kP)            \
    X(kernRgb32ToRgb32Unpremul, kP)                \
    X(kernUyvyAlphaToUyvyAlphaPremulMmx, kAA1)     \
    X(kernUyvyAlphaToUyvyAlphaPremulSse2, kAA)     \
    X(kernUyvyAlphaToUyvyAlphaUnpremulSse2, kAA)   \
    X(kernUyvyAlphaToUyvyAlphaUnpremulSse, kAA)    \
    X(kernUyvyAlphaToUyvyAlphaUnpremul, kAA)       \
    X(kernUyvyToUyvyGreyMmx, kP1)                  \
    X(kernCopyRows32StreamMmx, kP)                 \
    X(kernCopyRows32Mmx, kP2)                      \
    X(kernCopyRows8, kP)                           \
    X(kernFillRows8, kFill)

// Ids name the kernels themselves; 0 is no kernel.
enum class SimdKernel : uint8_t {
    none = 0,
#define TLX_SIMD_KERNEL_ID(name, form) name,
    TLX_SIMD_ROAD_KERNELS(TLX_SIMD_KERNEL_ID)
#undef TLX_SIMD_KERNEL_ID
        count
};

inline constexpr size_t kSimdKernelCount = size_t(SimdKernel::count);

struct SimdKernelInfo {
    const char* name;
    KernelForm form;
};

inline constexpr SimdKernelInfo kSimdKernelInfo[kSimdKernelCount] = {
    {"", KernelForm::kNone},
#define TLX_SIMD_KERNEL_INFO(name, form) {#name, KernelForm::form},
    TLX_SIMD_ROAD_KERNELS(TLX_SIMD_KERNEL_INFO)
#undef TLX_SIMD_KERNEL_INFO
};

constexpr uint8_t simdKernelId(SimdKernel k) { return uint8_t(k); }

// The kernel the road runs for an id: a test's stand-in where one is
// installed, else the landed kernel, else none.
RoadKernel simdKernel(uint8_t id);

// Test seams, never exported: installs a stand-in (an empty RoadKernel
// stands for a kernel that has not landed), removes one, or removes every
// stand-in.
void setSimdKernelForTests(SimdKernel id, RoadKernel kernel);
void clearSimdKernelForTests(SimdKernel id);
void clearSimdKernelsForTests();

}  // namespace tlx
