// What a kernel call's loops read once, when they start: whether their
// destination stores may bypass the caches, and (test seams) whether the
// x86-64 build runs its full-width loops and which step the packed 4:2:2 to
// RGB kernels run. None changes a byte.
#pragma once

namespace tlx::simd {

// Streamed stores pay only for a frame that cannot stay in the last-level
// cache anyway; for one that fits, the next reader finds it there. The
// kernels' signatures have no room for the choice and only the caller knows
// the frame, so the caller sets it around the call (the SIMD road does, once
// per call) and the kernels that stream read it once when they start. Unset,
// the loops stream as they always did.
bool streamsThisCall();

// Sets the choice on the calling thread for its lifetime.
class StreamingForCall {
public:
    explicit StreamingForCall(bool stream);
    ~StreamingForCall();
    StreamingForCall(const StreamingForCall&) = delete;
    StreamingForCall& operator=(const StreamingForCall&) = delete;

private:
    bool saved_;
};

// Test seam, never exported: false makes the packed 4:2:2 to RGB kernels run
// the step their folded step replaced, so the tests can compare the two.
void setPacked422FoldedStepForTests(bool on);
bool packed422FoldedStepEnabled();

// Test seam, never exported: false makes the x86-64 build take the one-group
// loops its full-width loops replaced (the 32-bit build has only those), so
// the tests can compare the two byte for byte.
void setWideLoopsForTests(bool on);
bool wideLoopsEnabled();

}  // namespace tlx::simd
