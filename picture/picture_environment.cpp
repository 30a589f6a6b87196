// The process-wide facts behind the inline picture code, as the library
// compiles it: the detected processor records and the dormant start-offset
// rotation. A host's copy of the same code answers these itself.
#include "picture/picture.h"

#include "cpu/cpu_info.h"

namespace tlx {
namespace {

// Constant-initialised; reached only through atomic operations.
bool g_rotationEnabled = false;
uint32_t g_rotationCounter = 1024;

}  // namespace

int32_t pictureConstructorCpuClass() { return pictureCpuInfo().getCpuClass(); }
int32_t pixelBufferCpuClass() { return bufferCpuInfo().getCpuClass(); }

bool pixelBufferRotationEnabled() { return __atomic_load_n(&g_rotationEnabled, __ATOMIC_RELAXED); }

uint32_t nextRotatedStartAlignment(uint32_t startAlignment) {
    // Buffers may be made on several threads at once: advance the counter
    // atomically, one rotation step per buffer.
    uint32_t counter = __atomic_load_n(&g_rotationCounter, __ATOMIC_RELAXED);
    for (;;) {
        uint32_t next = counter;
        uint32_t rotated = rotateStartAlignment(&next, startAlignment);
        if (next == counter ||
            __atomic_compare_exchange_n(&g_rotationCounter, &counter, next, false, __ATOMIC_RELAXED,
                                        __ATOMIC_RELAXED))
            return rotated;
    }
}

void setPixelBufferRotationForTests(bool enabled) {
    __atomic_store_n(&g_rotationEnabled, enabled, __ATOMIC_RELAXED);
}

void resetPixelBufferRotationCounterForTests() {
    __atomic_store_n(&g_rotationCounter, 1024u, __ATOMIC_RELAXED);
}

}  // namespace tlx
