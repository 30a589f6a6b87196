/*
 * tlxconv picture objects: the records a host builds and hands to
 * TlxConvertRvo (see tlxconv.h), and the code that builds and reads them.
 *
 * Host and library share these layouts byte for byte, so every field has a
 * fixed width and the offsets below are checked at compile time on both
 * builds (32-bit x86 and x86-64, natural alignment, pointers 4 or 8 bytes).
 * The operations are all inline (the headers under tlxconv_picture/, by what
 * they hold: pixel buffers, plane lists, the layout planner, construction,
 * views): a host compiles the very code the library compiles, and
 * libtlxconv.so exports none of it.
 *
 *   record          32-bit x86                      x86-64
 *   ViewRect        16: x 0, y 4, width 8, height 12 (both builds)
 *   PictureView     24: rect 0, field 16, picture 20 32: rect 0, field 16, picture 24
 *   Picture          4: format 0                      8: format 0
 *   PlaneList       16: allocatorWord 0, first 4,    32: 0, 8, 16, 24
 *                       last 8, endOfStorage 12
 *   PictureFormat   80: sixteen 32-bit words 0..60,  96: the same words,
 *                       planes 64                         planes 64
 *   PlaneDesc       60: fifteen 32-bit words;        72: reservedFloat 0, buffer 8,
 *                       buffer (a pointer) at 4           then the words 16..64 and
 *                                                         4 bytes of tail padding
 *   PixelBuffer     52: vtable 0, refCount 4,        80: vtable 0, refCount 8,
 *                       rawBlock 8, data 12,              rawBlock 16, data 24,
 *                       addressAlignment 16 ..            addressAlignment 32 ..
 *                       rows 36, ownsMemory 40,           rows 52, ownsMemory 56,
 *                       freeContext 44, freeFn 48         freeContext 64, freeFn 72
 *
 * PixelBuffer is reached through its table of virtual operations, in the slot
 * order addRef, release, isShared, destructor; a host-built buffer must keep
 * that order (derive from PixelBuffer or PixelBufferBase to get it).
 *
 * The plane list is a dynamic array of PlaneDesc records: the library reads
 * only `first` and `last`; a list whose pointers are null, reversed or not a
 * whole number of records apart counts as having no planes.
 *
 * Pitch alignment chosen by processor class (the two-argument Picture
 * constructor and addPlane form): inside the library it follows the library's
 * detected class; in a host program it follows the compiler's processor check
 * (__builtin_cpu_supports), which gives the same class on the same machine.
 * The pixel buffers' start-offset rotation is switched off in both.
 */
#ifndef TLXCONV_PICTURE_H
#define TLXCONV_PICTURE_H

#ifndef __cplusplus
#error "tlxconv_picture.h declares C++ objects"
#endif

#include <cstddef>
#include <cstdint>

/* ColourModel (PictureFormat::colourModel); any other value gives a picture
 * without planes. */
enum ColourModel : int32_t {
    kColourRgb = 0,
    kColourYuv = 1,
    kColourExtraOnly = 3 /* one 8-bit alpha or key plane */
};

/* Sampling (PictureFormat::sampling). */
enum Sampling : int32_t {
    kSampling4444 = 0,
    kSampling444 = 1,
    kSampling422 = 2,
    kSampling422Extra = 3, /* 4:2:2 plus an extra plane */
    kSampling420 = 4,
    kSampling411 = 5
};

/* ComponentOrder (PictureFormat::componentOrder). */
enum ComponentOrder : int32_t {
    kOrderNone = 0,         /* RGB stored B, G, R(, A); extra-plane-only pictures */
    kOrderChromaFirst = 1,  /* U, Y, V(, A); UYVY for 4:2:2 */
    kOrderLumaFirst422 = 2, /* YUY2 */
    kOrderPlanarYuv = 3,    /* planes Y, U, V */
    kOrderPlanarBlock = 4,  /* luma plane + one chroma plane of 8 Cb then 8 Cr per 16 pixels */
    kOrderLumaFirst444 = 5  /* Y, U, V(, A) */
};

