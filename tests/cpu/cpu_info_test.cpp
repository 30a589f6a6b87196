/*
 * Tests processor detection first on scripted processors, then on the machine itself. A
 * FakeProcessor supplies CPUID leaves, faulting trial instructions, affinity masks and APIC ids; a
 * CpuInfo built from it holds the results, and the fake's own records show what detection did.
 * RealAffinityPentium4 mixes invented CPUID answers with the real thread affinity to watch the
 * pinning from inside. The machine tests compare a default CpuInfo with the compiler's builtins
 * and with three shared records, whose answers are limited by a common class cap that must be put
 * back after use.
 */
#include "cpu/cpu_info.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "cpu/cpu_probes.h"
#include "cpu/fake_processor.h"
#include "support/processor_state.h"

namespace tlx::test {
namespace {

// Only the SSE bit is set and no instruction faults, so a result of SSE2 comes from the PADDQ
// trial rather than from a CPUID flag.
FakeProcessor intelSse() { return FakeProcessor("GenuineIntel").leaf1(0, 0, kSseBit); }

struct ClassCase {
    std::string name;
    FakeProcessor fake;
    int32_t expected;
};

TEST(CpuInfoDetection, ClassLadder) {
    // Takes the fake by value, so each row gets its own copy and bare and noCpuid stay unchanged.
    auto faulting = [](FakeProcessor fake, std::initializer_list<TrialInstruction> trials) {
        for (TrialInstruction trial : trials) fake.faults(trial);
        return fake;
    };
    using T = TrialInstruction;
    FakeProcessor bare("CyrixInstead");
    FakeProcessor noCpuid = bare;
    noCpuid.hasCpuid = false;
    // The third and fifth rows differ only in XORPS: an Intel processor with the SSE flag reaches
    // the SSE class if XORPS runs, even when ORPS faults. The same two faults on the AMD row end
    // at MMX extensions. Plain MMX is the lowest answer, given even without CPUID.
    const std::vector<ClassCase> cases = {
        {"SSE2 processor", intelSse(), kCpuSse2},
        {"SSE without SSE2", faulting(intelSse(), {T::kPaddq}), kCpuSse},
        {"SSE flag but every trial faults", faulting(intelSse(), {T::kXorps, T::kOrps, T::kPaddq}),
         kCpuMmxExt},
        {"the SSE2 trial decides on its own", faulting(intelSse(), {T::kXorps, T::kOrps}),
         kCpuSse2},
        {"Intel trusts leaf 1 when only ORPS faults", faulting(intelSse(), {T::kOrps, T::kPaddq}),
         kCpuSse},
        {"another vendor needs the SSE flag",
         faulting(FakeProcessor("AuthenticAMD").leaf1(0, 0, kSseBit), {T::kOrps, T::kPaddq}),
         kCpuMmxExt},
        {"AMD MMX extensions without SSE",
         faulting(FakeProcessor("AuthenticAMD").extended(0x80000001u, kAmdMmxExtBit),
                  {T::kXorps, T::kPaddq}),
         kCpuMmxExt},
        {"the AMD bit on another vendor",
         faulting(FakeProcessor("GenuineIntel").extended(0x80000001u, kAmdMmxExtBit),
                  {T::kXorps, T::kPaddq}),
         kCpuMmx},
        {"plain MMX", faulting(bare, {T::kXorps, T::kPaddq}), kCpuMmx},
        {"no CPUID", faulting(noCpuid, {T::kXorps, T::kPaddq}), kCpuMmx},
    };
    for (const ClassCase& c : cases) {
        CpuInfo info(c.fake);
        // The field is the detected class, while getCpuClass() also obeys the test cap. The two
        // agree here as long as no earlier test has left the cap lowered.
        EXPECT_EQ(info.cpuClass, c.expected) << c.name;
        EXPECT_EQ(info.getCpuClass(), c.expected) << c.name;
    }
}

// The fake would otherwise pass for a hyper-threading machine with two processors. The empty trial
// and pin records show that detection stops before it tries an instruction or moves the thread.
TEST(CpuInfoDetection, WindowsNineXStopsAtPlainMmx) {
    FakeProcessor nineX = FakeProcessor().htPentium4(2).processors({0, 1});
    nineX.windows9x = true;
    nineX.count = 2;
    CpuInfo info(nineX);
    EXPECT_EQ(info.cpuClass, kCpuMmx);
    EXPECT_EQ(info.processorCount, 1);
    EXPECT_EQ(info.logicalPerPackage, 1);
    EXPECT_EQ(info.hyperThreadStatus, kHtNotCapable);
    EXPECT_TRUE(nineX.trials.empty());
    EXPECT_TRUE(nineX.pins.empty());
}

TEST(CpuInfoDetection, CountsComeFromCountProcessors) {
    FakeProcessor fake = FakeProcessor().htPentium4(2).processors({0, 1, 2, 3});
    // With two logical processors per package, an odd id marks a second sibling, so
    // hyper-threading counts as enabled and the system's 4 processors become 4 / 2 = 2 physical
    // ones. logicalProcessorCount() multiplies back to 4.
    fake.apicIds = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    fake.count = 4;
    CpuInfo info(fake);
    EXPECT_EQ(info.hyperThreadStatus, kHtEnabled);
    EXPECT_EQ(info.logicalPerPackage, 2);
    EXPECT_EQ(info.processorCount, 2);
    EXPECT_EQ(info.logicalProcessorCount(), 4);

    FakeProcessor single = FakeProcessor().htPentium4(1).processors({0, 1});
    single.count = 2;
    CpuInfo disabled(single);
    EXPECT_EQ(disabled.hyperThreadStatus, kHtDisabled);
    EXPECT_EQ(disabled.processorCount, 2);

    FakeProcessor subset = FakeProcessor().htPentium4(2).processors({0, 1});
    // The system has processors 2 and 3, which this thread may not run on. Their ids cannot be
    // read, so the status stays open and the count of 4 is not divided.
    subset.systemMask.set(2).set(3);
    subset.count = 4;
    CpuInfo cannot(subset);
    EXPECT_EQ(cannot.hyperThreadStatus, kHtCannotDetect);
    EXPECT_EQ(cannot.processorCount, 4);
    EXPECT_EQ(cannot.logicalPerPackage, 2);
}

TEST(CpuInfoDetection, LeavesTheMmxStateEmpty) {
    FakeProcessor fake = intelSse();
    dirtyMmxState();
    // Shows that the set-up really left the registers in use; otherwise the empty state afterwards
    // would prove nothing.
    bool dirtyBefore = !x87StackEmpty();
    CpuInfo info(fake);
    bool emptyAfter = x87StackEmpty();
    // MMX and x87 share their registers, so the state is cleared before the assertions, and both
    // readings were stored in variables first.
    __asm__ volatile("emms");
    EXPECT_TRUE(dirtyBefore);
    EXPECT_TRUE(emptyAfter);
}

// A hyper-threading Pentium 4 as far as CPUID goes, on the machine's real
// thread affinity: detection really pins, and the test watches it do so.
class RealAffinityPentium4 : public platform::ProcessorServices {
public:
    explicit RealAffinityPentium4(pid_t otherThread) : otherThread_(otherThread) {}

