// Roads whose kernels and tables have not landed yet. Each answers as a road
// without a row for the pair would: after the common checks, 4, so the
// caller falls back. A road that lands replaces its function here with its
// own file.
#include "engine/engine_format.h"
#include "engine/roads.h"

namespace tlx {
namespace {

int32_t noPairYet(const EngineContext& c) {
    if (const int32_t r = checkRoadBasics(c)) return r;
    return kEngineUnsupportedPair;
}

}  // namespace

int32_t runSseFloatRoad(EngineContext& c) { return noPairYet(c); }

}  // namespace tlx
