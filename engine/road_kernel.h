// What a road's table holds for one kernel: a pointer of one of the kernel
// families' types (kernels/kernel_signatures.h), tagged with that type, so a
// table can name kernels that have not been written yet (no kernel: form
// kNone) and call every family through one entry. The form follows from the
// pointer's type, so putting a kernel into a table cannot pick the wrong
// argument list.
#pragma once

#include <cstdint>

#include "kernels/kernel_signatures.h"

namespace tlx {

// One form per distinct kernel type. Letters: P packed both sides, PD planar
// destination, PS planar source, AD/AS/AA alpha plane on the destination /
// source / both; K the coefficient block by value, M matrix and offsets by
// address; 1 and 2 the count of trailing byte arguments.
enum class KernelForm : uint8_t {
    kNone,
    kP,
    kP1,
    kP2,
    kPM,
    kP1M,
    kPStatus,
    kPFormats,
    kPModeM,
    kFill,
    kPD,
    kPD1,
    kPDM,
    kPS,
    kPS1,
    kPSM,
    kAD,
    kAD1,
    kADM,
    kAS,
    kAS1,
    kASM,
    kAA,
    kAA1,
    kPK,
    kPK1,
    kPK2,
    kPDK1,
    kPSK1,
    kASK1,
    kADK1,
};

// Everything a kernel of any form can be handed; each form takes its own
// arguments from here in its own order.
struct KernelArgs {
    const uint8_t* src = nullptr;
    const uint8_t* srcAlpha = nullptr;
    uint8_t* dst = nullptr;
    uint8_t* dstAlpha = nullptr;
    const uint8_t* const* srcPlanes = nullptr;
    uint8_t* const* dstPlanes = nullptr;
    const int32_t* srcPitches = nullptr;
    const int32_t* dstPitches = nullptr;
    int32_t width = 0;  // or the count of a row copy or fill
    int32_t lines = 0;
    int32_t srcPitch = 0;
    int32_t srcAlphaPitch = 0;
    int32_t dstPitch = 0;
    int32_t dstAlphaPitch = 0;
    const KernelCoefs* coefs = nullptr;
    const double (*matrix)[4] = nullptr;
    const double (*offsets)[4] = nullptr;
    int32_t srcFormat = 0;
    int32_t dstFormat = 0;
    int32_t alphaMode = 0;
    uint8_t fill = 0;           // the fill kernel's value
    uint8_t bytes[2] = {0, 0};  // trailing bytes in order
};

// Made from a kernel (never a null pointer: a missing kernel is the default
// RoadKernel).
class RoadKernel {
public:
    constexpr RoadKernel() : form_(KernelForm::kNone), fn_() {}
    constexpr RoadKernel(KernPackedFn* f) : form_(KernelForm::kP), fn_(f) {}
    constexpr RoadKernel(KernPackedFillFn* f) : form_(KernelForm::kP1), fn_(f) {}
    constexpr RoadKernel(KernPackedTwoFlagsFn* f) : form_(KernelForm::kP2), fn_(f) {}
    constexpr RoadKernel(KernPackedMatrixFn* f) : form_(KernelForm::kPM), fn_(f) {}
    constexpr RoadKernel(KernPackedFillMatrixFn* f) : form_(KernelForm::kP1M), fn_(f) {}
    constexpr RoadKernel(KernPackedStatusFn* f) : form_(KernelForm::kPStatus), fn_(f) {}
    constexpr RoadKernel(KernPackedFormatsFn* f) : form_(KernelForm::kPFormats), fn_(f) {}
    constexpr RoadKernel(KernPackedModeMatrixFn* f) : form_(KernelForm::kPModeM), fn_(f) {}
    constexpr RoadKernel(KernFillRowsFn* f) : form_(KernelForm::kFill), fn_(f) {}
    constexpr RoadKernel(KernToPlanarFn* f) : form_(KernelForm::kPD), fn_(f) {}
    constexpr RoadKernel(KernToPlanarFlagFn* f) : form_(KernelForm::kPD1), fn_(f) {}
    constexpr RoadKernel(KernToPlanarMatrixFn* f) : form_(KernelForm::kPDM), fn_(f) {}
    constexpr RoadKernel(KernFromPlanarFn* f) : form_(KernelForm::kPS), fn_(f) {}
    constexpr RoadKernel(KernFromPlanarFlagFn* f) : form_(KernelForm::kPS1), fn_(f) {}
    constexpr RoadKernel(KernFromPlanarMatrixFn* f) : form_(KernelForm::kPSM), fn_(f) {}
    constexpr RoadKernel(KernToAlphaPlaneFn* f) : form_(KernelForm::kAD), fn_(f) {}
    constexpr RoadKernel(KernToAlphaPlaneFlagFn* f) : form_(KernelForm::kAD1), fn_(f) {}
    constexpr RoadKernel(KernToAlphaPlaneMatrixFn* f) : form_(KernelForm::kADM), fn_(f) {}
    constexpr RoadKernel(KernFromAlphaPlaneFn* f) : form_(KernelForm::kAS), fn_(f) {}
    constexpr RoadKernel(KernFromAlphaPlaneFlagFn* f) : form_(KernelForm::kAS1), fn_(f) {}
    constexpr RoadKernel(KernFromAlphaPlaneMatrixFn* f) : form_(KernelForm::kASM), fn_(f) {}
    constexpr RoadKernel(KernAlphaPlanesFn* f) : form_(KernelForm::kAA), fn_(f) {}
    constexpr RoadKernel(KernAlphaPlanesFlagFn* f) : form_(KernelForm::kAA1), fn_(f) {}
    constexpr RoadKernel(KernPackedCoefsFn* f) : form_(KernelForm::kPK), fn_(f) {}
    constexpr RoadKernel(KernPackedCoefsFlagFn* f) : form_(KernelForm::kPK1), fn_(f) {}
    constexpr RoadKernel(KernPackedCoefsFillFlagFn* f) : form_(KernelForm::kPK2), fn_(f) {}
    constexpr RoadKernel(KernToPlanarCoefsFlagFn* f) : form_(KernelForm::kPDK1), fn_(f) {}
    constexpr RoadKernel(KernFromPlanarCoefsFlagFn* f) : form_(KernelForm::kPSK1), fn_(f) {}
    constexpr RoadKernel(KernFromAlphaPlaneCoefsFlagFn* f) : form_(KernelForm::kASK1), fn_(f) {}
    constexpr RoadKernel(KernToAlphaPlaneCoefsFlagFn* f) : form_(KernelForm::kADK1), fn_(f) {}

