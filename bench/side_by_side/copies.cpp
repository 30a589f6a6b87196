#include <emmintrin.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "side_by_side.h"

namespace tlx::bench {

MappedBytes::MappedBytes(size_t n) : size_((n + 4095) / 4096 * 4096) {
    void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        std::fprintf(stderr, "no memory for a frame of %zu bytes\n", n);
        std::exit(3);
    }
    data_ = static_cast<uint8_t*>(p);
    // Every page written once now: a destination's first touch would
    // otherwise fault its pages in inside the timed calls, and the cold ring
    // is touched for the first time by the first rounds.
    std::memset(data_, 0, size_);
}

MappedBytes::~MappedBytes() {
    if (data_ != nullptr) munmap(data_, size_);
}

MappedBytes::MappedBytes(MappedBytes&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

// The block's mapping is kept in a page of its own in front of it.
void* mapPictureBlock(void*, uint32_t size, uint32_t, uint32_t) {
    auto* bytes = new MappedBytes(size_t(size) + 4096);
    std::memcpy(bytes->get(), &bytes, sizeof bytes);
    return bytes->get() + 4096;
}

void unmapPictureBlock(void*, void* block) {
    MappedBytes* bytes = nullptr;
    std::memcpy(&bytes, static_cast<uint8_t*>(block) - 4096, sizeof bytes);
    delete bytes;
}

void copyBytes(uint8_t* to, const uint8_t* from, size_t n) { std::memcpy(to, from, n); }

// Whole cache lines with streaming stores (the buffers are 64-byte aligned),
// the rest with memcpy; the fence makes the stores visible before the next
// batch, as a converter that streams must.
__attribute__((target("sse2"))) void streamBytes(uint8_t* to, const uint8_t* from, size_t n) {
    const size_t lines = n / 64;
    for (size_t i = 0; i < lines; ++i) {
        const __m128i* s = reinterpret_cast<const __m128i*>(from + 64 * i);
        __m128i* d = reinterpret_cast<__m128i*>(to + 64 * i);
        const __m128i a = _mm_load_si128(s), b = _mm_load_si128(s + 1), c = _mm_load_si128(s + 2),
                      e = _mm_load_si128(s + 3);
        _mm_stream_si128(d, a);
        _mm_stream_si128(d + 1, b);
        _mm_stream_si128(d + 2, c);
        _mm_stream_si128(d + 3, e);
    }
    _mm_sfence();
    std::memcpy(to + 64 * lines, from + 64 * lines, n - 64 * lines);
}

}  // namespace tlx::bench
