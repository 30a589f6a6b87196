// The fuzz targets find the companion image scaler where the build put it,
// as the library finds it beside itself in an installation.
#pragma once

#include "scaler/sibling_library.h"

namespace tlx::fuzz {

inline void findCompanionScaler() {
#ifdef TLX_FUZZ_SCALER_FOLDER
    setOwnFolderOverride(TLX_FUZZ_SCALER_FOLDER);
#endif
}

}  // namespace tlx::fuzz