    bool cpuid(uint32_t leaf, CpuidLeaf* out) const override {
        FakeProcessor shape = FakeProcessor().htPentium4(2);
        shape.cpuid(leaf, out);
        // Odd initial APIC ids: every processor looks like a second sibling.
        if (leaf == 1) out->ebx |= uint32_t(2 * sched_getcpu() + 1) << 24;
        return true;
    }
    // The system mask is the thread's own, so the pinning loop runs wherever
    // the test is started.
    bool systemAffinity(CpuMask* mask) const override { return threadAffinity(mask); }
    // Detection yields once after each pin, which makes this the place to look. The base call
    // comes first, so that the thread has had its chance to move before the masks and the current
    // processor are read.
    void yield() const override {
        platform::ProcessorServices::yield();
        Visit visit;
        threadAffinity(&visit.ownMask);
        visit.cpu = sched_getcpu();
        cpu_set_t set;
        CPU_ZERO(&set);
        // If the call fails, otherMask stays empty and the later comparison with the main thread's
        // mask reports it.
        if (sched_getaffinity(otherThread_, sizeof set, &set) == 0)
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &set)) visit.otherMask.set(size_t(cpu));
        visits.push_back(visit);
    }

    struct Visit {
        CpuMask ownMask;
        int cpu = -1;
        CpuMask otherMask;
    };
    // Mutable because yield() is const. No lock is needed: the worker alone appends, and the main
    // thread reads after join().
    mutable std::vector<Visit> visits;

private:
    pid_t otherThread_;
};