    constexpr KernelForm form() const { return form_; }
    constexpr bool present() const { return form_ != KernelForm::kNone; }

    // Calls the kernel with its form's arguments; nothing for kNone.
    void operator()(const KernelArgs& a) const;
    // The same, giving the kernel's status word where its form returns one
    // (kPStatus) and 0 for every other form.
    int32_t runForStatus(const KernelArgs& a) const;

private:
    union Fn {
        constexpr Fn() : none(nullptr) {}
        constexpr Fn(KernPackedFn* f) : p(f) {}
        constexpr Fn(KernPackedFillFn* f) : p1(f) {}
        constexpr Fn(KernPackedTwoFlagsFn* f) : p2(f) {}
        constexpr Fn(KernPackedMatrixFn* f) : pm(f) {}
        constexpr Fn(KernPackedFillMatrixFn* f) : p1m(f) {}
        constexpr Fn(KernPackedStatusFn* f) : pStatus(f) {}
        constexpr Fn(KernPackedFormatsFn* f) : pFormats(f) {}
        constexpr Fn(KernPackedModeMatrixFn* f) : pModeM(f) {}
        constexpr Fn(KernFillRowsFn* f) : fill(f) {}
        constexpr Fn(KernToPlanarFn* f) : pd(f) {}
        constexpr Fn(KernToPlanarFlagFn* f) : pd1(f) {}
        constexpr Fn(KernToPlanarMatrixFn* f) : pdm(f) {}
        constexpr Fn(KernFromPlanarFn* f) : ps(f) {}
        constexpr Fn(KernFromPlanarFlagFn* f) : ps1(f) {}
        constexpr Fn(KernFromPlanarMatrixFn* f) : psm(f) {}
        constexpr Fn(KernToAlphaPlaneFn* f) : ad(f) {}
        constexpr Fn(KernToAlphaPlaneFlagFn* f) : ad1(f) {}
        constexpr Fn(KernToAlphaPlaneMatrixFn* f) : adm(f) {}
        constexpr Fn(KernFromAlphaPlaneFn* f) : as(f) {}
        constexpr Fn(KernFromAlphaPlaneFlagFn* f) : as1(f) {}
        constexpr Fn(KernFromAlphaPlaneMatrixFn* f) : asm_(f) {}
        constexpr Fn(KernAlphaPlanesFn* f) : aa(f) {}
        constexpr Fn(KernAlphaPlanesFlagFn* f) : aa1(f) {}
        constexpr Fn(KernPackedCoefsFn* f) : pk(f) {}
        constexpr Fn(KernPackedCoefsFlagFn* f) : pk1(f) {}
        constexpr Fn(KernPackedCoefsFillFlagFn* f) : pk2(f) {}
        constexpr Fn(KernToPlanarCoefsFlagFn* f) : pdk1(f) {}
        constexpr Fn(KernFromPlanarCoefsFlagFn* f) : psk1(f) {}
        constexpr Fn(KernFromAlphaPlaneCoefsFlagFn* f) : ask1(f) {}
        constexpr Fn(KernToAlphaPlaneCoefsFlagFn* f) : adk1(f) {}

        void* none;
        KernPackedFn* p;
        KernPackedFillFn* p1;
        KernPackedTwoFlagsFn* p2;
        KernPackedMatrixFn* pm;
        KernPackedFillMatrixFn* p1m;
        KernPackedStatusFn* pStatus;
        KernPackedFormatsFn* pFormats;
        KernPackedModeMatrixFn* pModeM;
        KernFillRowsFn* fill;
        KernToPlanarFn* pd;
        KernToPlanarFlagFn* pd1;
        KernToPlanarMatrixFn* pdm;
        KernFromPlanarFn* ps;
        KernFromPlanarFlagFn* ps1;
        KernFromPlanarMatrixFn* psm;
        KernToAlphaPlaneFn* ad;
        KernToAlphaPlaneFlagFn* ad1;
        KernToAlphaPlaneMatrixFn* adm;
        KernFromAlphaPlaneFn* as;
        KernFromAlphaPlaneFlagFn* as1;
        KernFromAlphaPlaneMatrixFn* asm_;
        KernAlphaPlanesFn* aa;
        KernAlphaPlanesFlagFn* aa1;
        KernPackedCoefsFn* pk;
        KernPackedCoefsFlagFn* pk1;
        KernPackedCoefsFillFlagFn* pk2;
        KernToPlanarCoefsFlagFn* pdk1;
        KernFromPlanarCoefsFlagFn* psk1;
        KernFromAlphaPlaneCoefsFlagFn* ask1;
        KernToAlphaPlaneCoefsFlagFn* adk1;
    };

    KernelForm form_;
    Fn fn_;
};

}  // namespace tlx
