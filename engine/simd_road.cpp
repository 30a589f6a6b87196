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
#include "kernels/simd/call_settings.h"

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

// The plane slots of a layout: luma and chroma of the planar ones, the
// 8-bit alpha plane of the UYVY-with-alpha ones.
bool usesSlot(int32_t format, int slot) {
    switch (format) {
    case kFmtPlanar420:
    case kFmtPlanar422:
    case kFmtPlanar420Interlaced:
    case kFmtPlanar411: return slot < 3;
    case kFmtBlock422: return slot < 2;  // one chroma line holds both components
    case kFmtUyvyAlphaPremul:
    case kFmtUyvyAlpha:
    case kFmtUyvyAlphaGrey:
    case kFmtUyvyAlphaGreyPremul:
    case kFmtUyvyAlpha709:
    case kFmtUyvyAlphaPremul709:
    case kFmtUyvyAlphaGrey709:
    case kFmtUyvyAlphaGreyPremul709: return slot == 0 || slot == 3;
    default: return slot == 0;
    }
}

// One side's bytes: |pitch| per line of each of its planes, the chroma planes
// of the 4:2:0 layouts at half the lines; a single buffer (slot 0 holding
// every plane) at twice its luma.
uint64_t sideBytes(uint8_t* const planes[4], const int32_t pitches[4], int32_t format,
                   uint32_t lines, bool singleBuffer) {
    const bool halfChroma = format == kFmtPlanar420 || format == kFmtPlanar420Interlaced;
    uint64_t bytes = 0;
    for (int i = 0; i < 4; ++i) {
        if (planes[i] == nullptr || !usesSlot(format, i)) continue;
        const uint64_t pitch = uint64_t(pitches[i] < 0 ? -int64_t(pitches[i]) : pitches[i]);
        bytes += pitch * ((i == 1 || i == 2) && halfChroma ? (lines + 1) / 2 : lines);
    }
    return singleBuffer ? 2 * bytes : bytes;
}

// Streamed stores keep a frame that cannot stay in the last-level cache from
// evicting what the cache holds; a frame that fits is found there by whoever
// reads it next, and ordinary stores write it faster. Decided once per call
// from both sides' bytes; an unknown cache size streams, as the loops always
// did.
bool streamsFrame(const EngineContext& c) {
    const uint64_t cache = lastLevelCacheBytes();
    if (cache == 0) return true;
    const uint32_t lines = c.lines > 0 ? uint32_t(c.lines) : 0;
    const bool single = c.singleBuffer != 0;
    return sideBytes(c.srcPlanes, c.srcPitches, c.srcFormat, lines, single) +
               sideBytes(c.dstPlanes, c.dstPitches, c.dstFormat, lines, single) >
           cache;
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

    const simd::StreamingForCall stores(streamsFrame(c));
    for (int i = 0; i < plan.count; ++i) {
        kernels[i](stepArgs(c, plan.steps[i], &coefs, flags));
        leaveMmxState();
        if (cpu.hasMmxExt()) gStoreFence();
    }
    return kEngineDone;
}

}  // namespace tlx