/* PictureFieldOrder (PictureFormat::fieldOrder, PlaneDesc::fieldOrder). */
enum PictureFieldOrder : int32_t {
    kFieldsProgressive = 0,
    kFieldsFirstEven = 1, /* first field on the even lines */
    kFieldsFirstOdd = 2   /* first field on the odd lines */
};

/* MatrixStandard (PictureFormat::matrixStandard). */
enum MatrixStandard : int32_t { kMatrixBt601 = 0, kMatrixBt709 = 1 };

/* ChromaMode (PictureFormat::chromaMode): 0 and 1 ordinary colour. */
enum ChromaMode : int32_t { kChromaOrdinary = 0, kChromaOrdinaryAlt = 1, kChromaLumaOnly = 3 };

/* SampleSize (PictureFormat::sampleSize). */
enum SampleSize : int32_t { kSample8 = 0, kSample10 = 1, kSample16 = 2, kSample32 = 4 };

/* PlaneKind (PlaneDesc::kind); only extra planes can be added or removed. */
enum PlaneKind : int32_t { kPlaneComponent = 0, kPlaneExtra = 1 };

/* PlaneUsage (PlaneDesc::usage): 0 is the alpha plane this code creates;
 * 2 and 3 are extra-plane variants that the conversion engine tests. */
enum PlaneUsage : int32_t {
    kUsageExtra = 0,
    kUsageComponent = 1,
    kUsageExtraVariant2 = 2,
    kUsageExtraVariant3 = 3
};

/* SubsamplingCode (PlaneDesc::subsampling). */
enum SubsamplingCode : int32_t {
    kSubFull = 0,
    kSubHalfH = 1,    /* half horizontal */
    kSubQuarterH = 2, /* quarter horizontal */
    kSubHalfHV = 3    /* half horizontal and half vertical */
};

/* FieldSelect (PictureView::field). Fields 1 and 2 become line parities by the
 * picture's field order: with kFieldsFirstEven field 1 is the even lines,
 * with any other order field 1 is the odd lines. */
enum FieldSelect : int32_t {
    kViewWholeFrame = 0,
    kViewFirstField = 1,
    kViewSecondField = 2,
    kViewEvenLines = 3,
    kViewOddLines = 4
};

struct PixelBuffer;
struct PictureFormat;
struct Picture;

/* Caller allocator: a block of allocationSize bytes (the alignments are the
 * buffer's; the buffer aligns its start inside the block itself), null on
 * failure. The free function gets the context and the block back. */
typedef void* (*PixelAllocFn)(void* context, uint32_t allocationSize, uint32_t addressAlignment,
                              uint32_t pitchAlignment);
typedef void (*PixelFreeFn)(void* context, void* rawBlock);

/* The table of virtual operations every pixel buffer carries, in slot order. */
struct PixelBufferBase {
    virtual int32_t addRef() = 0;
    virtual int32_t release() = 0;
    virtual bool isShared() const = 0;
    virtual ~PixelBufferBase() = 0;
};

/*
 * A reference-counted, aligned memory block behind one or more planes. Made
 * with operator new: the last release deletes it. Construction never fails
 * visibly; a buffer that could not be set up is empty (data null, sizes 0,
 * both alignments 1). Sizes are worked out in 64 bits; a buffer larger than
 * 2^31 - 1 bytes stays empty.
 */
struct PixelBuffer : PixelBufferBase {
    int32_t refCount;          /* 0 after construction; each holder adds one */
    void* rawBlock;            /* the allocated or the caller's block */
    uint8_t* data;             /* first sample */
    uint32_t addressAlignment; /* after construction: the effective alignment of data */
    uint32_t allocationSize;   /* bytes asked for the block */
    uint32_t imageSize;        /* pitch x rows (row bytes for one row) */
    uint32_t pitchAlignment;   /* after construction: the effective alignment of data and pitch */
    uint32_t pitch;            /* bytes from row to row; 0 for one row */
    uint32_t rows;
    uint8_t ownsMemory; /* 1: the destructor frees rawBlock */
    void* freeContext;
    PixelFreeFn freeFn; /* null: rawBlock came from operator new[] */

