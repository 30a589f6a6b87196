// Pictures the way a host builds them with tlxconv_picture.h and hands them
// to TlxConvertRvo: over its own memory, each buffer a block exactly as large
// as the picture builder lays it out (its pitch times its rows; a buffer of
// one row: that row), ending at a guard page; the extra plane likewise. The
// picture handle and the views live in blocks of their own too, so the
// library can be held to reading them only.
#pragma once

#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/guarded_block.h"
#include "tlxconv_picture.h"

namespace tlx::fuzz {

class HostPicture {
public:
    // A template, pitches, an extra plane and the host's later settings, all
    // from the input. The construction may fail, as a host's may: the
    // handle is then empty and is handed over as it is.
    HostPicture(FuzzInput& in, uint32_t seed);
    ~HostPicture();
    HostPicture(const HostPicture&) = delete;
    HostPicture& operator=(const HostPicture&) = delete;

    bool skipped() const { return skipped_; }
    Picture* picture() const { return picture_; }
    const char* describe() const { return text_; }

    void snapshot();
    void setReadOnly(bool readOnly);
    // Every sample of every buffer may change in the next call; nothing else.
    void allowPixels();
    void check(const char* what) const;

private:
    struct Buffer {
        std::unique_ptr<GuardedBlock> block;
        int64_t pitch;
        int64_t rowBytes;
        int64_t rows;
    };
    bool addBuffer(int64_t rowBytes, int64_t rows, FuzzInput& in, uint32_t seed);

    std::vector<Buffer> buffers_;
    std::unique_ptr<GuardedBlock> handle_;
    Picture* picture_ = nullptr;
    PictureFormat template_;
    bool anyByte_ = false;  // lines longer than their pitch: only the blocks hold
    bool skipped_ = false;
    char text_[200] = {};
};

// A view of `picture` as a host sets one up, in a block of its own.
class HostView {
public:
    HostView(FuzzInput& in, Picture* picture);
    const PictureView* view() const { return view_; }
    void setReadOnly(bool readOnly) { block_->setReadOnly(readOnly); }
    const char* describe() const { return text_; }

private:
    std::unique_ptr<GuardedBlock> block_;
    PictureView* view_;
    char text_[96] = {};
};

}  // namespace tlx::fuzz
