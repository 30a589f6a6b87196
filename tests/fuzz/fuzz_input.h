// Reading a fuzz input as a host's choices, and the one way a target fails.
//
// Every choice reads the next bytes; an exhausted input reads as zeros, so
// every input, however short, is a complete case, and the fuzzer's byte
// mutations map to small changes of one choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace tlx::fuzz {

// Reports a fault the library made (printed with the case) and aborts, which
// both libFuzzer and the corpus replay take as a failure.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The case being run, printed with a failure: set by the targets as they
// build it, one line of text each.
void noteCase(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clearCaseNotes();

// Whether hosts may hand over lines longer than their pitch (overlapping
// lines, or a pitch of 0): TLX_FUZZ_NARROW_PITCHES=1. Off by default: the
// library gives such frames and pictures no answer of their own yet, and
// every case would find the same.
bool narrowPitches();

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool flag() { return (byte() & 1) != 0; }
    // One time in `n` (roughly), else never: rare hostile choices.
    bool oneIn(uint32_t n) { return byte() % n == n - 1; }
    // Bytes in input order, low byte first: each read is its own statement,
    // so every compiler reads an input as the same case.
    uint16_t u16() {
        const uint16_t low = byte();
        return uint16_t(low | byte() << 8);
    }
    uint32_t u32() {
        const uint32_t low = u16();
        return low | uint32_t(u16()) << 16;
    }
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64() {
        const uint64_t low = u32();
        return low | uint64_t(u32()) << 32;
    }
    // 0 .. n-1
    uint32_t below(uint32_t n) { return n <= 256 ? byte() % n : u32() % n; }

    template <class T>
    T pick(std::initializer_list<T> values) {
        return values.begin()[below(uint32_t(values.size()))];
    }

    // A picture or frame extent: mostly small, through every tail of the
    // kernels' groups, now and then one of the values at the edges of the
    // 32-bit fields.
    int32_t extent(int32_t smallLimit);
    // A double a hostile host might hand over: simple values, values at the
    // edges of the fixed-point ranges, huge ones, NaN, infinities, or any
    // 64-bit pattern.
    double real();

    bool exhausted() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace tlx::fuzz
