/*
 * tlxconv picture objects: pixel buffers and their counted references, with
 * the process-wide facts they read (processor class, the dormant start-offset
 * rotation), which inside the library come from its own records and in a host
 * from the compiler's processor check.
 * Include tlxconv_picture.h, not this file.
 */
#ifndef TLXCONV_PICTURE_PIXEL_BUFFERS_H
#define TLXCONV_PICTURE_PIXEL_BUFFERS_H

#ifndef TLXCONV_PICTURE_H
#error "include tlxconv_picture.h"
#endif

#include <new>

namespace tlx {

/* TLX_BUILDING_LIBRARY is set only where the library's own code (and its
 * white-box tests) compile this header. */
#if defined(TLX_BUILDING_LIBRARY)
int32_t pictureConstructorCpuClass(); /* the picture constructors' record */
int32_t pixelBufferCpuClass();        /* the pixel buffers' record */
bool pixelBufferRotationEnabled();
uint32_t nextRotatedStartAlignment(uint32_t startAlignment);
#else
inline int32_t hostCpuClass() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2")) return 4;
    if (__builtin_cpu_supports("sse")) return 3;
    return 1;
}
inline int32_t pictureConstructorCpuClass() { return hostCpuClass(); }
inline int32_t pixelBufferCpuClass() { return hostCpuClass(); }
inline bool pixelBufferRotationEnabled() { return false; }
inline uint32_t nextRotatedStartAlignment(uint32_t startAlignment) { return startAlignment; }
#endif

/* The largest block a buffer describes: its sizes and pitches (doubled for a
 * field, negated bottom-up) must stay within the interface's signed 32 bits. */
constexpr uint64_t kMaxBufferBytes = 0x7FFFFFFFu;
constexpr uint64_t kSizeOverflow = ~uint64_t(0);

inline uint64_t addSaturated(uint64_t a, uint64_t b) {
    uint64_t r;
    return __builtin_add_overflow(a, b, &r) ? kSizeOverflow : r;
}
inline uint64_t mulSaturated(uint64_t a, uint64_t b) {
    uint64_t r;
    return __builtin_mul_overflow(a, b, &r) ? kSizeOverflow : r;
}
/* value raised to a multiple of m (m >= 1); saturates. */
inline uint64_t roundUpSaturated(uint64_t value, uint64_t m) {
    uint64_t r = addSaturated(value, m - 1);
    return r == kSizeOverflow ? r : r - r % m;
}

/* pitch = rowBytes raised to the pitch alignment; image = pitch x rows; the
 * allocation leaves room to raise the start to the address alignment. All in
 * 64 bits, saturating at kSizeOverflow. Alignments must be >= 1. */
inline uint64_t computeBufferSizes(uint32_t addressAlignment, uint32_t pitchAlignment,
                                   uint64_t rowBytes, uint64_t rows, uint64_t* imageSize,
                                   uint64_t* pitch) {
    *pitch = roundUpSaturated(rowBytes, pitchAlignment);
    *imageSize = mulSaturated(*pitch, rows);
    return addSaturated(roundUpSaturated(*imageSize, addressAlignment), addressAlignment - 1u);
}

/* The rotation's slack: a start moved by up to 64511 bytes stays inside. */
inline uint64_t computeRotatingBufferSizes(uint32_t addressAlignment, uint32_t pitchAlignment,
                                           uint64_t rowBytes, uint64_t rows, uint64_t* imageSize,
                                           uint64_t* pitch) {
    computeBufferSizes(addressAlignment, pitchAlignment, rowBytes, rows, imageSize, pitch);
    return addSaturated(roundUpSaturated(addSaturated(*imageSize, 65536), addressAlignment),
                        addressAlignment - 1u);
}

/* One step of the start-offset rotation: the counter (1024 .. 64512 in steps
 * of 1024) replaces the start alignment when it is a multiple of it. */
inline uint32_t rotateStartAlignment(uint32_t* counter, uint32_t startAlignment) {
    if (*counter % startAlignment != 0) return startAlignment;
    uint32_t rotated = *counter;
    *counter = rotated >= 64512u ? 1024u : rotated + 1024u;
    return rotated;
}

/* The largest power of two, at most 2^31, dividing v. */
inline uint32_t powerOfTwoDividing(uintptr_t v) {
    uintptr_t low = v & (~v + 1u);
    return (v == 0 || low >= (uintptr_t(1) << 31)) ? (uint32_t(1) << 31) : uint32_t(low);
}

}  // namespace tlx

/* ---- PixelBuffer ---- */

inline PixelBufferBase::~PixelBufferBase() {}

inline void PixelBuffer::setEmpty() {
    rawBlock = nullptr;
    data = nullptr;
    allocationSize = 0;
    imageSize = 0;
    pitch = 0;
    rows = 0;
    addressAlignment = 1;
    pitchAlignment = 1;
    ownsMemory = 0;
    freeContext = nullptr;
    freeFn = nullptr;
}