    /* Own memory: pitch = rowBytes raised to the pitch alignment, data at the
     * address alignment (0 means 1). */
    PixelBuffer(uint32_t rowBytes, uint32_t rowCount, uint32_t startAlignment, uint32_t pitchAlign);
    /* The caller's block, used at its own address with rowBytes as the pitch
     * and never freed; the alignments recorded are the block's real ones. A
     * null block means own memory. */
    PixelBuffer(uint8_t* block, uint32_t rowBytes, uint32_t rowCount, uint32_t startAlignment,
                uint32_t pitchAlign);
    /* Memory from the caller's allocator, given back through freeCallback; an
     * incomplete triple leaves the buffer empty. */
    PixelBuffer(void* context, PixelAllocFn allocFn, PixelFreeFn freeCallback, uint32_t rowBytes,
                uint32_t rowCount, uint32_t startAlignment, uint32_t pitchAlign);
    /* One-row forms: rowBytes = size, one row, pitch alignment 1. */
    PixelBuffer(uint32_t size, uint32_t startAlignment);
    PixelBuffer(uint8_t* block, uint32_t size, uint32_t startAlignment);
    PixelBuffer(void* context, PixelAllocFn allocFn, PixelFreeFn freeCallback, uint32_t size,
                uint32_t startAlignment);
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    int32_t addRef() override;  /* atomic; the new count */
    int32_t release() override; /* atomic; deletes the buffer when the count reaches 0 */
    bool isShared() const override;
    ~PixelBuffer() override;

    uint8_t* getData() const { return data; }
    uint32_t getPitch() const { return pitch; }
    uint32_t getImageSize() const { return imageSize; }
    uint32_t getAddressAlignment() const { return addressAlignment; }
    uint32_t getPitchAlignment() const { return pitchAlignment; }
    uint32_t getAllocationSize() const { return allocationSize; }
    uint32_t getRows() const { return rows; }

private:
    enum Source : int { kOwnMemory, kCallerBlock, kCallerAllocator };
    void setEmpty();
    void init(Source source, uint8_t* block, void* context, PixelAllocFn allocFn,
              PixelFreeFn freeCallback, uint32_t rowBytes, uint32_t rowCount,
              uint32_t startAlignment, uint32_t pitchAlign);
};

/* A counted reference: copying adds a reference; assigning a different buffer
 * adds the new reference before releasing the old one; destroying releases.
 * Taking a raw buffer (constructor or assignment) adds a reference too. */
struct PixelBufferRef {
    PixelBuffer* ptr;

    PixelBufferRef() : ptr(nullptr) {}
    explicit PixelBufferRef(PixelBuffer* buffer) : ptr(buffer) { addRef(); }
    PixelBufferRef(const PixelBufferRef& other) : ptr(other.ptr) { addRef(); }
    PixelBufferRef& operator=(const PixelBufferRef& other) { return assign(other.ptr); }
    PixelBufferRef& operator=(PixelBuffer* buffer) { return assign(buffer); }
    ~PixelBufferRef();

    void addRef() const;
    PixelBuffer* get() const { return ptr; }
    PixelBufferRef& assign(PixelBuffer* buffer);
};

/* One plane of a picture. */
struct PlaneDesc {
    float reservedFloat;   /* -1.0 from the default constructor, 0.0 from the builder */
    PixelBufferRef buffer; /* the components of a packed picture share one buffer */
    int32_t width;         /* samples per line */
    int32_t height;        /* lines */
    int32_t kind;          /* PlaneKind */
    int32_t bitsPerSample;
    int32_t subsampling;   /* SubsamplingCode */
    int32_t reservedWord;  /* 1 for colour components, 0 for extra planes */
    int32_t fieldOrder;    /* copy of PictureFormat::fieldOrder */
    int32_t layoutVariant; /* copy of PictureFormat::layoutVariant */
    int32_t usage;         /* PlaneUsage */
    float levelLow;        /* nominal levels as fractions of full scale */
    float levelHigh;
    float clipLow;
    float clipHigh;

