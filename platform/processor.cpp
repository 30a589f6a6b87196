/*
 * Answers questions about the machine: which instructions run, how many processors there are,
 * where the calling thread may run and how large the last cache is. The free functions do the work
 * through CPUID, the SIGILL guard, sysfs, sysconf and the scheduler calls. The ProcessorServices
 * members forward to them, and systemProcessorServices() hands out one shared, stateless object
 * that overrides nothing, so a derived class can replace single answers. Affinity is copied bit by
 * bit between CpuMask and the kernel's cpu_set_t.
 */
#include "platform/processor.h"

#include <cpuid.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/instruction_guard.h"

namespace tlx::platform {
namespace {

// There are no locals to clean up, as the jump out of the SIGILL handler skips the rest of the
// function on a fault. xmm0 is listed as clobbered so the compiler keeps no live value there.
__attribute__((target("sse"))) void runXorps() {
    __asm__ volatile("xorps %%xmm0, %%xmm0" ::: "xmm0");
}
__attribute__((target("sse"))) void runOrps() {
    __asm__ volatile("orps %%xmm0, %%xmm0" ::: "xmm0");
}
__attribute__((target("sse2"))) void runPaddq() {
    __asm__ volatile("paddq %%xmm1, %%xmm0" ::: "xmm0");
}

// Reads a kernel CPU list such as "0-3,8,10-11"; false when it is unreadable
// or names a processor beyond the mask.
bool readCpuList(const char* path, CpuMask* mask) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return false;
    // Collected apart from *mask, so a rejected list leaves the caller's mask untouched.
    CpuMask parsed;
    bool ok = false;
    unsigned first = 0;
    while (std::fscanf(file, "%u", &first) == 1) {
        // A single number is a range of one: "0-3,8" sets bits 0 to 3, then first = last = 8 sets
        // bit 8, and the newline after it ends the loop.
        unsigned last = first;
        int next = std::fgetc(file);
        if (next == '-') {
            if (std::fscanf(file, "%u", &last) != 1) break;
            next = std::fgetc(file);
        }
        // Checked before the bits are set because bitset::set throws for a position at or beyond
        // 1024.
        if (last < first || last >= static_cast<unsigned>(kMaxProcessors)) {
            ok = false;
            break;
        }
        for (unsigned cpu = first; cpu <= last; ++cpu) parsed.set(cpu);
        ok = true;
        if (next != ',') break;
    }
    std::fclose(file);
    if (ok) *mask = parsed;
    return ok;
}

class SystemProcessor final : public ProcessorServices {};
const SystemProcessor g_systemProcessor;

}  // namespace

bool cpuidAvailable() {
#if defined(__x86_64__)
    return true;
#else
    // The ID flag (EFLAGS bit 21) sticks only on processors that have CPUID.
    uint32_t changed = 0, original = 0;
    // The flags are pushed twice: one copy stays on the stack for the last popfl, which restores
    // them, while the other is flipped, loaded and read back into changed.
    __asm__ volatile(
        "pushfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %0\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "popfl"
        : "=&r"(changed), "=&r"(original));
    return ((changed ^ original) & 0x200000u) != 0;
#endif
}

CpuidLeaf cpuid(uint32_t leaf) {
    CpuidLeaf out;
    __cpuid_count(leaf, 0, out.eax, out.ebx, out.ecx, out.edx);
    return out;
}

bool trialExecutes(TrialInstruction instruction) {
    switch (instruction) {
    case TrialInstruction::kXorps: return runGuarded(&runXorps);
    case TrialInstruction::kOrps: return runGuarded(&runOrps);
    case TrialInstruction::kPaddq: return runGuarded(&runPaddq);
    }
    return false;
}

uint32_t configuredProcessorCount() {
    long count = sysconf(_SC_NPROCESSORS_CONF);
    return count < 1 ? 1u : static_cast<uint32_t>(count);
}

