// Harness for pixel-kernel tests (scalar and SIMD).
//
// Seeds
//   baseSeed()            the run's seed: TLX_TEST_SEED (decimal or 0x-hex) or drawn
//                         from the clock; printed once to stderr.
//   Rng::forTest()        a generator seeded from the base seed and the running
//                         test's full name, so one test replays alone:
//                           TLX_TEST_SEED=<seed> test_kernels --gtest_filter=<name>
//   rng.describe()        "seed ..." text for SCOPED_TRACE.
//
// Pictures
//   Image                 rowBytes x lines bytes without padding; what oracles read
//                         and write.
//   PlaneGeometry             one plane: bytes per line, lines, the unit its pitch and
//                         origin must be a multiple of (4 for layouts of 32-bit
//                         units), or an alias of an earlier slot (the one chroma
//                         plane of Block422 behind slots 1 and 2).
//   Placement             how planes lie in memory: bottom-up (negative pitch), which
//                         end sits against a PROT_NONE guard page (End: one byte past
//                         the last byte in memory faults; Start: one byte before the
//                         first), the origin's offset from a page boundary (Start),
//                         the guard gap between lines.
//   GuardedPlane          one mmap'd plane with guard pages on both sides; every
//                         byte that is not a picture byte holds a random pattern,
//                         checked by intact().
//   TestPicture           a named set of up to four GuardedPlanes by slot (Y, Cb,
//                         Cr, alpha) with the plane and pitch arrays a kernel
//                         takes; randomize(), images(), load(), intact(),
//                         matches(expected images).
//   kernelCases()         widths 0..maxWidth by line counts 0..maxLines, each with
//                         its own placement (bottom-up, anchor, offsets varied).
//
// Processor state (support/processor_state.h)
//   captureCpuState()     x87 control word and register tags and MXCSR.
//   cpuStateClean(before) no x87 register in use (no MMX state left behind) and
//                         the control words unchanged.
//   checkedCall(fn, pictures...)  runs fn, then checks processor state and guards.
//
// Driving a kernel
//   forEachCase(rng, body)  body(KernelCase) for every case of kernelCases(), with
//                         the case in the failure trace; stops at the first failure.
//   forEachKernelCase(body)  the same with Rng::forTest(), its seed in the trace:
//                         body(KernelCase, Rng&).
//   checkKernel(case, rng, sourceSlots, destinationSlots, oracle, call)
//                         builds both pictures (random contents, the destination's
//                         first plane anchored at the other end), lets
//                         oracle(sourceImages, expectedImages) edit a copy of the
//                         destination, runs call(source, destination) under
//                         checkedCall, then requires the destination to equal the
//                         expectation byte for byte and the source to be unchanged.
//                         A kernel working in place takes the destination for both.
//
// Exhaustive sweeps (every colour and alpha pair, and the like) go under
// #ifdef TLX_EXHAUSTIVE_TESTS, which the support library defines except in
// the sanitizer build.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "support/processor_state.h"

namespace tlx::test {

// ---------------------------------------------------------------------------
uint64_t baseSeed();

class Rng {
public:
    explicit Rng(uint64_t seed) : seed_(seed), state_(seed) {}
    static Rng forTest();

    uint64_t seed() const { return seed_; }
    std::string describe() const;

    uint64_t next64();
    uint32_t next() { return uint32_t(next64() >> 32); }
    uint8_t byte() { return uint8_t(next() >> 24); }
    // 0 .. n - 1 (n > 0).
    uint32_t below(uint32_t n) { return uint32_t((uint64_t(next()) * n) >> 32); }
    bool coin() { return (next() & 0x80000000u) != 0; }
    void fill(uint8_t* p, size_t n);

private:
    uint64_t seed_;
    uint64_t state_;
};

// ---------------------------------------------------------------------------
struct Image {
    int32_t rowBytes = 0;
    int32_t lines = 0;
    std::vector<uint8_t> bytes;

    Image() = default;
    Image(int32_t rowBytes, int32_t lines, uint8_t fill = 0)
        : rowBytes(rowBytes), lines(lines), bytes(size_t(rowBytes) * size_t(lines), fill) {}
    uint8_t& at(int32_t x, int32_t y) { return bytes[size_t(y) * rowBytes + x]; }
    uint8_t at(int32_t x, int32_t y) const { return bytes[size_t(y) * rowBytes + x]; }
    // Little-endian 32-bit unit u of line y (bytes 4u .. 4u + 3).
    uint32_t unit(int32_t u, int32_t y) const;
    void setUnit(int32_t u, int32_t y, uint32_t v);
};

// ---------------------------------------------------------------------------
enum class Anchor { End, Start };

struct Placement {
    bool bottomUp = false;
    Anchor anchor = Anchor::End;
    uint32_t misalign = 0;  // Start only: origin offset from the page boundary
    int32_t gap = 16;       // guard bytes between consecutive lines
};

struct PlaneGeometry {
    int32_t rowBytes = -1;  // -1: empty slot
    int32_t lines = 0;
    int32_t unit = 1;      // pitch, gap and origin offset are multiples of this
    int32_t aliasOf = -1;  // the slot whose plane this slot designates

