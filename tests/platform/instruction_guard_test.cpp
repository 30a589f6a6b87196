/*
 * Checks that runGuarded reports whether a function ran to its end or hit an illegal instruction.
 * Further tests make sure that it leaves the host's SIGILL handler and the thread's signal mask as
 * they were, and that threads can use it at once.
 */
#include "platform/instruction_guard.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tlx::platform {
namespace {

// The ud2 instruction is defined to be invalid on x86, so it raises SIGILL on any such processor.
void illegalInstruction() { __asm__ volatile("ud2"); }
void harmless() { __asm__ volatile("nop"); }

void hostHandler(int, siginfo_t*, void*) {}

sigset_t currentMask() {
    sigset_t mask;
    // With a null new set the call changes nothing and only reads the mask.
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return mask;
}

bool sameMembership(const sigset_t& a, const sigset_t& b) {
    // Membership is compared signal by signal, since the raw bytes of two equal sets may differ.
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&a, sig) != sigismember(&b, sig)) return false;
    return true;
}

TEST(InstructionGuard, ReportsWhetherTheBodyCompleted) {
    EXPECT_FALSE(runGuarded(&illegalInstruction));
    EXPECT_TRUE(runGuarded(&harmless));
    EXPECT_FALSE(runGuarded(&illegalInstruction));  // the guard is as good the second time
}

TEST(InstructionGuard, RestoresTheHostsHandlerAndSignalMask) {
    struct sigaction host = {}, before = {}, after = {};
    host.sa_sigaction = &hostHandler;
    host.sa_flags = SA_SIGINFO;
    sigemptyset(&host.sa_mask);
    ASSERT_EQ(sigaction(SIGILL, &host, &before), 0);

    // Block SIGILL and another signal: a fault with SIGILL blocked would
    // otherwise end the process, and the mask must come back as it was.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGILL);
    sigaddset(&blocked, SIGUSR1);
    sigset_t original;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &original), 0);
    sigset_t expected = currentMask();

    EXPECT_FALSE(runGuarded(&illegalInstruction));
    EXPECT_TRUE(sameMembership(currentMask(), expected));
    EXPECT_TRUE(runGuarded(&harmless));
    EXPECT_TRUE(sameMembership(currentMask(), expected));

    // Putting the old action back also returns the one in place until now, which must still be the
    // host's.
    ASSERT_EQ(sigaction(SIGILL, &before, &after), 0);
    EXPECT_EQ(after.sa_sigaction, &hostHandler);
    EXPECT_NE(after.sa_flags & SA_SIGINFO, 0);
    pthread_sigmask(SIG_SETMASK, &original, nullptr);
}

TEST(InstructionGuard, SafeFromManyThreadsAtOnce) {
    struct sigaction before = {}, after = {};
    sigaction(SIGILL, nullptr, &before);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 200; ++i) {
                bool faults = ((i + t) & 1) != 0;
                // The guard returns true on completion, so a result equal to faults is wrong.
                if (runGuarded(faults ? &illegalInstruction : &harmless) == faults) ++wrong;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    sigaction(SIGILL, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);  // every guard put the previous action back
}

}  // namespace
}  // namespace tlx::platform
