// The library's two per-thread slots: the thread's scaler state and its
// colour coefficient selector. The load routine allocates them (scaler state
// first) and the unload routine frees them; kNoSlot until then, or when the
// allocation failed, which their users notice.
#pragma once

#include "platform/thread_slots.h"

namespace tlx::platform {

extern SlotIndex scalerStateSlot;
extern SlotIndex coefSelectorSlot;

}  // namespace tlx::platform