    PlaneDesc();
    void initComponent(float reserved, const PixelBufferRef& samples, int32_t planeWidth,
                       int32_t planeHeight, int32_t fields, int32_t variant, int32_t bits,
                       int32_t subsamplingCode, int32_t reserved2, float low, float high,
                       float clipLo, float clipHi);
    void initExtraPlane(float reserved, const PixelBufferRef& samples, int32_t planeWidth,
                        int32_t planeHeight, int32_t fields, int32_t variant, int32_t bits);
    /* The same fields; the buffer is left as it is. */
    void initExtraPlane(float reserved, int32_t planeWidth, int32_t planeHeight, int32_t fields,
                        int32_t variant, int32_t bits);
};

/* The plane list: the four words of a standard dynamic array. Copies are deep
 * (each copied plane takes its own reference); a copy that runs out of memory
 * has no planes. */
struct PlaneList {
    uintptr_t allocatorWord; /* never read */
    PlaneDesc* first;
    PlaneDesc* last;
    PlaneDesc* endOfStorage;

    PlaneList() : allocatorWord(0), first(nullptr), last(nullptr), endOfStorage(nullptr) {}
    PlaneList(const PlaneList& other);
    PlaneList& operator=(const PlaneList& other);
    ~PlaneList();

    uint32_t count() const;        /* 0 for a null, reversed or ragged list */
    PlaneDesc* at(uint32_t index); /* null at or past the count */
    const PlaneDesc* at(uint32_t index) const;
    bool reserve(uint32_t capacity); /* false when memory runs out */
    bool append(const PlaneDesc& plane);
    void erase(uint32_t index); /* later planes move down, keeping their buffers */
    void clear();

private:
    uint32_t capacity() const;
    void swap(PlaneList& other);
};

/* A picture's description: sixteen header words, then the plane list. */
struct PictureFormat {
    float reservedFloat;        /* 0 */
    int32_t width;              /* pixels; the builder may raise it to the chroma grid */
    int32_t height;             /* lines; likewise */
    float aspectRatio;          /* 1.0 by default */
    int32_t colourModel;        /* ColourModel */
    int32_t matrixStandard;     /* MatrixStandard */
    int32_t sampling;           /* Sampling */
    int32_t componentOrder;     /* ComponentOrder */
    int32_t planar;             /* 0: one buffer; 1: one buffer per component */
    int32_t alphaPremultiplied; /* 1: colour samples premultiplied by the extra plane */
    int32_t fieldOrder;         /* PictureFieldOrder */
    int32_t layoutVariant;      /* 1 block-chroma frames, 0 other frames, 2 default constructor */
    int32_t bottomUp;           /* 1: line 0 at the highest address of each plane */
    int32_t chromaMode;         /* ChromaMode */
    int32_t reservedWord;
    int32_t sampleSize; /* SampleSize */
    PlaneList planes;

    /* Every word 0 except aspect ratio 1.0 and layout variant 2; room for four planes. */
    PictureFormat();
    PictureFormat(int32_t w, int32_t h, int32_t model, int32_t samplingCode, int32_t order,
                  int32_t isPlanar, int32_t fields, int32_t variant, int32_t isBottomUp,
                  float aspect, int32_t premultiplied);
    PictureFormat(int32_t w, int32_t h, int32_t model, int32_t samplingCode, int32_t order,
                  int32_t isPlanar, int32_t fields, int32_t variant, int32_t isBottomUp,
                  int32_t size, float aspect, int32_t premultiplied);
    /* Packed 4:4:4:4: sampling 0, packed, order 1 for YUV and 0 otherwise. */
    PictureFormat(int32_t w, int32_t h, int32_t model, int32_t fields, int32_t variant,
                  int32_t isBottomUp, float aspect);
    PictureFormat(int32_t w, int32_t h, int32_t model, int32_t fields, int32_t variant,
                  int32_t isBottomUp, int32_t size, float aspect);

    void copyHeaderFrom(const PictureFormat& other); /* the sixteen words */
};

namespace tlx {
struct PictureSources;
}

/*
 * A picture handle: null until a constructor succeeds, after a failed
 * construction and after release(). Without a format every query answers as
 * a default PictureFormat with no planes would (width 0, aspect ratio 1.0,
 * layout variant 2, no plane data) and the setters do nothing.
 */
