// Running an instruction that the processor or the operating system may not
// support, without taking the process down.
#pragma once

namespace tlx::platform {

using GuardedBody = void (*)();

// Runs body with an illegal-instruction handler installed; false when body
// raised SIGILL (or the handler could not be installed), true when it
// completed. The previous SIGILL action and the calling thread's signal mask
// are as they were on return. Safe from any thread: guards are serialised,
// and a SIGILL on another thread meanwhile goes to the previous action.
// body is left by a jump on a fault, so it must own nothing with a destructor.
bool runGuarded(GuardedBody body);

}  // namespace tlx::platform
