// A block of exactly the bytes asked for, in a mapping of its own between two
// inaccessible (PROT_NONE) pages: its last byte against the page after it, or
// its first byte right after the page before it, so any access past the block
// faults at once. The accessible pages around it are filled with a pattern
// from the seed. Used by the gtest reproducers and by the fuzz targets (no
// gtest here).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace tlx::testing {

enum class GuardEnd {
    kAfter,   // the block's last byte lies against the guard page after it
    kBefore,  // its first byte follows the guard page before it
};

class GuardedPages {
public:
    GuardedPages(size_t bytes, uint32_t seed, GuardEnd end = GuardEnd::kAfter) : size_(bytes) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t dataPages = bytes == 0 ? 1 : (bytes + page - 1) / page;
        mappingBytes_ = (dataPages + 2) * page;
        void* m = mmap(nullptr, mappingBytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) throw std::runtime_error("mmap of a guarded block failed");
        mapping_ = static_cast<uint8_t*>(m);
        pages_ = mapping_ + page;
        pageBytes_ = dataPages * page;
        if (mprotect(pages_, pageBytes_, PROT_READ | PROT_WRITE) != 0) {
            munmap(mapping_, mappingBytes_);
            throw std::runtime_error("mprotect of a guarded block failed");
        }
        data_ = end == GuardEnd::kAfter ? pages_ + pageBytes_ - bytes : pages_;
        uint32_t state = seed * 2654435761u + 12345u;
        for (size_t i = 0; i < pageBytes_; ++i) {
            state = state * 1664525u + 1013904223u;
            pages_[i] = static_cast<uint8_t>(state >> 24);
        }
    }
    ~GuardedPages() { munmap(mapping_, mappingBytes_); }
    GuardedPages(const GuardedPages&) = delete;
    GuardedPages& operator=(const GuardedPages&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // The accessible pages that hold the block; the bytes of them outside
    // the block belong to no frame either.
    uint8_t* pages() const { return pages_; }
    size_t pageBytes() const { return pageBytes_; }
    bool holds(const uint8_t* p) const { return p >= pages_ && p < pages_ + pageBytes_; }
    // False when the protection could not be changed.
    bool setReadOnly(bool readOnly) {
        return mprotect(pages_, pageBytes_, readOnly ? PROT_READ : PROT_READ | PROT_WRITE) == 0;
    }

private:
    uint8_t* mapping_ = nullptr;
    size_t mappingBytes_ = 0;
    uint8_t* pages_ = nullptr;
    size_t pageBytes_ = 0;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace tlx::testing
