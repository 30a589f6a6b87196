/*
 * Decides how many units of a line a converter may hand to the SSE2 paths. equalSizeSteps tests
 * the unit count, then the build and the test switch, then the planes' address ranges, and gives 0
 * as soon as one test fails. Destinations of several planes go through destinationsApart, which
 * applies the same range test pair by pair. The one shared state is an atomic flag.
 */
#include "classic/equal_size_paths.h"

#include <algorithm>
#include <atomic>

namespace tlx {
namespace {

#if defined(__x86_64__)
constexpr bool kPathsBuilt = true;
#else
constexpr bool kPathsBuilt = false;
#endif

// Constant-initialised; only tests switch it.
std::atomic<bool> gPathsEnabled{true};

// [low, high) in address arithmetic: planes of one frame may lie anywhere.
struct Range {
    uintptr_t low, high;
};

Range rangeOf(const PlaneBytes& p) {
    const uintptr_t origin = reinterpret_cast<uintptr_t>(p.origin);
    if (p.lines <= 0 || p.rowBytes <= 0) return {origin, origin};
    // With a negative pitch the last line is the lowest: origin 1000, 3 lines, pitch -100 and 80
    // row bytes give 800, hence [800, 1080).
    const uintptr_t last = origin + static_cast<uintptr_t>((p.lines - 1) * p.pitch);
    return {std::min(origin, last), std::max(origin, last) + static_cast<uintptr_t>(p.rowBytes)};
}

}  // namespace

bool equalSizePathsEnabled() {
    // Relaxed order is enough because the flag publishes no other data.
    return kPathsBuilt && gPathsEnabled.load(std::memory_order_relaxed);
}

void setEqualSizePathsEnabledForTests(bool enabled) { gPathsEnabled.store(enabled); }

bool destinationApart(const PlaneBytes& destination, std::initializer_list<PlaneBytes> sources) {
    const int64_t stride = destination.pitch < 0 ? -int64_t{destination.pitch} : destination.pitch;
    // Lines closer together than their length overlap each other, as at pitch 60 with 80 row
    // bytes; a single line cannot.
    if (destination.lines > 1 && stride < destination.rowBytes) return false;
    const Range d = rangeOf(destination);
    for (const PlaneBytes& source : sources) {
        const Range s = rangeOf(source);
        // Touching ranges pass. Gaps between lines count as occupied, so interleaved planes are
        // refused even if they share no byte.
        if (s.low < d.high && d.low < s.high) return false;
    }
    return true;
}

bool destinationsApart(std::initializer_list<PlaneBytes> destinations,
                       std::initializer_list<PlaneBytes> sources) {
    for (const PlaneBytes* d = destinations.begin(); d != destinations.end(); ++d) {
        if (!destinationApart(*d, sources)) return false;
        // Starting at d + 1 tests each pair once; e's own line spacing is tested when the outer
        // loop reaches it.
        for (const PlaneBytes* e = d + 1; e != destinations.end(); ++e)
            if (!destinationApart(*d, {*e})) return false;
    }
    return true;
}

ptrdiff_t equalSizeSteps(ptrdiff_t units, ptrdiff_t step, const PlaneBytes& destination,
                         std::initializer_list<PlaneBytes> sources) {
    if (units < step || !equalSizePathsEnabled() || !destinationApart(destination, sources))
        return 0;
    // 1366 units at step 16 give 1360, leaving 6 to the caller.
    return units - units % step;
}

}  // namespace tlx
