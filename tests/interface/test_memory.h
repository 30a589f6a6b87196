// Memory for descriptor tests: a guarded buffer for tests that write pixels,
// and a fake address for tests that only derive pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tlx::testing {

inline constexpr uint8_t kUntouched = 0xA5;

// Pointer derivations need no memory behind them.
inline uint8_t* const kFakeBase = reinterpret_cast<uint8_t*>(uintptr_t{0x10000000});

// The signed distance from `from` to `to`, on both builds.
inline int64_t bytesBetween(const uint8_t* from, const uint8_t* to) {
    const uintptr_t distance = reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from);
    return static_cast<int64_t>(static_cast<intptr_t>(distance));
}

// A byte buffer framed by guard bytes, prefilled so that every byte a test
// did not expect to be written can be checked afterwards.
class GuardedBuffer {
public:
    static constexpr size_t kGuard = 64;

    explicit GuardedBuffer(size_t size) : bytes_(size + 2 * kGuard, kUntouched), size_(size) {}

    uint8_t* data() { return bytes_.data() + kGuard; }
    const uint8_t* data() const { return bytes_.data() + kGuard; }
    size_t size() const { return size_; }

    bool guardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (bytes_[i] != kUntouched || bytes_[kGuard + size_ + i] != kUntouched) return false;
        return true;
    }

    // Bytes inside the buffer that differ from kUntouched.
    size_t writtenBytes() const {
        size_t n = 0;
        for (size_t i = 0; i < size_; ++i) n += data()[i] != kUntouched;
        return n;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t size_;
};

}  // namespace tlx::testing
