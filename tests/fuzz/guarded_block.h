// Memory the way a hostile host hands it over: one block of exactly the
// bytes asked for in a mapping of its own, against an inaccessible
// (PROT_NONE) page, so that any access past its end (or before its start)
// faults at once. The rest of the block's pages, and the block itself, are
// filled with a pattern; snapshot() and forbiddenChange() tell whether a call
// changed any byte of the pages that it was not allowed to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tlx::fuzz {

enum class GuardSide {
    kAfter,   // the block's last byte lies against the guard page after it
    kBefore,  // its first byte follows the guard page before it
};

class GuardedBlock {
public:
    GuardedBlock(size_t bytes, uint32_t seed, GuardSide side);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool holds(const uint8_t* p) const { return p >= pages_ && p < pages_ + pageBytes_; }

    void setReadOnly(bool readOnly);
    // Bytes [p, p + n) (inside the block) may change in the next call.
    void allow(const uint8_t* p, size_t n);
    void allowNothing();
    // The current contents become the reference.
    void snapshot();
    // The offset from data() of the first byte of the pages that changed
    // without being allowed, or false.
    bool forbiddenChange(int64_t* offset) const;
    // fail()s, naming `what`, at a byte that changed without being allowed.
    void check(const char* what) const;

private:
    uint8_t* mapping_ = nullptr;
    size_t mappingBytes_ = 0;
    uint8_t* pages_ = nullptr;
    size_t pageBytes_ = 0;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::vector<uint8_t> reference_;
    std::vector<uint8_t> allowed_;
};

// Blocks larger than this are not made: the case is skipped.
inline constexpr size_t kMaxBlockBytes = size_t(4) << 20;

}  // namespace tlx::fuzz
