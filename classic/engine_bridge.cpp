// Placeholder of the picture-view export until the general engine lands.
#include "tlxconv.h"

extern "C" int32_t TlxConvertRvo(const PictureView*, const PictureView*, const double[4][4],
                                 const double[2][4], int32_t) {
    return E_NOTIMPL;
}
