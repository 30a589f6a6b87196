// Frames the way a hostile host hands them to the exports: every block of
// memory exactly as large as the descriptor says, its last byte against a
// PROT_NONE page, filled with a pattern so that any byte outside the frame's
// pixels can be checked after the call; a source can be made read-only for
// the call.
//
//   GuardedBlock   one mapping: `bytes` bytes ending at a guard page, or
//                  starting right after one (a read before the block faults).
//   GuardedFrame   the planes of one descriptor, either in one block of the
//                  size TlxFrameSize reports with plane1 and plane2 left for
//                  the library to derive, or each plane in a block of its own
//                  (rows x |pitch| bytes) named in the descriptor. planes()
//                  is this file's own statement of where a frame's pixels lie,
//                  written from the descriptor rules, not taken from the
//                  library: separately stored fields are two blocks of
//                  height x |pitch| bytes, each holding its field as a frame of
//                  height / 2 lines; the alpha plane of layout 4 follows the
//                  colour at 2 x height x |pitch|, one field's lines after the
//                  other's; bottom-up planes keep their place and are
//                  addressed from their top line, the last in memory.
//   convertGuarded TlxConvert on fresh descriptors of both frames, the source
//                  read-only during the call.
//   GuardedPicture a host picture over caller memory: each buffer a block as
//                  large as the builder lays it out (pitch x rows; a buffer of
//                  one row, its row), ending at a guard page.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/guarded_pages.h"
#include "tlxconv.h"
#include "tlxconv_picture.h"

namespace tlx::testing {

using GuardedBlock = GuardedPages;

// One plane of a frame: its top line, the signed distance between lines,
// the bytes of each line that are pixels, and its lines.
struct FramePlane {
    uint8_t* top;
    int64_t pitch;
    int64_t rowBytes;
    int64_t rows;

    uint8_t* line(int64_t y) const { return top + y * pitch; }
};

enum class PlaneStorage {
    kOneBlock,   // TlxFrameSize bytes, plane1 and plane2 derived
    kOwnBlocks,  // one block per plane, every plane named
};

class GuardedFrame {
public:
    // shape: width, height, pitch (non-zero), colour space, layout and field
    // order; its plane words are not read, except that a plane2 word of a
    // format without a third plane is handed on.
    GuardedFrame(const FrameDesc& shape, PlaneStorage storage, uint32_t seed,
                 GuardEnd end = GuardEnd::kAfter);

    // A fresh descriptor of the frame, as a host would hand it over.
    FrameDesc desc() const { return desc_; }
    // The planes in slot order (separately stored fields: the first field's,
    // then the second's).
    const std::vector<FramePlane>& planes() const { return planes_; }
    size_t blockBytes() const;

    void setReadOnly(bool readOnly);
    void fillPixels(uint8_t value);
    // The current contents become the reference of the checks below.
    void snapshot();
    // Every byte outside the pixels holds its reference value.
    ::testing::AssertionResult onlyPixelsChanged() const;
    // Every byte holds its reference value.
    ::testing::AssertionResult unchanged() const;
    // Pixel bytes that differ from the reference.
    size_t changedPixelBytes() const;
    // Whether the byte at p (inside one of the blocks) differs from the
    // reference.
    bool changed(const uint8_t* p) const;
    // The other frame's pixels, plane by plane (the same format and size,
    // any pitch or storage).
    void loadPixelsFrom(const GuardedFrame& other);
    std::string describe() const;

private:
    bool isPixel(size_t block, size_t offset) const;
    ::testing::AssertionResult compare(bool pixelsToo) const;

    FrameDesc desc_{};
    std::vector<std::unique_ptr<GuardedBlock>> blocks_;
    std::vector<FramePlane> planes_;
    std::vector<std::vector<uint8_t>> reference_;  // each block's pages
    std::vector<std::vector<bool>> pixelMask_;
};

// TlxConvert on fresh descriptors of both frames, or on the descriptors
// given (a crop of the frame, say), the source read-only; both frames'
// contents at the call become their references.
int32_t convertGuarded(GuardedFrame& source, GuardedFrame& destination, int32_t quality);
int32_t convertGuarded(GuardedFrame& source, FrameDesc sourceDesc, GuardedFrame& destination,
                       FrameDesc destinationDesc, int32_t quality);

// The pixels of two frames of one format and size are equal, plane by plane.
::testing::AssertionResult samePixels(const GuardedFrame& a, const GuardedFrame& b);

class GuardedPicture {
public:
    explicit GuardedPicture(const PictureFormat& format);
    // An extra plane (alpha) of one byte per pixel in a block of its own, of
    // the picture's size unless given.
    void addAlphaPlane(int32_t width = -1, int32_t height = -1);
    Picture* picture() const { return picture_.get(); }
    // The blocks' contents become the reference.
    void snapshot();
    // No byte of the blocks' pages outside the blocks changed.
    ::testing::AssertionResult nothingWrittenOutside() const;

private:
    PictureFormat format_;
    std::vector<std::unique_ptr<GuardedBlock>> blocks_;
    std::unique_ptr<Picture> picture_;
    std::vector<std::vector<uint8_t>> pages_;
};

PictureFormat pictureFormat(int32_t width, int32_t height, int32_t colourModel, int32_t sampling,
                            int32_t componentOrder, int32_t planar,
                            int32_t fieldOrder = kFieldsProgressive);

// "cs/layout wxh p fo" for traces.
std::string describeShape(const FrameDesc& shape);

// A shape for the constructors above.
FrameDesc frameShape(int32_t colourSpace, int32_t layout, int32_t width, int32_t height,
                     int32_t pitch, int32_t fieldOrder = 0);

}  // namespace tlx::testing
