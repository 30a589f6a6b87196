/*
 * Takes a snapshot of the x87, MMX and SSE control state with one FXSAVE and compares snapshots
 * taken around a call. The single-value queries read from the same snapshot.
 */
#include "support/processor_state.h"

#include <cstdio>
#include <string>

namespace tlx::test {

namespace {

std::string hex(uint32_t v, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, v);
    return text;
}

}  // namespace

CpuState captureCpuState() {
    // Bytes 0-1 the control word, byte 4 the abridged tags, 24-27 MXCSR.
    alignas(16) unsigned char area[512] = {};
    // FXSAVE writes 512 bytes and faults if its operand is not 16-byte aligned.
    __asm__ volatile("fxsave %0" : "=m"(area));
    CpuState s;
    s.fpuControl = uint16_t(area[0] | area[1] << 8);
    s.x87Tags = area[4];
    s.mxcsr = uint32_t(area[24]) | uint32_t(area[25]) << 8 | uint32_t(area[26]) << 16 |
              uint32_t(area[27]) << 24;
    return s;
}

::testing::AssertionResult cpuStateClean(const CpuState& before) {
    const CpuState after = captureCpuState();
    // Tested against zero, not against the earlier snapshot, so registers already in use before
    // the call fail too.
    if (after.x87Tags != 0)
        return ::testing::AssertionFailure()
               << "x87 registers in use after the call (tags " << hex(after.x87Tags, 2)
               << "): MMX state left without emms";
    if (after.fpuControl != before.fpuControl)
        return ::testing::AssertionFailure()
               << "x87 control word changed: " << hex(before.fpuControl, 4) << " -> "
               << hex(after.fpuControl, 4);
    // The mask drops the six exception flags: 0x1F80 and 0x1FA0 count as equal, 0x1F80 and 0x9F80
    // do not.
    if ((after.mxcsr & ~0x3Fu) != (before.mxcsr & ~0x3Fu))
        return ::testing::AssertionFailure()
               << "MXCSR changed: " << hex(before.mxcsr, 8) << " -> " << hex(after.mxcsr, 8);
    return ::testing::AssertionSuccess();
}

bool x87StackEmpty() { return captureCpuState().x87Tags == 0; }

uint32_t currentMxcsr() { return captureCpuState().mxcsr; }

__attribute__((target("mmx"))) void dirtyMmxState() {
    // An MMX instruction other than emms marks all eight x87 registers as in use.
    __asm__ volatile("pxor %%mm0, %%mm0" ::: "mm0");
}

}  // namespace tlx::test
