/*
 * Finds writes the library had no right to make by comparing a block's pages with a copy taken
 * earlier. A mark per byte says whether it may change. snapshot() and allow() come before the call
 * under test, check() after it. Whole pages are compared, so a stray write beside the block shows
 * even where no guard page stops it.
 */
#include "fuzz/guarded_block.h"

#include <cstring>

#include "fuzz/fuzz_input.h"

namespace tlx::fuzz {

GuardedBlock::GuardedBlock(size_t bytes, uint32_t seed, GuardSide side)
    : GuardedPages(bytes, seed, side) {
    allowed_.assign(pageBytes(), 0);
    snapshot();
}

void GuardedBlock::setReadOnly(bool readOnly) {
    if (!GuardedPages::setReadOnly(readOnly)) fail("mprotect failed");
}

void GuardedBlock::allow(const uint8_t* p, size_t n) {
    if (n == 0) return;
    if (p < data() || p + n > data() + size())
        fail("harness: allowed bytes %td..+%zu lie outside a block of %zu", p - data(), n, size());
    std::memset(allowed_.data() + (p - pages()), 1, n);
}

// Marks pile up over calls of allow() and survive snapshot(), so a reused block needs this to
// start afresh.
void GuardedBlock::allowNothing() { std::memset(allowed_.data(), 0, allowed_.size()); }

void GuardedBlock::snapshot() { reference_.assign(pages(), pages() + pageBytes()); }

bool GuardedBlock::forbiddenChange(int64_t* offset) const {
    for (size_t i = 0; i < pageBytes(); ++i) {
        if (i % 64 == 0 && i + 64 <= pageBytes() &&
            std::memcmp(pages() + i, reference_.data() + i, 64) == 0) {
            // 63, as the loop's own step adds the last one.
            i += 63;
            continue;
        }
        if (pages()[i] != reference_[i] && allowed_[i] == 0) {
            *offset = int64_t(pages() + i - data());
            return true;
        }
    }
    return false;
}

void GuardedBlock::check(const char* what) const {
    int64_t at;
    if (!forbiddenChange(&at)) return;
    // For a block of 100 bytes, offset -1 reads as 1 byte before and offset 100 as 1 byte past.
    if (at < 0 || at >= int64_t(size()))
        fail("%s wrote %lld bytes %s a block of %zu bytes", what,
             (long long)(at < 0 ? -at : at - int64_t(size()) + 1), at < 0 ? "before" : "past",
             size());
    fail("%s changed byte %lld of a block of %zu bytes, which it may not write", what,
         (long long)at, size());
}

}  // namespace tlx::fuzz