struct Picture {
    PictureFormat* format;

    Picture() : format(nullptr) {}
    /* Own memory, pitch alignment by processor class (64 on SSE2, else 32);
     * addressAlignment must be a multiple of it, or construction fails. */
    Picture(const PictureFormat* tmpl, uint32_t addressAlignment);
    Picture(const PictureFormat* tmpl, uint32_t addressAlignment, uint32_t pitchAlignment);
    /* One caller buffer; data and pitch must be non-zero. A layout of more
     * than one buffer fails. */
    Picture(uint8_t* data, int32_t pitch, const PictureFormat* tmpl, uint32_t addressAlignment,
            uint32_t pitchAlignment);
    /* Caller planes: one start address and pitch per buffer. */
    Picture(uint8_t* const* planes, const int32_t* pitches, const PictureFormat* tmpl,
            uint32_t addressAlignment, uint32_t pitchAlignment);
    /* Caller allocator (all three non-null), with computed row bytes, with
     * one pitch per buffer, or with one pitch for the first buffer (later
     * buffers take their computed row bytes). */
    Picture(void* context, PixelAllocFn allocFn, PixelFreeFn freeFn, const PictureFormat* tmpl,
            uint32_t addressAlignment, uint32_t pitchAlignment);
    Picture(void* context, PixelAllocFn allocFn, PixelFreeFn freeFn, const int32_t* pitches,
            const PictureFormat* tmpl, uint32_t addressAlignment, uint32_t pitchAlignment);
    Picture(void* context, PixelAllocFn allocFn, PixelFreeFn freeFn, int32_t pitch,
            const PictureFormat* tmpl, uint32_t addressAlignment, uint32_t pitchAlignment);
    ~Picture() { release(); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    /* Builds the picture from the template (which it never changes): 0, or -1
     * with the handle null. Memory, by buffer: planes[k] with pitches[k]; else
     * the allocator with pitches[k]; else the allocator; else own memory. */
    int32_t create(uint8_t* const* planes, const int32_t* pitches, void* context,
                   PixelAllocFn allocFn, PixelFreeFn freeFn, const PictureFormat* tmpl,
                   uint32_t addressAlignment, uint32_t pitchAlignment);
    void release();

    /* Adds an extra plane (kind 1) with its own buffer: the new index, -1 for
     * a template of another kind, -2 when no buffer with memory could be made
     * (or there is no format). A null block or an incomplete allocator gives
     * -2. Sampling 2 becomes 3. */
    int32_t addPlane(const PlaneDesc& tmpl, uint32_t addressAlignment, uint32_t pitchAlignment);
    /* Pitch alignment 128 on SSE2, else 32; addressAlignment must be a multiple of it. */
    int32_t addPlane(const PlaneDesc& tmpl, uint32_t addressAlignment);
    int32_t addPlane(uint8_t* block, int32_t pitch, const PlaneDesc& tmpl,
                     uint32_t addressAlignment, uint32_t pitchAlignment);
    int32_t addPlane(void* context, PixelAllocFn allocFn, PixelFreeFn freeFn, const PlaneDesc& tmpl,
                     uint32_t addressAlignment, uint32_t pitchAlignment);
    /* Removes an extra plane; sampling 3 becomes 2. Always 0. */
    int32_t removePlane(uint32_t index);

    PictureFormat* getFormat() const { return format; }

    /* Computed queries. */
    double bytesPerPixel() const;
    double bytesPerSample(uint32_t plane) const;
    bool hasStudioLevels() const;
    int32_t extraPlaneUsage() const; /* 1 when there is no extra plane */
    uint32_t planeCount() const;
    /* Each tests plane first, then the planes first+1 .. last-1 that exist;
     * false when plane first does not exist. */
    bool levelLowsAreZero(uint32_t first, uint32_t last) const;
    bool levelHighsAreOne(uint32_t first, uint32_t last) const;
    bool clipLowsAreZero(uint32_t first, uint32_t last) const;
    bool clipHighsAreOne(uint32_t first, uint32_t last) const;

    /* 2 without such a plane, 1 for a value outside 0..1, else 0 (stored). */
    uint32_t setPlaneLevels(float low, float high, uint32_t plane);
    uint32_t setPlaneClip(float low, float high, uint32_t plane);
    int32_t setExtraPlaneUsage(int32_t usage); /* 0, or -1 without an extra plane */

    /* Per plane; null or 0 for a missing plane or a plane without a buffer. */
    const PlaneDesc* plane(uint32_t index) const;
    PixelBuffer* planeBuffer(uint32_t index) const;
    uint8_t* planeData(uint32_t index) const;
    int32_t planePitch(uint32_t index) const; /* 0 for a buffer of one row */
    uint32_t planeImageSize(uint32_t index) const;
    uint32_t planeAddressAlignment(uint32_t index) const;
    uint32_t planePitchAlignment(uint32_t index) const;
    int32_t planeWidth(uint32_t index) const;
    int32_t planeHeight(uint32_t index) const;

    /* Header words. */
    int32_t width() const;
    int32_t height() const;
    float reservedFloat() const;
    float aspectRatio() const;
    int32_t colourModel() const;
    int32_t matrixStandard() const;
    int32_t sampling() const;
    int32_t sampleSize() const;
    int32_t componentOrder() const;
    int32_t planar() const;
    int32_t alphaPremultiplied() const;
    int32_t fieldOrder() const;
    int32_t chromaMode() const;
    int32_t bottomUp() const;
    int32_t layoutVariant() const;
    int32_t reservedWord() const;
    void setBottomUp(int32_t value);
    void setAlphaPremultiplied(int32_t value);
    void setChromaMode(int32_t value);
    void setReservedWord(int32_t value);

private:
    int32_t createFrom(const tlx::PictureSources& sources, const PictureFormat* tmpl,
                       uint32_t addressAlignment, uint32_t pitchAlignment);
    int32_t addPlaneFrom(const tlx::PictureSources& sources, const PlaneDesc& tmpl,
                         uint32_t addressAlignment, uint32_t pitchAlignment);
};

/* A rectangle in picture pixels and lines. */
struct ViewRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;

