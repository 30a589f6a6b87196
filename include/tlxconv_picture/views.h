/*
 * tlxconv picture objects: reading pictures (the computed queries and header
 * words), rectangles, views and the field selectors.
 * Include tlxconv_picture.h, not this file.
 */
#ifndef TLXCONV_PICTURE_VIEWS_H
#define TLXCONV_PICTURE_VIEWS_H

#ifndef TLXCONV_PICTURE_H
#error "include tlxconv_picture.h"
#endif

/* ---- Picture queries ---- */

inline uint32_t Picture::planeCount() const {
    // Being 0 without a format is what lets the loops over planes below use format without a check
    // of their own.
    return format != nullptr ? format->planes.count() : 0u;
}

// The one lookup behind the read-only plane queries: null both without a format and for an index
// past the last plane, so callers need a single test.
inline const PlaneDesc* Picture::plane(uint32_t index) const {
    return format != nullptr ? format->planes.at(index) : nullptr;
}

inline double Picture::bytesPerPixel() const {
    // Formed plane by plane in double: callers compare with 1.5, 2.0, 2.5 exactly.
    double sum = 0.0, factor = 0.0;
    // The factor is declared outside the loop, so a plane with a subsampling code not listed here
    // reuses the factor of the plane before it, or 0 if it is the first.
    for (uint32_t i = 0, n = planeCount(); i < n; ++i) {
        const PlaneDesc& p = format->planes.first[i];
        if (p.subsampling == kSubFull)
            factor = 1.0;
        else if (p.subsampling == kSubHalfH)
            factor = 0.5;
        else if (p.subsampling == kSubQuarterH || p.subsampling == kSubHalfHV)
            factor = 0.25;
        // With 8-bit samples, a full plane and two kSubHalfHV planes give 1 + 0.25 + 0.25 = 1.5,
        // and a full plane with two kSubHalfH planes gives 1 + 0.5 + 0.5 = 2.0. These fractions
        // are exact in binary.
        sum += double(p.bitsPerSample) * factor / 8.0;
    }
    return sum;
}

inline double Picture::bytesPerSample(uint32_t index) const {
    const PlaneDesc* p = plane(index);
    // Kept as a fraction: 8 bits give 1.0 and 10 bits give 1.25.
    return p != nullptr ? double(p->bitsPerSample) / 8.0 : 0.0;
}

namespace tlx {
// True when the level lies within half an 8-bit step of the nominal code, ends excluded. For 16
// that is 15.5/255 to 16.5/255, about 0.0608 to 0.0647, so a level computed as 16/255 passes
// despite float rounding.
inline bool levelIs(float level, double nominal) {
    double v = level;  // a NaN fails both comparisons
    return v > (nominal - 0.5) / 255.0 && v < (nominal + 0.5) / 255.0;
}
}  // namespace tlx

inline bool Picture::hasStudioLevels() const {
    // The test reads three planes by direct index, so fewer must be turned away first.
    if (planeCount() < 3) return false;
    uint32_t luma, chromaA, chromaB;
    int32_t order = format->componentOrder;
    // The component order decides which plane is luma, and that matters because the upper limits
    // differ: 235 for luma, 240 for chroma. An order outside these cases reports false whatever
    // the levels are.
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

// Reports the first extra plane only; kUsageComponent doubles as the answer for a picture that has
// none.
inline int32_t Picture::extraPlaneUsage() const {
    for (uint32_t i = 0, n = planeCount(); i < n; ++i)
        if (format->planes.first[i].kind == kPlaneExtra) return format->planes.first[i].usage;
    return kUsageComponent;
}

// Changes the first extra plane, the same one extraPlaneUsage() reads. Returns 0 when it was set
// and -1 when there is no extra plane.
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
    // The range excludes last: (0, 3) tests planes 0, 1 and 2, while (2, 2) tests plane 2 alone.
    // The i > first condition ends the loop if first + 1 wraps to 0.
    for (uint32_t i = first + 1; i < last && i > first; ++i) {
        p = picture.plane(i);
        // Running past the last plane is not a failure, so a caller may pass a last larger than
        // the plane count.
        if (p == nullptr) break;
        if (!test(*p)) return false;
    }
    return true;
}
}  // namespace tlx

