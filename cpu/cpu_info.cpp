#include "cpu/cpu_info.h"

#include <atomic>
#include <new>

namespace tlx {
namespace {

std::atomic<int32_t> g_classCap{kCpuSse2};

// Storage for the three records; built in place by the load-time set-up so
// their order is the set-up's order, not the link order.
alignas(CpuInfo) unsigned char g_pictureStorage[sizeof(CpuInfo)];
alignas(CpuInfo) unsigned char g_engineStorage[sizeof(CpuInfo)];
alignas(CpuInfo) unsigned char g_bufferStorage[sizeof(CpuInfo)];
const CpuInfo* g_picture = nullptr;
const CpuInfo* g_engine = nullptr;
const CpuInfo* g_buffer = nullptr;

const CpuInfo& recordOrDetect(const CpuInfo*& record, unsigned char* storage) {
    if (record == nullptr) record = new (storage) CpuInfo();
    return *record;
}

}  // namespace

// Placeholder detection until the probes land: the compiler's own view.
CpuInfo::CpuInfo() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse")) cpuClass = kCpuSse;
    if (__builtin_cpu_supports("sse2")) cpuClass = kCpuSse2;
}

int32_t CpuInfo::effectiveClass() const {
    int32_t cap = g_classCap.load(std::memory_order_relaxed);
    return cpuClass < cap ? cpuClass : cap;
}

void initPictureCpuInfo() { recordOrDetect(g_picture, g_pictureStorage); }
void initEngineCpuInfo() { recordOrDetect(g_engine, g_engineStorage); }
void initBufferCpuInfo() { recordOrDetect(g_buffer, g_bufferStorage); }
const CpuInfo& pictureCpuInfo() { return recordOrDetect(g_picture, g_pictureStorage); }
const CpuInfo& engineCpuInfo() { return recordOrDetect(g_engine, g_engineStorage); }
const CpuInfo& bufferCpuInfo() { return recordOrDetect(g_buffer, g_bufferStorage); }

void setCpuClassCapForTests(int32_t cap) { g_classCap.store(cap, std::memory_order_relaxed); }
int32_t cpuClassCapForTests() { return g_classCap.load(std::memory_order_relaxed); }

}  // namespace tlx
