/*
 * Answers the questions behind processor detection by combining CPUID bits, trial instructions and
 * affinity changes, all through the ProcessorServices passed in. cpuFeatureFlags gathers the leaf
 * bits and lets a trial withdraw the SSE flag; simdSupport cuts the result down to two bytes. The
 * hyper-threading probes share htLeaf1 as their gate and fall back to fixed values when it
 * refuses. countProcessors builds on them and moves the calling thread while it runs. Results are
 * not cached, so each call asks the services again.
 */
#include "cpu/cpu_probes.h"

#include <cstring>

namespace tlx {
namespace {

using platform::CpuidLeaf;
using platform::CpuMask;
using platform::TrialInstruction;

constexpr uint32_t bit(uint32_t word, int index) { return (word >> index) & 1u; }

// The vendor string of leaf 0 is EBX, EDX, ECX in that order.
bool vendorIs(const CpuidLeaf& leaf0, const char* vendor) {
    char text[12];
    std::memcpy(text, &leaf0.ebx, 4);
    std::memcpy(text + 4, &leaf0.edx, 4);
    std::memcpy(text + 8, &leaf0.ecx, 4);
    // text has no terminator, so exactly 12 bytes are compared.
    return std::memcmp(text, vendor, 12) == 0;
}

constexpr char kIntel[] = "GenuineIntel";
constexpr char kAmd[] = "AuthenticAMD";

// Leaf 1, but only for the processors that htSupported accepts.
bool htLeaf1(const ProcessorServices& sys, CpuidLeaf* leaf1) {
    CpuidLeaf leaf0;
    if (!sys.cpuid(0, &leaf0) || !sys.cpuid(1, leaf1)) return false;
    uint32_t family = (leaf1->eax >> 8) & 0xFu;
    uint32_t extendedFamily = (leaf1->eax >> 20) & 0xFu;
    return (family == 0xFu || extendedFamily != 0) && vendorIs(leaf0, kIntel) &&
           bit(leaf1->edx, 28);
}

}  // namespace

bool isWindows9x(const ProcessorServices& sys) { return sys.isWindows9x(); }

uint32_t cpuFeatureFlags(const ProcessorServices& sys) {
    CpuidLeaf leaf0;
    if (!sys.cpuid(0, &leaf0)) return 0;
    uint32_t flags = kFeatureCpuid;
    CpuidLeaf leaf1;
    // EAX of leaf 0 is the highest standard leaf, so 0 means there is no leaf 1 to read. The test
    // on extended0 below does the same for leaf 0x80000001.
    if (leaf0.eax != 0 && sys.cpuid(1, &leaf1)) {
        flags |= kFeatureStandardLeaf1;
        if (bit(leaf1.edx, 4)) flags |= kFeatureTsc;
        if (bit(leaf1.edx, 23)) flags |= kFeatureMmx;
        if (bit(leaf1.edx, 15)) flags |= kFeatureCmov;
        if (bit(leaf1.edx, 12)) flags |= kFeatureP6Mtrr;
        // Every SSE processor has the integer-SSE instructions too.
        if (bit(leaf1.edx, 25)) flags |= kFeatureSseUsable | kFeatureMmxExt;

        CpuidLeaf extended0, extended1;
        if (sys.cpuid(0x80000000u, &extended0) && extended0.eax > 0x80000000u) {
            flags |= kFeatureExtendedLeaves;
            if (sys.cpuid(0x80000001u, &extended1)) {
                if (bit(extended1.edx, 31)) flags |= kFeature3dNow;
                if (vendorIs(leaf0, kAmd)) {
                    if (bit(extended1.edx, 30)) flags |= kFeature3dNowExt;
                    // AMD's MMX extensions without SSE (the first Athlons).
                    if ((flags & kFeatureMmxExt) == 0 && bit(extended1.edx, 22))
                        flags |= kFeatureMmxExt;
                    // The low 12 bits are family, model and stepping. The range starts at family
                    // 5, model 8, stepping 8 and ends with family 5: 0x58C passes, 0x587 does not.
                    uint32_t signature = leaf1.eax & 0xFFFu;
                    if (signature >= 0x588u && signature < 0x600u) flags |= kFeatureK6Mtrr;
                }
            }
        }
    }
    // The SSE bit says what the processor has, not whether the system saves
    // the XMM registers; only a trial shows that.
    if ((flags & kFeatureSseUsable) != 0 && !sys.executes(TrialInstruction::kOrps))
        flags &= ~uint32_t(kFeatureSseUsable);
    // A failed trial leaves kFeatureMmxExt set, because those instructions work on the MMX
    // registers and need no saved XMM state.
    return flags;
}

void simdSupport(uint8_t* mmxExt, uint8_t* sseUsable, const ProcessorServices& sys) {
    uint32_t flags = cpuFeatureFlags(sys);
    *mmxExt = (flags & kFeatureMmxExt) != 0 ? 1 : 0;
    *sseUsable = (flags & kFeatureSseUsable) != 0 ? 1 : 0;
}

// Reads only the CPUID bit, so true does not show that the system has enabled SSE; sseExecutes
// settles that.
bool isIntelWithSse(const ProcessorServices& sys) {
    CpuidLeaf leaf0, leaf1;
    if (!sys.cpuid(0, &leaf0) || !vendorIs(leaf0, kIntel)) return false;
    return sys.cpuid(1, &leaf1) && bit(leaf1.edx, 25);
}

bool sseExecutes(const ProcessorServices& sys) { return sys.executes(TrialInstruction::kXorps); }
bool sse2Executes(const ProcessorServices& sys) { return sys.executes(TrialInstruction::kPaddq); }

bool htSupported(const ProcessorServices& sys) {
    CpuidLeaf leaf1;
    return htLeaf1(sys, &leaf1);
}

uint8_t logicalPerPackage(const ProcessorServices& sys) {
    CpuidLeaf leaf1;
    // The cast drops the APIC id above the count: EBX 0x03020800 gives 2 here and 3 in
    // initialApicId.
    return htLeaf1(sys, &leaf1) ? static_cast<uint8_t>(leaf1.ebx >> 16) : 1;
}

uint8_t initialApicId(const ProcessorServices& sys) {
    CpuidLeaf leaf1;
    return htLeaf1(sys, &leaf1) ? static_cast<uint8_t>(leaf1.ebx >> 24) : 255;
}

uint8_t packageIdMask(uint8_t logical) {
    int doublings = 0;
    while (doublings < 8 && (1u << doublings) < logical) ++doublings;
    // The cast drops what was shifted past bit 7. A logical count of 200 takes 8 doublings and
    // gives 0, while 0 and 1 take none and give 0xFF.
    return static_cast<uint8_t>(0xFFu << doublings);
}

HyperThreadStatus countProcessors(uint8_t* logical, uint8_t* processorCount,
                                  const ProcessorServices& sys) {
    uint32_t systemCount = sys.processorCount();
    *processorCount = static_cast<uint8_t>(systemCount);
    *logical = 1;
    if (!htSupported(sys)) return kHtNotCapable;
    *logical = logicalPerPackage(sys);
    // Leaving here keeps a zero count away from the division further down.
    if (*logical == 0) return kHtNotCapable;
    uint8_t idMask = packageIdMask(*logical);

    // A thread limited to some of the processors cannot visit them all.
    CpuMask threadMask, systemMask;
    if (!sys.threadAffinity(&threadMask) || !sys.systemAffinity(&systemMask) ||
        threadMask != systemMask)
        return kHtCannotDetect;

    // The initial APIC id is per logical processor, so it must be read on
    // each one; only this thread moves, never the host's others.
    bool htSeen = false;
    for (size_t cpu = 0; cpu < threadMask.size(); ++cpu) {
        if (!threadMask.test(cpu)) continue;
        CpuMask one;
        one.set(cpu);
        // If the move fails, the id read would belong to some other processor, so this one is
        // skipped.
        if (!sys.setThreadAffinity(one)) continue;
        sys.yield();
        // The inverted mask keeps the id bits inside the package. With 2 logical processors that
        // is bit 0, so id 3 proves a second one is running, while ids 0, 2 and 4 alone do not.
        if ((initialApicId(sys) & static_cast<uint8_t>(~idMask)) != 0) htSeen = true;
    }
    // The loop has no early return, so the thread gets its full mask back even when some moves
    // failed.
    sys.setThreadAffinity(threadMask);

    // Must come before the htSeen test: with one logical processor the inverted mask is 0, htSeen
    // stays false, and the next line would report the wrong status.
    if (*logical == 1) return kHtDisabled;
    if (!htSeen) return kHtSupportedNotEnabled;
    *processorCount = static_cast<uint8_t>(systemCount / *logical);
    // With 8 system processors and 2 per package, processorCount is now 4.
    return kHtEnabled;
}

}  // namespace tlx