// Like its three siblings, this compares exactly: a level that is merely close to 0 or 1 after
// arithmetic does not count.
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
    // Both values are checked before either is stored, so a refused call leaves the plane's old
    // range whole. The member pointers let levels and clips share these rules.
    if (low < 0.0f || low > 1.0f || high < 0.0f || high > 1.0f) return 1;
    p->*lowField = low;
    p->*highField = high;
    return 0;
}
}  // namespace tlx

inline uint32_t Picture::setPlaneLevels(float low, float high, uint32_t index) {
    // Looked up through the format because plane() returns a const record.
    PlaneDesc* p = format != nullptr ? format->planes.at(index) : nullptr;
    return tlx::setPlaneRange(p, low, high, &PlaneDesc::levelLow, &PlaneDesc::levelHigh);
}
inline uint32_t Picture::setPlaneClip(float low, float high, uint32_t index) {
    PlaneDesc* p = format != nullptr ? format->planes.at(index) : nullptr;
    return tlx::setPlaneRange(p, low, high, &PlaneDesc::clipLow, &PlaneDesc::clipHigh);
}

// Hands out a bare pointer; what keeps the buffer alive is the reference in the plane, so the
// pointer must not outlast it.
inline PixelBuffer* Picture::planeBuffer(uint32_t index) const {
    const PlaneDesc* p = plane(index);
    return p != nullptr ? p->buffer.get() : nullptr;
}
// This is the buffer's aligned start, which may lie past the beginning of the block that was
// allocated.
inline uint8_t* Picture::planeData(uint32_t index) const {
    PixelBuffer* b = planeBuffer(index);
    return b != nullptr ? b->data : nullptr;
}
// Always as stored, without a sign for bottom-up or doubling for fields; PictureView::planePitch()
// adds those. A buffer with a single row has pitch 0, since PixelBuffer::init() stores none for
// it.
inline int32_t Picture::planePitch(uint32_t index) const {
    PixelBuffer* b = planeBuffer(index);
    return b != nullptr ? int32_t(b->pitch) : 0;
}
inline uint32_t Picture::planeImageSize(uint32_t index) const {
    PixelBuffer* b = planeBuffer(index);
    return b != nullptr ? b->imageSize : 0u;
}
// 0 means there is no buffer; an existing buffer starts from an alignment of 1, so the two can be
// told apart.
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
// Falls back to 2 rather than 0 because that is the variant the default PictureFormat constructor
// passes; the two must be changed together.
inline int32_t Picture::layoutVariant() const {
    return format != nullptr ? format->layoutVariant : 2;
}
inline int32_t Picture::reservedWord() const {
    return format != nullptr ? format->reservedWord : 0;
}
// Without a format this and the setters below drop the value silently.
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
    // A rectangle at x = -10 with width 50 against one at 0 with width 30 gives left 0 and right
    // min(40, 30) = 30, hence width 30.
    int64_t right = int64_t(x) + width, otherRight = int64_t(other.x) + other.width;
    int64_t bottom = int64_t(y) + height, otherBottom = int64_t(other.y) + other.height;
    if (otherRight < right) right = otherRight;
    if (otherBottom < bottom) bottom = otherBottom;
    // All edges are computed before anything is written, so out may be one of the two input
    // rectangles.
    out->x = int32_t(left);
    out->y = int32_t(top);
    // Rectangles that don't meet give a size of 0, never a negative one; x and y still hold the
    // larger left and top.
    out->width = right > left ? int32_t(right - left) : 0;
    out->height = bottom > top ? int32_t(bottom - top) : 0;
    return out;
}