    ViewRect() : x(0), y(0), width(0), height(0) {}
    ViewRect(int32_t left, int32_t top, int32_t w, int32_t h)
        : x(left), y(top), width(w), height(h) {}
    int32_t getX() const { return x; }
    int32_t getY() const { return y; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    void setX(int32_t value) { x = value; }
    void setY(int32_t value) { y = value; }
    void setWidth(int32_t value) { width = value; }
    void setHeight(int32_t value) { height = value; }
    /* The intersection with other (a negative extent becomes 0) into out. */
    ViewRect* intersect(ViewRect* out, const ViewRect& other) const;
};

/* A rectangle and optionally one field of a picture: what TlxConvertRvo reads. */
struct PictureView {
    ViewRect rect;    /* clipped to the picture when set through setRect */
    int32_t field;    /* FieldSelect */
    Picture* picture; /* not owned; null for an empty view */

    PictureView() : rect(), field(kViewWholeFrame), picture(nullptr) {}
    explicit PictureView(Picture* whole); /* the whole picture, field 0 */
    PictureView(Picture* pic, const ViewRect& r, int32_t fieldSelect);
    void setPicture(Picture* whole);
    void set(Picture* pic, const ViewRect& r, int32_t fieldSelect);
    /* Clips to the picture; a packed 4:2:2 picture's x goes down to even. */
    void setRect(const ViewRect& r, int32_t fieldSelect);
    Picture* getPicture() const { return picture; }
    ViewRect getRect() const { return rect; }
    int32_t getField() const { return field; }
    void setField(int32_t value) { field = value; }

