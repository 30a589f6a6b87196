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

#include "support/guarded_pages.h"

namespace tlx::fuzz {

using GuardSide = testing::GuardEnd;

class GuardedBlock : public testing::GuardedPages {
public:
    GuardedBlock(size_t bytes, uint32_t seed, GuardSide side);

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
    std::vector<uint8_t> reference_;
    std::vector<uint8_t> allowed_;
};

// Blocks larger than this are not made: the case is skipped.
inline constexpr size_t kMaxBlockBytes = size_t(4) << 20;

}  // namespace tlx::fuzz
