/*
 * tlxconv picture objects: the inline code behind tlxconv_picture.h. Include
 * tlxconv_picture.h, not this file. Host and library compile this same code;
 * only the process-wide facts (processor class, the dormant start-offset
 * rotation) come from the library's own records inside the library.
 */
#ifndef TLXCONV_PICTURE_IMPL_H
#define TLXCONV_PICTURE_IMPL_H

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
// Sorts the processor into 4 (SSE2), 3 (SSE without SSE2) or 1. The code below compares the result
// with 4: that threshold selects the wider default pitch alignments and admits the start-offset
// rotation, so 3 and 1 behave alike here.
inline int32_t hostCpuClass() {
    // The feature queries read data that this call fills in. Making it here keeps them valid even
    // when a picture is built during static initialisation, before the runtime's own constructors
    // have run.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2")) return 4;
    if (__builtin_cpu_supports("sse")) return 3;
    return 1;
}
inline int32_t pictureConstructorCpuClass() { return hostCpuClass(); }
inline int32_t pixelBufferCpuClass() { return hostCpuClass(); }
// With this false, PixelBuffer::init takes the plain sizing path in host code and
// nextRotatedStartAlignment is not reached. The identity version below exists so that the shared
// code still compiles.
inline bool pixelBufferRotationEnabled() { return false; }
inline uint32_t nextRotatedStartAlignment(uint32_t startAlignment) { return startAlignment; }
#endif

/* The largest block a buffer describes: its sizes and pitches (doubled for a
 * field, negated bottom-up) must stay within the interface's signed 32 bits. */
constexpr uint64_t kMaxBufferBytes = 0x7FFFFFFFu;
// Marks a size that did not fit in 64 bits. It lies far above kMaxBufferBytes, so one comparison
// against that limit rejects both an overflow and a block that is merely too large.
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
    // With value 100 and m 32 the sum is 131, its remainder 3, and the result 128. The overflow
    // marker is passed on unrounded, because subtracting a remainder from it would turn it into an
    // ordinary number.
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
    // The final addressAlignment - 1 is the largest distance init may have to skip to reach an
    // aligned start. Rows of 100 bytes, 10 rows, pitch alignment 32 and address alignment 64 give
    // pitch 128, image 1280 and allocation 1343.
    return addSaturated(roundUpSaturated(*imageSize, addressAlignment), addressAlignment - 1u);
}

/* The rotation's slack: a start moved by up to 64511 bytes stays inside. */
inline uint64_t computeRotatingBufferSizes(uint32_t addressAlignment, uint32_t pitchAlignment,
                                           uint64_t rowBytes, uint64_t rows, uint64_t* imageSize,
                                           uint64_t* pitch) {
    // Called for its two outputs, pitch and image size; its return value is dropped because the
    // allocation is recomputed below with the larger slack.
    computeBufferSizes(addressAlignment, pitchAlignment, rowBytes, rows, imageSize, pitch);
    // An image of 1280 bytes with address alignment 64 becomes 1280 + 65536 = 66816, already a
    // multiple of 64, and then 66879. The largest counter value is 64512, so the skip it can
    // cause, 64511, stays below the 65536 added.
    return addSaturated(roundUpSaturated(addSaturated(*imageSize, 65536), addressAlignment),
                        addressAlignment - 1u);
}

/* One step of the start-offset rotation: the counter (1024 .. 64512 in steps
 * of 1024) replaces the start alignment when it is a multiple of it. */
inline uint32_t rotateStartAlignment(uint32_t* counter, uint32_t startAlignment) {
    // An alignment that does not divide the counter is returned unchanged and the counter does not
    // advance. When it does divide, the result is a multiple of the requested alignment, so the
    // stricter start still meets the request. startAlignment must not be 0.
    if (*counter % startAlignment != 0) return startAlignment;
    // The value before the step is the one returned: with the counter at 1024 and a start
    // alignment of 64 the caller gets 1024 and the counter moves to 2048. After 64512 it wraps to
    // 1024, not to 0.
    uint32_t rotated = *counter;
    *counter = rotated >= 64512u ? 1024u : rotated + 1024u;
    return rotated;
}

/* The largest power of two, at most 2^31, dividing v. */
inline uint32_t powerOfTwoDividing(uintptr_t v) {
    // Two's complement negation keeps the lowest set bit and inverts those above it, so the AND
    // isolates that bit: 96 gives 32. Zero has no set bit and is divisible by any power of two,
    // hence the cap below, which also keeps the result within 32 bits.
    uintptr_t low = v & (~v + 1u);
    return (v == 0 || low >= (uintptr_t(1) << 31)) ? (uint32_t(1) << 31) : uint32_t(low);
}

}  // namespace tlx

/* ---- PixelBuffer ---- */

inline PixelBufferBase::~PixelBufferBase() {}

// Puts the fields in the state that means "no memory": null data, zero sizes and ownsMemory 0, so
// the destructor frees nothing. The alignments are 1 rather than 0. It overwrites pointers without
// freeing them, so it must not be used on a buffer that holds a block.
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

// The shared body of the constructors. It normalises the alignments, computes the sizes, obtains a
// block, raises the start to the alignment and records what was reached. Any refusal returns early
// with the buffer still empty, so a caller learns of failure by finding data null.
inline void PixelBuffer::init(Source source, uint8_t* block, void* context, PixelAllocFn allocFn,
                              PixelFreeFn freeCallback, uint32_t rowBytes, uint32_t rowCount,
                              uint32_t startAlignment, uint32_t pitchAlign) {
    // The count starts at 0, not 1: the creator holds no reference. The first addRef, normally
    // through a PixelBufferRef, makes it 1, and the matching release then destroys the buffer.
    refCount = 0;
    setEmpty();
    // A zero alignment means "no requirement". Turning it into 1 keeps the remainders below from
    // dividing by zero.
    uint32_t start = startAlignment != 0 ? startAlignment : 1u;
    uint32_t pitchA = pitchAlign != 0 ? pitchAlign : 1u;
    if (source == kCallerAllocator &&
        (context == nullptr || allocFn == nullptr || freeCallback == nullptr))
        return;
    // The start alignment must be a multiple of the pitch alignment; since the pitch is one too,
    // all rows then begin on the pitch alignment. Start 64 with pitch alignment 32 passes, start
    // 32 with 64 leaves the buffer empty. The test also applies to a caller's block.
    if (start % pitchA != 0) return;
    // A null block is not an error at this level: the buffer allocates its own memory with the
    // same geometry and from here on follows the own-memory rules. makeSourcedBuffer refuses null
    // blocks earlier, so pictures do not get here that way.
    if (source == kCallerBlock && block == nullptr) source = kOwnMemory;

    uint64_t image = 0, rowPitch = 0, allocation = 0;
    if (source == kCallerBlock) {
        // The caller's block is described as it is: no re-pitching, no slack.
        allocation = tlx::computeBufferSizes(1, 1, rowBytes, rowCount, &image, &rowPitch);
    } else if (tlx::pixelBufferRotationEnabled() && 1024u % start == 0) {
        // Sized with the requested alignment before the rotation replaces it. The condition 1024 %
        // start == 0 ensures that each counter value, a multiple of 1024, is also a multiple of
        // start and therefore still of the pitch alignment.
        allocation =
            tlx::computeRotatingBufferSizes(start, pitchA, rowBytes, rowCount, &image, &rowPitch);
        // Rotation changes where data begins inside the block, not how large the block is. A
        // buffer without any alignment request keeps start 1, though its allocation still carries
        // the slack.
        if (tlx::pixelBufferCpuClass() >= 4 && !(start == 1 && pitchA == 1))
            start = tlx::nextRotatedStartAlignment(start);
    } else {
        allocation = tlx::computeBufferSizes(start, pitchA, rowBytes, rowCount, &image, &rowPitch);
    }
    // Must come before the narrowing to uint32_t below. It catches saturated sizes as well as
    // those over the signed 32-bit limit, and nothing has been allocated yet, so returning needs
    // no clean-up.
    if (allocation > tlx::kMaxBufferBytes || image > tlx::kMaxBufferBytes) return;

    void* raw = nullptr;
    if (source == kCallerBlock) {
        raw = block;
    } else if (source == kOwnMemory) {
        // The nothrow form yields null on failure, which the shared check below turns into an
        // empty buffer. A size of 0 still gives a non-null pointer, so a buffer with no rows
        // counts as made.
        raw = new (std::nothrow) uint8_t[size_t(allocation)];
    } else {
        // The callback receives the full allocation, slack included, along with both alignments.
        // It need not return an aligned block, because the start is raised afterwards in any case;
        // the start passed may be the rotated one.
        raw = allocFn(context, uint32_t(allocation), start, pitchA);
    }
    if (raw == nullptr) return;

    rawBlock = raw;
    // ownsMemory covers both the own-memory and the allocator case. The destructor tells them
    // apart by freeFn, which is set just below for the allocator and stays null for memory from
    // new[].
    ownsMemory = source == kCallerBlock ? 0 : 1;
    if (source == kCallerAllocator) {
        freeContext = context;
        freeFn = freeCallback;
    }
    uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    // Distance to the next multiple of start. For address 0x1010 and start 64 the remainder is 16,
    // the skip 48 and data 0x1040. The outer remainder turns a full step of 64 into 0 when the
    // address is already aligned. A caller's block is used from its first byte.
    uintptr_t skip = source == kCallerBlock ? 0 : (start - address % start) % start;
    data = static_cast<uint8_t*>(raw) + skip;
    allocationSize = uint32_t(allocation);
    imageSize = uint32_t(image);
    rows = rowCount;
    // A single row has no next row, so its pitch is recorded as 0. This also keeps the cast exact:
    // with two or more rows the pitch is at most half the image size, which was checked above.
    pitch = rowCount > 1 ? uint32_t(rowPitch) : 0u;

    uint32_t addressEffective = tlx::powerOfTwoDividing(address + skip);
    // The OR keeps the low set bits of both values, so the result divides the start address and
    // the pitch together. Address 0x1040 alone gives 64; combined with a pitch of 96 it gives 32.
    // A pitch of 0 adds no constraint.
    uint32_t pitchEffective = tlx::powerOfTwoDividing((address + skip) | pitch);
    // For a caller's block the requested alignments are not enforced, so the fields report what
    // the address and pitch really have.
    if (source == kCallerBlock) {
        addressAlignment = addressEffective;
        pitchAlignment = pitchEffective;
    } else {
        // The larger of request and measurement is stored, since a request need not be a power of
        // two: a start aligned to 96 at address 4128 measures as 32 but is recorded as 96.
        addressAlignment = start > addressEffective ? start : addressEffective;
        pitchAlignment = pitchA > pitchEffective ? pitchA : pitchEffective;
    }
}

