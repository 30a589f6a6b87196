/*
 * Compares the processor queries with independent sources: the compiler's CPU builtins, sysconf
 * and the scheduler calls. The free functions and the table from systemProcessorServices() are
 * checked against the same facts, so the two routes must agree. The affinity tests read masks
 * first, then pin a short-lived worker thread and watch from there that the main thread's mask
 * stays as it was.
 */
#include "platform/processor.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

namespace tlx::platform {
namespace {

// CPUID leaf 0 spreads twelve characters over EBX, EDX and ECX, in that order: "Genu", "ineI",
// "ntel". The thirteenth byte stays zero and ends the text.
std::string vendorOf(const CpuidLeaf& leaf0) {
    char text[13] = {};
    std::memcpy(text, &leaf0.ebx, 4);
    std::memcpy(text + 4, &leaf0.edx, 4);
    std::memcpy(text + 8, &leaf0.ecx, 4);
    return text;
}

TEST(ProcessorCpuid, AgreesWithTheCompilersView) {
    __builtin_cpu_init();
    ASSERT_TRUE(cpuidAvailable());
    CpuidLeaf leaf0 = cpuid(0);
    EXPECT_GE(leaf0.eax, 1u);
    std::string vendor = vendorOf(leaf0);
    EXPECT_EQ(vendor == "GenuineIntel", __builtin_cpu_is("intel") != 0) << vendor;
    EXPECT_EQ(vendor == "AuthenticAMD", __builtin_cpu_is("amd") != 0) << vendor;
    CpuidLeaf leaf1 = cpuid(1);
    EXPECT_EQ(((leaf1.edx >> 23) & 1) != 0, __builtin_cpu_supports("mmx") != 0);
    EXPECT_EQ(((leaf1.edx >> 25) & 1) != 0, __builtin_cpu_supports("sse") != 0);
    EXPECT_EQ(((leaf1.edx >> 26) & 1) != 0, __builtin_cpu_supports("sse2") != 0);

    CpuidLeaf viaServices;
    ASSERT_TRUE(systemProcessorServices().cpuid(1, &viaServices));
    EXPECT_EQ(viaServices.edx, leaf1.edx);
}

TEST(ProcessorTrials, RunWhereTheProcessorHasTheSet) {
    __builtin_cpu_init();
    bool sse = __builtin_cpu_supports("sse") != 0;
    EXPECT_EQ(trialExecutes(TrialInstruction::kXorps), sse);
    EXPECT_EQ(trialExecutes(TrialInstruction::kOrps), sse);
    EXPECT_EQ(trialExecutes(TrialInstruction::kPaddq), __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ(systemProcessorServices().executes(TrialInstruction::kPaddq),
              __builtin_cpu_supports("sse2") != 0);
}

TEST(ProcessorPlatform, NeverWindows9xAndCountsConfiguredProcessors) {
    EXPECT_FALSE(systemProcessorServices().isWindows9x());
    EXPECT_EQ(configuredProcessorCount(), static_cast<uint32_t>(sysconf(_SC_NPROCESSORS_CONF)));
    EXPECT_EQ(systemProcessorServices().processorCount(), configuredProcessorCount());
}

TEST(ProcessorAffinity, SystemMaskHoldsTheThreadsMask) {
    CpuMask thread, system;
    ASSERT_TRUE(getThreadAffinity(&thread));
    ASSERT_TRUE(getSystemAffinity(&system));
    EXPECT_GT(thread.count(), 0u);
    // A processor in the thread's mask but not in the system's would survive this: thread 0110 and
    // system 0010 leave 0100, a count of 1.
    EXPECT_EQ((thread & ~system).count(), 0u);
    EXPECT_EQ(system.count(), static_cast<size_t>(sysconf(_SC_NPROCESSORS_ONLN)));
}

// Linux affinity is per thread: pinning one thread leaves the others alone.
TEST(ProcessorAffinity, PinsOnlyTheCallingThread) {
    CpuMask mainBefore;
    ASSERT_TRUE(getThreadAffinity(&mainBefore));
    // Picks the highest processor this thread may use. A fixed number such as 0 could lie outside
    // the allowed mask, and pinning to it would fail.
    size_t last = 0;
    for (size_t cpu = 0; cpu < mainBefore.size(); ++cpu)
        if (mainBefore.test(cpu)) last = cpu;

    CpuMask pinnedSeen, restoredSeen, mainDuring;
    int cpuDuring = -1;
    // Must be read here, since gettid() inside the worker would give the worker's own id.
    pid_t mainThread = gettid();
    std::thread([&] {
        CpuMask original;
        ASSERT_TRUE(getThreadAffinity(&original));
        CpuMask one;
        one.set(last);
        ASSERT_TRUE(setThreadAffinity(one));
        yieldProcessor();
        cpuDuring = sched_getcpu();
        getThreadAffinity(&pinnedSeen);
        // Reads the main thread's mask by its id while the worker is still pinned.
        // getThreadAffinity cannot serve here, as it reports on the calling thread.
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(mainThread, sizeof set, &set);
        for (size_t cpu = 0; cpu < mainDuring.size() && cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set)) mainDuring.set(cpu);
        // Restored before the thread ends so that the way back is tested too; the worker inherited
        // its first mask from the main thread, hence the comparison with mainBefore.
        ASSERT_TRUE(setThreadAffinity(original));
        getThreadAffinity(&restoredSeen);
    }).join();

    EXPECT_EQ(pinnedSeen, CpuMask().set(last));
    EXPECT_EQ(cpuDuring, static_cast<int>(last));
    EXPECT_EQ(mainDuring, mainBefore);
    EXPECT_EQ(restoredSeen, mainBefore);
    CpuMask mainAfter;
    ASSERT_TRUE(getThreadAffinity(&mainAfter));
    EXPECT_EQ(mainAfter, mainBefore);
}

}  // namespace
}  // namespace tlx::platform
