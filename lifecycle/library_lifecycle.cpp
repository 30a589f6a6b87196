#include "lifecycle/library_lifecycle.h"

#include "classic/converter_table.h"
#include "cpu/cpu_info.h"
#include "platform/exit_routines.h"
#include "platform/library_slots.h"
#include "scaler/scaler_library.h"

namespace tlx {

namespace {

// Thread detach: the slot's destructor runs for every exiting thread that
// holds a scaler state.
void onThreadExitWithScalerState(void* state) { releaseScalerThreadState(state); }

}  // namespace

void processAttach() {
    platform::scalerStateSlot = platform::slotAlloc(&onThreadExitWithScalerState);
    platform::coefSelectorSlot = platform::slotAlloc(nullptr);
}

void processDetach() {
    // The unloading thread gets no slot destructor call: release its state here.
    releaseScalerThreadState();
    if (platform::scalerStateSlot != platform::kNoSlot)
        platform::slotFree(platform::scalerStateSlot);
    if (platform::coefSelectorSlot != platform::kNoSlot)
        platform::slotFree(platform::coefSelectorSlot);
    // The slot variables keep their values, as the platform's indexes would.
}

namespace {

// The static set-up, in its fixed order, then the attach routine.
__attribute__((constructor)) void onLibraryLoad() {
    initConverterTableStatics();
    initScalerLibraryStatics();
    initPictureCpuInfo();
    initEngineCpuInfo();
    initBufferCpuInfo();
    initLastLevelCache();
    processAttach();
}

// Detach first, then the exit routines in reverse order of registration.
__attribute__((destructor)) void onLibraryUnload() {
    processDetach();
    platform::runExitRoutines();
}

}  // namespace
}  // namespace tlx