inline PixelBuffer::PixelBuffer(uint32_t rowBytes, uint32_t rowCount, uint32_t startAlignment,
                                uint32_t pitchAlign) {
    init(kOwnMemory, nullptr, nullptr, nullptr, nullptr, rowBytes, rowCount, startAlignment,
         pitchAlign);
}
// Describes memory that stays the caller's: the destructor leaves it alone, so the block must
// outlive the buffer and whatever planes refer to it.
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
// A flat block of size bytes is treated as one row. Its pitch is therefore 0, and with pitch
// alignment 1 any start alignment passes the divisibility test in init.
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

// Drops one reference and returns the new count. At 0 the object deletes itself, so a buffer
// managed this way must have been created with new, and the caller must not touch it after giving
// up its own reference.
inline int32_t PixelBuffer::release() {
    // Only the holder whose own decrement reached 0 destroys the buffer.
    int32_t count = __atomic_sub_fetch(&refCount, 1, __ATOMIC_ACQ_REL);
    if (count == 0) delete this;
    // Returns the local copy, because reading refCount here could touch an object that has just
    // been deleted.
    return count;
}

// A snapshot with relaxed ordering: another thread may add or drop a reference right after the
// load. It orders no access to the pixels.
inline bool PixelBuffer::isShared() const {
    return __atomic_load_n(&refCount, __ATOMIC_RELAXED) > 1;
}

