/*
 * Backs the per-call settings with one thread-local streaming flag, which a scope object sets and
 * later restores, and two process-wide atomic switches.
 */
#include "kernels/simd/call_settings.h"

#include <atomic>

namespace tlx::simd {
namespace {

// Per thread: calls on other threads may convert frames of other sizes.
thread_local bool tStreams = true;

// Relaxed order suffices because neither switch publishes other data.
std::atomic<bool> gWideLoops{true};
std::atomic<bool> gPacked422FoldedStep{true};

}  // namespace

bool streamsThisCall() { return tStreams; }

StreamingForCall::StreamingForCall(bool stream) : saved_(tStreams) { tStreams = stream; }

// Restoring the saved value instead of true lets scopes nest.
StreamingForCall::~StreamingForCall() { tStreams = saved_; }

void setWideLoopsForTests(bool on) { gWideLoops.store(on, std::memory_order_relaxed); }

bool wideLoopsEnabled() { return gWideLoops.load(std::memory_order_relaxed); }

void setPacked422FoldedStepForTests(bool on) {
    gPacked422FoldedStep.store(on, std::memory_order_relaxed);
}

bool packed422FoldedStepEnabled() { return gPacked422FoldedStep.load(std::memory_order_relaxed); }

}  // namespace tlx::simd
