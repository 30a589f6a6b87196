// Processor capability records, detected once while the library loads.
#pragma once

#include <cstdint>

namespace tlx::platform {
class ProcessorServices;
}

namespace tlx {

// 0 not detected; 1 MMX only; 2 MMX extensions (integer SSE); 3 SSE usable;
// 4 SSE2 usable.
enum CpuClass : int32_t {
    kCpuUnset = 0,
    kCpuMmx = 1,
    kCpuMmxExt = 2,
    kCpuSse = 3,
    kCpuSse2 = 4,
};

// 0 not capable; 1 enabled; 2 disabled (one logical processor per package);
// 3 supported but not enabled; 4 cannot be detected.
enum HyperThreadStatus : uint8_t {
    kHtNotCapable = 0,
    kHtEnabled = 1,
    kHtDisabled = 2,
    kHtSupportedNotEnabled = 3,
    kHtCannotDetect = 4,
};

class CpuInfo {
public:
    // Runs the detection on this machine.
    CpuInfo();
    // Runs the detection through the given services (tests inject CPUID
    // leaves, trial faults, counts and affinity masks this way).
    explicit CpuInfo(const platform::ProcessorServices& sys);

    bool hasMmxExt() const { return effectiveClass() >= kCpuMmxExt; }
    bool hasSse() const { return effectiveClass() >= kCpuSse; }
    bool hasSse2() const { return effectiveClass() >= kCpuSse2; }
    bool isUnset() const { return cpuClass == kCpuUnset; }
    bool hasMmx() const { return effectiveClass() >= kCpuMmx; }
    int32_t getCpuClass() const { return effectiveClass(); }

    uint8_t getProcessorCount() const { return processorCount; }
    uint8_t getLogicalPerPackage() const { return logicalPerPackage; }
    int32_t logicalProcessorCount() const { return int32_t(processorCount) * logicalPerPackage; }

    int32_t cpuClass = kCpuMmx;
    uint8_t processorCount = 1;
    uint8_t logicalPerPackage = 1;
    uint8_t hyperThreadStatus = kHtNotCapable;

private:
    void detect(const platform::ProcessorServices& sys);
    int32_t effectiveClass() const;
};

// The three records, filled in this order while the library loads: the
// picture constructors' (pitch alignment), the general engine's (kernel
// choice) and the pixel buffers' (start-offset rotation).
void initPictureCpuInfo();
void initEngineCpuInfo();
void initBufferCpuInfo();
const CpuInfo& pictureCpuInfo();
const CpuInfo& engineCpuInfo();
const CpuInfo& bufferCpuInfo();

// The last-level cache's size in bytes (0: unknown), read once while the
// library loads, after the three records.
void initLastLevelCache();
uint64_t lastLevelCacheBytes();
// Test seam: stands in for the detected size until called again; returns the
// size that held before. Never exported.
uint64_t setLastLevelCacheBytesForTests(uint64_t bytes);

// Test seam: every record reports at most this class (kCpuSse2 = no cap), so
// each kernel choice can be reached on any machine. Never exported.
void setCpuClassCapForTests(int32_t cap);
int32_t cpuClassCapForTests();

}  // namespace tlx