inline void PixelBuffer::init(Source source, uint8_t* block, void* context, PixelAllocFn allocFn,
                              PixelFreeFn freeCallback, uint32_t rowBytes, uint32_t rowCount,
                              uint32_t startAlignment, uint32_t pitchAlign) {
    refCount = 0;
    setEmpty();
    uint32_t start = startAlignment != 0 ? startAlignment : 1u;
    uint32_t pitchA = pitchAlign != 0 ? pitchAlign : 1u;
    if (source == kCallerAllocator &&
        (context == nullptr || allocFn == nullptr || freeCallback == nullptr))
        return;
    if (start % pitchA != 0) return;
    if (source == kCallerBlock && block == nullptr) source = kOwnMemory;

    uint64_t image = 0, rowPitch = 0, allocation = 0;
    if (source == kCallerBlock) {
        // The caller's block is described as it is: no re-pitching, no slack.
        allocation = tlx::computeBufferSizes(1, 1, rowBytes, rowCount, &image, &rowPitch);
    } else if (tlx::pixelBufferRotationEnabled() && 1024u % start == 0) {
        allocation =
            tlx::computeRotatingBufferSizes(start, pitchA, rowBytes, rowCount, &image, &rowPitch);
        if (tlx::pixelBufferCpuClass() >= 4 && !(start == 1 && pitchA == 1))
            start = tlx::nextRotatedStartAlignment(start);
    } else {
        allocation = tlx::computeBufferSizes(start, pitchA, rowBytes, rowCount, &image, &rowPitch);
    }
    if (allocation > tlx::kMaxBufferBytes || image > tlx::kMaxBufferBytes) return;

    void* raw = nullptr;
    if (source == kCallerBlock) {
        raw = block;
    } else if (source == kOwnMemory) {
        raw = new (std::nothrow) uint8_t[size_t(allocation)];
    } else {
        raw = allocFn(context, uint32_t(allocation), start, pitchA);
    }
    if (raw == nullptr) return;

    rawBlock = raw;
    ownsMemory = source == kCallerBlock ? 0 : 1;
    if (source == kCallerAllocator) {
        freeContext = context;
        freeFn = freeCallback;
    }
    uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    uintptr_t skip = source == kCallerBlock ? 0 : (start - address % start) % start;
    data = static_cast<uint8_t*>(raw) + skip;
    allocationSize = uint32_t(allocation);
    imageSize = uint32_t(image);
    rows = rowCount;
    pitch = rowCount > 1 ? uint32_t(rowPitch) : 0u;

    uint32_t addressEffective = tlx::powerOfTwoDividing(address + skip);
    uint32_t pitchEffective = tlx::powerOfTwoDividing((address + skip) | pitch);
    if (source == kCallerBlock) {
        addressAlignment = addressEffective;
        pitchAlignment = pitchEffective;
    } else {
        addressAlignment = start > addressEffective ? start : addressEffective;
        pitchAlignment = pitchA > pitchEffective ? pitchA : pitchEffective;
    }
}

inline PixelBuffer::PixelBuffer(uint32_t rowBytes, uint32_t rowCount, uint32_t startAlignment,
                                uint32_t pitchAlign) {
    init(kOwnMemory, nullptr, nullptr, nullptr, nullptr, rowBytes, rowCount, startAlignment,
         pitchAlign);
}
inline PixelBuffer::PixelBuffer(uint8_t* block, uint32_t rowBytes, uint32_t rowCount,
                                uint32_t startAlignment, uint32_t pitchAlign) {
    init(kCallerBlock, block, nullptr, nullptr, nullptr, rowBytes, rowCount, startAlignment,
         pitchAlign);
}
inline PixelBuffer::PixelBuffer(void* context, PixelAllocFn allocFn, PixelFreeFn freeCallback,
                                uint32_t rowBytes, uint32_t rowCount, uint32_t startAlignment,
                                uint32_t pitchAlign) {
    init(kCallerAllocator, nullptr, context, allocFn, freeCallback, rowBytes, rowCount,
         startAlignment, pitchAlign);
}
inline PixelBuffer::PixelBuffer(uint32_t size, uint32_t startAlignment) {
    init(kOwnMemory, nullptr, nullptr, nullptr, nullptr, size, 1, startAlignment, 1);
}
inline PixelBuffer::PixelBuffer(uint8_t* block, uint32_t size, uint32_t startAlignment) {
    init(kCallerBlock, block, nullptr, nullptr, nullptr, size, 1, startAlignment, 1);
}
inline PixelBuffer::PixelBuffer(void* context, PixelAllocFn allocFn, PixelFreeFn freeCallback,
                                uint32_t size, uint32_t startAlignment) {
    init(kCallerAllocator, nullptr, context, allocFn, freeCallback, size, 1, startAlignment, 1);
}

inline int32_t PixelBuffer::addRef() { return __atomic_add_fetch(&refCount, 1, __ATOMIC_ACQ_REL); }

inline int32_t PixelBuffer::release() {
    // Only the holder whose own decrement reached 0 destroys the buffer.
    int32_t count = __atomic_sub_fetch(&refCount, 1, __ATOMIC_ACQ_REL);
    if (count == 0) delete this;
    return count;
}

inline bool PixelBuffer::isShared() const {
    return __atomic_load_n(&refCount, __ATOMIC_RELAXED) > 1;
}

inline PixelBuffer::~PixelBuffer() {
    if (ownsMemory == 0 || rawBlock == nullptr) return;
    if (freeFn != nullptr)
        freeFn(freeContext, rawBlock);
    else
        delete[] static_cast<uint8_t*>(rawBlock);
}

/* ---- PixelBufferRef ---- */

inline PixelBufferRef::~PixelBufferRef() {
    if (ptr != nullptr) ptr->release();
}

inline void PixelBufferRef::addRef() const {
    if (ptr != nullptr) ptr->addRef();
}

inline PixelBufferRef& PixelBufferRef::assign(PixelBuffer* buffer) {
    if (buffer == ptr) return *this;
    PixelBuffer* old = ptr;
    ptr = buffer;
    if (buffer != nullptr) buffer->addRef();
    if (old != nullptr) old->release();
    return *this;
}

#endif /* TLXCONV_PICTURE_PIXEL_BUFFERS_H */
