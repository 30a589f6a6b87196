// The set-up every fuzz target shares, included once by each target: the
// companion image scaler is found where the build put it, as the library
// finds it beside itself in an installation.
#pragma once

#include "scaler/sibling_library.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
#ifdef TLX_FUZZ_SCALER_FOLDER
    tlx::setOwnFolderOverride(TLX_FUZZ_SCALER_FOLDER);
#endif
    return 0;
}
