#include "support/processor_state.h"

namespace tlx::test {

bool x87StackEmpty() {
    // FXSAVE leaves the state untouched (FNSTENV would mask exceptions); its
    // byte 4 holds one valid bit per x87 register.
    alignas(16) unsigned char area[512] = {};
    __asm__ volatile("fxsave %0" : "=m"(area));
    return area[4] == 0;
}

uint32_t currentMxcsr() {
    uint32_t value = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(value));
    return value;
}

__attribute__((target("mmx"))) void dirtyMmxState() {
    __asm__ volatile("pxor %%mm0, %%mm0" ::: "mm0");
}

}  // namespace tlx::test
