/*
 * A fixed-size stack of callbacks, popped until empty, behind two process-wide functions.
 */
#include "platform/exit_routines.h"

namespace tlx::platform {
namespace {
ExitList g_exitList;  // constant-initialised
}  // namespace

bool ExitList::add(ExitRoutine routine) {
    if (routine == nullptr || count_ == kCapacity) return false;
    routines_[count_++] = routine;
    return true;
}

void ExitList::runAll() {
    while (count_ > 0) {
        // Popping before the call frees the slot, so even a full list lets the routine add one.
        ExitRoutine routine = routines_[--count_];
        routines_[count_] = nullptr;
        routine();
    }
}

bool registerExitRoutine(ExitRoutine routine) { return g_exitList.add(routine); }
void runExitRoutines() { g_exitList.runAll(); }

}  // namespace tlx::platform