    int32_t width() const;
    int32_t lineCount() const;
    /* Line to line within the view: negated bottom-up, doubled for a field. */
    int32_t planePitch(uint32_t plane) const;
    /* The view's first sample in the plane; null without one. */
    uint8_t* planeOrigin(uint32_t plane) const;
};

namespace tlx {

/* Field and parity selectors (kViewFirstField .. kViewOddLines). */
int32_t fieldToParity(const Picture* picture, int32_t field);
int32_t parityToField(const Picture* picture, int32_t parity);
int32_t oppositeParity(int32_t parity);
int32_t oppositeField(int32_t field);

}  // namespace tlx

/* The layouts host and library share. */
static_assert(sizeof(int32_t) == 4 && sizeof(float) == 4, "32-bit words");
#define TLX_PIC_OFFSET(type, field, x86, x64)                                              \
    static_assert(offsetof(type, field) == (sizeof(void*) == 4 ? (x86) : (x64)), #type ":" \
                                                                                       ":" #field)
#if defined(__i386__) || defined(__x86_64__)
static_assert(sizeof(ViewRect) == 16, "ViewRect");
TLX_PIC_OFFSET(ViewRect, height, 12, 12);
static_assert(sizeof(PictureView) == (sizeof(void*) == 4 ? 24 : 32), "PictureView");
TLX_PIC_OFFSET(PictureView, rect, 0, 0);
TLX_PIC_OFFSET(PictureView, field, 16, 16);
TLX_PIC_OFFSET(PictureView, picture, 20, 24);
static_assert(sizeof(Picture) == sizeof(void*), "Picture");
static_assert(sizeof(PlaneList) == 4 * sizeof(void*), "PlaneList");
TLX_PIC_OFFSET(PlaneList, first, 4, 8);
TLX_PIC_OFFSET(PlaneList, last, 8, 16);
TLX_PIC_OFFSET(PlaneList, endOfStorage, 12, 24);
static_assert(sizeof(PictureFormat) == (sizeof(void*) == 4 ? 80 : 96), "PictureFormat");
TLX_PIC_OFFSET(PictureFormat, width, 4, 4);
TLX_PIC_OFFSET(PictureFormat, colourModel, 16, 16);
TLX_PIC_OFFSET(PictureFormat, planar, 32, 32);
TLX_PIC_OFFSET(PictureFormat, bottomUp, 48, 48);
TLX_PIC_OFFSET(PictureFormat, sampleSize, 60, 60);
TLX_PIC_OFFSET(PictureFormat, planes, 64, 64);
static_assert(sizeof(PlaneDesc) == (sizeof(void*) == 4 ? 60 : 72), "PlaneDesc");
TLX_PIC_OFFSET(PlaneDesc, buffer, 4, 8);
TLX_PIC_OFFSET(PlaneDesc, width, 8, 16);
TLX_PIC_OFFSET(PlaneDesc, bitsPerSample, 20, 28);
TLX_PIC_OFFSET(PlaneDesc, usage, 40, 48);
TLX_PIC_OFFSET(PlaneDesc, clipHigh, 56, 64);
static_assert(sizeof(PixelBufferRef) == sizeof(void*), "PixelBufferRef");
static_assert(sizeof(PixelBuffer) == (sizeof(void*) == 4 ? 52 : 80), "PixelBuffer");
/* PixelBuffer has a vtable, so offsetof is a compiler extension here. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
TLX_PIC_OFFSET(PixelBuffer, refCount, 4, 8);
TLX_PIC_OFFSET(PixelBuffer, rawBlock, 8, 16);
TLX_PIC_OFFSET(PixelBuffer, data, 12, 24);
TLX_PIC_OFFSET(PixelBuffer, addressAlignment, 16, 32);
TLX_PIC_OFFSET(PixelBuffer, pitch, 32, 48);
TLX_PIC_OFFSET(PixelBuffer, rows, 36, 52);
TLX_PIC_OFFSET(PixelBuffer, ownsMemory, 40, 56);
TLX_PIC_OFFSET(PixelBuffer, freeContext, 44, 64);
TLX_PIC_OFFSET(PixelBuffer, freeFn, 48, 72);
#pragma GCC diagnostic pop
#endif
#undef TLX_PIC_OFFSET

/* The inline code, by what it holds; each part uses the ones before it. */
/* clang-format off */
#include "tlxconv_picture/pixel_buffers.h"
#include "tlxconv_picture/plane_lists.h"
#include "tlxconv_picture/layout_planner.h"
#include "tlxconv_picture/construction.h"
#include "tlxconv_picture/views.h"
/* clang-format on */

#endif /* TLXCONV_PICTURE_H */
