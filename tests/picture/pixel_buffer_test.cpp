/*
 * Checks the buffer that holds picture memory: its sizes, alignments, reference count and release.
 * For memory of its own, the buffer works out pitch and size, obtains a block with spare bytes and
 * moves the start up to the alignment; a caller's block is taken unmoved and only described. The
 * allocator recorder logs requests and counts frees, which shows when the callbacks run and when
 * they must not. The last tests cover start rotation, which depends on process-wide switches and a
 * shared counter that have to be put back afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cpu/cpu_info.h"
#include "picture/picture.h"
#include "tests/picture/allocator_recorder.h"

namespace {

uintptr_t addressOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// The effective alignments claim only what holds: both powers of two or the
// requested value, dividing the start (and the pitch).
void expectAlignmentsHold(const PixelBuffer& b) {
    // A null start is address 0, which divides by everything, so without this check the remainders
    // below would pass for an empty buffer.
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(addressOf(b.data) % b.addressAlignment, 0u);
    // The start has to meet the pitch alignment too: with the pitch a multiple of it as well,
    // every row start then lies on that boundary.
    EXPECT_EQ(addressOf(b.data) % b.pitchAlignment, 0u);
    EXPECT_EQ(b.pitch % b.pitchAlignment, 0u);
}

// An empty buffer reports alignments of 1 rather than 0, so taking a remainder by them stays
// valid.
void expectEmpty(const PixelBuffer& b) {
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.rawBlock, nullptr);
    EXPECT_EQ(b.imageSize, 0u);
    EXPECT_EQ(b.allocationSize, 0u);
    EXPECT_EQ(b.pitch, 0u);
    EXPECT_EQ(b.rows, 0u);
    EXPECT_EQ(b.addressAlignment, 1u);
    EXPECT_EQ(b.pitchAlignment, 1u);
    EXPECT_EQ(b.ownsMemory, 0);
    EXPECT_EQ(b.freeFn, nullptr);
    EXPECT_EQ(b.freeContext, nullptr);
}

// The pitch is the row size raised to the pitch alignment, and the image is pitch times rows. The
// allocation is the image raised to the address alignment, plus that alignment less 1. For {16, 8,
// 10, 3} the pitch is 16, the image 48 and the allocation 48 + 15 = 63. The image itself is
// reported unraised, as the 14 beside an allocation of 17 shows.
TEST(BufferSizes, Table) {
    struct Case {
        uint32_t addressAlignment, pitchAlignment;
        uint64_t rowBytes, rows;
        uint64_t allocation, image, pitch;
    } cases[] = {
        {16, 8, 10, 3, 63, 48, 16},
        {1, 1, 10, 1, 10, 10, 10},
        {64, 32, 1920 * 4, 1080, 8294400 + 63, 8294400, 7680},
        {3, 1, 7, 2, 17, 14, 7},     // 14 raised to 15, plus 2
        {1, 24, 10, 2, 48, 48, 24},  // alignments need not be powers of two
        {16, 16, 0, 5, 15, 0, 0},
        // 64-bit: nothing wraps; past 64 bits the sizes saturate.
        {1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFE00000001ull, 0xFFFFFFFE00000001ull, 0xFFFFFFFFu},
        {1, 0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFFFFFFu, tlx::kSizeOverflow, tlx::kSizeOverflow,
         0x1FFFFFFFCull},
    };
    for (const Case& c : cases) {
        uint64_t image = 0, pitch = 0;
        uint64_t allocation = tlx::computeBufferSizes(c.addressAlignment, c.pitchAlignment,
                                                      c.rowBytes, c.rows, &image, &pitch);
        EXPECT_EQ(allocation, c.allocation) << c.rowBytes << "x" << c.rows;
        EXPECT_EQ(image, c.image) << c.rowBytes << "x" << c.rows;
        EXPECT_EQ(pitch, c.pitch) << c.rowBytes << "x" << c.rows;
    }
}

TEST(PixelBuffer, OwnMemoryTable) {
    struct Case {
        uint32_t rowBytes, rows, addressAlignment, pitchAlignment;
        uint32_t pitch, image, allocation, wantAddress, wantPitch;
    } cases[] = {
        {10, 3, 16, 8, 16, 48, 63, 16, 8},
        {10, 3, 0, 0, 10, 30, 30, 1, 1},  // 0 means 1
        {720, 576, 32, 32, 736, 736 * 576, 736 * 576 + 31, 32, 32},
        {100, 1, 64, 64, 0, 128, 128 + 63, 64, 64},  // one row: pitch reads 0
        {0, 4, 16, 16, 0, 0, 15, 16, 16},
        {7, 2, 24, 12, 12, 24, 24 + 23, 24, 12},
    };
    for (const Case& c : cases) {
        PixelBuffer b(c.rowBytes, c.rows, c.addressAlignment, c.pitchAlignment);
        SCOPED_TRACE(testing::Message() << c.rowBytes << "x" << c.rows << " a" << c.addressAlignment
                                        << " p" << c.pitchAlignment);
        // The count starts at 0, not 1: constructing a buffer takes no reference.
        EXPECT_EQ(b.refCount, 0);
        EXPECT_EQ(b.ownsMemory, 1);
        EXPECT_EQ(b.pitch, c.pitch);
        EXPECT_EQ(b.imageSize, c.image);
        EXPECT_EQ(b.allocationSize, c.allocation);
        EXPECT_EQ(b.rows, c.rows);
        // The first multiple of the alignment at or after the block.
        uintptr_t raw = addressOf(b.rawBlock), a = c.addressAlignment ? c.addressAlignment : 1;
        // With a block at 1001 and alignment 16, (1001 + 15) / 16 is 63 in whole numbers, so the
        // start is 1008.
        EXPECT_EQ(addressOf(b.data), (raw + a - 1) / a * a);
        // Moving the start costs at most the alignment less 1, which is the slack in the
        // allocation, so the image still ends inside the block.
        EXPECT_LE(addressOf(b.data) + b.imageSize, raw + b.allocationSize);
        // The block may happen to lie on a higher boundary than asked for, so the effective
        // alignments have a lower bound here and no exact value.
        EXPECT_GE(b.addressAlignment, c.wantAddress);
        EXPECT_GE(b.pitchAlignment, c.wantPitch);
        expectAlignmentsHold(b);
    }
}

TEST(PixelBuffer, OneRowForms) {
    // The one-row form takes a size and an address alignment, and its pitch alignment is 1. The 10
    // bytes are raised to 16 in the allocation, but imageSize stays 10.
    PixelBuffer own(10u, 16u);
    EXPECT_EQ(own.pitch, 0u);
    EXPECT_EQ(own.imageSize, 10u);
    EXPECT_EQ(own.rows, 1u);
    EXPECT_EQ(own.allocationSize, 16u + 15u);
    uint8_t block[32];
    PixelBuffer caller(block, 10u, 1u);
    EXPECT_EQ(caller.data, block);
    EXPECT_EQ(caller.imageSize, 10u);
    AllocatorRecorder recorder;
    {
        PixelBuffer viaAllocator(&recorder, &AllocatorRecorder::allocate,
                                 &AllocatorRecorder::release, 10u, 8u);
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0].size, 16u + 7u);
        EXPECT_EQ(recorder.calls[0].pitchAlignment, 1u);
        EXPECT_EQ(viaAllocator.imageSize, 10u);
    }
    // Leaving the scope runs the destructor, which frees the block once even though no reference
    // was ever counted.
    EXPECT_EQ(recorder.frees.load(), 1);
}

TEST(PixelBuffer, EmptyWhenItCannotBeSetUp) {
    uint8_t block[64];
    AllocatorRecorder recorder;
    // The address alignment must be a multiple of the pitch alignment.
    expectEmpty(PixelBuffer(10, 3, 8, 16));
    expectEmpty(PixelBuffer(block, 10, 3, 8, 16));
    expectEmpty(PixelBuffer(&recorder, &AllocatorRecorder::allocate, &AllocatorRecorder::release,
                            10, 3, 8, 16));
    // An incomplete allocator triple.
    expectEmpty(PixelBuffer(nullptr, &AllocatorRecorder::allocate, &AllocatorRecorder::release, 10,
                            3, 1, 1));
    expectEmpty(PixelBuffer(&recorder, nullptr, &AllocatorRecorder::release, 10, 3, 1, 1));
    expectEmpty(PixelBuffer(&recorder, &AllocatorRecorder::allocate, nullptr, 10, 3, 1, 1));
    // The bad alignments and incomplete triples have to be refused before the allocator is asked
    // for memory, so the recorder has seen no call yet.
    EXPECT_TRUE(recorder.calls.empty());
    // A failed allocation: empty, and the free callback is forgotten.
    recorder.fail = true;
    expectEmpty(PixelBuffer(&recorder, &AllocatorRecorder::allocate, &AllocatorRecorder::release,
                            10, 3, 1, 1));
    // The allocator was asked once and gave nothing, so there is no block for the free callback to
    // receive.
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.frees.load(), 0);
}

TEST(PixelBuffer, SizesBeyondTheInterfaceRangeLeaveItEmpty) {
    // 2^32 bytes would wrap a 32-bit product to 0.
    expectEmpty(PixelBuffer(0x40000000u, 4u, 1u, 1u));
    expectEmpty(PixelBuffer(0x10000u, 0x10000u, 1u, 1u));
    // The alignment slack pushes 2^31 - 1 bytes past the limit.
    expectEmpty(PixelBuffer(0x7FFFFFFFu, 1u, 2u, 1u));
    // This product is 0xFFFFFFFE00000001, which still fits in 64 bits, so the buffer has to be
    // refused for its range and not because the size saturated.
    expectEmpty(PixelBuffer(0xFFFFFFFFu, 0xFFFFFFFFu, 1u, 1u));
    // A caller's block is not described beyond the limit either.
    uint8_t block[16];
    expectEmpty(PixelBuffer(block, 0x10000u, 0x10000u, 1u, 1u));
}

TEST(PixelBuffer, CallerBlockIsUsedAsItIs) {
    // The fixed 64-byte boundary makes the alignment at an offset predictable: block + 8 is a
    // multiple of 8 but not of 16. With a pitch of 20, the largest power of two that divides both
    // is 4.
    alignas(64) uint8_t block[256] = {};
    struct Case {
        size_t offset;
        uint32_t rowBytes, rows, addressAlignment, pitchAlignment;
        uint32_t wantAddress, wantPitch;
    } cases[] = {
        {0, 64, 3, 64, 64, 64, 64},
        {3, 10, 3, 16, 8, 1, 1},    // neither entered further on nor re-pitched
        {8, 20, 3, 16, 16, 8, 4},   // real alignments, lower than asked
        {16, 48, 1, 1, 1, 16, 16},  // one row: the pitch does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        PixelBuffer b(block + c.offset, c.rowBytes, c.rows, c.addressAlignment, c.pitchAlignment);
        EXPECT_EQ(b.data, block + c.offset);
        EXPECT_EQ(b.rawBlock, block + c.offset);
        EXPECT_EQ(b.ownsMemory, 0);
        EXPECT_EQ(b.pitch, c.rows > 1 ? c.rowBytes : 0u);
        EXPECT_EQ(b.imageSize, c.rowBytes * c.rows);
        EXPECT_EQ(b.allocationSize, c.rowBytes * c.rows);
        // At offset 0 the block may lie on a boundary above 64, so only a minimum can be checked;
        // at the other offsets the alignment is exact.
        if (c.offset == 0) {
            EXPECT_GE(b.addressAlignment, c.wantAddress);
            EXPECT_GE(b.pitchAlignment, c.wantPitch);
        } else {
            EXPECT_EQ(b.addressAlignment, c.wantAddress);
            EXPECT_EQ(b.pitchAlignment, c.wantPitch);
        }
    }
    // A null block means own memory.
    PixelBuffer own(static_cast<uint8_t*>(nullptr), 10u, 3u, 16u, 8u);
    EXPECT_EQ(own.ownsMemory, 1);
    // Owned memory raises the 10-byte row to 16 for a pitch alignment of 8, while a caller's block
    // with the same row keeps a pitch of 10.
    EXPECT_EQ(own.pitch, 16u);
    expectAlignmentsHold(own);
}

TEST(PixelBuffer, CountsReferencesAndFreesThroughTheCallback) {
    AllocatorRecorder recorder;
    // The buffer must come from new, since the release that brings the count to 0 deletes it.
    // After that call the pointer must not be used.
    auto* b = new PixelBuffer(&recorder, &AllocatorRecorder::allocate, &AllocatorRecorder::release,
                              10u, 3u, 16u, 8u);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].size, 63u);
    EXPECT_EQ(recorder.calls[0].addressAlignment, 16u);
    EXPECT_EQ(recorder.calls[0].pitchAlignment, 8u);
    EXPECT_EQ(b->freeContext, &recorder);
    expectAlignmentsHold(*b);
    EXPECT_EQ(b->addRef(), 1);
    EXPECT_FALSE(b->isShared());
    EXPECT_EQ(b->addRef(), 2);
    EXPECT_TRUE(b->isShared());
    EXPECT_EQ(b->release(), 1);
    EXPECT_EQ(recorder.frees.load(), 0);
    EXPECT_EQ(b->release(), 0);  // deletes the buffer
    EXPECT_EQ(recorder.frees.load(), 1);
}

TEST(PixelBuffer, CallerBlockIsNeverFreed) {
    // Under the address sanitizer a free of this stack block would fail.
    uint8_t block[64];
    auto* b = new PixelBuffer(block, 16u, 4u, 1u, 1u);
    // The count has to go up to 1 first, so that the release below brings it to 0 and destroys the
    // buffer.
    b->addRef();
    b->release();
}

TEST(PixelBuffer, TwoThreadsCountAtOnce) {
    AllocatorRecorder recorder;
    auto* b = new PixelBuffer(&recorder, &AllocatorRecorder::allocate, &AllocatorRecorder::release,
                              64u, 4u, 16u, 16u);
    // This reference keeps the count at 1 or more while the threads run, so none of their releases
    // can destroy the buffer.
    b->addRef();
    auto churn = [b] {
        for (int i = 0; i < 200000; ++i) {
            b->addRef();
            b->release();
        }
    };
    std::thread t1(churn), t2(churn);
    t1.join();
    t2.join();
    // Each thread adds and releases equally often, so a lost update would leave a count other than
    // 1 or free the block early.
    EXPECT_EQ(b->refCount, 1);
    EXPECT_EQ(recorder.frees.load(), 0);

    // Two holders releasing at the same moment destroy the buffer once.
    const int rounds = 2000;
    for (int round = 0; round < rounds; ++round) {
        auto* shared = new PixelBuffer(&recorder, &AllocatorRecorder::allocate,
                                       &AllocatorRecorder::release, 8u, 1u);
        // Each holder has a reference of its own: the first takes the count to 1 and the copy to
        // 2.
        PixelBufferRef* first = new PixelBufferRef(shared);
        PixelBufferRef* second = new PixelBufferRef(*first);
        std::atomic<int> ready{0};
        auto drop = [&ready](PixelBufferRef* ref) {
            ready.fetch_add(1);
            // Each thread waits until both have arrived, which brings the two deletes as close
            // together as possible.
            while (ready.load() < 2) {
            }
            delete ref;
        };
        std::thread a(drop, first), c(drop, second);
        a.join();
        c.join();
    }
    // A second destruction in a round would push the total above one free per round, and a missed
    // one would leave it below.
    EXPECT_EQ(recorder.frees.load(), rounds);
    b->release();
    EXPECT_EQ(recorder.frees.load(), rounds + 1);
}

// The counter is returned and moved on by 1024 when it is a multiple of the requested alignment.
// Otherwise the alignment itself is returned and the counter stays.
TEST(PixelBufferRotation, CounterSteps) {
    uint32_t counter = 1024;
    EXPECT_EQ(tlx::rotateStartAlignment(&counter, 16), 1024u);
    EXPECT_EQ(counter, 2048u);
    EXPECT_EQ(tlx::rotateStartAlignment(&counter, 4096), 4096u);  // 2048 is no multiple of 4096
    EXPECT_EQ(counter, 2048u);
    counter = 64512;
    EXPECT_EQ(tlx::rotateStartAlignment(&counter, 1), 64512u);
    EXPECT_EQ(counter, 1024u);  // back to the start after 64512
    uint64_t image = 0, pitch = 0;
    // The row of 100 is raised to 112 and two rows make 224. The allocation adds 65536 bytes of
    // room for the moving start, giving 65760, and then the usual 15.
    EXPECT_EQ(tlx::computeRotatingBufferSizes(16, 16, 100, 2, &image, &pitch), 65760u + 15u);
    EXPECT_EQ(image, 224u);
    EXPECT_EQ(pitch, 112u);
}

// The rotation is dormant: switched on only here, through the test seam.
TEST(PixelBufferRotation, SwitchedOnStartsBuffersAtRotatingOffsets) {
    // The switch, the counter and the class cap outlive this test. The checks use EXPECT, which
    // carries on after a failure, so the lines that restore the switch and the cap are still
    // reached.
    const int32_t savedCap = tlx::cpuClassCapForTests();
    tlx::setPixelBufferRotationForTests(true);
    tlx::resetPixelBufferRotationCounterForTests();
    tlx::setCpuClassCapForTests(tlx::kCpuSse2);
    const bool sse2 = tlx::bufferCpuInfo().getCpuClass() == tlx::kCpuSse2;
    if (sse2) {
        // Each buffer takes the counter's value as its start alignment, so three buffers use 1024,
        // 2048 and 3072 and leave the counter at 4096 for the checks below.
        for (uint32_t expected = 1024; expected <= 3072; expected += 1024) {
            PixelBuffer b(100, 2, 16, 16);
            EXPECT_EQ(b.allocationSize, 65760u + 15u);
            EXPECT_EQ(b.imageSize, 224u);
            EXPECT_EQ(addressOf(b.data) % expected, 0u);
            EXPECT_GE(b.addressAlignment, expected);
            EXPECT_LE(addressOf(b.data) + b.imageSize, addressOf(b.rawBlock) + b.allocationSize);
        }
        // Both alignments 1: slack, but the counter stays.
        PixelBuffer plain(100, 2, 1, 1);
        EXPECT_EQ(plain.allocationSize, 200u + 65536u);
        PixelBuffer next(100, 2, 16, 16);
        EXPECT_EQ(addressOf(next.data) % 4096, 0u);
        // An alignment that does not divide 1024 is left alone.
        PixelBuffer wide(100, 2, 2048, 16);
        // The 224 image bytes are raised to 2048 and 2047 are added; the extra 65536 bytes are
        // missing, which shows that rotation was skipped.
        EXPECT_EQ(wide.allocationSize, 2048u + 2047u);
    }
    // Below SSE2 only the slack remains.
    tlx::setCpuClassCapForTests(tlx::kCpuSse);
    PixelBuffer lower(100, 2, 16, 16);
    EXPECT_EQ(lower.allocationSize, 65760u + 15u);
    EXPECT_EQ(lower.addressAlignment % 16, 0u);
    // Caller blocks are never moved.
    uint8_t block[300];
    PixelBuffer caller(block + 1, 100, 2, 16, 16);
    EXPECT_EQ(caller.data, block + 1);
    tlx::setPixelBufferRotationForTests(false);
    tlx::setCpuClassCapForTests(savedCap);
    // With the switch off again, the same request returns to its plain size without the 65536
    // bytes.
    PixelBuffer off(100, 2, 16, 16);
    EXPECT_EQ(off.allocationSize, 224u + 15u);
}

}  // namespace
