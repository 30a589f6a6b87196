#include "platform/instruction_guard.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>

namespace tlx::platform {
namespace {

// One guard at a time, so a single jump buffer and saved action suffice.
std::mutex g_guardLock;
sigjmp_buf g_jump;
struct sigaction g_previous;
volatile pid_t g_guardedThread = 0;

void chainToPrevious(int signal, siginfo_t* info, void* context) {
    if ((g_previous.sa_flags & SA_SIGINFO) != 0) {
        if (g_previous.sa_sigaction != nullptr) {
            g_previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    // Default action: returning re-executes the instruction, which faults
    // again and ends the process as it would have without us.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGILL, &fallback, nullptr);
}

void onIllegalInstruction(int signal, siginfo_t* info, void* context) {
    if (g_guardedThread == gettid()) siglongjmp(g_jump, 1);
    chainToPrevious(signal, info, context);
}

}  // namespace

bool runGuarded(GuardedBody body) {
    std::lock_guard<std::mutex> lock(g_guardLock);

    // A fault while SIGILL is blocked would kill the process whatever handler
    // is installed, so unblock it for the trial and put the mask back after.
    sigset_t illegal, savedMask;
    sigemptyset(&illegal);
    sigaddset(&illegal, SIGILL);
    if (pthread_sigmask(SIG_UNBLOCK, &illegal, &savedMask) != 0) return false;

    struct sigaction guard = {};
    guard.sa_sigaction = &onIllegalInstruction;
    guard.sa_flags = SA_SIGINFO;
    sigemptyset(&guard.sa_mask);
    volatile bool completed = false;
    if (sigaction(SIGILL, &guard, &g_previous) == 0) {
        g_guardedThread = gettid();
        // savemask = 1: the jump back also undoes the handler's blocking.
        if (sigsetjmp(g_jump, 1) == 0) {
            body();
            completed = true;
        }
        g_guardedThread = 0;
        sigaction(SIGILL, &g_previous, nullptr);
    }
    pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
    return completed;
}

}  // namespace tlx::platform
