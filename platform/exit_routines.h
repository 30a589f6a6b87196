// The library's own exit list: routines registered while the library loads
// run in reverse order of registration when it unloads.
#pragma once

namespace tlx::platform {

using ExitRoutine = void (*)();

// A fixed-capacity list with a constant initialiser, so the process-wide one
// is usable from the first load-time routine on and needs no teardown itself.
class ExitList {
public:
    static constexpr int kCapacity = 16;  // far more than the library registers

    constexpr ExitList() = default;

    // False for a null routine or a full list.
    bool add(ExitRoutine routine);
    // Runs and forgets every routine, the last added first. A routine may add
    // another; it runs in the same pass.
    void runAll();
    int size() const { return count_; }

private:
    ExitRoutine routines_[kCapacity] = {};
    int count_ = 0;
};

// The process-wide list that the load-time set-up registers with.
bool registerExitRoutine(ExitRoutine routine);
// Runs the process-wide list (at unload, after process detach).
void runExitRoutines();

}  // namespace tlx::platform
