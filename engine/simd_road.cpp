// The SIMD road: the pair's row, the kernel of this processor class, the
// coefficient block, then the kernel and the row's steps on the destination.
#include <mmintrin.h>
#include <xmmintrin.h>

#include "cpu/cpu_info.h"
#include "engine/engine_format.h"
#include "engine/kernel_coefs.h"
#include "engine/roads.h"
#include "engine/simd_kernels.h"
#include "engine/simd_road_table.h"

namespace tlx {
namespace {

__attribute__((target("mmx"))) void leaveMmxState() { _mm_empty(); }

// Non-temporal stores are weakly ordered: fence them before the caller (or
// the next step) reads the destination. SFENCE came with the MMX extensions.
__attribute__((target("sse"))) void storeFence() { _mm_sfence(); }

void (*gStoreFence)() = storeFence;

struct Plan {
    RoadStep steps[3];
    int count = 0;
    bool badAlphaMode = false;

    void add(const RoadStep& s) { steps[count++] = s; }
};

const RoadStep& chooseStep(const SimdChoice& c, bool sse2, RoadFlags flags) {
    if (sse2) return c.sse2;
    if (c.sse.kernel != 0 && flags.useSse) return c.sse;
    return c.base;
}

Plan planFor(const SimdRow& row, const EngineContext& c, bool sse2, RoadFlags flags) {
    Plan plan;
    switch (row.kind) {
    case SimdRowKind::kAlphaMode:
        if (!isAlphaMode(c.alphaMode)) {
            plan.badAlphaMode = true;
            return plan;
        }
        plan.add(simdAlphaModeStep(c.alphaMode));
        break;
    case SimdRowKind::kPremultipliedDestination:
        if (c.dstPremultiplied == 1) {
            plan.add(simdPremultiplyIntoDestinationStep());
            break;
        }
        plan.add(chooseStep(row.main, sse2, flags));
        break;
    case SimdRowKind::kPlain: {
        const bool flat = c.singleBuffer != 0 && row.flat.base.kernel != 0;
        plan.add(chooseStep(flat ? row.flat : row.main, sse2, flags));
        break;
    }
    }
    for (int i = 0; i < 2; ++i) {
        if (row.after[i].kernel == 0) continue;
        if (row.when[i] == StepWhen::kAlphaFillNot255 && c.alphaFill == 255) continue;
        plan.add(row.after[i]);
    }
    return plan;
}

}  // namespace

void afterSimdKernel() {
    leaveMmxState();
    if (engineCpuInfo().hasMmxExt()) gStoreFence();
}

bool simdRoadHasFlatKernel(int32_t srcFormat, int32_t dstFormat) {
    const SimdRow* row = findSimdRow(srcFormat, dstFormat);
    return row != nullptr && row->kind == SimdRowKind::kPlain && row->flat.base.kernel != 0;
}

void setStoreFenceForTests(void (*fence)()) { gStoreFence = fence != nullptr ? fence : storeFence; }

int32_t runSimdRoad(EngineContext& c) {
    if (const int32_t r = checkRoadBasics(c)) return r;
    const SimdRow* row = findSimdRow(c.srcFormat, c.dstFormat);
    if (row == nullptr) return kEngineUnsupportedPair;

    // The processor choices, once per call.
    const CpuInfo& cpu = engineCpuInfo();
    const bool sse2 = cpu.hasSse2();
    const RoadFlags flags{uint8_t(cpu.hasMmxExt() && c.disableMmxExt == 0 ? 1 : 0),
                          uint8_t(cpu.hasSse() && c.disableMmxExt == 0 ? 1 : 0),
                          uint8_t(sse2 ? 1 : 0)};

    const Plan plan = planFor(*row, c, sse2, flags);
    RoadKernel kernels[3];
    for (int i = 0; i < plan.count; ++i)
        if (!stepPlanesPresent(c, plan.steps[i])) return kEngineMissingPlane;
    // A kernel that has not landed declines the pair, as a pair outside the
    // table does: before anything is built or written.
    for (int i = 0; i < plan.count; ++i) {
        kernels[i] = simdKernel(plan.steps[i].kernel);
        if (!kernels[i].present()) return kEngineUnsupportedPair;
    }

    // Equal codes convert without a matrix; no kernel of theirs takes the block.
    KernelCoefs coefs{};
    if (c.srcFormat != c.dstFormat &&
        !buildKernelCoefs(c.srcFormat, c.dstFormat, c.hasUserMatrix != 0, c.matrix,
                          c.hasUserOffsets != 0, c.offsets, coefs))
        return kEngineUnsupportedPair;
    if (plan.badAlphaMode) return kEngineBadSetting;

    for (int i = 0; i < plan.count; ++i) {
        kernels[i](stepArgs(c, plan.steps[i], &coefs, flags));
        leaveMmxState();
        if (cpu.hasMmxExt()) gStoreFence();
    }
    return kEngineDone;
}

}  // namespace tlx
