// The probes that processor detection is built from. Each reads the machine
// through a ProcessorServices (the real one by default), so tests can inject
// CPUID leaves, trial-instruction faults, counts and affinity masks.
#pragma once

#include <cstdint>

#include "cpu/cpu_info.h"
#include "platform/processor.h"

namespace tlx {

// The bits that cpuFeatureFlags reports. Only kFeatureMmxExt and
// kFeatureSseUsable decide anything.
enum CpuFeatureFlags : uint32_t {
    kFeatureCpuid = 0x1,           // CPUID works
    kFeatureStandardLeaf1 = 0x2,   // standard leaf 1 present
    kFeatureExtendedLeaves = 0x4,  // extended leaves present
    kFeatureTsc = 0x10,            // time-stamp counter
    kFeatureMmx = 0x20,
    kFeatureCmov = 0x40,  // conditional moves
    kFeature3dNow = 0x80,
    kFeature3dNowExt = 0x100,
    kFeatureMmxExt = 0x200,  // the integer-SSE instructions
    kFeatureSseUsable = 0x400,
    kFeatureK6Mtrr = 0x800,   // K6 memory-type range registers
    kFeatureP6Mtrr = 0x1000,  // P6 memory-type range registers
};

using platform::ProcessorServices;
using platform::systemProcessorServices;

// Never true on this platform; kept as a probe so the detection's early stop
// for such a platform stays testable.
bool isWindows9x(const ProcessorServices& sys = systemProcessorServices());
// The CpuFeatureFlags of the processor; 0 without CPUID. The SSE flag is
// dropped when a trial ORPS faults (the system has not enabled SSE).
uint32_t cpuFeatureFlags(const ProcessorServices& sys = systemProcessorServices());
// From cpuFeatureFlags: *mmxExt = the MMX-extensions flag, *sseUsable = the
// SSE-usable flag (each 0 or 1).
void simdSupport(uint8_t* mmxExt, uint8_t* sseUsable,
                 const ProcessorServices& sys = systemProcessorServices());
// A "GenuineIntel" processor whose leaf 1 reports SSE.
bool isIntelWithSse(const ProcessorServices& sys = systemProcessorServices());
// A trial XORPS / PADDQ ran without a fault.
bool sseExecutes(const ProcessorServices& sys = systemProcessorServices());
bool sse2Executes(const ProcessorServices& sys = systemProcessorServices());
// An Intel processor of the NetBurst family or later extended families with
// the hyper-threading bit (leaf 1 EDX bit 28).
bool htSupported(const ProcessorServices& sys = systemProcessorServices());
// Leaf 1 EBX bits 16-23 when htSupported, else 1.
uint8_t logicalPerPackage(const ProcessorServices& sys = systemProcessorServices());
// Leaf 1 EBX bits 24-31 of the processor the caller runs on when
// htSupported, else 255.
uint8_t initialApicId(const ProcessorServices& sys = systemProcessorServices());
// The APIC-id bits that name the package: 0xFF shifted left by the doublings
// from 1 to logical (2 gives 0xFE, 3 and 4 give 0xFC), kept to 8 bits.
uint8_t packageIdMask(uint8_t logical);
// The processor and logical-processor counts and the hyper-threading status.
// Pins only the calling thread to each processor of its affinity in turn to
// read that processor's APIC id, then restores the thread's mask.
HyperThreadStatus countProcessors(uint8_t* logical, uint8_t* processorCount,
                                  const ProcessorServices& sys = systemProcessorServices());

}  // namespace tlx
