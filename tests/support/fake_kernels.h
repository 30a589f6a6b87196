// Recording stand-ins for every kernel of the SIMD road. FakeSimdKernels
// installs one per kernel id (each records its id and every argument it is
// handed), records the road's store fences in the same log, and on
// destruction puts the road's own kernels, fence and processor class back.
// spyKernel records in the same log and runs the real kernel.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cpu/cpu_info.h"
#include "engine/kernel_coefs.h"
#include "engine/roads.h"
#include "engine/simd_kernels.h"
#include "support/processor_state.h"

namespace tlx::test {

struct KernelCall {
    int id;  // SimdKernel id, or kFenceCall
    // Every argument but the coefficient block, in order: pointers and
    // numbers as integers.
    std::vector<intptr_t> words;
    bool hasCoefs = false;
    KernelCoefs coefs{};
};

inline constexpr int kFenceCall = -1;

struct FakeKernelLog {
    std::vector<KernelCall> calls;
    bool dirtyMmx = false;  // leave MMX state behind, as an MMX kernel would before its emms
    bool throwing = false;
};
inline FakeKernelLog gFakeKernelLog;

inline intptr_t argWord(uint8_t v) { return v; }
inline intptr_t argWord(int32_t v) { return v; }
template <class T>
intptr_t argWord(T* p) {
    return reinterpret_cast<intptr_t>(p);
}

template <class T>
void captureArg(KernelCall& c, T v) {
    c.words.push_back(argWord(v));
}
inline void captureArg(KernelCall& c, KernelCoefs k) {
    c.hasCoefs = true;
    c.coefs = k;
}

template <size_t Id, class Fn>
struct FakeKernel;
template <size_t Id, class R, class... A>
struct FakeKernel<Id, R(A...)> {
    static R call(A... a) {
        KernelCall c;
        c.id = int(Id);
        (captureArg(c, a), ...);
        gFakeKernelLog.calls.push_back(c);
        if (gFakeKernelLog.dirtyMmx) dirtyMmxState();
        if (gFakeKernelLog.throwing) throw 42;
        return R();
    }
};

// The kernel type of each form the SIMD road's ids use.
template <KernelForm F>
struct FormType;
#define TLX_FORM_TYPE(form, type)       \
    template <>                         \
    struct FormType<KernelForm::form> { \
        using Fn = type;                \
    };
TLX_FORM_TYPE(kP, KernPackedFn)
TLX_FORM_TYPE(kP1, KernPackedFlagFn)
TLX_FORM_TYPE(kP2, KernPackedTwoFlagsFn)
TLX_FORM_TYPE(kFill, KernFillRowsFn)
TLX_FORM_TYPE(kPD, KernToPlanarFn)
TLX_FORM_TYPE(kPD1, KernToPlanarFlagFn)
TLX_FORM_TYPE(kPS, KernFromPlanarFn)
TLX_FORM_TYPE(kPS1, KernFromPlanarFlagFn)
TLX_FORM_TYPE(kAD1, KernToAlphaPlaneFlagFn)
TLX_FORM_TYPE(kAS, KernFromAlphaPlaneFn)
TLX_FORM_TYPE(kAS1, KernFromAlphaPlaneFlagFn)
TLX_FORM_TYPE(kAA, KernAlphaPlanesFn)
TLX_FORM_TYPE(kAA1, KernAlphaPlanesFlagFn)
TLX_FORM_TYPE(kPK, KernPackedCoefsFn)
TLX_FORM_TYPE(kPK1, KernPackedCoefsFlagFn)
TLX_FORM_TYPE(kPK2, KernPackedCoefsFillFlagFn)
TLX_FORM_TYPE(kPDK1, KernToPlanarCoefsFlagFn)
TLX_FORM_TYPE(kPSK1, KernFromPlanarCoefsFlagFn)
TLX_FORM_TYPE(kASK1, KernFromAlphaPlaneCoefsFlagFn)
TLX_FORM_TYPE(kADK1, KernToAlphaPlaneCoefsFlagFn)
#undef TLX_FORM_TYPE

template <size_t Id>
RoadKernel fakeKernel() {
    using Fn = typename FormType<kSimdKernelInfo[Id].form>::Fn;
    return RoadKernel(&FakeKernel<Id, Fn>::call);
}

template <size_t... I>
void installFakeKernels(std::index_sequence<I...>) {
    // Ids start at 1; 0 is no kernel.
    (setSimdKernelForTests(SimdKernel(I + 1), fakeKernel<I + 1>()), ...);
}

// A stand-in that records its call as the fakes do and then runs the real
// kernel: a test sees which kernel the road chose, with which bytes, and the
// pictures it converted.
template <size_t Id, auto Real, class R, class... A>
RoadKernel spyOf(R (*)(A...)) {
    struct Spy {
        static R call(A... a) {
            KernelCall c;
            c.id = int(Id);
            (captureArg(c, a), ...);
            gFakeKernelLog.calls.push_back(c);
            return Real(a...);
        }
    };
    return RoadKernel(&Spy::call);
}

template <SimdKernel Id, auto Real>
RoadKernel spyKernel() {
    return spyOf<size_t(Id), Real>(Real);
}

inline void recordFence() { gFakeKernelLog.calls.push_back(KernelCall{kFenceCall, {}}); }

class FakeSimdKernels {
public:
    FakeSimdKernels() {
        gFakeKernelLog = FakeKernelLog{};
        installFakeKernels(std::make_index_sequence<kSimdKernelCount - 1>());
        setStoreFenceForTests(recordFence);
    }
    ~FakeSimdKernels() {
        clearSimdKernelsForTests();
        setStoreFenceForTests(nullptr);
        setCpuClassCapForTests(kCpuSse2);
        gFakeKernelLog = FakeKernelLog{};
    }
    FakeSimdKernels(const FakeSimdKernels&) = delete;
    FakeSimdKernels& operator=(const FakeSimdKernels&) = delete;

    const std::vector<KernelCall>& calls() const { return gFakeKernelLog.calls; }
    void clear() { gFakeKernelLog.calls.clear(); }
    // The kernels called, in order, fences left out.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const KernelCall& c : gFakeKernelLog.calls)
            if (c.id != kFenceCall) out.push_back(kSimdKernelInfo[c.id].name);
        return out;
    }
    // The road's own kernel (landed or not) for this id again.
    void useRealKernel(SimdKernel id) { clearSimdKernelForTests(id); }
    // Stands for a kernel that has not landed.
    void remove(SimdKernel id) { setSimdKernelForTests(id, RoadKernel()); }
    void dirtyMmxInKernels(bool on) { gFakeKernelLog.dirtyMmx = on; }
    void throwFromKernels(bool on) { gFakeKernelLog.throwing = on; }
};

}  // namespace tlx::test
