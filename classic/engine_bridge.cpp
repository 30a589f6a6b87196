// The classic side of the engine bridge. The engine call and the picture-view
// export are placeholders until the general engine lands.
#include "classic/engine_bridge.h"

#include "interface/coef_set.h"
#include "tlxconv.h"

namespace tlx {

// Until the engine lands it declines every pair, so callers take their own
// code.
int32_t convertViaEngine(FrameDesc*, FrameDesc*, const double[4][4], const double[2][4]) { return E_FAIL; }

namespace {

int32_t viaEngineWithThreadMatrix(FrameDesc* source, FrameDesc* destination,
                                  CoefMatrix (*toMatrix)(const CoefSet&)) {
    CoefSet set;
    const int32_t r = getThreadCoefSet(&set);
    if (r != 0) return r;
    const CoefMatrix matrix = toMatrix(set);
    return convertViaEngine(source, destination, matrix.m, nullptr);
}

}  // namespace

int32_t yuvToRgbViaEngine(FrameDesc* source, FrameDesc* destination) {
    return viaEngineWithThreadMatrix(source, destination, &yuvToRgbMatrix);
}

int32_t rgbToYuvViaEngine(FrameDesc* source, FrameDesc* destination) {
    return viaEngineWithThreadMatrix(source, destination, &rgbToYuvMatrix);
}

}  // namespace tlx

extern "C" int32_t TlxConvertRvo(const PictureView*, const PictureView*, const double[4][4],
                                 const double[2][4], int32_t) {
    return E_NOTIMPL;
}
