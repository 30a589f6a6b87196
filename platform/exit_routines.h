// The library's own exit list: routines registered while the library loads
// run in reverse order of registration when it unloads.
#pragma once

namespace tlx::platform {

using ExitRoutine = void (*)();

// False when the list is full (it holds far more than the library registers).
bool registerExitRoutine(ExitRoutine routine);
// Runs and forgets every registered routine, the last registered first.
void runExitRoutines();

}  // namespace tlx::platform
