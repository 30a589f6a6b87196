#include "scaler/scaler_library.h"

namespace tlx {

void initScalerLibraryStatics() {}
void releaseScalerThreadState(void*) {}

}  // namespace tlx
