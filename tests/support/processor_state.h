// The processor state that library code must hand back as it found it: the
// x87 control word, the x87 register tags (all empty after MMX code, which
// ends with emms) and MXCSR. One reading, by FXSAVE, which changes nothing
// of what it saves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

namespace tlx::test {

struct CpuState {
    uint16_t fpuControl;
    uint8_t x87Tags;  // one bit per x87 register in use (FXSAVE's abridged tag byte)
    uint32_t mxcsr;
};

CpuState captureCpuState();

// The x87 registers are all empty (no MMX state left behind), and the x87
// control word and MXCSR's masks, rounding and flush modes are as they were
// before; MXCSR's exception flags are sticky results of any arithmetic and
// not compared.
::testing::AssertionResult cpuStateClean(const CpuState& before);

// True when every x87 register is tagged empty.
bool x87StackEmpty();
uint32_t currentMxcsr();
// Runs an MMX instruction and leaves the state dirty on purpose, so a test
// can see that the code under test empties it.
void dirtyMmxState();

}  // namespace tlx::test