TEST(CpuInfoDetection, PinsOnlyTheCallingThreadAndRestoresItsMask) {
    CpuMask mainMask;
    ASSERT_TRUE(platform::getThreadAffinity(&mainMask));
    // gettid() runs here on the main thread, which thereby becomes the other thread whose mask
    // must not change.
    RealAffinityPentium4 services(gettid());
    CpuMask workerBefore, workerAfter;
    uint8_t status = 0, logical = 0;
    std::thread([&] {
        platform::getThreadAffinity(&workerBefore);
        CpuInfo info(services);
        status = info.hyperThreadStatus;
        logical = info.logicalPerPackage;
        platform::getThreadAffinity(&workerAfter);
    }).join();

    EXPECT_EQ(status, kHtEnabled);
    EXPECT_EQ(logical, 2);
    EXPECT_EQ(workerAfter, workerBefore);
    // An ASSERT, because the loop below indexes visits once for each processor in the mask.
    ASSERT_EQ(services.visits.size(), workerBefore.count());
    size_t visit = 0;
    for (size_t cpu = 0; cpu < workerBefore.size(); ++cpu) {
        // Visits exist only for permitted processors, in ascending order: with the mask {0, 2},
        // visits[1] belongs to processor 2.
        if (!workerBefore.test(cpu)) continue;
        const auto& seen = services.visits[visit++];
        EXPECT_EQ(seen.ownMask, CpuMask().set(cpu));
        EXPECT_EQ(seen.cpu, int(cpu));
        EXPECT_EQ(seen.otherMask, mainMask)
            << "another thread moved while detection pinned processor " << cpu;
    }
    CpuMask mainAfter;
    ASSERT_TRUE(platform::getThreadAffinity(&mainAfter));
    EXPECT_EQ(mainAfter, mainMask);
}

// Returns 0 when SSE is missing, and the caller then accepts either of the two MMX classes.
int32_t classOfThisMachine() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2")) return kCpuSse2;
    if (__builtin_cpu_supports("sse")) return kCpuSse;
    return 0;  // 1 or 2: the compiler does not tell
}

TEST(CpuInfoMachine, DetectsTheClassThisMachineHas) {
    int32_t expected = classOfThisMachine();
    CpuInfo info;
    if (expected != 0) {
        EXPECT_EQ(info.cpuClass, expected);
    } else {
        EXPECT_GE(info.cpuClass, kCpuMmx);
        EXPECT_LE(info.cpuClass, kCpuMmxExt);
    }
    for (const CpuInfo* record : {&pictureCpuInfo(), &engineCpuInfo(), &bufferCpuInfo()}) {
        EXPECT_EQ(record->cpuClass, info.cpuClass);
        EXPECT_EQ(record->processorCount, info.processorCount);
        EXPECT_EQ(record->logicalPerPackage, info.logicalPerPackage);
        EXPECT_EQ(record->hyperThreadStatus, info.hyperThreadStatus);
    }
    // Without hyper-threading support no division takes place, and the count is the low byte of
    // the number of configured processors.
    if (!htSupported()) {
        EXPECT_EQ(info.hyperThreadStatus, kHtNotCapable);
        EXPECT_EQ(info.logicalPerPackage, 1);
        EXPECT_EQ(info.processorCount, static_cast<uint8_t>(sysconf(_SC_NPROCESSORS_CONF)));
    }
}

TEST(CpuInfoMachine, ProbesAgreeWithTheCompiler) {
    __builtin_cpu_init();
    bool sse = __builtin_cpu_supports("sse") != 0;
    uint32_t flags = cpuFeatureFlags();
    const uint32_t basic = kFeatureCpuid | kFeatureStandardLeaf1;
    EXPECT_EQ(flags & basic, basic);
    EXPECT_EQ((flags & kFeatureMmx) != 0, __builtin_cpu_supports("mmx") != 0);
    EXPECT_EQ((flags & kFeatureSseUsable) != 0, sse);
    EXPECT_EQ(sseExecutes(), sse);
    EXPECT_EQ(sse2Executes(), __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ(isIntelWithSse(), __builtin_cpu_is("intel") && sse);
    EXPECT_FALSE(isWindows9x());
}

// Every record answers at most the cap, so each kernel choice can be run on
// this machine.
TEST(CpuInfoMachine, ClassCapLowersEveryQuery) {
    // The destructor restores the cap on every way out of the test, since it affects all records
    // and later tests would otherwise see a lowered class.
    struct RestoreCap {
        ~RestoreCap() { setCpuClassCapForTests(kCpuSse2); }
    } restore;
    const CpuInfo& engine = engineCpuInfo();
    for (int32_t cap = kCpuMmx; cap <= kCpuSse2; ++cap) {
        setCpuClassCapForTests(cap);
        // The cpuClass field keeps the detected value and only the queries are lowered. On an SSE2
        // machine capped at kCpuMmxExt, hasMmxExt() is true and hasSse() false. The record was
        // fetched before the loop, so the cap has to act at each query and not at detection.
        int32_t expected = engine.cpuClass < cap ? engine.cpuClass : cap;
        EXPECT_EQ(cpuClassCapForTests(), cap);
        EXPECT_EQ(engine.getCpuClass(), expected);
        EXPECT_EQ(pictureCpuInfo().getCpuClass(), expected);
        EXPECT_TRUE(engine.hasMmx());
        EXPECT_EQ(engine.hasMmxExt(), expected >= kCpuMmxExt);
        EXPECT_EQ(engine.hasSse(), expected >= kCpuSse);
        EXPECT_EQ(engine.hasSse2(), expected >= kCpuSse2);
        EXPECT_FALSE(engine.isUnset());
    }
}

}  // namespace
}  // namespace tlx::test
