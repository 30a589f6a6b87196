// The parts of the processor state that library code must hand back as it
// found them: the x87 register tags (left all empty after MMX code) and MXCSR.
#pragma once

#include <cstdint>

namespace tlx::test {

// True when every x87 register is tagged empty (no MMX state left behind).
bool x87StackEmpty();
uint32_t currentMxcsr();
// Runs an MMX instruction and leaves the state dirty on purpose, so a test
// can see that the code under test empties it.
void dirtyMmxState();

}  // namespace tlx::test
