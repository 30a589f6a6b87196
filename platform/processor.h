// What processor detection asks of the processor and the operating system:
// CPUID, trial instructions, the processor count and the calling thread's
// affinity. Detection reads all of it through ProcessorServices so tests can
// stand in for any of it.
#pragma once

#include <bitset>
#include <cstdint>

namespace tlx::platform {

struct CpuidLeaf {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// False on a 32-bit processor without the instruction (its ID flag in EFLAGS
// cannot be toggled); always true on x86-64.
bool cpuidAvailable();
// CPUID of leaf (sub-leaf 0). Only meaningful where cpuidAvailable().
CpuidLeaf cpuid(uint32_t leaf);

// One instruction of each set that detection tries before trusting it.
enum class TrialInstruction {
    kXorps,  // SSE: XORPS of a register with itself
    kOrps,   // SSE: ORPS of a register with itself
    kPaddq,  // SSE2: PADDQ on two XMM registers
};
// Runs the instruction under the SIGILL guard; false when it faults.
bool trialExecutes(TrialInstruction instruction);

// Processors configured in the system, at least 1.
uint32_t configuredProcessorCount();

// One bit per processor number.
inline constexpr int kMaxProcessors = 1024;
using CpuMask = std::bitset<kMaxProcessors>;

// The calling thread's affinity (Linux affinity is per thread, so pinning
// through these never moves the host's other threads).
bool getThreadAffinity(CpuMask* mask);
bool setThreadAffinity(const CpuMask& mask);
// The processors the system has online, from the kernel's list; without it,
// processors 0 to configuredProcessorCount() - 1.
bool getSystemAffinity(CpuMask* mask);
// Gives up the processor so that a thread just pinned elsewhere moves there.
void yieldProcessor();

// The size in bytes of the last-level cache (the highest-level data or
// unified cache the kernel lists for processor 0), else what the C library
// reports for level 3, then level 2; 0 when nothing says.
uint64_t lastLevelCacheBytes();

// The services that detection uses. Every member defaults to the real
// machine; a test derives and replaces what it needs to inject.
class ProcessorServices {
public:
    constexpr ProcessorServices() = default;

    // False when the processor has no CPUID.
    virtual bool cpuid(uint32_t leaf, CpuidLeaf* out) const;
    virtual bool executes(TrialInstruction instruction) const;
    // The platform-version probe: this platform is never a Windows 9x one.
    virtual bool isWindows9x() const;
    virtual uint32_t processorCount() const;
    virtual bool threadAffinity(CpuMask* mask) const;
    virtual bool systemAffinity(CpuMask* mask) const;
    virtual bool setThreadAffinity(const CpuMask& mask) const;
    virtual void yield() const;

protected:
    ~ProcessorServices() = default;
    ProcessorServices(const ProcessorServices&) = default;
    ProcessorServices& operator=(const ProcessorServices&) = default;
};

// The real machine.
const ProcessorServices& systemProcessorServices();

}  // namespace tlx::platform