    static PlaneGeometry none() { return {}; }
    static PlaneGeometry bytes(int32_t rowBytes, int32_t lines) { return {rowBytes, lines, 1, -1}; }
    static PlaneGeometry units(int32_t count, int32_t lines) { return {4 * count, lines, 4, -1}; }
    static PlaneGeometry alias(int32_t slot) { return {-1, 0, 1, slot}; }
};

class GuardedPlane {
public:
    GuardedPlane(int32_t rowBytes, int32_t lines, int32_t unit, const Placement& placement,
                 Rng& rng);
    ~GuardedPlane();
    GuardedPlane(const GuardedPlane&) = delete;
    GuardedPlane& operator=(const GuardedPlane&) = delete;

    uint8_t* origin() const { return origin_; }
    int32_t pitch() const { return pitch_; }
    int32_t rowBytes() const { return rowBytes_; }
    int32_t lines() const { return lines_; }
    uint8_t* line(int32_t y) const { return origin_ + ptrdiff_t(y) * pitch_; }

    Image image() const;
    void load(const Image& image);
    void randomize(Rng& rng);
    // Every byte of the mapping outside the picture still holds its pattern.
    ::testing::AssertionResult intact(const char* name) const;
    // Planes made and not yet unmapped.
    static size_t live();

private:
    bool isPictureByte(size_t offset) const;

    int32_t rowBytes_;
    int32_t lines_;
    int32_t pitch_ = 0;
    uint8_t* mapping_ = nullptr;
    size_t mappingBytes_ = 0;
    uint8_t* data_ = nullptr;  // first byte after the front guard page
    size_t dataBytes_ = 0;
    uint8_t* spanStart_ = nullptr;  // lowest picture line in memory
    int32_t stride_ = 0;            // |pitch|
    uint8_t* origin_ = nullptr;
    std::vector<uint8_t> pattern_;
};

class TestPicture {
public:
    // A plane that cannot be made throws; the planes made before it are
    // freed.
    TestPicture(const char* name, const std::vector<PlaneGeometry>& slots,
                const Placement& placement, Rng& rng);
    ~TestPicture();
    TestPicture(const TestPicture&) = delete;
    TestPicture& operator=(const TestPicture&) = delete;

    uint8_t* plane(int slot) const { return planes_[slot]; }
    int32_t pitch(int slot) const { return pitches_[slot]; }
    uint8_t* const* planes() const { return planes_; }
    const int32_t* pitches() const { return pitches_; }
    // The array shapes the kernels take for a planar side.
    const uint8_t* const* srcPlanes() const { return const_cast<const uint8_t* const*>(planes_); }

    void randomize(Rng& rng);
    std::array<Image, 4> images() const;
    void load(int slot, const Image& image);
    ::testing::AssertionResult intact() const;
    // Every byte of every plane within below / above of the expected one.
    ::testing::AssertionResult matches(const std::array<Image, 4>& expected, int below = 0,
                                       int above = 0) const;

private:
    std::string name_;
    std::unique_ptr<GuardedPlane> owned_[4];
    int32_t alias_[4] = {-1, -1, -1, -1};
    uint8_t* planes_[4] = {};
    int32_t pitches_[4] = {};
};

::testing::AssertionResult sameImage(const Image& expected, const Image& actual,
                                     const std::string& name, int below = 0, int above = 0);

// ---------------------------------------------------------------------------
struct KernelCase {
    int32_t width;
    int32_t lines;
    Placement placement;
    std::string describe() const;
};

std::vector<KernelCase> kernelCases(Rng& rng, int32_t maxWidth = 70, int32_t maxLines = 5);

// ---------------------------------------------------------------------------
template <class Fn>
::testing::AssertionResult checkedCall(Fn&& fn,
                                       std::initializer_list<const TestPicture*> pictures) {
    const CpuState before = captureCpuState();
    fn();
    ::testing::AssertionResult state = cpuStateClean(before);
    if (!state) return state;
    for (const TestPicture* p : pictures) {
        ::testing::AssertionResult r = p->intact();
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
template <class Body>
void forEachCase(Rng& rng, Body&& body, int32_t maxWidth = 70, int32_t maxLines = 5) {
    for (const KernelCase& c : kernelCases(rng, maxWidth, maxLines)) {
        SCOPED_TRACE(c.describe());
        body(c);
        if (::testing::Test::HasFailure()) return;
    }
}

// forEachCase under the running test's own generator, its seed in the trace:
// body(case, rng) for every case.
template <class Body>
void forEachKernelCase(Body&& body, int32_t maxWidth = 70, int32_t maxLines = 5) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    forEachCase(
        rng, [&](const KernelCase& c) { body(c, rng); }, maxWidth, maxLines);
}

inline Placement otherEnd(Placement p) {
    p.anchor = p.anchor == Anchor::End ? Anchor::Start : Anchor::End;
    return p;
}

template <class Oracle, class Call>
void checkKernel(const KernelCase& c, Rng& rng, const std::vector<PlaneGeometry>& sourceSlots,
                 const std::vector<PlaneGeometry>& destinationSlots, Oracle&& oracle, Call&& call) {
    TestPicture src("source", sourceSlots, c.placement, rng);
    TestPicture dst("destination", destinationSlots, otherEnd(c.placement), rng);
    src.randomize(rng);
    dst.randomize(rng);
    const std::array<Image, 4> in = src.images();
    std::array<Image, 4> expected = dst.images();
    oracle(in, expected);
    ASSERT_TRUE(checkedCall([&] { call(src, dst); }, {&src, &dst}));
    EXPECT_TRUE(dst.matches(expected));
    EXPECT_TRUE(src.matches(in));
}

}  // namespace tlx::test
