// The bridge to the companion image-scaler library.
#pragma once

namespace tlx {

// Load-time set-up: registers the library's release at unload.
void initScalerLibraryStatics();
// Closes a thread's scaler instance and frees its state; null does nothing.
void releaseScalerThreadState(void* state);

}  // namespace tlx
