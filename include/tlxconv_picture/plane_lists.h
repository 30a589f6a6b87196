/*
 * tlxconv picture objects: plane descriptions, the plane list and the picture
 * format that holds it.
 * Include tlxconv_picture.h, not this file.
 */
#ifndef TLXCONV_PICTURE_PLANE_LISTS_H
#define TLXCONV_PICTURE_PLANE_LISTS_H

#ifndef TLXCONV_PICTURE_H
#error "include tlxconv_picture.h"
#endif

#include <new>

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

// Describes a colour or alpha component plane. Every field is written, so a record can be reused;
// kind and usage are fixed here rather than passed in. Mind the argument order: fields and variant
// come before bits, and levels before clips.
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

// Describes an extra plane without touching buffer, so a record that already holds samples keeps
// its reference. Levels and clips get the full 0..1 range, and subsampling is kSubFull, which
// makes bytesPerPixel() count the plane at full weight.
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
    // Only the buffer is set here; the overload without samples fills the rest and must go on
    // leaving buffer alone, or this assignment would be lost.
    buffer = samples;
    initExtraPlane(reserved, planeWidth, planeHeight, fields, variant, bits);
}

/* ---- PlaneList ---- */

namespace tlx {
/* Records between two list pointers; 0 unless they are ordered and a whole
 * number of records apart. */
inline uint32_t planeRecordsBetween(const PlaneDesc* from, const PlaneDesc* to) {
    // The distance is taken on integers, because subtracting pointers that don't belong to one
    // array is undefined and the list pointers are checked here before they are relied on.
    uintptr_t begin = reinterpret_cast<uintptr_t>(from), end = reinterpret_cast<uintptr_t>(to);
    // A null start covers the list without storage, which therefore has count and capacity 0.
    if (from == nullptr || end < begin || (end - begin) % sizeof(PlaneDesc) != 0) return 0;
    uintptr_t n = (end - begin) / sizeof(PlaneDesc);
    return n > 0xFFFFFFFFu ? 0u : uint32_t(n);
}
}  // namespace tlx

inline uint32_t PlaneList::count() const { return tlx::planeRecordsBetween(first, last); }
inline uint32_t PlaneList::capacity() const {
    return tlx::planeRecordsBetween(first, endOfStorage);
}

// Null for an index at or past count(). The pointer is good only until the list next moves its
// storage, as reserve() and a growing append() do, or until erase() shifts later records down over
// it.
inline PlaneDesc* PlaneList::at(uint32_t index) {
    return index < count() ? first + index : nullptr;
}
inline const PlaneDesc* PlaneList::at(uint32_t index) const {
    return index < count() ? first + index : nullptr;
}

inline bool PlaneList::reserve(uint32_t wanted) {
    // Never shrinks: a smaller or equal request succeeds without touching the storage.
    if (wanted <= capacity()) return true;
    void* raw = ::operator new(size_t(wanted) * sizeof(PlaneDesc), std::nothrow);
    // Nothing has been changed yet at this point, so a failed allocation leaves the list as it
    // was.
    if (raw == nullptr) return false;
    PlaneDesc* storage = static_cast<PlaneDesc*>(raw);
    // The count has to be read before clear(), which sets last back to first and would make it 0.
    uint32_t n = count();
    // The new records are built while the old ones still exist, so each buffer stays referenced
    // throughout the move; the old references are dropped afterwards by clear().
    for (uint32_t i = 0; i < n; ++i) new (storage + i) PlaneDesc(first[i]);
    clear();
    ::operator delete(first);
    first = storage;
    last = storage + n;
    // Capacity becomes exactly the number asked for; growing in larger steps is left to append().
    endOfStorage = storage + wanted;
    return true;
}

inline bool PlaneList::append(const PlaneDesc& plane) {
    uint32_t n = count();
    if (n == capacity()) {
        // The plane may live in this list: copy it before the storage moves.
        PlaneDesc copy(plane);
        // Capacity goes 0, 4, 8, 16 when it starts from nothing; a list copied with 5 records has
        // room for 5 and grows to 10. On failure the list keeps its records and the plane is not
        // added.
        if (!reserve(n < 4 ? 4 : 2 * n)) return false;
        new (last) PlaneDesc(copy);
    } else {
        new (last) PlaneDesc(plane);
    }
    // Moved on only after the record is constructed, since everything below last is taken to be a
    // live PlaneDesc by count(), clear() and the copies.
    ++last;
    return true;
}

inline void PlaneList::erase(uint32_t index) {
    uint32_t n = count();
    if (index >= n) return;
    // Later records are assigned one place down, which keeps their order. With 4 records, erase(1)
    // copies 2 to 1 and 3 to 2, then destroys the leftover record in slot 3. Capacity stays the
    // same.
    for (uint32_t i = index; i + 1 < n; ++i) first[i] = first[i + 1];
    --last;
    last->~PlaneDesc();
}

inline void PlaneList::clear() {
    uint32_t n = count();
    for (uint32_t i = 0; i < n; ++i) first[i].~PlaneDesc();
    // The storage is kept for reuse; freeing it is up to the destructor and reserve(). With no
    // storage both pointers are simply null.
    last = first;
}

inline PlaneList::~PlaneList() {
    // The storage is raw memory from operator new, so the records must be destroyed by hand before
    // it is released.
    clear();
    ::operator delete(first);
}

inline PlaneList::PlaneList(const PlaneList& other) : PlaneList() {
    uint32_t n = other.count();
    // Reserving the full count up front means the appends below never have to move the storage. An
    // empty source allocates nothing.
    if (n == 0 || !reserve(n)) return;
    for (uint32_t i = 0; i < n; ++i) append(other.first[i]);
}

// Exchanges only the pointers: no record is copied and nothing is allocated, so each list takes
// over the other's storage and the duty to free it.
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
        // The copy is complete before this list changes, and after the swap the local object holds
        // the old records and storage and frees them at the end of the block.
        PlaneList copy(other);
        swap(copy);
    }
    return *this;
}

/* ---- PictureFormat ---- */

inline PictureFormat::PictureFormat() : PictureFormat(0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1.0f, 0) {
    // Room for four planes in advance. The result can go unchecked because append() reserves again
    // when the list is full. The other constructors start with no storage.
    planes.reserve(4);
}

inline PictureFormat::PictureFormat(int32_t w, int32_t h, int32_t model, int32_t samplingCode,
                                    int32_t order, int32_t isPlanar, int32_t fields,
                                    int32_t variant, int32_t isBottomUp, float aspect,
                                    int32_t premultiplied)
    : PictureFormat(w, h, model, samplingCode, order, isPlanar, fields, variant, isBottomUp,
                    kSample8, aspect, premultiplied) {}

// The constructors above and below all end here. The matrix starts as kMatrixBt601, and chromaMode
// and the reserved fields as 0; a caller that needs other values sets them afterwards. Planes are
// appended separately.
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

// The short form for packed pictures: kSampling4444, not planar, alpha not premultiplied, and a
// component order that depends only on whether the model is kColourYuv.
inline PictureFormat::PictureFormat(int32_t w, int32_t h, int32_t model, int32_t fields,
                                    int32_t variant, int32_t isBottomUp, int32_t size, float aspect)
    : PictureFormat(w, h, model, kSampling4444,
                    model == kColourYuv ? kOrderChromaFirst : kOrderNone, 0, fields, variant,
                    isBottomUp, size, aspect, 0) {}

// Copies every field except planes, so the target keeps its own plane list and buffers. A field
// added to PictureFormat has to be added here as well as in the full constructor.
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

#endif /* TLXCONV_PICTURE_PLANE_LISTS_H */
