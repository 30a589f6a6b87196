// The floating-point road (ConversionPath 3): Rgb32 into packed YUVA alone,
// in single precision on SSE. No pair list and no table: the checks, the
// transform in use (the caller's matrix and offsets where given, each
// independently, else the pair's defaults), and the one kernel.
#include "cpu/cpu_info.h"
#include "engine/colour_matrix.h"
#include "engine/engine_format.h"
#include "engine/roads.h"
#include "kernels/simd/rgb32_yuva32_sse.h"

namespace tlx {

int32_t runSseFloatRoad(EngineContext& c) {
    if (c.srcPlanes[0] == nullptr || c.dstPlanes[0] == nullptr) return kEngineMissingPlane;
    if (((c.srcPitches[0] | c.dstPitches[0]) & 3) != 0) return kEngineBadPitch;
    if (c.width < 0 || c.lines < 0) return kEngineNegativeWidth;
    // The kernel converts nothing else, whatever matrix the caller gave.
    if (c.srcFormat != kFmtRgb32 || c.dstFormat != kFmtYuva32) return kEngineUnsupportedPair;
    if (!engineCpuInfo().hasSse()) return kEngineBadSetting;

    ColourMatrix m = {};
    ColourOffsets o = {};
    buildMatrixForFormats(m, o, kFmtRgb32, kFmtYuva32);
    kernRgb32ToYuva32Sse(c.srcPlanes[0], c.dstPlanes[0], c.width, c.lines, c.srcPitches[0],
                         c.dstPitches[0], c.hasUserMatrix != 0 ? c.matrix : m,
                         c.hasUserOffsets != 0 ? c.offsets : o);
    return kEngineDone;
}

}  // namespace tlx
