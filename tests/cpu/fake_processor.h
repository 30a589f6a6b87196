// A processor and system made up by a test: CPUID leaves, which trial
// instructions fault, the processor count and affinity masks, the APIC id
// that each processor reports, and a record of what detection did.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/processor.h"

namespace tlx::test {

using platform::CpuidLeaf;
using platform::CpuMask;
using platform::TrialInstruction;

inline constexpr uint32_t kSseBit = 1u << 25;        // leaf 1 EDX
inline constexpr uint32_t kHtBit = 1u << 28;         // leaf 1 EDX
inline constexpr uint32_t kAmdMmxExtBit = 1u << 22;  // leaf 0x80000001 EDX
inline constexpr uint32_t kFamilyP4 = 0xF00;         // leaf 1 EAX family field 0xF
inline constexpr uint32_t kFamilyP6 = 0x600;

class FakeProcessor : public platform::ProcessorServices {
public:
    // maxLeaf 1, the given vendor, nothing else.
    explicit FakeProcessor(const char* vendor = "GenuineIntel") {
        CpuidLeaf leaf0;
        leaf0.eax = 1;
        std::memcpy(&leaf0.ebx, vendor, 4);
        std::memcpy(&leaf0.edx, vendor + 4, 4);
        std::memcpy(&leaf0.ecx, vendor + 8, 4);
        leaves[0] = leaf0;
        leaves[1] = CpuidLeaf{};
        threadMask.set(0);
        systemMask.set(0);
    }

    FakeProcessor& maxStandardLeaf(uint32_t maxLeaf) {
        leaves[0].eax = maxLeaf;
        return *this;
    }
    FakeProcessor& leaf1(uint32_t eax, uint32_t ebx, uint32_t edx) {
        leaves[1] = CpuidLeaf{eax, ebx, 0, edx};
        return *this;
    }
    FakeProcessor& extended(uint32_t maxLeaf, uint32_t edx) {
        leaves[0x80000000u] = CpuidLeaf{maxLeaf, 0, 0, 0};
        leaves[0x80000001u] = CpuidLeaf{0, 0, 0, edx};
        return *this;
    }
    FakeProcessor& faults(TrialInstruction instruction) {
        faulting.insert(instruction);
        return *this;
    }
    // A hyper-threading-capable Pentium 4 with logical processors per package.
    FakeProcessor& htPentium4(uint8_t logical) {
        return leaf1(kFamilyP4, uint32_t(logical) << 16, kHtBit | kSseBit);
    }
    FakeProcessor& processors(std::initializer_list<size_t> cpus) {
        threadMask.reset();
        for (size_t cpu : cpus) threadMask.set(cpu);
        systemMask = threadMask;
        return *this;
    }

    bool cpuid(uint32_t leaf, CpuidLeaf* out) const override {
        if (!hasCpuid) return false;
        auto found = leaves.find(leaf);
        *out = found != leaves.end() ? found->second : CpuidLeaf{};
        // Leaf 1 reports the initial APIC id of the processor it runs on.
        if (leaf == 1 && pinnedTo >= 0) {
            auto apic = apicIds.find(size_t(pinnedTo));
            if (apic != apicIds.end())
                out->ebx = (out->ebx & 0x00FFFFFFu) | (uint32_t(apic->second) << 24);
            apicReadsOn.push_back(pinnedTo);
        }
        return true;
    }
    bool executes(TrialInstruction instruction) const override {
        trials.push_back(instruction);
        return faulting.count(instruction) == 0;
    }
    bool isWindows9x() const override { return windows9x; }
    uint32_t processorCount() const override { return count; }
    bool threadAffinity(CpuMask* mask) const override {
        *mask = threadMask;
        return true;
    }
    bool systemAffinity(CpuMask* mask) const override {
        *mask = systemMask;
        return true;
    }
    bool setThreadAffinity(const CpuMask& mask) const override {
        pins.push_back(mask);
        if (mask.count() == 1) {
            for (size_t cpu = 0; cpu < mask.size(); ++cpu)
                if (mask.test(cpu)) {
                    if (refusedPins.count(cpu) != 0) return false;
                    pinnedTo = int(cpu);
                }
        } else {
            pinnedTo = -1;
        }
        return true;
    }
    void yield() const override { ++yields; }

    bool hasCpuid = true;
    std::map<uint32_t, CpuidLeaf> leaves;
    std::set<TrialInstruction> faulting;
    bool windows9x = false;
    uint32_t count = 1;
    CpuMask threadMask, systemMask;
    std::map<size_t, uint8_t> apicIds;  // by processor number
    std::set<size_t> refusedPins;

    mutable std::vector<TrialInstruction> trials;
    mutable std::vector<CpuMask> pins;
    mutable std::vector<int> apicReadsOn;  // the processor pinned at each leaf-1 read
    mutable int pinnedTo = -1;
    mutable int yields = 0;
};

}  // namespace tlx::test
