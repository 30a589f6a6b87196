#include "platform/exit_routines.h"

namespace tlx::platform {
namespace {
// Plain storage, so the list needs no constructor of its own and is usable
// from the first load-time routine on.
constexpr int kMaxRoutines = 16;
ExitRoutine g_routines[kMaxRoutines];
int g_count = 0;
}  // namespace

bool registerExitRoutine(ExitRoutine routine) {
    if (routine == nullptr || g_count == kMaxRoutines) return false;
    g_routines[g_count++] = routine;
    return true;
}

void runExitRoutines() {
    while (g_count > 0) {
        ExitRoutine routine = g_routines[--g_count];
        routine();
    }
}

}  // namespace tlx::platform