inline PixelBuffer::~PixelBuffer() {
    if (ownsMemory == 0 || rawBlock == nullptr) return;
    // The block is handed back by the route it came from, and as rawBlock rather than data, which
    // may lie some bytes further in after alignment.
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

// Points the reference at another buffer, or at none. Assigning the buffer already held changes no
// count; otherwise the new one is retained before the old one is dropped, and ptr already has its
// new value when the old buffer may be destroyed.
inline PixelBufferRef& PixelBufferRef::assign(PixelBuffer* buffer) {
    if (buffer == ptr) return *this;
    PixelBuffer* old = ptr;
    ptr = buffer;
    if (buffer != nullptr) buffer->addRef();
    if (old != nullptr) old->release();
    return *this;
}

/* ---- PlaneDesc ---- */

inline PlaneDesc::PlaneDesc()
    : reservedFloat(-1.0f),
      buffer(),
      width(0),
      height(0),
      kind(kPlaneComponent),
      bitsPerSample(0),
      subsampling(kSubFull),
      reservedWord(0),
      fieldOrder(0),
      layoutVariant(0),
      usage(0),
      levelLow(0.0f),
      levelHigh(0.0f),
      clipLow(0.0f),
      clipHigh(0.0f) {}

inline void PlaneDesc::initComponent(float reserved, const PixelBufferRef& samples,
                                     int32_t planeWidth, int32_t planeHeight, int32_t fields,
                                     int32_t variant, int32_t bits, int32_t subsamplingCode,
                                     int32_t reserved2, float low, float high, float clipLo,
                                     float clipHi) {
    reservedFloat = reserved;
    buffer = samples;
    width = planeWidth;
    height = planeHeight;
    kind = kPlaneComponent;
    bitsPerSample = bits;
    subsampling = subsamplingCode;
    reservedWord = reserved2;
    fieldOrder = fields;
    layoutVariant = variant;
    usage = kUsageComponent;
    levelLow = low;
    levelHigh = high;
    clipLow = clipLo;
    clipHigh = clipHi;
}

// Fills in the extra plane's fields but leaves buffer as it was. The overload below stores the
// samples first and then calls this one, so the two cannot drift apart in their fixed values: full
// sampling and a range of 0 to 1.
inline void PlaneDesc::initExtraPlane(float reserved, int32_t planeWidth, int32_t planeHeight,
                                      int32_t fields, int32_t variant, int32_t bits) {
    reservedFloat = reserved;
    width = planeWidth;
    height = planeHeight;
    kind = kPlaneExtra;
    bitsPerSample = bits;
    subsampling = kSubFull;
    reservedWord = 0;
    fieldOrder = fields;
    layoutVariant = variant;
    usage = kUsageExtra;
    levelLow = 0.0f;
    levelHigh = 1.0f;
    clipLow = 0.0f;
    clipHigh = 1.0f;
}

inline void PlaneDesc::initExtraPlane(float reserved, const PixelBufferRef& samples,
                                      int32_t planeWidth, int32_t planeHeight, int32_t fields,
                                      int32_t variant, int32_t bits) {
    buffer = samples;
    initExtraPlane(reserved, planeWidth, planeHeight, fields, variant, bits);
}

/* ---- PlaneList ---- */

namespace tlx {
/* Records between two list pointers; 0 unless they are ordered and a whole
 * number of records apart. */
inline uint32_t planeRecordsBetween(const PlaneDesc* from, const PlaneDesc* to) {
    // Works on integer addresses because subtracting unrelated or misordered pointers is
    // undefined. Reading an inconsistent pair as 0 records makes count, capacity and at treat such
    // a list as empty.
    uintptr_t begin = reinterpret_cast<uintptr_t>(from), end = reinterpret_cast<uintptr_t>(to);
    if (from == nullptr || end < begin || (end - begin) % sizeof(PlaneDesc) != 0) return 0;
    uintptr_t n = (end - begin) / sizeof(PlaneDesc);
    return n > 0xFFFFFFFFu ? 0u : uint32_t(n);
}
}  // namespace tlx

inline uint32_t PlaneList::count() const { return tlx::planeRecordsBetween(first, last); }
inline uint32_t PlaneList::capacity() const {
    return tlx::planeRecordsBetween(first, endOfStorage);
}

inline PlaneDesc* PlaneList::at(uint32_t index) {
    return index < count() ? first + index : nullptr;
}
inline const PlaneDesc* PlaneList::at(uint32_t index) const {
    return index < count() ? first + index : nullptr;
}

// Ensures room for at least wanted records and never shrinks. The new storage is obtained first,
// so on failure the list keeps its records and false is returned. Success may move the records,
// which invalidates pointers obtained from at.
inline bool PlaneList::reserve(uint32_t wanted) {
    if (wanted <= capacity()) return true;
    void* raw = ::operator new(size_t(wanted) * sizeof(PlaneDesc), std::nothrow);
    if (raw == nullptr) return false;
    PlaneDesc* storage = static_cast<PlaneDesc*>(raw);
    // Read before clear(), which sets last back to first and so makes count() 0.
    uint32_t n = count();
    // The copies are made while the originals still exist. A pixel buffer held only by this list
    // thus keeps a reference throughout the move and is not destroyed halfway.
    for (uint32_t i = 0; i < n; ++i) new (storage + i) PlaneDesc(first[i]);
    clear();
    ::operator delete(first);
    first = storage;
    last = storage + n;
    endOfStorage = storage + wanted;
    return true;
}

// Adds a copy of the plane at the end. The capacity goes 4, 8, 16 and so on, and false means that
// growing failed and the list is unchanged.
inline bool PlaneList::append(const PlaneDesc& plane) {
    uint32_t n = count();
    if (n == capacity()) {
        // The plane may live in this list: copy it before the storage moves.
        PlaneDesc copy(plane);
        if (!reserve(n < 4 ? 4 : 2 * n)) return false;
        // last was updated by reserve, so this writes into the new storage. Placement new is
        // required because the slot is raw memory without a constructed record to assign to.
        new (last) PlaneDesc(copy);
    } else {
        new (last) PlaneDesc(plane);
    }
    ++last;
    return true;
}

inline void PlaneList::erase(uint32_t index) {
    uint32_t n = count();
    if (index >= n) return;
    // Closes the gap by assignment. Erasing index 1 of A, B, C, D leaves A, C, D, D; the surplus
    // last record is then destroyed, which drops its hold on the pixel buffer. An index past the
    // end changes nothing.
    for (uint32_t i = index; i + 1 < n; ++i) first[i] = first[i + 1];
    --last;
    last->~PlaneDesc();
}

// Destroys the records but keeps the storage, so later appends up to the old capacity need no
// allocation.
inline void PlaneList::clear() {
    uint32_t n = count();
    for (uint32_t i = 0; i < n; ++i) first[i].~PlaneDesc();
    last = first;
}

inline PlaneList::~PlaneList() {
    // Must run before the storage is freed: operator delete runs no destructors, so the records'
    // buffer references would otherwise be lost.
    clear();
    ::operator delete(first);
}

inline PlaneList::PlaneList(const PlaneList& other) : PlaneList() {
    uint32_t n = other.count();
    // Delegating to the default constructor has already set up an empty list, so returning here
    // leaves a valid one. If reserve fails the copy is empty; once it succeeds the appends below
    // have their room and do not allocate.
    if (n == 0 || !reserve(n)) return;
    for (uint32_t i = 0; i < n; ++i) append(other.first[i]);
}

inline void PlaneList::swap(PlaneList& other) {
    PlaneDesc* f = first;
    PlaneDesc* l = last;
    PlaneDesc* e = endOfStorage;
    first = other.first;
    last = other.last;
    endOfStorage = other.endOfStorage;
    other.first = f;
    other.last = l;
    other.endOfStorage = e;
}

inline PlaneList& PlaneList::operator=(const PlaneList& other) {
    if (this != &other) {
        // The copy is completed before this list changes, and the swap hands the old records to
        // the temporary, whose destructor frees them. If the allocation for the copy fails, this
        // list ends up empty.
        PlaneList copy(other);
        swap(copy);
    }
    return *this;
}

/* ---- PictureFormat ---- */

inline PictureFormat::PictureFormat() : PictureFormat(0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1.0f, 0) {
    // Room for the four planes a layout can have at most, so createFrom's appends normally do not
    // reallocate. A failure here is harmless, since append tries again when it needs the space.
    planes.reserve(4);
}

inline PictureFormat::PictureFormat(int32_t w, int32_t h, int32_t model, int32_t samplingCode,
                                    int32_t order, int32_t isPlanar, int32_t fields,
                                    int32_t variant, int32_t isBottomUp, float aspect,
                                    int32_t premultiplied)
    : PictureFormat(w, h, model, samplingCode, order, isPlanar, fields, variant, isBottomUp,
                    kSample8, aspect, premultiplied) {}

inline PictureFormat::PictureFormat(int32_t w, int32_t h, int32_t model, int32_t samplingCode,
                                    int32_t order, int32_t isPlanar, int32_t fields,
                                    int32_t variant, int32_t isBottomUp, int32_t size, float aspect,
                                    int32_t premultiplied)
    : reservedFloat(0.0f),
      width(w),
      height(h),
      aspectRatio(aspect),
      colourModel(model),
      matrixStandard(kMatrixBt601),
      sampling(samplingCode),
      componentOrder(order),
      planar(isPlanar),
      alphaPremultiplied(premultiplied),
      fieldOrder(fields),
      layoutVariant(variant),
      bottomUp(isBottomUp),
      chromaMode(0),
      reservedWord(0),
      sampleSize(size),
      planes() {}

inline PictureFormat::PictureFormat(int32_t w, int32_t h, int32_t model, int32_t fields,
                                    int32_t variant, int32_t isBottomUp, float aspect)
    : PictureFormat(w, h, model, fields, variant, isBottomUp, kSample8, aspect) {}

// The short form describes a packed picture with the 4444 sampling. YUV gets the chroma-first
// order, for which planPictureLayout has a plane order; other models get none.
inline PictureFormat::PictureFormat(int32_t w, int32_t h, int32_t model, int32_t fields,
                                    int32_t variant, int32_t isBottomUp, int32_t size, float aspect)
    : PictureFormat(w, h, model, kSampling4444,
                    model == kColourYuv ? kOrderChromaFirst : kOrderNone, 0, fields, variant,
                    isBottomUp, size, aspect, 0) {}

// Copies the header fields but not planes. createFrom relies on this: the new picture takes the
// template's description while its planes and buffers are made afresh.
inline void PictureFormat::copyHeaderFrom(const PictureFormat& o) {
    reservedFloat = o.reservedFloat;
    width = o.width;
    height = o.height;
    aspectRatio = o.aspectRatio;
    colourModel = o.colourModel;
    matrixStandard = o.matrixStandard;
    sampling = o.sampling;
    componentOrder = o.componentOrder;
    planar = o.planar;
    alphaPremultiplied = o.alphaPremultiplied;
    fieldOrder = o.fieldOrder;
    layoutVariant = o.layoutVariant;
    bottomUp = o.bottomUp;
    chromaMode = o.chromaMode;
    reservedWord = o.reservedWord;
    sampleSize = o.sampleSize;
}

/* ---- Picture construction ---- */

namespace tlx {

/* Where a picture's buffers take their memory, in this order: caller blocks
 * with caller pitches; the allocator with caller pitches; the allocator; own
 * memory. The counts bound what may be read of the arrays. */
struct PictureSources {
    // When this is non-null the blocks are the sole source: a missing block or pitch is a failure,
    // not a reason to try the allocator.
    uint8_t* const* planes;
    uint32_t planeCount;
    const int32_t* pitches;
    uint32_t pitchCount;
    void* context;
    PixelAllocFn allocFn;
    PixelFreeFn freeFn;

    // The three belong together. If one is missing the allocator counts as absent, and
    // makeSourcedBuffer falls through to own memory.
    bool hasAllocator() const {
        return context != nullptr && allocFn != nullptr && freeFn != nullptr;
    }
};

// Stands in for the array length when a caller passes bare pointers. The arrays must then have an
// entry for each buffer of the layout, up to three, since nothing else limits the reads.
constexpr uint32_t kUnbounded = 0xFFFFFFFFu;

/* Bits per sample and row bytes of one packed line, 64 bits; rowBytes is
 * kSizeOverflow for a layout without a packed row or a negative width. */
struct PackedRow {
    int32_t bitsPerSample;
    uint64_t rowBytes;
};

inline PackedRow packedRowBytes(int32_t sampleSize, int32_t width, int32_t colourModel,
                                int32_t sampling) {
    // The starting values cover 8-bit samples and, through kSizeOverflow, layouts that no branch
    // below handles. makeSourcedBuffer rejects such a row size when it has no caller pitch to use
    // instead.
    PackedRow row = {8, kSizeOverflow};
    uint64_t k = 1;
    if (sampleSize == kSample10) row.bitsPerSample = 10;
    if (sampleSize == kSample16) row.bitsPerSample = 16, k = 2;
    if (sampleSize == kSample32) row.bitsPerSample = 32, k = 4;
    if (width < 0) return row;
    uint64_t w = uint64_t(width);
    bool tenBit = sampleSize == kSample10;
    // Width 13 at 10 bits is 130 bits, hence 17 bytes, padded to 20. At the other sizes k is the
    // number of bytes per sample, so the row is k * w.
    if (colourModel == kColourExtraOnly) {
        // 10-bit samples packed bit-tight, lines padded to whole words.
        row.rowBytes = tenBit ? ((10 * w + 7) / 8 + 3) / 4 * 4 : k * w;
    } else if (sampling == kSampling4444) {
        // Four 10-bit components fill 40 bits, so a pixel takes 5 bytes; otherwise it takes four
        // whole samples.
        row.rowBytes = tenBit ? 5 * w : 4 * k * w;
    } else if (sampling == kSampling444) {
        // At 10 bits the three components take 30 bits and the pixel occupies a full 4-byte word,
        // so it is not packed tight as in the four-component case.
        row.rowBytes = tenBit ? 4 * w : 3 * k * w;
    } else if (sampling == kSampling422 || sampling == kSampling422Extra) {
        // Two pixels share one pair of chroma samples, which makes four samples per pair. At 10
        // bits that is 5 bytes, so width 6 gives 15; at 16 bits it gives 24. The width has been
        // made even before this is called from planPictureLayout.
        row.rowBytes = tenBit ? (w / 2) * 5 : 2 * k * w;
    }
    return row;
}

// The values index the kLow and kHigh tables in createFrom, so their order has to match those
// tables.
enum PlaneLevels : uint8_t { kLevelsFull, kLevelsLuma, kLevelsChroma };

// A plane yet to be made. bufferIndex refers to the layout's buffers, and several planes may name
// the same one when their samples are interleaved; extra selects initExtraPlane over
// initComponent.
struct PlanePlan {
    int32_t width;
    int32_t height;
    int32_t subsampling;
    uint8_t extra;
    uint8_t levels;
    uint8_t bufferIndex;
};

/* What a template turns into: planes (or default records), buffers. */
struct PictureLayout {
    uint32_t planeCount;
    PlanePlan planes[4];
    bool defaultRecords; /* a packed layout whose component order has no plane order */
    int32_t bitsPerSample;
    uint32_t bufferCount;
    uint64_t rowBytes[3];
    int32_t rows[3];
};

/* Lays out the picture whose header f holds, raising its width and height to
 * the chroma grid; false when construction must fail. A layout without planes
 * is not a failure. */
inline bool planPictureLayout(PictureFormat& f, PictureLayout& out) {
    // Resets the counts to 0. The caller passes an uninitialised object, and the helpers below
    // append at planeCount and bufferCount.
    out = PictureLayout();
    // The planar shapes return before packedRowBytes is consulted, so they keep 8 bits whatever
    // sampleSize says.
    out.bitsPerSample = 8;
    const int32_t model = f.colourModel, sampling = f.sampling, order = f.componentOrder;
    const bool planar = f.planar != 0;
    enum {
        kNone,
        kRgb,
        kExtraOnly,
        kPlanar422,
        kPlanarBlock422,
        kPlanar420,
        kPlanar411,
        kPacked
    } shape = kNone;
    if (model == kColourRgb && !planar && (sampling == kSampling4444 || sampling == kSampling444)) {
        shape = kRgb;
    } else if (model == kColourExtraOnly) {
        shape = kExtraOnly;
    } else if (model == kColourYuv && planar) {
        // With 4:2:2 the component order decides between three separate buffers and shared block
        // chroma, so any other order is an error. The 4:2:0 and 4:1:1 shapes ignore the order, and
        // a planar picture with another sampling ends up without planes.
        if (sampling == kSampling422) {
            if (order == kOrderPlanarYuv)
                shape = kPlanar422;
            else if (order == kOrderPlanarBlock)
                shape = kPlanarBlock422;
            else
                return false;
        }
        if (sampling == kSampling420) shape = kPlanar420;
        if (sampling == kSampling411) shape = kPlanar411;
    } else if (model == kColourYuv && sampling >= kSampling4444 && sampling <= kSampling422Extra) {
        // The range test above depends on the numeric order of the sampling constants: the packed
        // ones must lie between kSampling4444 and kSampling422Extra.
        shape = kPacked;
    }
    // Unknown combinations succeed with no planes and no buffers. The size is not examined in that
    // case, so the header keeps whatever width and height it had.
    if (shape == kNone) return true;

    if (f.width < 0 || f.height < 0) return false;
    // Held in 64 bits so that rounding cannot overflow: width 2147483647 becomes 2147483648 and is
    // then refused by the INT32_MAX test.
    int64_t w = f.width, h = f.height;
    bool evenWidth =
        shape == kPlanar422 || shape == kPlanarBlock422 || shape == kPlanar420 ||
        (shape == kPacked && (sampling == kSampling422 || sampling == kSampling422Extra));
    // An odd width would leave the last pixel without a full chroma pair, so 719 becomes 720. For
    // 4:2:0 the height is rounded the same way.
    if (evenWidth) w += w & 1;
    if (shape == kPlanar420) h += h & 1;
    // 4:1:1 does not round up: a width of 722 becomes 0 and yields planes with empty rows, while
    // 720 is kept.
    if (shape == kPlanar411 && w % 4 != 0) w = 0;
    if (w > INT32_MAX || h > INT32_MAX) return false;
    // The stored header is normalised so that later readers such as planeOrigin see values that
    // fit the shape. The local copies of sampling and order keep the template's values, and the
    // decisions below use those.
    if (shape == kRgb || shape == kExtraOnly) f.componentOrder = kOrderNone;
    if (shape == kExtraOnly) f.sampling = kSampling4444, f.planar = 0;
    f.width = int32_t(w);
    f.height = int32_t(h);

    // Taken again after the rounding, since the helpers and row sizes below must use the adjusted
    // dimensions.
    const int32_t width = f.width, height = f.height;
    auto plane = [&out](int32_t pw, int32_t ph, int32_t sub, uint8_t levels, uint8_t buffer) {
        out.planes[out.planeCount++] = PlanePlan{pw, ph, sub, 0, levels, buffer};
    };
    auto extra = [&out, width, height](uint8_t buffer) {
        out.planes[out.planeCount++] = PlanePlan{width, height, kSubFull, 1, kLevelsFull, buffer};
    };
    // The sequence of calls fixes the buffer numbers that the planes refer to. The same number
    // also indexes the caller's block and pitch arrays, so changing the sequence would change what
    // callers must pass.
    auto buffer = [&out](uint64_t rowBytes, int32_t rows) {
        out.rowBytes[out.bufferCount] = rowBytes;
        out.rows[out.bufferCount++] = rows;
    };
    const uint64_t uw = uint64_t(width);
    switch (shape) {
    case kPlanar422:
    case kPlanarBlock422:
        plane(width, height, kSubFull, kLevelsLuma, 0);
        plane(width / 2, height, kSubHalfH, kLevelsChroma, 1);
        // Three separate buffers, or both chroma planes in buffer 1 for the block layout. At width
        // 720 the rows are 720, 360 and 360 bytes in the first case, 720 and 720 in the second.
        plane(width / 2, height, kSubHalfH, kLevelsChroma, shape == kPlanar422 ? 2 : 1);
        buffer(uw, height);
        if (shape == kPlanar422) {
            buffer(uw / 2, height);
            buffer(uw / 2, height);
        } else {
            buffer(uw, height);  // 8 Cb then 8 Cr per 16 pixels: full-width rows
        }
        return true;
    // Chroma is halved both ways. A 720 x 480 picture has 345600 luma bytes and two planes of 360
    // x 240 = 86400 bytes, 518400 in total before pitch padding.
    case kPlanar420:
        plane(width, height, kSubFull, kLevelsLuma, 0);
        plane(width / 2, height / 2, kSubHalfHV, kLevelsChroma, 1);
        plane(width / 2, height / 2, kSubHalfHV, kLevelsChroma, 2);
        buffer(uw, height);
        buffer(uw / 2, height / 2);
        buffer(uw / 2, height / 2);
        return true;
    case kPlanar411:
        plane(width, height, kSubFull, kLevelsLuma, 0);
        plane(width / 4, height, kSubQuarterH, kLevelsChroma, 1);
        plane(width / 4, height, kSubQuarterH, kLevelsChroma, 2);
        buffer(uw, height);
        buffer(uw / 4, height);
        buffer(uw / 4, height);
        return true;
    default: break;
    }

    // The remaining shapes keep their components interleaved in buffer 0. The size is computed
    // from the normalised header, not from the template's values.
    PackedRow row = packedRowBytes(f.sampleSize, width, f.colourModel, f.sampling);
    out.bitsPerSample = row.bitsPerSample;
    buffer(row.rowBytes, height);
    if (shape == kExtraOnly) {
        extra(0);
        return true;
    }
    if (shape == kRgb) {
        // The three components are separate plane records over one shared buffer. With 4444
        // sampling the fourth sample of the pixel becomes an extra plane over that same buffer.
        for (int i = 0; i < 3; ++i) plane(width, height, kSubFull, kLevelsFull, 0);
        if (sampling == kSampling4444) extra(0);
        return true;
    }
    // Packed YUV.
    const bool hasExtra = sampling == kSampling4444 || sampling == kSampling422Extra;
    // Here the extra samples do not sit among the 4:2:2 data but in a second buffer. The main row
    // has two samples per pixel and this one has one: 1440 and 720 bytes at width 720 and 8 bits.
    if (sampling == kSampling422Extra) buffer(row.rowBytes / 2, height);
    const bool halfChroma = sampling == kSampling422 || sampling == kSampling422Extra;
    const int32_t cw = halfChroma ? width / 2 : width;
    const int32_t csub = halfChroma ? kSubHalfH : kSubFull;
    // Chroma, luma, chroma: luma is plane 1 in this order and plane 0 in the luma-first ones.
    // hasStudioLevels depends on exactly these positions.
    if (order == kOrderChromaFirst) {
        plane(cw, height, csub, kLevelsChroma, 0);
        plane(width, height, kSubFull, kLevelsLuma, 0);
        plane(cw, height, csub, kLevelsChroma, 0);
    } else if ((order == kOrderLumaFirst422 && sampling == kSampling422) ||
               (order == kOrderLumaFirst444 &&
                (sampling == kSampling4444 || sampling == kSampling444))) {
        plane(width, height, kSubFull, kLevelsLuma, 0);
        plane(cw, height, csub, kLevelsChroma, 0);
        plane(cw, height, csub, kLevelsChroma, 0);
    } else {
        // Without a known plane order the count is still set, but createFrom appends
        // default-constructed records, with zero width and height, instead of described planes.
        out.defaultRecords = true;
        out.planeCount = hasExtra ? 4 : 3;
        return true;
    }
    // The extra plane comes last, at index 3, which planeOrigin relies on when it tells it from
    // the three interleaved components.
    if (hasExtra) extra(sampling == kSampling422Extra ? 1 : 0);
    return true;
}

/* Makes buffer k of a picture or plane from the first source that applies;
 * false unless a buffer with memory results. The buffer is held by `out` from
 * the moment it exists. */
inline bool makeSourcedBuffer(const PictureSources& s, uint32_t k, uint64_t computedRowBytes,
                              int32_t rows, uint32_t addressAlignment, uint32_t pitchAlignment,
                              PixelBufferRef* out) {
    if (rows < 0) return false;
    PixelBuffer* made = nullptr;
    // The caller's pitch takes the place of the computed row size, which is not compared with it;
    // the block must really hold pitch times rows bytes. Missing, null or negative entries fail
    // here.
    if (s.planes != nullptr) {
        if (k >= s.planeCount || s.planes[k] == nullptr || s.pitches == nullptr ||
            k >= s.pitchCount || s.pitches[k] < 0)
            return false;
        made = new (std::nothrow) PixelBuffer(s.planes[k], uint32_t(s.pitches[k]), uint32_t(rows),
                                              addressAlignment, pitchAlignment);
    } else {
        uint64_t rowBytes = computedRowBytes;
        // A caller pitch counts only together with an allocator. If the array has no entry for
        // this buffer, the computed size is used, so a single pitch can serve buffer 0 while the
        // others are computed. PixelBuffer may still raise the pitch to its alignment.
        if (s.hasAllocator() && s.pitches != nullptr && k < s.pitchCount) {
            if (s.pitches[k] < 0) return false;
            rowBytes = uint64_t(s.pitches[k]);
        }
        // Rejects the kSizeOverflow marker and oversized rows before the cast to uint32_t, which
        // would otherwise cut them down to a small, plausible number.
        if (rowBytes > kMaxBufferBytes) return false;
        if (s.hasAllocator())
            made =
                new (std::nothrow) PixelBuffer(s.context, s.allocFn, s.freeFn, uint32_t(rowBytes),
                                               uint32_t(rows), addressAlignment, pitchAlignment);
        else
            made = new (std::nothrow)
                PixelBuffer(uint32_t(rowBytes), uint32_t(rows), addressAlignment, pitchAlignment);
    }
    if (made == nullptr) return false;
    *out = made;
    // The object can exist yet be empty, because its constructor has no other way to report
    // failure. The reference in out then disposes of it.
    return made->data != nullptr;
}

inline PictureSources noSources() {
    return PictureSources{nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr};
}

}  // namespace tlx

// The common path of the constructors and create: copy the header, drop the old format, plan the
// layout, make the buffers, then append the planes. It returns 0 on success and -1 otherwise;
// after a failure the picture has no format, even if it had one before.
inline int32_t Picture::createFrom(const tlx::PictureSources& sources, const PictureFormat* tmpl,
                                   uint32_t addressAlignment, uint32_t pitchAlignment) {
    PictureFormat* built = tmpl != nullptr ? new (std::nothrow) PictureFormat() : nullptr;
    if (built != nullptr)
        built->copyHeaderFrom(*tmpl);  // before release: tmpl may be this picture's own
    release();
    if (built == nullptr) return -1;
    built->reservedFloat = 0.0f;

    tlx::PictureLayout layout;
    bool ok = tlx::planPictureLayout(*built, layout);
    // These hold the buffers while the planes are being built. Plane records take references of
    // their own, so when this array goes out of scope the planes remain as holders, and on failure
    // the buffers are freed.
    PixelBufferRef buffers[3];
    for (uint32_t k = 0; ok && k < layout.bufferCount; ++k)
        ok = tlx::makeSourcedBuffer(sources, k, layout.rowBytes[k], layout.rows[k],
                                    addressAlignment, pitchAlignment, &buffers[k]);
    // Indexed by PlaneLevels: full range, luma 16 to 235, chroma 16 to 240, as fractions of 255.
    // hasStudioLevels later recognises the last two pairs.
    const float kLow[3] = {0.0f, 16.0f / 255.0f, 16.0f / 255.0f};
    const float kHigh[3] = {1.0f, 235.0f / 255.0f, 240.0f / 255.0f};
    for (uint32_t i = 0; ok && i < layout.planeCount; ++i) {
        PlaneDesc record;
        const tlx::PlanePlan& p = layout.planes[i];
        if (layout.defaultRecords) {
        } else if (p.extra) {
            record.initExtraPlane(0.0f, buffers[p.bufferIndex], p.width, p.height,
                                  built->fieldOrder, built->layoutVariant, layout.bitsPerSample);
        } else {
            record.initComponent(0.0f, buffers[p.bufferIndex], p.width, p.height, built->fieldOrder,
                                 built->layoutVariant, layout.bitsPerSample, p.subsampling, 1,
                                 kLow[p.levels], kHigh[p.levels], 0.0f, 1.0f);
        }
        ok = built->planes.append(record);
    }
    // Deleting the unfinished format destroys the planes already appended. The format member is
    // still null from release(), so no half-built picture can be seen.
    if (!ok) {
        delete built;
        return -1;
    }
    // Published last, once the buffers and planes are complete.
    format = built;
    return 0;
}

inline int32_t Picture::create(uint8_t* const* planes, const int32_t* pitches, void* context,
                               PixelAllocFn allocFn, PixelFreeFn freeFn, const PictureFormat* tmpl,
                               uint32_t addressAlignment, uint32_t pitchAlignment) {
    // The interface passes no array lengths, so both counts are unbounded. A null planes or
    // pitches pointer still works, because makeSourcedBuffer tests the pointers first.
    tlx::PictureSources s = {planes,  tlx::kUnbounded, pitches, tlx::kUnbounded,
                             context, allocFn,         freeFn};
    return createFrom(s, tmpl, addressAlignment, pitchAlignment);
}

inline Picture::Picture(const PictureFormat* tmpl, uint32_t addressAlignment) : format(nullptr) {
    // A constructor cannot return createFrom's result; failure shows as a picture without a
    // format. The address alignment must be a multiple of the pitch alignment chosen here, 64 or
    // 32, or the buffers come out empty and construction fails.
    createFrom(tlx::noSources(), tmpl, addressAlignment,
               tlx::pictureConstructorCpuClass() >= 4 ? 64u : 32u);
}

inline Picture::Picture(const PictureFormat* tmpl, uint32_t addressAlignment,
                        uint32_t pitchAlignment)
    : format(nullptr) {
    createFrom(tlx::noSources(), tmpl, addressAlignment, pitchAlignment);
}

inline Picture::Picture(uint8_t* data, int32_t pitch, const PictureFormat* tmpl,
                        uint32_t addressAlignment, uint32_t pitchAlignment)
    : format(nullptr) {
    if (data == nullptr || pitch == 0) return;
    uint8_t* const planes[1] = {data};
    const int32_t pitches[1] = {pitch};
    // One block and one pitch are offered, so a layout that needs a second buffer, such as planar
    // 4:2:0, fails at index 1. A negative pitch is refused as well.
    createFrom(tlx::PictureSources{planes, 1, pitches, 1, nullptr, nullptr, nullptr}, tmpl,
               addressAlignment, pitchAlignment);
}

inline Picture::Picture(uint8_t* const* planes, const int32_t* pitches, const PictureFormat* tmpl,
                        uint32_t addressAlignment, uint32_t pitchAlignment)
    : format(nullptr) {
    // Checked here because createFrom would take a null planes array as a request for own memory.
    if (planes == nullptr || pitches == nullptr) return;
    create(planes, pitches, nullptr, nullptr, nullptr, tmpl, addressAlignment, pitchAlignment);
}

inline Picture::Picture(void* context, PixelAllocFn allocFn, PixelFreeFn freeFn,
                        const PictureFormat* tmpl, uint32_t addressAlignment,
                        uint32_t pitchAlignment)
    : format(nullptr) {
    if (context == nullptr || allocFn == nullptr || freeFn == nullptr) return;
    create(nullptr, nullptr, context, allocFn, freeFn, tmpl, addressAlignment, pitchAlignment);
}

inline Picture::Picture(void* context, PixelAllocFn allocFn, PixelFreeFn freeFn,
                        const int32_t* pitches, const PictureFormat* tmpl,
                        uint32_t addressAlignment, uint32_t pitchAlignment)
    : format(nullptr) {
    // The allocator is mandatory, but pitches may be null; the row sizes are then computed from
    // the layout.
    if (context == nullptr || allocFn == nullptr || freeFn == nullptr) return;
    create(nullptr, pitches, context, allocFn, freeFn, tmpl, addressAlignment, pitchAlignment);
}

inline Picture::Picture(void* context, PixelAllocFn allocFn, PixelFreeFn freeFn, int32_t pitch,
                        const PictureFormat* tmpl, uint32_t addressAlignment,
                        uint32_t pitchAlignment)
    : format(nullptr) {
    if (context == nullptr || allocFn == nullptr || freeFn == nullptr) return;
    const int32_t pitches[1] = {pitch};
    // The pitch is listed for buffer 0 alone. Further buffers of a planar layout get computed row
    // sizes from the same allocator.
    createFrom(tlx::PictureSources{nullptr, 0, pitches, 1, context, allocFn, freeFn}, tmpl,
               addressAlignment, pitchAlignment);
}

// Destroying the format drops its planes' buffer references, so pixels that another holder still
// refers to survive. Calling it again is harmless, as the pointer is reset.
inline void Picture::release() {
    delete format;
    format = nullptr;
}

// Adds an extra plane with a newly made buffer and returns its index. The result is -1 for a
// template of another kind, tested first even when there is no format, and -2 for the remaining
// failures, which leave the plane list as it was.
inline int32_t Picture::addPlaneFrom(const tlx::PictureSources& sources, const PlaneDesc& tmpl,
                                     uint32_t addressAlignment, uint32_t pitchAlignment) {
    if (tmpl.kind != kPlaneExtra) return -1;
    if (format == nullptr || tmpl.width < 0 || tmpl.bitsPerSample < 0) return -2;
    uint64_t w = uint64_t(tmpl.width), bits = uint64_t(tmpl.bitsPerSample);
    // Samples that are not a whole number of bytes take the next whole number here, unlike the
    // tight packing in packedRowBytes: width 100 at 10 bits gives 200 bytes, at 8 bits 100. The
    // 64-bit product of two 31-bit values cannot overflow.
    uint64_t rowBytes = bits % 8 == 0 ? w * bits / 8 : (bits + 7) / 8 * w;
    PixelBufferRef buffer;
    if (!tlx::makeSourcedBuffer(sources, 0, rowBytes, tmpl.height, addressAlignment, pitchAlignment,
                                &buffer))
        return -2;
    uint32_t index = format->planes.count();
    PlaneDesc added(tmpl);
    // Replaces the reference copied from the template, so the new plane does not share the
    // template's samples.
    added.buffer = buffer;
    if (!format->planes.append(added)) return -2;
    // Records that the 4:2:2 picture now carries an extra plane in a buffer of its own;
    // planeOrigin uses this to choose the horizontal step. removePlane switches it back.
    if (format->sampling == kSampling422) format->sampling = kSampling422Extra;
    return int32_t(index);
}

inline int32_t Picture::addPlane(const PlaneDesc& tmpl, uint32_t addressAlignment,
                                 uint32_t pitchAlignment) {
    return addPlaneFrom(tlx::noSources(), tmpl, addressAlignment, pitchAlignment);
}

inline int32_t Picture::addPlane(const PlaneDesc& tmpl, uint32_t addressAlignment) {
    // The default pitch alignment here is 128 or 32, not the 64 or 32 of the picture constructor.
    // The address alignment has to be a multiple of it.
    return addPlaneFrom(tlx::noSources(), tmpl, addressAlignment,
                        tlx::pictureConstructorCpuClass() >= 4 ? 128u : 32u);
}

inline int32_t Picture::addPlane(uint8_t* block, int32_t pitch, const PlaneDesc& tmpl,
                                 uint32_t addressAlignment, uint32_t pitchAlignment) {
    uint8_t* const planes[1] = {block};
    const int32_t pitches[1] = {pitch};
    return addPlaneFrom(tlx::PictureSources{planes, 1, pitches, 1, nullptr, nullptr, nullptr}, tmpl,
                        addressAlignment, pitchAlignment);
}

inline int32_t Picture::addPlane(void* context, PixelAllocFn allocFn, PixelFreeFn freeFn,
                                 const PlaneDesc& tmpl, uint32_t addressAlignment,
                                 uint32_t pitchAlignment) {
    tlx::PictureSources s = {nullptr, 0, nullptr, 0, context, allocFn, freeFn};
    // An incomplete allocator would silently fall through to own memory, so it is refused here.
    // The kind is part of the test so that a wrong template still gets -1 from addPlaneFrom.
    if (tmpl.kind == kPlaneExtra && !s.hasAllocator()) return -2;
    return addPlaneFrom(s, tmpl, addressAlignment, pitchAlignment);
}

inline int32_t Picture::removePlane(uint32_t index) {
    const PlaneDesc* p = plane(index);
    // Component planes cannot be removed. An unsuitable index is ignored and still returns 0, so
    // the result does not tell whether a plane was erased.
    if (p == nullptr || p->kind != kPlaneExtra) return 0;
    format->planes.erase(index);
    if (format->sampling == kSampling422Extra) format->sampling = kSampling422;
    return 0;
}

/* ---- Picture queries ---- */

inline uint32_t Picture::planeCount() const {
    return format != nullptr ? format->planes.count() : 0u;
}

inline const PlaneDesc* Picture::plane(uint32_t index) const {
    return format != nullptr ? format->planes.at(index) : nullptr;
}

inline double Picture::bytesPerPixel() const {
    // Formed plane by plane in double: callers compare with 1.5, 2.0, 2.5 exactly.
    double sum = 0.0, factor = 0.0;
    for (uint32_t i = 0, n = planeCount(); i < n; ++i) {
        const PlaneDesc& p = format->planes.first[i];
        // Each plane contributes its bits weighted by its share of the pixels. 8-bit 4:2:0 gives 1
        // + 0.25 + 0.25 = 1.5, packed 4:2:2 gives 0.5 + 1 + 0.5 = 2.0. These fractions are exact
        // in binary, so comparing for equality works.
        if (p.subsampling == kSubFull)
            factor = 1.0;
        else if (p.subsampling == kSubHalfH)
            factor = 0.5;
        else if (p.subsampling == kSubQuarterH || p.subsampling == kSubHalfHV)
            factor = 0.25;
        sum += double(p.bitsPerSample) * factor / 8.0;
    }
    return sum;
}

inline double Picture::bytesPerSample(uint32_t index) const {
    const PlaneDesc* p = plane(index);
    return p != nullptr ? double(p->bitsPerSample) / 8.0 : 0.0;
}

namespace tlx {
// Accepts a level within half a step of 1/255 around the nominal value: for 16 that is above
// 15.5/255 and below 16.5/255. This absorbs float rounding in a level that was computed as 16/255.
inline bool levelIs(float level, double nominal) {
    double v = level;  // a NaN fails both comparisons
    return v > (nominal - 0.5) / 255.0 && v < (nominal + 0.5) / 255.0;
}
}  // namespace tlx

// True when the first three planes carry the 16 to 235 luma and 16 to 240 chroma levels. It finds
// luma by the component order, matching the plane order laid out in planPictureLayout, and answers
// false for other orders. The clip range plays no part.
inline bool Picture::hasStudioLevels() const {
    if (planeCount() < 3) return false;
    uint32_t luma, chromaA, chromaB;
    int32_t order = format->componentOrder;
    if (order == kOrderChromaFirst) {
        luma = 1, chromaA = 0, chromaB = 2;
    } else if (order >= kOrderLumaFirst422 && order <= kOrderLumaFirst444) {
        luma = 0, chromaA = 1, chromaB = 2;
    } else {
        return false;
    }
    const PlaneDesc* p = format->planes.first;
    return tlx::levelIs(p[luma].levelLow, 16) && tlx::levelIs(p[luma].levelHigh, 235) &&
           tlx::levelIs(p[chromaA].levelLow, 16) && tlx::levelIs(p[chromaA].levelHigh, 240) &&
           tlx::levelIs(p[chromaB].levelLow, 16) && tlx::levelIs(p[chromaB].levelHigh, 240);
}

inline int32_t Picture::extraPlaneUsage() const {
    for (uint32_t i = 0, n = planeCount(); i < n; ++i)
        if (format->planes.first[i].kind == kPlaneExtra) return format->planes.first[i].usage;
    return kUsageComponent;
}

inline int32_t Picture::setExtraPlaneUsage(int32_t usage) {
    for (uint32_t i = 0, n = planeCount(); i < n; ++i) {
        if (format->planes.first[i].kind == kPlaneExtra) {
            format->planes.first[i].usage = usage;
            return 0;
        }
    }
    return -1;
}

namespace tlx {
/* Plane first is tested even when last <= first; a missing plane first fails. */
template <typename Test>
inline bool planesAll(const Picture& picture, uint32_t first, uint32_t last, Test test) {
    const PlaneDesc* p = picture.plane(first);
    if (p == nullptr || !test(*p)) return false;
    // The second condition ends the loop if first + 1 wraps to 0. last is exclusive.
    for (uint32_t i = first + 1; i < last && i > first; ++i) {
        p = picture.plane(i);
        // Running past the existing planes is not a failure: on a picture with three planes, first
        // 0 and last 10 test planes 0 to 2.
        if (p == nullptr) break;
        if (!test(*p)) return false;
    }
    return true;
}
}  // namespace tlx

inline bool Picture::levelLowsAreZero(uint32_t first, uint32_t last) const {
    return tlx::planesAll(*this, first, last,
                          [](const PlaneDesc& p) { return p.levelLow == 0.0f; });
}
inline bool Picture::levelHighsAreOne(uint32_t first, uint32_t last) const {
    return tlx::planesAll(*this, first, last,
                          [](const PlaneDesc& p) { return p.levelHigh == 1.0f; });
}
inline bool Picture::clipLowsAreZero(uint32_t first, uint32_t last) const {
    return tlx::planesAll(*this, first, last, [](const PlaneDesc& p) { return p.clipLow == 0.0f; });
}
inline bool Picture::clipHighsAreOne(uint32_t first, uint32_t last) const {
    return tlx::planesAll(*this, first, last,
                          [](const PlaneDesc& p) { return p.clipHigh == 1.0f; });
}

namespace tlx {
/* 2 without the plane, 1 for a value outside 0..1 (a NaN passes), else 0. */
inline uint32_t setPlaneRange(PlaneDesc* p, float low, float high, float PlaneDesc::*lowField,
                              float PlaneDesc::*highField) {
    if (p == nullptr) return 2;
    // Both values are checked before either is stored, so a refused call leaves the plane
    // unchanged. low need not be below high.
    if (low < 0.0f || low > 1.0f || high < 0.0f || high > 1.0f) return 1;
    p->*lowField = low;
    p->*highField = high;
    return 0;
}
}  // namespace tlx

inline uint32_t Picture::setPlaneLevels(float low, float high, uint32_t index) {
    PlaneDesc* p = format != nullptr ? format->planes.at(index) : nullptr;
    return tlx::setPlaneRange(p, low, high, &PlaneDesc::levelLow, &PlaneDesc::levelHigh);
}
inline uint32_t Picture::setPlaneClip(float low, float high, uint32_t index) {
    PlaneDesc* p = format != nullptr ? format->planes.at(index) : nullptr;
    return tlx::setPlaneRange(p, low, high, &PlaneDesc::clipLow, &PlaneDesc::clipHigh);
}

// Returns a borrowed pointer without adding a reference. It stays valid while the plane or another
// holder keeps the buffer.
inline PixelBuffer* Picture::planeBuffer(uint32_t index) const {
    const PlaneDesc* p = plane(index);
    return p != nullptr ? p->buffer.get() : nullptr;
}
inline uint8_t* Picture::planeData(uint32_t index) const {
    PixelBuffer* b = planeBuffer(index);
    return b != nullptr ? b->data : nullptr;
}
// The stored pitch in memory order: not negative, and 0 for a buffer of one row.
// PictureView::planePitch adds the sign and the field step.
inline int32_t Picture::planePitch(uint32_t index) const {
    PixelBuffer* b = planeBuffer(index);
    return b != nullptr ? int32_t(b->pitch) : 0;
}
inline uint32_t Picture::planeImageSize(uint32_t index) const {
    PixelBuffer* b = planeBuffer(index);
    return b != nullptr ? b->imageSize : 0u;
}
inline uint32_t Picture::planeAddressAlignment(uint32_t index) const {
    PixelBuffer* b = planeBuffer(index);
    return b != nullptr ? b->addressAlignment : 0u;
}
inline uint32_t Picture::planePitchAlignment(uint32_t index) const {
    PixelBuffer* b = planeBuffer(index);
    return b != nullptr ? b->pitchAlignment : 0u;
}
inline int32_t Picture::planeWidth(uint32_t index) const {
    const PlaneDesc* p = plane(index);
    return p != nullptr ? p->width : 0;
}
inline int32_t Picture::planeHeight(uint32_t index) const {
    const PlaneDesc* p = plane(index);
    return p != nullptr ? p->height : 0;
}

// Without a format the header reads as a default PictureFormat's.
inline int32_t Picture::width() const { return format != nullptr ? format->width : 0; }
inline int32_t Picture::height() const { return format != nullptr ? format->height : 0; }
inline float Picture::reservedFloat() const {
    return format != nullptr ? format->reservedFloat : 0.0f;
}
inline float Picture::aspectRatio() const { return format != nullptr ? format->aspectRatio : 1.0f; }
inline int32_t Picture::colourModel() const { return format != nullptr ? format->colourModel : 0; }
inline int32_t Picture::matrixStandard() const {
    return format != nullptr ? format->matrixStandard : 0;
}
inline int32_t Picture::sampling() const { return format != nullptr ? format->sampling : 0; }
inline int32_t Picture::sampleSize() const { return format != nullptr ? format->sampleSize : 0; }
inline int32_t Picture::componentOrder() const {
    return format != nullptr ? format->componentOrder : 0;
}
inline int32_t Picture::planar() const { return format != nullptr ? format->planar : 0; }
inline int32_t Picture::alphaPremultiplied() const {
    return format != nullptr ? format->alphaPremultiplied : 0;
}
inline int32_t Picture::fieldOrder() const { return format != nullptr ? format->fieldOrder : 0; }
inline int32_t Picture::chromaMode() const { return format != nullptr ? format->chromaMode : 0; }
inline int32_t Picture::bottomUp() const { return format != nullptr ? format->bottomUp : 0; }
// The fallback is 2, not 0, to agree with the default PictureFormat.
inline int32_t Picture::layoutVariant() const {
    return format != nullptr ? format->layoutVariant : 2;
}
inline int32_t Picture::reservedWord() const {
    return format != nullptr ? format->reservedWord : 0;
}
// Changes the header alone and moves no pixels. Views read the flag on each call, so existing
// views address the rows in the other direction from then on.
inline void Picture::setBottomUp(int32_t value) {
    if (format != nullptr) format->bottomUp = value;
}
inline void Picture::setAlphaPremultiplied(int32_t value) {
    if (format != nullptr) format->alphaPremultiplied = value;
}
inline void Picture::setChromaMode(int32_t value) {
    if (format != nullptr) format->chromaMode = value;
}
inline void Picture::setReservedWord(int32_t value) {
    if (format != nullptr) format->reservedWord = value;
}

/* ---- ViewRect, PictureView ---- */

inline ViewRect* ViewRect::intersect(ViewRect* out, const ViewRect& other) const {
    // 64-bit edges: left + width cannot overflow.
    int64_t left = x > other.x ? x : other.x;
    int64_t top = y > other.y ? y : other.y;
    int64_t right = int64_t(x) + width, otherRight = int64_t(other.x) + other.width;
    int64_t bottom = int64_t(y) + height, otherBottom = int64_t(other.y) + other.height;
    if (otherRight < right) right = otherRight;
    if (otherBottom < bottom) bottom = otherBottom;
    // The edges are complete before out is written, so out may be one of the two inputs. Edges 10
    // to 110 against 0 to 100 give x 10 and width 90. Disjoint rectangles get size 0 rather than a
    // negative one.
    out->x = int32_t(left);
    out->y = int32_t(top);
    out->width = right > left ? int32_t(right - left) : 0;
    out->height = bottom > top ? int32_t(bottom - top) : 0;
    return out;
}

namespace tlx {

// Turns first or second field into even or odd lines using the picture's field order. Values that
// are neither, including the parity codes, pass through, so a caller may give a field or a parity.
// A whole frame or a null picture reads as even lines.
inline int32_t fieldToParity(const Picture* picture, int32_t field) {
    if (picture == nullptr || field == kViewWholeFrame) return kViewEvenLines;
    if (field != kViewFirstField && field != kViewSecondField) return field;
    bool firstIsEven = picture->fieldOrder() == kFieldsFirstEven;
    // The comparison covers four cases at once: the second field of a picture whose first field is
    // even compares false with true and gives odd lines.
    return (field == kViewFirstField) == firstIsEven ? kViewEvenLines : kViewOddLines;
}

inline int32_t parityToField(const Picture* picture, int32_t parity) {
    if (picture == nullptr || parity == kViewWholeFrame) return kViewFirstField;
    if (parity != kViewEvenLines && parity != kViewOddLines) return parity;
    bool firstIsEven = picture->fieldOrder() == kFieldsFirstEven;
    return (parity == kViewEvenLines) == firstIsEven ? kViewFirstField : kViewSecondField;
}

inline int32_t oppositeParity(int32_t parity) {
    return parity == kViewEvenLines ? kViewOddLines : kViewEvenLines;
}
inline int32_t oppositeField(int32_t field) {
    return field == kViewFirstField ? kViewSecondField : kViewFirstField;
}

/* kViewEvenLines or kViewOddLines for line y (negative lines too). */
inline int32_t lineParity(int64_t y) {
    // The unsigned conversion keeps the low bit meaningful for negative lines: -1 counts as odd,
    // whereas a signed remainder would be -1 and not 1.
    return (uint64_t(y) & 1u) != 0 ? kViewOddLines : kViewEvenLines;
}

/* A double offset truncated to an integer; false when it has no int64 value. */
inline bool truncatedOffset(double value, int64_t* out) {
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
    // limits lie just inside the int64 range, where the cast is defined.
    if (!(value > -9.2e18 && value < 9.2e18)) return false;
    *out = int64_t(value);
    return true;
}

}  // namespace tlx

inline PictureView::PictureView(Picture* whole) : rect(), field(kViewWholeFrame), picture(nullptr) {
    setPicture(whole);
}

inline PictureView::PictureView(Picture* pic, const ViewRect& r, int32_t fieldSelect)
    : rect(), field(kViewWholeFrame), picture(pic) {
    setRect(r, fieldSelect);
}

// Makes the view cover the whole picture. The view keeps a plain pointer, so the picture must
// outlive it, and the size is copied now: a later change of the picture's format does not update
// rect.
inline void PictureView::setPicture(Picture* whole) {
    picture = whole;
    rect = whole != nullptr ? ViewRect(0, 0, whole->width(), whole->height()) : ViewRect();
    field = kViewWholeFrame;
}

inline void PictureView::set(Picture* pic, const ViewRect& r, int32_t fieldSelect) {
    picture = pic;
    setRect(r, fieldSelect);
}

inline void PictureView::setRect(const ViewRect& r, int32_t fieldSelect) {
    // Without a picture there is nothing to clip against, so the rectangle becomes empty and field
    // keeps its earlier value.
    if (picture == nullptr) {
        rect = ViewRect();
        return;
    }
    r.intersect(&rect, ViewRect(0, 0, picture->width(), picture->height()));
    field = fieldSelect;
    // Packed 4:2:2 pairs share their chroma: a view starts on a pair.
    int32_t s = picture->sampling();
    // An odd start moves left by one, from 5 to 4, and the clipped width is kept.
    if (picture->planar() == 0 && (s == kSampling422 || s == kSampling422Extra))
        rect.x -= rect.x & 1;
}

inline int32_t PictureView::width() const { return picture != nullptr ? rect.width : 0; }

// Counts the lines of the view that belong to the selected field. It trims a first and a last line
// of the wrong parity, after which the remaining lines begin and end on the right one.
inline int32_t PictureView::lineCount() const {
    if (picture == nullptr) return 0;
    if (field == kViewWholeFrame) return rect.height > 0 ? rect.height : 0;
    if (rect.height <= 0) return 0;
    int32_t parity = tlx::fieldToParity(picture, field);
    int64_t first = rect.y, lastLine = int64_t(rect.y) + rect.height - 1, remaining = rect.height;
    if (tlx::lineParity(first) != parity) --remaining;
    // The guard keeps a one-line view of the wrong parity from being trimmed twice.
    if (remaining > 0 && tlx::lineParity(lastLine) != parity) --remaining;
    return remaining > 0 ? int32_t((remaining + 1) / 2) : 0;
}

inline int32_t PictureView::planePitch(uint32_t index) const {
    if (picture == nullptr) return 0;
    int64_t p = picture->planePitch(index);
    // Formed in 64 bits and then narrowed. A non-zero pitch implies at least two rows, so twice
    // the pitch is at most the image size, which init limits to the signed range. A pitch of 768
    // becomes -1536 for one field of a bottom-up picture.
    if (picture->bottomUp() == 1) p = -p;
    if (field != kViewWholeFrame) p *= 2;
    return int32_t(p);
}

// Gives the address of the view's first sample in a plane. The vertical part is the bottom-up
// start plus y lines, the horizontal part depends on how samples are stored. Stepping from here by
// this view's planePitch walks its lines. Null means no picture, plane, data or representable
// offset.
inline uint8_t* PictureView::planeOrigin(uint32_t index) const {
    if (picture == nullptr) return nullptr;
    const PlaneDesc* p = picture->plane(index);
    uint8_t* base = picture->planeData(index);
    if (p == nullptr || base == nullptr) return nullptr;
    const int64_t viewPitch = planePitch(index), pitch = picture->planePitch(index);
    const bool halfRows = p->subsampling == kSubHalfHV;

    int64_t offset = 0;
    int64_t rows = halfRows ? picture->height() / 2 : picture->height();
    if (picture->bottomUp() == 1 && rows > 0) offset = (rows - 1) * pitch;
    int64_t y = halfRows ? rect.y / 2 : rect.y;

    int64_t xOffset = 0;
    double xBytes;
    if (picture->planar() == 0) {
        // The interleaved buffer holds two samples per pixel and the extra plane's own buffer one,
        // so at 8 bits x 10 lies 20 bytes in for planes 0 to 2 and 10 bytes in for the extra
        // plane. Other packed layouts step by the whole pixel.
        if (picture->sampling() == kSampling422Extra)
            xBytes = (index < 3 ? 2.0 : 1.0) * rect.x * picture->bytesPerSample(index);
        else
            xBytes = rect.x * picture->bytesPerPixel();
    } else {
        // Subsampled chroma planes start at the chroma column of x; block
        // chroma rows are full width.
        int32_t column = rect.x;
        if (picture->componentOrder() != kOrderPlanarBlock) {
            // At 8 bits x 10 is chroma column 5, and x 12 in 4:1:1 is column 3. Odd positions fall
            // back to the chroma sample that covers them.
            if (p->subsampling == kSubHalfH || p->subsampling == kSubHalfHV) column = rect.x / 2;
            if (p->subsampling == kSubQuarterH) column = rect.x / 4;
        }
        xBytes = column * picture->bytesPerSample(index);
    }
    // Sample sizes such as 10 bits give fractional offsets: x 1 at 1.25 bytes becomes byte 1.
    if (!tlx::truncatedOffset(xBytes, &xOffset)) return nullptr;

    if (field == kViewWholeFrame) {
        offset += y * viewPitch;
    } else {
        int32_t parity = tlx::fieldToParity(picture, field);
        if (parity == kViewEvenLines || parity == kViewOddLines) {
            // Moves down to the first line of the wanted parity at or below y. For 4:2:0 chroma y
            // has already been halved, so the parity applies to chroma rows.
            if (tlx::lineParity(y) != parity) ++y;
            offset += y * (viewPitch / 2);
        }
    }
    // Modular address arithmetic: a host's view outside its picture yields a
    // wrong address, never undefined behaviour here.
    uintptr_t address = reinterpret_cast<uintptr_t>(base) + uintptr_t(offset) + uintptr_t(xOffset);
    return reinterpret_cast<uint8_t*>(address);
}

#endif /* TLXCONV_PICTURE_IMPL_H */
