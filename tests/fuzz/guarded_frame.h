// A frame as a hostile host hands it to the exports: the planes exactly as
// large as the descriptor says, each block ending at a guard page, and the
// knowledge of which bytes are the frame's pixels, so that a call can be
// held to changing nothing else.
//
// The size of the one block comes from TlxFrameSize, the library's own
// statement of what a descriptor covers; where the pixels lie inside it is
// this file's statement of the descriptor rules, written from them rather
// than taken from the library:
//   - plane 0 holds |height| lines of |pitch| bytes; 4:2:0, 4:1:1 and planar
//     4:2:2 chroma planes follow it, each of its chroma lines (height / 2 for
//     4:2:0) at half the pitch (a quarter for 4:1:1), truncated; the Block422
//     chroma plane follows with the luma pitch and height; the UyvyAlpha
//     alpha plane follows with half the pitch; the alpha plane of planar
//     4:2:2 with alpha lies at 2 x |height| x |pitch|;
//   - a line's pixels are its first bytes: width for luma and alpha, width / 2
//     or width / 4 for chroma, 4 bytes per whole or half pixel pair of packed
//     4:2:2, 2, 3 or 4 bytes per pixel of RGB and packed Y, Cb, Cr, A;
//   - separately stored fields (field orders 4 to 6) are two blocks of
//     |height| x |pitch| bytes, each holding its field as a frame of
//     height / 2 lines; the alpha plane of layout 4 follows both, the second
//     field's lines after the first's;
//   - bottom-up frames (negative pitch) keep every plane in its place and
//     address it from its top line, the last of the plane in memory.
// Descriptors the library has no converter, fill or crop for have no pixels:
// nothing may change. Planar 4:2:2 with alpha under another colour space than
// 4:2:2 may change any byte of its block.
#pragma once

#include <memory>
#include <vector>

#include "fuzz/guarded_block.h"
#include "tlxconv.h"

namespace tlx::fuzz {

enum class PixelRule {
    kStated,   // the planes above
    kAnyByte,  // any byte of the blocks may change
    kNone,     // no byte may change
};

// One plane (of one field, for separately stored fields).
struct PlaneRegion {
    int slot;       // descriptor slot: 0, 1, 2; 3 for the alpha plane of layout 4
    int field;      // -1 for the whole frame, else the field (0 the first in memory)
    int64_t start;  // from the first byte of the frame's one block
    int64_t rowBytes;
    int64_t rows;
    int64_t stride;  // |pitch| of the plane
    // Pixel columns to bytes: every group of `groupPixels` pixels is
    // `groupBytes` bytes; frame (or field) lines to plane lines: `lineDivisor`.
    int32_t groupPixels;
    int32_t groupBytes;
    int32_t lineDivisor;
};

enum class Storage { kOneBlock, kOwnBlocks };

class GuardedFrame {
public:
    // `shape`: width, height, pitch (0 for the library to complete),
    // colour space, layout, field order, and the third plane word for layouts
    // that carry a value in it; the other plane words are not read.
    GuardedFrame(const FrameDesc& shape, Storage storage, GuardSide side, uint32_t seed);

    // Too large to map here: the case is not run.
    bool skipped() const { return skipped_; }
    // The descriptor a host would hand over (a fresh copy each time).
    FrameDesc desc() const { return desc_; }
    PixelRule rule() const { return rule_; }
    bool hasPixels() const;
    // The pitch the size was worked out with (the library completes 0).
    int32_t pitch() const { return pitch_; }
    const std::vector<PlaneRegion>& regions() const { return regions_; }
    uint8_t* regionTop(size_t i) const { return tops_[i]; }
    // The byte of plane 0 a pixel column starts at (bytes per pixel).
    int32_t plane0BytesPerPixel() const;

    // What the next call may change: every pixel, the pixels of the frame
    // rectangle [x0, x1) x [y0, y1) (with `intoPadding`, plane 0's columns up
    // to x1 as far as its pitch holds them), or nothing.
    void allowPixels();
    void allowRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool intoPadding = false);
    void allowNothing();
    void snapshot();
    void setReadOnly(bool readOnly);
    // fail()s, naming `what`, when a byte changed that was not allowed to.
    void check(const char* what) const;
    // The shape as text, for case notes.
    const char* describe() const { return text_; }

private:
    void allowRegionRect(size_t i, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                         bool intoPadding);

    FrameDesc desc_{};
    int32_t pitch_ = 0;
    PixelRule rule_ = PixelRule::kNone;
    bool skipped_ = false;
    std::vector<PlaneRegion> regions_;
    std::vector<uint8_t*> tops_;
    std::vector<size_t> regionBlock_;
    std::vector<std::unique_ptr<GuardedBlock>> blocks_;
    char text_[128] = {};
};

// Which of the rules a descriptor's format takes.
PixelRule pixelRuleOf(int32_t colourSpace, int32_t layout);
bool separateFields(int32_t fieldOrder);

}  // namespace tlx::fuzz
