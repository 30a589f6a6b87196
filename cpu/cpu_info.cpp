#include "cpu/cpu_info.h"

#include <mmintrin.h>

#include <atomic>
#include <mutex>
#include <new>

#include "cpu/cpu_probes.h"
#include "platform/processor.h"

namespace tlx {
namespace {

std::atomic<int32_t> g_classCap{kCpuSse2};

// One record: storage built in place by the load-time set-up, so the three
// are detected in the set-up's order, not the link order. A read before the
// set-up (a host's own static initialiser) detects on first use instead.
struct Record {
    std::once_flag once;
    alignas(CpuInfo) unsigned char storage[sizeof(CpuInfo)] = {};
    const CpuInfo* info = nullptr;
};
Record g_picture;
Record g_engine;
Record g_buffer;

const CpuInfo& recordOf(Record& record) {
    std::call_once(record.once, [&record] { record.info = new (record.storage) CpuInfo(); });
    return *record.info;
}

// Detection's callers may go on to x87 code; the MMX state must be empty.
__attribute__((target("mmx"))) void emptyMmxState() { _mm_empty(); }

}  // namespace

CpuInfo::CpuInfo() : CpuInfo(platform::systemProcessorServices()) {}

CpuInfo::CpuInfo(const platform::ProcessorServices& sys) {
    detect(sys);
    emptyMmxState();
}

void CpuInfo::detect(const platform::ProcessorServices& sys) {
    cpuClass = kCpuMmx;  // MMX itself is assumed, never tested
    if (isWindows9x(sys)) {
        processorCount = 1;
        logicalPerPackage = 1;
        hyperThreadStatus = kHtNotCapable;
        return;
    }
    uint8_t mmxExt = 0, sseUsable = 0;
    simdSupport(&mmxExt, &sseUsable, sys);
    if (mmxExt) cpuClass = kCpuMmxExt;
    if ((isIntelWithSse(sys) || sseUsable) && sseExecutes(sys)) cpuClass = kCpuSse;
    // The SSE2 trial decides on its own, whatever the steps before gave.
    if (sse2Executes(sys)) cpuClass = kCpuSse2;
    hyperThreadStatus = countProcessors(&logicalPerPackage, &processorCount, sys);
}

int32_t CpuInfo::effectiveClass() const {
    int32_t cap = g_classCap.load(std::memory_order_relaxed);
    return cpuClass < cap ? cpuClass : cap;
}

void initPictureCpuInfo() { recordOf(g_picture); }
void initEngineCpuInfo() { recordOf(g_engine); }
void initBufferCpuInfo() { recordOf(g_buffer); }
const CpuInfo& pictureCpuInfo() { return recordOf(g_picture); }
const CpuInfo& engineCpuInfo() { return recordOf(g_engine); }
const CpuInfo& bufferCpuInfo() { return recordOf(g_buffer); }

namespace {

std::once_flag g_cacheOnce;
std::atomic<uint64_t> g_lastLevelCache{0};

}  // namespace

void initLastLevelCache() {
    std::call_once(g_cacheOnce, [] {
        g_lastLevelCache.store(platform::lastLevelCacheBytes(), std::memory_order_relaxed);
    });
}

uint64_t lastLevelCacheBytes() {
    initLastLevelCache();
    return g_lastLevelCache.load(std::memory_order_relaxed);
}

uint64_t setLastLevelCacheBytesForTests(uint64_t bytes) {
    initLastLevelCache();
    return g_lastLevelCache.exchange(bytes, std::memory_order_relaxed);
}

void setCpuClassCapForTests(int32_t cap) { g_classCap.store(cap, std::memory_order_relaxed); }
int32_t cpuClassCapForTests() { return g_classCap.load(std::memory_order_relaxed); }

}  // namespace tlx
