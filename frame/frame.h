// Geometry rules of the classic frame descriptor: the converter-table index
// of a (colour space, layout) pair, default pitch, frame size, derivation of
// missing plane pointers, and the chroma geometry every converter uses.
#pragma once

#include <cstdint>

#include "tlxconv.h"

namespace tlx {

// The converter table's index for a (colour space, layout) pair. 1 and 16..18
// are never produced by formatIndexOf; row and column 1 still hold cells.
enum FormatIndex : int32_t {
    kIndexPlanar420 = 0,
    kIndexPlanar420Twin = 1,
    kIndexPlanar411 = 2,
    kIndexPlanar422 = 3,
    kIndexYuv420Layout1 = 4,
    kIndexYuv411Layout1 = 5,
    kIndexYuy2 = 6,
    kIndexBgra32 = 7,
    kIndexUyvy = 8,
    kIndexBgr24 = 9,
    kIndexRgb555 = 10,
    kIndexRgb565 = 11,
    kIndexBlock422 = 12,
    kIndexPlanar422Alpha = 13,
    kIndexUyvyAlpha = 14,
    kIndexYuva = 15,
    kIndexUnsupported = 19,
};
inline constexpr int32_t kFormatIndexCount = 20;

int32_t formatIndexOf(int32_t colourSpace, int32_t layout);
inline int32_t formatIndexOf(const FrameDesc& f) { return formatIndexOf(f.colourSpace, f.layout); }

// Bytes per line of plane 0, rounded up to a multiple of 4, exact in 64 bits
// (widths of 2^30 and more would wrap a 32-bit product).
int64_t defaultPitch(int32_t colourSpace, int32_t layout, int32_t width);

// Writes the default pitch into a descriptor whose pitch is 0. False, with
// the pitch left 0, when the default pitch does not fit the 32-bit field.
bool completePitch(FrameDesc* f);

// The bytes the descriptor's planes span, from the magnitudes of height and
// pitch; for separately stored fields (field orders 4 to 6) the second
// field's block and what that field spans in it. False where no size is
// defined (colour space 7 with layout 0 or outside -2..4); *bytes is then
// untouched.
bool frameSizeBytes(const FrameDesc& f, uint64_t* bytes);

// Derives the missing plane pointers in place; pointers the caller set are
// never changed.
void completePlanes(FrameDesc* f);

// Field orders 4 to 6: the second field stored after the first.
inline bool storesFieldsSeparately(int32_t fieldOrder) {
    return fieldOrder >= TLX_FIELDS_SEPARATE && fieldOrder <= TLX_FIELDS_SEPARATE_BOTTOM_FIRST;
}

// Field `i` (0 the first in memory) of a frame whose fields are stored
// separately: two blocks of |height x pitch| bytes, the second after the
// first whichever way the lines run, each holding its field as a progressive
// frame of height / 2 lines whose other planes follow its luma lines.
FrameDesc separateField(const FrameDesc& f, int i);

// Chroma geometry by colour space and layout (0 where the format has none).
int32_t chromaPitch(int32_t colourSpace, int32_t layout, int32_t pitch);
int32_t chromaRows(int32_t colourSpace, int32_t layout, int32_t height);
int32_t lumaLineBytes(int32_t colourSpace, int32_t layout, int32_t width);
int32_t chromaLineBytes(int32_t colourSpace, int32_t layout, int32_t width);

// The field adapters' view of a three-plane frame.
struct PlanarGeometry {
    int32_t bitsPerPixel;    // 16 for 4:2:2, else 12
    int32_t chromaDivisor;   // 16 / (bitsPerPixel - 8)
    int32_t verticalFactor;  // 2 for 4:2:0, else 1

    explicit PlanarGeometry(const FrameDesc& f);
    // verticalFactor x pitch / chromaDivisor, truncated toward zero.
    int32_t chromaPitchFor(int32_t pitch) const;
};

inline bool sameSize(const FrameDesc* a, const FrameDesc* b) {
    return a->width == b->width && a->height == b->height;
}

// value rounded up to a multiple of `multiple` (0 leaves it unchanged),
// truncating toward zero as the descriptor arithmetic does.
int64_t roundUpToMultiple(int64_t value, int64_t multiple);
// |value| without the overflow of -INT32_MIN.
inline uint32_t absInt32(int32_t value) {
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// p moved by `bytes`, in address arithmetic: descriptors may be derived for
// memory the library never touches (or from a null plane 0), so the move
// itself must not be undefined.
inline uint8_t* offsetPointer(uint8_t* p, int64_t bytes) {
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(p) +
                                      static_cast<uintptr_t>(bytes));
}

}  // namespace tlx
