// A caller allocator that records what the pixel buffers ask of it. Public
// headers only, so host-side tests can use it as well.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tlxconv_picture.h"

struct AllocatorRecorder {
    struct Call {
        uint32_t size;
        uint32_t addressAlignment;
        uint32_t pitchAlignment;
    };
    std::vector<Call> calls;
    std::atomic<int> frees{0};
    bool fail = false;

    static void* allocate(void* context, uint32_t size, uint32_t addressAlignment,
                          uint32_t pitchAlignment) {
        auto* self = static_cast<AllocatorRecorder*>(context);
        self->calls.push_back({size, addressAlignment, pitchAlignment});
        return self->fail ? nullptr : std::malloc(size != 0 ? size : 1);
    }
    // Safe to call from several threads at once (the count is atomic).
    static void release(void* context, void* block) {
        auto* self = static_cast<AllocatorRecorder*>(context);
        std::free(block);
        self->frees.fetch_add(1);
    }
};

// The template form every table uses: sample size given, aspect 1.0.
inline PictureFormat makeTemplate(int32_t width, int32_t height, int32_t model, int32_t sampling,
                                  int32_t order, int32_t planar, int32_t sampleSize = kSample8,
                                  int32_t fieldOrder = 0, int32_t bottomUp = 0) {
    return PictureFormat(width, height, model, sampling, order, planar, fieldOrder, 0, bottomUp,
                         sampleSize, 1.0f, 0);
}
