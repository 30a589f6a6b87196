// The classic converters' way into the general engine, switched off for one
// scope: a test then sees a converter's own code, or its answer when the
// engine declines.
#pragma once

#include "classic/engine_bridge.h"

namespace tlx::test {

class WithoutEngine {
public:
    WithoutEngine() { setEngineBridgeEnabledForTests(false); }
    ~WithoutEngine() { setEngineBridgeEnabledForTests(true); }
    WithoutEngine(const WithoutEngine&) = delete;
    WithoutEngine& operator=(const WithoutEngine&) = delete;
};

}  // namespace tlx::test
