/*
 * Tests the single processor probes on scripted FakeProcessor objects: feature flags, trial
 * instructions, vendor, hyper-threading data and the count of physical processors. Most tests are
 * tables whose rows pair a fake with the expected answer. The fake also records trials, pins, APIC
 * id reads and yields, so other tests can check the order of these steps or that they did not
 * happen. Except for one call of isWindows9x() with its default services, the results do not
 * depend on the machine that runs them.
 */
#include "cpu/cpu_probes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/fake_processor.h"

namespace tlx::test {
namespace {

FakeProcessor intel() { return FakeProcessor("GenuineIntel"); }
FakeProcessor amd() { return FakeProcessor("AuthenticAMD"); }
FakeProcessor noCpuid() {
    FakeProcessor fake;
    fake.hasCpuid = false;
    return fake;
}

// What a processor reports as soon as it has CPUID and answers standard leaf 1. Without that leaf
// only kFeatureCpuid remains, whatever the leaf 1 bits say.
constexpr uint32_t kBasic = kFeatureCpuid | kFeatureStandardLeaf1;

struct FlagCase {
    std::string name;
    FakeProcessor fake;
    uint32_t expected;
};

// The K6 rows probe both ends of a range: 0x588 and 0x5FF are in, 0x587 and 0x600 out. The
// signature 0x15FF still counts as 0x5FF, so the bits above the low twelve do not matter, but the
// vendor must be AMD.
TEST(CpuFeatureFlags, FollowTheLeavesVendorAndSseTrial) {
    // MMX extensions follow from the SSE flag or from AMD's own extended bit, while usable SSE
    // also needs ORPS to run. That is why a faulting ORPS removes one flag and keeps the other.
    const std::vector<FlagCase> cases = {
        {"no CPUID", noCpuid(), 0},
        {"highest standard leaf 0", intel().maxStandardLeaf(0).leaf1(0, 0, kSseBit), kFeatureCpuid},
        {"leaf 1 bits", intel().leaf1(0, 0, (1u << 4) | (1u << 23) | (1u << 15) | (1u << 12)),
         kBasic | kFeatureTsc | kFeatureMmx | kFeatureCmov | kFeatureP6Mtrr},
        {"SSE gives both", intel().leaf1(0, 0, kSseBit),
         kBasic | kFeatureSseUsable | kFeatureMmxExt},
        {"SSE not enabled by the system",
         intel().leaf1(0, 0, kSseBit).faults(TrialInstruction::kOrps), kBasic | kFeatureMmxExt},
        {"extended leaves not above 0x80000000", intel().extended(0x80000000u, 1u << 31), kBasic},
        {"3DNow! for any vendor, the rest only for AMD",
         intel().extended(0x80000001u, (1u << 31) | (1u << 30) | kAmdMmxExtBit),
         kBasic | kFeatureExtendedLeaves | kFeature3dNow},
        {"AMD extensions", amd().extended(0x80000001u, (1u << 31) | (1u << 30) | kAmdMmxExtBit),
         kBasic | kFeatureExtendedLeaves | kFeature3dNow | kFeature3dNowExt | kFeatureMmxExt},
        {"AMD SSE not enabled keeps MMX extensions",
         amd().leaf1(0, 0, kSseBit).extended(0x80000001u, 0).faults(TrialInstruction::kOrps),
         kBasic | kFeatureExtendedLeaves | kFeatureMmxExt},
        {"K6 signature 0x588", amd().leaf1(0x588, 0, 0).extended(0x80000001u, 0),
         kBasic | kFeatureExtendedLeaves | kFeatureK6Mtrr},
        {"K6 signature 0x5FF", amd().leaf1(0x15FF, 0, 0).extended(0x80000001u, 0),
         kBasic | kFeatureExtendedLeaves | kFeatureK6Mtrr},
        {"signature 0x587", amd().leaf1(0x587, 0, 0).extended(0x80000001u, 0),
         kBasic | kFeatureExtendedLeaves},
        {"signature 0x600", amd().leaf1(0x600, 0, 0).extended(0x80000001u, 0),
         kBasic | kFeatureExtendedLeaves},
        {"K6 signature on another vendor", intel().leaf1(0x588, 0, 0).extended(0x80000001u, 0),
         kBasic | kFeatureExtendedLeaves},
    };
    for (const FlagCase& c : cases) EXPECT_EQ(cpuFeatureFlags(c.fake), c.expected) << c.name;
}

TEST(CpuFeatureFlags, TriesOrpsOnlyWhenTheSseFlagIsSet) {
    // Bit 23 announces MMX only. ORPS is an SSE instruction, so it must not be tried on a
    // processor that does not announce SSE.
    FakeProcessor withoutSse = intel().leaf1(0, 0, 1u << 23);
    cpuFeatureFlags(withoutSse);
    EXPECT_TRUE(withoutSse.trials.empty());
    FakeProcessor withSse = intel().leaf1(0, 0, kSseBit);
    cpuFeatureFlags(withSse);
    EXPECT_EQ(withSse.trials, std::vector<TrialInstruction>{TrialInstruction::kOrps});
}

TEST(CpuSimdSupport, ReportsTheTwoFlagsAsBytes) {
    // Starting from 9, a value the function never reports, shows that both bytes are really
    // written. The second call below must likewise overwrite the 1 left by the first.
    uint8_t mmxExt = 9, sse = 9;
    simdSupport(&mmxExt, &sse, intel().leaf1(0, 0, kSseBit).faults(TrialInstruction::kOrps));
    EXPECT_EQ(mmxExt, 1);
    EXPECT_EQ(sse, 0);
    simdSupport(&mmxExt, &sse, noCpuid());
    EXPECT_EQ(mmxExt, 0);
    EXPECT_EQ(sse, 0);
}

TEST(CpuProbes, IntelWithSseAndTrials) {
    EXPECT_TRUE(isIntelWithSse(intel().leaf1(0, 0, kSseBit)));
    EXPECT_FALSE(isIntelWithSse(intel().leaf1(0, 0, 0)));
    EXPECT_FALSE(isIntelWithSse(amd().leaf1(0, 0, kSseBit)));
    EXPECT_FALSE(isIntelWithSse(noCpuid()));

    FakeProcessor faulting =
        intel().faults(TrialInstruction::kXorps).faults(TrialInstruction::kPaddq);
    EXPECT_FALSE(sseExecutes(faulting));
    EXPECT_FALSE(sse2Executes(faulting));
    // Each probe runs exactly one instruction, XORPS for SSE and PADDQ for SSE2, and the record
    // keeps the order of the calls.
    EXPECT_EQ(faulting.trials,
              (std::vector<TrialInstruction>{TrialInstruction::kXorps, TrialInstruction::kPaddq}));
    // This fake sets no SSE bit and still passes: the two trials rely on execution alone and not
    // on the CPUID flags.
    EXPECT_TRUE(sseExecutes(intel()));
    EXPECT_TRUE(sse2Executes(intel()));
}

TEST(CpuProbes, WindowsNineXOnlyWhenTheServicesSaySo) {
    EXPECT_FALSE(isWindows9x());
    FakeProcessor nineX;
    nineX.windows9x = true;
    EXPECT_TRUE(isWindows9x(nineX));
}

TEST(CpuHyperThreading, SupportLogicalCountAndApicId) {
    struct Case {
        std::string name;
        FakeProcessor fake;
        bool supported;
        uint8_t logical;
        uint8_t apicId;
    };
    // Leaf 1 EBX carries the APIC id 7 in bits 24 to 31 and the logical count 2 in bits 16 to 23.
    // Rows without support must ignore both and answer 255 and 1.
    const uint32_t ebx = (7u << 24) | (2u << 16);
    const std::vector<Case> cases = {
        {"Pentium 4 with HT", intel().leaf1(kFamilyP4, ebx, kHtBit), true, 2, 7},
        {"family 6", intel().leaf1(kFamilyP6, ebx, kHtBit), false, 1, 255},
        {"family 6 with an extended family", intel().leaf1(0x00100000u | kFamilyP6, ebx, kHtBit),
         true, 2, 7},
        {"no HT bit", intel().leaf1(kFamilyP4, ebx, 0), false, 1, 255},
        {"not Intel", amd().leaf1(kFamilyP4, ebx, kHtBit), false, 1, 255},
        {"no CPUID", noCpuid(), false, 1, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(htSupported(c.fake), c.supported) << c.name;
        EXPECT_EQ(logicalPerPackage(c.fake), c.logical) << c.name;
        EXPECT_EQ(initialApicId(c.fake), c.apicId) << c.name;
    }
}

// The mask clears enough low bits to number the logical processors, with the count rounded up to a
// power of two: 3 becomes 4 and gives 0xFC, 5 becomes 8 and gives 0xF8. From 129 on all eight bits
// are needed, so nothing is left for the package.
TEST(CpuHyperThreading, PackageIdMaskCoversTheLogicalIds) {
    const std::pair<uint8_t, uint8_t> cases[] = {
        {1, 0xFF}, {2, 0xFE}, {3, 0xFC},   {4, 0xFC},   {5, 0xF8},
        {8, 0xF8}, {9, 0xF0}, {128, 0x80}, {129, 0x00}, {255, 0x00},
    };
    for (const auto& [logical, mask] : cases)
        EXPECT_EQ(packageIdMask(logical), mask) << int(logical);
}

struct CountCase {
    std::string name;
    FakeProcessor fake;
    HyperThreadStatus status;
    uint8_t logical;
    uint8_t count;
};

// The map leads from processor number to initial APIC id, and count is the system's number of
// processors. The fake is taken by value, so the caller's object is not altered.
FakeProcessor withApicIds(FakeProcessor fake, std::map<size_t, uint8_t> ids, uint32_t count) {
    fake.apicIds = std::move(ids);
    fake.count = count;
    return fake;
}

TEST(CpuCountProcessors, StatusAndCounts) {
    FakeProcessor manyCpus = intel().leaf1(kFamilyP6, 0, kHtBit);
    // The count is returned in one byte, so 300 arrives as 300 - 256 = 44.
    manyCpus.count = 300;
    FakeProcessor subset = intel().htPentium4(2).processors({0, 1});
    subset.systemMask.set(2).set(3);
    subset.count = 4;
    FakeProcessor refused =
        withApicIds(intel().htPentium4(2).processors({0, 1}), {{0, 0}, {1, 1}}, 2);
    // Processor 1 is the only one with an odd id. As it cannot be visited, the sibling goes
    // unseen: the status is supported but not enabled, and the count stays 2 instead of 1.
    refused.refusedPins = {1};

    // An id shows hyper-threading when a bit outside packageIdMask is set. With four per package
    // the mask is 0xFC: ids 0, 4 and 8 show nothing, but id 1 does, so the count is 4 / 4 = 1.
    // Only the enabled status divides the system count.
    const std::vector<CountCase> cases = {
        {"not capable: low byte of the system count", manyCpus, kHtNotCapable, 1, 44},
        {"zero logical per package", withApicIds(intel().htPentium4(0), {}, 2), kHtNotCapable, 0,
         2},
        {"affinity is a subset of the system's", subset, kHtCannotDetect, 2, 4},
        {"one logical per package",
         withApicIds(intel().htPentium4(1).processors({0, 1}), {{0, 0}, {1, 1}}, 2), kHtDisabled, 1,
         2},
        {"an odd APIC id shows HT",
         withApicIds(intel().htPentium4(2).processors({0, 1, 2, 3}),
                     {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 4),
         kHtEnabled, 2, 2},
        {"even APIC ids: supported, not enabled",
         withApicIds(intel().htPentium4(2).processors({0, 1, 2, 3}),
                     {{0, 0}, {1, 2}, {2, 4}, {3, 6}}, 4),
         kHtSupportedNotEnabled, 2, 4},
        {"four per package: id bit 0 or 1",
         withApicIds(intel().htPentium4(4).processors({0, 1, 2, 3}),
                     {{0, 0}, {1, 4}, {2, 8}, {3, 1}}, 4),
         kHtEnabled, 4, 1},
        {"a refused pin is skipped", refused, kHtSupportedNotEnabled, 2, 2},
    };
    for (const CountCase& c : cases) {
        // No row expects 99, so an output that is not written fails the check.
        uint8_t logical = 99, count = 99;
        EXPECT_EQ(countProcessors(&logical, &count, c.fake), c.status) << c.name;
        EXPECT_EQ(logical, c.logical) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }
}

TEST(CpuCountProcessors, VisitsEachProcessorPinnedThenRestoresTheMask) {
    // The gaps in the mask show that processors are taken by their bit number, not counted from 0
    // upwards.
    FakeProcessor fake =
        withApicIds(intel().htPentium4(2).processors({1, 3, 6}), {{1, 2}, {3, 4}, {6, 7}}, 7);
    uint8_t logical = 0, count = 0;
    EXPECT_EQ(countProcessors(&logical, &count, fake), kHtEnabled);
    // The last pin is the thread's original mask. Without it the calling thread would remain tied
    // to processor 6.
    std::vector<CpuMask> expectedPins = {CpuMask().set(1), CpuMask().set(3), CpuMask().set(6),
                                         fake.threadMask};
    EXPECT_EQ(fake.pins, expectedPins);
    EXPECT_EQ(fake.apicReadsOn, (std::vector<int>{1, 3, 6}));
    // One yield per visited processor, and none for the final restore.
    EXPECT_EQ(fake.yields, 3);
    // The dividend is the system's count of 7, not the three processors visited, and the division
    // rounds down.
    EXPECT_EQ(count, 3);  // 7 / 2
}

TEST(CpuCountProcessors, NoPinningWithoutSupportOrAFullMask) {
    // EBX bit 17 reports two logical processors, but family 6 without an extended family is not
    // accepted as capable, so there is no reason to pin.
    FakeProcessor notCapable = intel().leaf1(kFamilyP6, 1u << 17, kHtBit).processors({0, 1});
    FakeProcessor subset = intel().htPentium4(2).processors({0});
    subset.systemMask.set(1);
    // Pointers rather than copies, so that the pins are read from the very object that was probed.
    for (const FakeProcessor* fake : {&notCapable, &subset}) {
        uint8_t logical = 0, count = 0;
        countProcessors(&logical, &count, *fake);
        EXPECT_TRUE(fake->pins.empty());
    }
}

}  // namespace
}  // namespace tlx::test