namespace tlx {

// Turns a field named by time (first, second) into one named by lines (even, odd), using the
// picture's field order. A value that is neither first nor second passes through unchanged, so a
// parity may be passed in as well.
inline int32_t fieldToParity(const Picture* picture, int32_t field) {
    if (picture == nullptr || field == kViewWholeFrame) return kViewEvenLines;
    if (field != kViewFirstField && field != kViewSecondField) return field;
    bool firstIsEven = picture->fieldOrder() == kFieldsFirstEven;
    // Even lines come out when both sides agree: the first field of an even-first picture, or the
    // second field of one that isn't. The mixed cases give odd lines.
    return (field == kViewFirstField) == firstIsEven ? kViewEvenLines : kViewOddLines;
}

// The reverse of fieldToParity(), with the same pass-through for other values; no picture or a
// whole frame counts as the first field.
inline int32_t parityToField(const Picture* picture, int32_t parity) {
    if (picture == nullptr || parity == kViewWholeFrame) return kViewFirstField;
    if (parity != kViewEvenLines && parity != kViewOddLines) return parity;
    bool firstIsEven = picture->fieldOrder() == kFieldsFirstEven;
    return (parity == kViewEvenLines) == firstIsEven ? kViewFirstField : kViewSecondField;
}

// Anything other than kViewEvenLines gives kViewEvenLines, so the argument should already be a
// parity; oppositeField() treats fields likewise.
inline int32_t oppositeParity(int32_t parity) {
    return parity == kViewEvenLines ? kViewOddLines : kViewEvenLines;
}
inline int32_t oppositeField(int32_t field) {
    return field == kViewFirstField ? kViewSecondField : kViewFirstField;
}

/* kViewEvenLines or kViewOddLines for line y (negative lines too). */
inline int32_t lineParity(int64_t y) {
    // The unsigned conversion keeps the low bit of a negative number: -1 is odd and -2 is even,
    // whereas y % 2 would yield -1 for odd negative lines.
    return (uint64_t(y) & 1u) != 0 ? kViewOddLines : kViewEvenLines;
}

/* A double offset truncated to an integer; false when it has no int64 value. */
inline bool truncatedOffset(double value, int64_t* out) {
    // Converting a double outside the int64 range is undefined, and 9.2e18 lies just below 2^63
    // (about 9.223e18). Written as a negated test so that a NaN is refused too.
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
    // setRect() returns early for a null picture without setting field, which is why the
    // initialiser gives it a value first.
    setRect(r, fieldSelect);
}

// Makes the view cover the entire picture and drops any earlier field choice. A null picture gives
// a default rectangle, and one without a format gives 0 by 0.
inline void PictureView::setPicture(Picture* whole) {
    picture = whole;
    rect = whole != nullptr ? ViewRect(0, 0, whole->width(), whole->height()) : ViewRect();
    field = kViewWholeFrame;
}

inline void PictureView::set(Picture* pic, const ViewRect& r, int32_t fieldSelect) {
    // The picture must be in place before setRect(), which clips against its size and reads its
    // sampling.
    picture = pic;
    setRect(r, fieldSelect);
}

inline void PictureView::setRect(const ViewRect& r, int32_t fieldSelect) {
    if (picture == nullptr) {
        rect = ViewRect();
        return;
    }
    // Clipping to the picture leaves x and y at 0 or more, which the rounding below and the row
    // arithmetic in planeOrigin() build on.
    r.intersect(&rect, ViewRect(0, 0, picture->width(), picture->height()));
    field = fieldSelect;
    // Packed 4:2:2 pairs share their chroma: a view starts on a pair.
    int32_t s = picture->sampling();
    // An x of 5 becomes 4 while the clipped width stays as it is. Planar pictures skip this, as
    // planeOrigin() works out the chroma column for each plane.
    if (picture->planar() == 0 && (s == kSampling422 || s == kSampling422Extra))
        rect.x -= rect.x & 1;
}

inline int32_t PictureView::width() const { return picture != nullptr ? rect.width : 0; }

inline int32_t PictureView::lineCount() const {
    if (picture == nullptr) return 0;
    if (field == kViewWholeFrame) return rect.height > 0 ? rect.height : 0;
    if (rect.height <= 0) return 0;
    int32_t parity = tlx::fieldToParity(picture, field);
    int64_t first = rect.y, lastLine = int64_t(rect.y) + rect.height - 1, remaining = rect.height;
    if (tlx::lineParity(first) != parity) --remaining;
    // The check on remaining stops a single line of the wrong parity from being subtracted twice.
    if (remaining > 0 && tlx::lineParity(lastLine) != parity) --remaining;
    return remaining > 0 ? int32_t((remaining + 1) / 2) : 0;
}

// The step from one line of the view to the next: negative for a bottom-up picture and doubled for
// a field. A stored pitch of 640 becomes -1280 for a field of a bottom-up picture.
inline int32_t PictureView::planePitch(uint32_t index) const {
    if (picture == nullptr) return 0;
    int64_t p = picture->planePitch(index);
    if (picture->bottomUp() == 1) p = -p;
    if (field != kViewWholeFrame) p *= 2;
    // Fits 32 bits for buffers set up by PixelBuffer::init(): a nonzero pitch means at least two
    // rows within 0x7FFFFFFF bytes, so doubling it reaches 0x7FFFFFFE at most.
    return int32_t(p);
}

// Address of the view's first sample in a plane: the buffer start, plus the last row if bottom-up,
// plus rows down to y, plus bytes across to x. Callers then step by planePitch(). Null when the
// plane or its data is absent.
inline uint8_t* PictureView::planeOrigin(uint32_t index) const {
    if (picture == nullptr) return nullptr;
    const PlaneDesc* p = picture->plane(index);
    uint8_t* base = picture->planeData(index);
    if (p == nullptr || base == nullptr) return nullptr;
    // Both pitches are needed: the signed view pitch walks the lines, the stored one finds the
    // last row in memory.
    const int64_t viewPitch = planePitch(index), pitch = picture->planePitch(index);
    const bool halfRows = p->subsampling == kSubHalfHV;

    int64_t offset = 0;
    int64_t rows = halfRows ? picture->height() / 2 : picture->height();
    // In a bottom-up picture the top line is stored last. With 480 rows and a pitch of 640 the
    // start moves 479 * 640 = 306560 bytes, and the negative view pitch then walks back from
    // there.
    if (picture->bottomUp() == 1 && rows > 0) offset = (rows - 1) * pitch;
    int64_t y = halfRows ? rect.y / 2 : rect.y;

    int64_t xOffset = 0;
    double xBytes;
    if (picture->planar() == 0) {
        // In this layout the planes below index 3 share samples at two per pixel, while a later
        // plane has one per pixel: with 8-bit samples, x = 10 is 20 bytes in for the former and 10
        // for the latter.
        if (picture->sampling() == kSampling422Extra)
            xBytes = (index < 3 ? 2.0 : 1.0) * rect.x * picture->bytesPerSample(index);
        else
            xBytes = rect.x * picture->bytesPerPixel();
    } else {
        // Subsampled chroma planes start at the chroma column of x; block
        // chroma rows are full width.
        int32_t column = rect.x;
        if (picture->componentOrder() != kOrderPlanarBlock) {
            // For x = 10 the chroma column is 5 in a half-width plane and 2 in a quarter-width
            // one; a full plane keeps 10.
            if (p->subsampling == kSubHalfH || p->subsampling == kSubHalfHV) column = rect.x / 2;
            if (p->subsampling == kSubQuarterH) column = rect.x / 4;
        }
        xBytes = column * picture->bytesPerSample(index);
    }
    // Fractions of a byte are cut off, and an offset with no integer value gives no address at
    // all.
    if (!tlx::truncatedOffset(xBytes, &xOffset)) return nullptr;

    if (field == kViewWholeFrame) {
        offset += y * viewPitch;
    } else {
        int32_t parity = tlx::fieldToParity(picture, field);
        if (parity == kViewEvenLines || parity == kViewOddLines) {
            // A view may begin on a line of the other field; its first line is then the next one.
            // With y = 4 and odd parity, row 5 is used.
            if (tlx::lineParity(y) != parity) ++y;
            // The view pitch was doubled for the field while y counts single rows, so half of it
            // is applied, with its sign kept: row 5 at a stored pitch of 640 adds 3200, or -3200
            // when bottom-up.
            offset += y * (viewPitch / 2);
        }
    }
    // Modular address arithmetic: a host's view outside its picture yields a
    // wrong address, never undefined behaviour here.
    uintptr_t address = reinterpret_cast<uintptr_t>(base) + uintptr_t(offset) + uintptr_t(xOffset);
    return reinterpret_cast<uint8_t*>(address);
}

#endif /* TLXCONV_PICTURE_VIEWS_H */
