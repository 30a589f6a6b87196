// The scaler's entry points. None throws: every failure is a result code,
// and a failing call writes nothing.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "resampler.h"
#include "vltrMorfa.h"

// MorfaInit fills the plans and work space, and MorfaDo runs the front plan in them.
struct MorfaInstance {
    static constexpr uint32_t kLive = 0x4D4F5246u;  // "MORF"
    static constexpr size_t kKeptPlans = 4;

    uint32_t live = kLive;
    // Most recently prepared first; plans.front() is the one MorfaDo runs.
    std::vector<std::unique_ptr<tlx::morfa::Resampler>> plans;
    // Shared by all kept plans. Both vectors only grow, so they fit the widest source prepared so
    // far.
    std::vector<int32_t> sums;
    std::vector<uint8_t> line;
};

namespace tlx::morfa {
namespace {

bool usable(const MorfaInstance* instance) {
    return instance != nullptr && instance->live == MorfaInstance::kLive;
}

int32_t checkPlane(const FrameDesc* d) {
    if (d == nullptr || d->plane0 == nullptr) return MORFA_E_POINTER;
    if (d->colourSpace != MORFA_COLOUR_SPACE || d->width <= 0 || d->height <= 0 ||
        d->width > MORFA_MAX_DIMENSION || d->height > MORFA_MAX_DIMENSION) {
        return MORFA_E_INVALIDARG;
    }
    // Widened before negating, because the most negative 32-bit value has no positive 32-bit
    // counterpart.
    const int64_t pitch = d->pitch < 0 ? -static_cast<int64_t>(d->pitch) : d->pitch;
    if (pitch < d->width) return MORFA_E_INVALIDARG;
    // Every line offset must be a ptrdiff_t, also on 32-bit builds.
    if ((static_cast<int64_t>(d->height) - 1) * pitch + d->width >
        static_cast<int64_t>(PTRDIFF_MAX)) {
        return MORFA_E_INVALIDARG;
    }
    return MORFA_OK;
}

int32_t checkPair(const FrameDesc* src, const FrameDesc* dst) {
    int32_t r = checkPlane(src);
    return r < 0 ? r : checkPlane(dst);
}

PlaneSizes sizesOf(const FrameDesc* src, const FrameDesc* dst) {
    return PlaneSizes{src->width, src->height, dst->width, dst->height};
}

// Quality is not range-checked: negative values fall to linear and values above the best give
// Lanczos3.
Interpolation interpolationFor(int32_t quality) {
    if (quality >= MORFA_BEST_QUALITY) return Interpolation::Lanczos3;
    if (quality >= MORFA_BEST_QUALITY / 2) return Interpolation::CatmullRom;
    return Interpolation::Linear;
}

// A plan matches on sizes and filter kind, so qualities 6000 and 9000 share one.
int32_t prepare(MorfaInstance* m, const PlaneSizes& sizes, Interpolation kind) {
    auto& plans = m->plans;
    for (size_t i = 0; i < plans.size(); ++i) {
        if (plans[i]->sizes == sizes && plans[i]->interpolation == kind) {
            // Moves the match to the front and keeps the others in order: A B C D with a match at
            // 2 becomes C A B D.
            std::rotate(plans.begin(), plans.begin() + static_cast<ptrdiff_t>(i),
                        plans.begin() + static_cast<ptrdiff_t>(i) + 1);
            return MORFA_OK;
        }
    }
    // The new plan and the work space are allocated before an old plan is dropped, so running out
    // of memory leaves the earlier plans usable and in order.
    auto plan = std::make_unique<Resampler>(sizes, kind);
    // Source width is enough, since the vertical pass runs first, on lines not yet resized.
    const size_t width = static_cast<size_t>(sizes.srcWidth);
    if (m->sums.size() < width) m->sums.resize(width);
    if (m->line.size() < width) m->line.resize(width);
    if (plans.size() == MorfaInstance::kKeptPlans) plans.pop_back();
    plans.insert(plans.begin(), std::move(plan));
    return MORFA_TABLES_BUILT;
}

}  // namespace
}  // namespace tlx::morfa

using namespace tlx::morfa;

extern "C" {

MORFA_API MorfaHandle MorfaCreate(void) { return new (std::nothrow) MorfaInstance(); }

MORFA_API int32_t MorfaInit(MorfaHandle instance, const FrameDesc* source,
                            const FrameDesc* destination, int32_t quality, int32_t /*reserved*/) {
    if (!usable(instance)) return MORFA_E_POINTER;
    int32_t r = checkPair(source, destination);
    if (r < 0) return r;
    // Table building can throw, and no exception may leave through the C interface.
    try {
        return prepare(instance, sizesOf(source, destination), interpolationFor(quality));
    } catch (...) {
        return MORFA_E_OUTOFMEMORY;
    }
}

MORFA_API int32_t MorfaDo(MorfaHandle instance, const FrameDesc* source,
                          const FrameDesc* destination) {
    if (!usable(instance)) return MORFA_E_POINTER;
    int32_t r = checkPair(source, destination);
    if (r < 0) return r;
    // Only the front plan is considered, even if a later one fits. A caller alternating between
    // two size pairs must call MorfaInit before each switch, which is cheap while both plans are
    // kept.
    if (instance->plans.empty() ||
        !(instance->plans.front()->sizes == sizesOf(source, destination))) {
        return MORFA_E_UNEXPECTED;
    }
    instance->plans.front()->run(Plane{source->plane0, source->pitch}, destination->plane0,
                                 destination->pitch, instance->sums.data(), instance->line.data());
    return MORFA_OK;
}

MORFA_API int32_t MorfaCheck(const FrameDesc* source, const FrameDesc* destination) {
    return checkPair(source, destination);
}

// Deleting the instance also frees its plans and work space, so the handle must not be used again.
MORFA_API int32_t MorfaClose(MorfaHandle instance) {
    if (!usable(instance)) return MORFA_E_POINTER;
    instance->live = 0;
    delete instance;
    return MORFA_OK;
}

}  // extern "C"