bool getThreadAffinity(CpuMask* mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 means the calling thread. *mask is reset only once the call has succeeded, so a
    // failure leaves it as it was.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
    mask->reset();
    for (int cpu = 0; cpu < kMaxProcessors && cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask->set(static_cast<size_t>(cpu));
    return true;
}

bool setThreadAffinity(const CpuMask& mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < kMaxProcessors && cpu < CPU_SETSIZE; ++cpu)
        if (mask.test(static_cast<size_t>(cpu))) CPU_SET(cpu, &set);
    // The kernel refuses a set that holds no processor the thread may use, so an empty mask gives
    // false.
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

bool getSystemAffinity(CpuMask* mask) {
    if (readCpuList("/sys/devices/system/cpu/online", mask)) return true;
    mask->reset();
    uint32_t count = configuredProcessorCount();
    for (uint32_t cpu = 0; cpu < count && cpu < static_cast<uint32_t>(kMaxProcessors); ++cpu)
        mask->set(cpu);
    return true;
}

void yieldProcessor() { sched_yield(); }

namespace {

// A one-line sysfs file, without its newline; empty if it cannot be read.
std::string readLine(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return {};
    char text[64] = {};
    const bool read = std::fgets(text, sizeof text, f) != nullptr;
    std::fclose(f);
    if (!read) return {};
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

// "32768K", "32M" or plain bytes; 0 for anything else.
uint64_t sizeOf(const std::string& text) {
    uint64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + uint64_t(text[i] - '0');
    // Text without a leading digit, such as the empty string of a failed read, counts as unknown.
    // "32768K" goes on to give 32768 << 10 = 33554432.
    if (i == 0) return 0;
    const std::string unit = text.substr(i);
    if (unit.empty()) return value;
    if (unit == "K") return value << 10;
    if (unit == "M") return value << 20;
    if (unit == "G") return value << 30;
    return 0;
}

}  // namespace

uint64_t lastLevelCacheBytes() {
    // The kernel's list follows the processor's own cache descriptions; the C
    // library's level-3 figure is the whole package's on some machines.
    int bestLevel = 0;
    uint64_t best = 0;
    for (int i = 0; i < 16; ++i) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i);
        const std::string type = readLine(dir + "/type");
        // The kernel numbers the index folders without gaps, so the first one without a type ends
        // the list.
        if (type.empty()) break;
        if (type != "Data" && type != "Unified") continue;
        const int level = std::atoi(readLine(dir + "/level").c_str());
        const uint64_t bytes = sizeOf(readLine(dir + "/size"));
        // Strictly greater, so among caches of one level the first listed wins. An unreadable size
        // gives 0 and is passed over, leaving another level to answer.
        if (bytes != 0 && level > bestLevel) {
            bestLevel = level;
            best = bytes;
        }
    }
    if (best != 0) return best;
    for (int name : {_SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
        const long bytes = sysconf(name);
        if (bytes > 0) return uint64_t(bytes);
    }
    return 0;
}

bool ProcessorServices::cpuid(uint32_t leaf, CpuidLeaf* out) const {
    if (!cpuidAvailable()) return false;
    *out = platform::cpuid(leaf);
    return true;
}
bool ProcessorServices::executes(TrialInstruction instruction) const {
    return trialExecutes(instruction);
}
bool ProcessorServices::isWindows9x() const { return false; }
uint32_t ProcessorServices::processorCount() const { return configuredProcessorCount(); }
bool ProcessorServices::threadAffinity(CpuMask* mask) const { return getThreadAffinity(mask); }
bool ProcessorServices::systemAffinity(CpuMask* mask) const { return getSystemAffinity(mask); }
bool ProcessorServices::setThreadAffinity(const CpuMask& mask) const {
    return platform::setThreadAffinity(mask);
}
void ProcessorServices::yield() const { yieldProcessor(); }

const ProcessorServices& systemProcessorServices() { return g_systemProcessor; }

}  // namespace tlx::platform
