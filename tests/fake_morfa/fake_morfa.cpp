/*
 * Counts calls in atomics and never looks at a frame or scales anything. MorfaCreate hands out its
 * running count, 1, 2, 3 and on, as the handle, and MorfaClose reads the handle back as an index
 * to tell a first close from a repeated or unknown one. Nothing resets the counters, so they cover
 * the time since load.
 */
#include "fake_morfa.h"

#include <atomic>

namespace {

// Instances are small numbers, so a close of a bad handle is seen rather
// than crashing.
constexpr int32_t kMaxInstances = 1024;

std::atomic<int32_t> g_creates{0}, g_inits{0}, g_dos{0}, g_closes{0}, g_badCloses{0};
std::atomic<int32_t> g_closesOf[kMaxInstances + 1];
std::atomic<int32_t> g_initResult{0}, g_doResult{0};

int32_t indexOf(MorfaHandle instance) {
    auto value = reinterpret_cast<uintptr_t>(instance);
    return value >= 1 && value <= static_cast<uintptr_t>(g_creates.load())
               ? static_cast<int32_t>(value)
               : 0;
}

}  // namespace

extern "C" {

MORFA_API MorfaHandle MorfaCreate(void) {
    int32_t n = g_creates.fetch_add(1) + 1;
    return n <= kMaxInstances ? reinterpret_cast<MorfaHandle>(static_cast<uintptr_t>(n)) : nullptr;
}

#ifndef FAKE_MORFA_PARTIAL
MORFA_API int32_t MorfaInit(MorfaHandle, const FrameDesc*, const FrameDesc*, int32_t, int32_t) {
    g_inits.fetch_add(1);
    return g_initResult.load();
}

MORFA_API int32_t MorfaDo(MorfaHandle, const FrameDesc*, const FrameDesc*) {
    g_dos.fetch_add(1);
    return g_doResult.load();
}
#endif

MORFA_API int32_t MorfaCheck(const FrameDesc*, const FrameDesc*) { return 0; }

MORFA_API int32_t MorfaClose(MorfaHandle instance) {
    g_closes.fetch_add(1);
    int32_t i = indexOf(instance);
    // The short circuit keeps 0 away from the array. For handle 3 the first close finds 0 earlier
    // closes; the second finds 1 and counts as bad.
    if (i == 0 || g_closesOf[i].fetch_add(1) != 0) g_badCloses.fetch_add(1);
    return 0;
}

MORFA_API FakeMorfaCounts FakeMorfaGetCounts(void) {
    return FakeMorfaCounts{g_creates.load(), g_inits.load(), g_dos.load(), g_closes.load(),
                           g_badCloses.load()};
}

MORFA_API int32_t FakeMorfaClosesOf(MorfaHandle instance) {
    int32_t i = indexOf(instance);
    // -1 keeps an unknown handle apart from an open one, which has 0 closes.
    return i == 0 ? -1 : g_closesOf[i].load();
}

MORFA_API void FakeMorfaSetResults(int32_t initResult, int32_t doResult) {
    g_initResult.store(initResult);
    g_doResult.store(doResult);
}

}  // extern "C"
