// Load and unload of the library. Everything process-wide is built here, in
// one fixed order, while the library loads, and torn down here while it
// unloads; no other translation unit has a dynamically initialised global.
#pragma once

#include "platform/library_slots.h"

namespace tlx {

// Process attach after the static set-up: allocates the two slots (scaler
// state first). Failures are stored as kNoSlot and noticed by the users.
void processAttach();
// Process detach: releases the unloading thread's scaler state, frees the
// slots. The exit routines run afterwards.
void processDetach();

}  // namespace tlx
