#include "fuzz/guarded_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "fuzz/fuzz_input.h"

namespace tlx::fuzz {

GuardedBlock::GuardedBlock(size_t bytes, uint32_t seed, GuardSide side) : size_(bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t dataPages = bytes == 0 ? 1 : (bytes + page - 1) / page;
    mappingBytes_ = (dataPages + 2) * page;
    void* m = mmap(nullptr, mappingBytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) fail("mmap of %zu bytes failed", mappingBytes_);
    mapping_ = static_cast<uint8_t*>(m);
    pages_ = mapping_ + page;
    pageBytes_ = dataPages * page;
    if (mprotect(pages_, pageBytes_, PROT_READ | PROT_WRITE) != 0) fail("mprotect failed");
    data_ = side == GuardSide::kAfter ? pages_ + pageBytes_ - bytes : pages_;
    uint32_t state = seed * 2654435761u + 0x9E3779B9u;
    for (size_t i = 0; i < pageBytes_; ++i) {
        state = state * 1664525u + 1013904223u;
        pages_[i] = uint8_t(state >> 24);
    }
    allowed_.assign(pageBytes_, 0);
    snapshot();
}

GuardedBlock::~GuardedBlock() {
    if (mapping_ != nullptr) munmap(mapping_, mappingBytes_);
}

void GuardedBlock::setReadOnly(bool readOnly) {
    if (mprotect(pages_, pageBytes_, readOnly ? PROT_READ : PROT_READ | PROT_WRITE) != 0)
        fail("mprotect failed");
}

void GuardedBlock::allow(const uint8_t* p, size_t n) {
    if (n == 0) return;
    if (p < data_ || p + n > data_ + size_)
        fail("harness: allowed bytes %td..+%zu lie outside a block of %zu", p - data_, n, size_);
    std::memset(allowed_.data() + (p - pages_), 1, n);
}

void GuardedBlock::allowNothing() { std::memset(allowed_.data(), 0, allowed_.size()); }

void GuardedBlock::snapshot() { reference_.assign(pages_, pages_ + pageBytes_); }

bool GuardedBlock::forbiddenChange(int64_t* offset) const {
    for (size_t i = 0; i < pageBytes_; ++i) {
        if (i % 64 == 0 && i + 64 <= pageBytes_ &&
            std::memcmp(pages_ + i, reference_.data() + i, 64) == 0) {
            i += 63;
            continue;
        }
        if (pages_[i] != reference_[i] && allowed_[i] == 0) {
            *offset = int64_t(pages_ + i - data_);
            return true;
        }
    }
    return false;
}

void GuardedBlock::check(const char* what) const {
    int64_t at;
    if (!forbiddenChange(&at)) return;
    if (at < 0 || at >= int64_t(size_))
        fail("%s wrote %lld bytes %s a block of %zu bytes", what,
             (long long)(at < 0 ? -at : at - int64_t(size_) + 1), at < 0 ? "before" : "past",
             size_);
    fail("%s changed byte %lld of a block of %zu bytes, which it may not write", what,
         (long long)at, size_);
}

}  // namespace tlx::fuzz
