/*
 * Builds test frames and pictures over guarded memory and finds the bytes a conversion changed.
 * For a frame, the descriptor is turned into regions, the regions into blocks and signed-pitch
 * planes, and the planes into a mask of pixel bytes. A snapshot of the blocks' whole pages is the
 * reference that the later checks compare with, so it has to be taken before the call under test,
 * as convertGuarded does. Pictures follow the same scheme, but take their layout from a probe
 * picture and keep no pixel mask.
 */
#include "support/guarded_frame.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "support/frame_desc.h"

namespace tlx::testing {
namespace {

// A plane laid out top-down from `start` bytes into its block.
struct Region {
    // The plane's role, not its index in the list: 3 is a separate alpha plane of the planar
    // layout, while the alpha of packed UYVY is 1.
    int slot;
    // Used when all planes share one block; with a block per plane each region starts at its
    // block's first byte.
    int64_t start;
    int64_t rowBytes;
    int64_t rows;
    int64_t stride;  // |pitch| of the plane
};

// Callers pass 32-bit fields widened to 64 bits, so even the lowest int32_t value can be negated.
int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

// The planes of a progressive frame of `lines` lines from offset `base`, in
// slot order; the alpha plane of layout 4 is left to the caller.
std::vector<Region> colourRegions(const FrameDesc& f, int64_t lines, int64_t base) {
    // The sign of the pitch plays no part in the layout; the constructor applies it when it
    // addresses the planes.
    const int64_t w = f.width, p = magnitude(f.pitch);
    const int64_t lumaEnd = base + lines * p;
    std::vector<Region> r;
    // The chroma planes follow the luma without a gap. For 4:2:0 with width and pitch 16 and 8
    // lines, luma takes bytes 0 to 127, the first chroma plane starts at 128 with 4 rows of stride
    // 8, and the second starts at 160.
    const auto threePlanes = [&](int64_t chromaBytes, int64_t chromaRows, int64_t chromaStride) {
        r.push_back({0, base, w, lines, p});
        r.push_back({1, lumaEnd, chromaBytes, chromaRows, chromaStride});
        r.push_back(
            {2, lumaEnd + chromaRows * chromaStride, chromaBytes, chromaRows, chromaStride});
    };
    switch (f.colourSpace) {
    // Halves round down, so a width of 7 has 3 chroma bytes per line.
    case TLX_CS_YUV420: threePlanes(w / 2, lines / 2, p / 2); break;
    case TLX_CS_YUV411: threePlanes(w / 4, lines, p / 4); break;
    case TLX_CS_YUV422:
        if (f.layout >= TLX_LAYOUT_PLANAR) {
            threePlanes(w / 2, lines, p / 2);
        } else {
            // Packed 4:2:2: a line of odd width ends with a whole pair.
            r.push_back({0, base, 4 * ((w + 1) / 2), lines, p});
            // The pitch covers two bytes per pixel, so half of it is the stride of one alpha byte
            // per pixel.
            if (f.layout == TLX_LAYOUT_UYVY_ALPHA) r.push_back({1, lumaEnd, w, lines, p / 2});
        }
        break;
    case TLX_CS_BLOCK422:
        r.push_back({0, base, w, lines, p});
        // One chroma plane with lines as long as the luma's; no region gets slot 2.
        r.push_back({1, lumaEnd, w, lines, p});
        break;
    case TLX_CS_RGB24: r.push_back({0, base, 3 * w, lines, p}); break;
    case TLX_CS_RGB555:
    case TLX_CS_RGB565: r.push_back({0, base, 2 * w, lines, p}); break;
    default: r.push_back({0, base, 4 * w, lines, p}); break;  // Bgra32, Yuva
    }
    return r;
}

bool separateFields(int32_t fieldOrder) {
    return fieldOrder >= TLX_FIELDS_SEPARATE && fieldOrder <= TLX_FIELDS_SEPARATE_BOTTOM_FIRST;
}

std::vector<Region> regionsOf(const FrameDesc& f) {
    const int64_t h = magnitude(f.height), p = magnitude(f.pitch);
    const bool alpha = f.layout == TLX_LAYOUT_PLANAR_ALPHA;
    std::vector<Region> r;
    if (!separateFields(f.fieldOrder)) {
        r = colourRegions(f, h, 0);
        if (alpha) r.push_back({3, 2 * h * p, f.width, h, p});
        return r;
    }
    // Each field has half the lines, rounded down, but the second starts a full h * p into the
    // frame. With h 8 and p 16, a 4:2:0 field fills 96 bytes and the next begins at 128; the gap
    // counts as non-pixel bytes. Alpha starts at 256 for the first field and 320 for the second.
    const int64_t n = h / 2;
    for (int64_t field = 0; field < 2; ++field) {
        for (const Region& c : colourRegions(f, n, field * h * p)) r.push_back(c);
        if (alpha) r.push_back({3, 2 * h * p + field * n * p, f.width, n, p});
    }
    return r;
}

}  // namespace

GuardedFrame::GuardedFrame(const FrameDesc& shape, PlaneStorage storage, uint32_t seed,
                           GuardEnd end)
    : desc_(shape) {
    desc_.plane0 = nullptr;
    // For these formats the caller's plane2 word is not a plane address that this constructor has
    // to set, so it is passed on unchanged; for the others it is cleared.
    const bool packedAlphaWord = shape.layout <= TLX_LAYOUT_PACKED &&
                                 shape.layout != TLX_LAYOUT_UYVY_ALPHA &&
                                 shape.colourSpace != TLX_CS_YUV420;
    desc_.plane1 = nullptr;
    if (!packedAlphaWord) desc_.plane2 = nullptr;
    const std::vector<Region> regions = regionsOf(shape);
    const bool bottomUp = shape.pitch < 0;

    std::vector<uint8_t*> regionBase(regions.size());
    if (storage == PlaneStorage::kOneBlock) {
        FrameDesc sized = shape;
        // Starts at 0, so a size call that leaves it untouched shows up as too small in the check
        // below.
        uint32_t bytes = 0;
        TlxFrameSize(&sized, &bytes);
        int64_t reach = 0;
        for (const Region& r : regions) reach = std::max(reach, r.start + r.rows * r.stride);
        // The library's size must cover the frame as this file states it; the
        // block still spans the frame, so the rest of the test can run.
        if (reach > int64_t(bytes)) {
            ADD_FAILURE() << describeShape(shape) << ": TlxFrameSize reports " << bytes
                          << " bytes, the frame spans " << reach;
            bytes = uint32_t(reach);
        }
        blocks_.push_back(std::make_unique<GuardedBlock>(bytes, seed, end));
        for (size_t i = 0; i < regions.size(); ++i)
            regionBase[i] = blocks_[0]->data() + regions[i].start;
    } else {
        // Each block holds rows times stride bytes, so the padding after the last line is still
        // inside it.
        for (size_t i = 0; i < regions.size(); ++i) {
            const Region& r = regions[i];
            blocks_.push_back(
                std::make_unique<GuardedBlock>(size_t(r.rows * r.stride), seed + uint32_t(i), end));
            regionBase[i] = blocks_.back()->data();
        }
    }
    for (size_t i = 0; i < regions.size(); ++i) {
        const Region& r = regions[i];
        uint8_t* top = regionBase[i] + (bottomUp && r.rows > 0 ? (r.rows - 1) * r.stride : 0);
        planes_.push_back({top, bottomUp ? -r.stride : r.stride, r.rowBytes, r.rows});
    }
    desc_.plane0 = planes_[0].top;
    if (storage == PlaneStorage::kOwnBlocks) {
        if (regions.size() > 1) desc_.plane1 = planes_[1].top;
        // The third region can also be something else: UYVY with alpha in separate fields lists
        // slots 0, 1, 0, 1, and its third entry must not go into plane2.
        if (regions.size() > 2 && regions[2].slot == 2) desc_.plane2 = planes_[2].top;
    }
    // The mask spans whole pages, as the reference does, so one index serves both, and bytes
    // around the block count as non-pixels.
    pixelMask_.resize(blocks_.size());
    for (size_t b = 0; b < blocks_.size(); ++b)
        pixelMask_[b].assign(blocks_[b]->pageBytes(), false);
    for (size_t i = 0; i < planes_.size(); ++i) {
        // Blocks and planes were added in the same order, so with separate blocks their indexes
        // match.
        const size_t b = storage == PlaneStorage::kOneBlock ? 0 : i;
        const uint8_t* base = blocks_[b]->pages();
        for (int64_t y = 0; y < planes_[i].rows; ++y)
            for (int64_t x = 0; x < planes_[i].rowBytes; ++x)
                pixelMask_[b][size_t(planes_[i].line(y) + x - base)] = true;
    }
    snapshot();
}

size_t GuardedFrame::blockBytes() const {
    size_t n = 0;
    for (const auto& b : blocks_) n += b->size();
    return n;
}

void GuardedFrame::setReadOnly(bool readOnly) {
    for (const auto& b : blocks_) b->setReadOnly(readOnly);
}

// Padding keeps its contents. The reference is not renewed, so the checks see this fill as a
// change until the next snapshot.
void GuardedFrame::fillPixels(uint8_t value) {
    for (const FramePlane& p : planes_)
        for (int64_t y = 0; y < p.rows; ++y) std::memset(p.line(y), value, size_t(p.rowBytes));
}

void GuardedFrame::snapshot() {
    reference_.clear();
    // Copies whole pages rather than the block alone, so that stray writes just outside it can be
    // found.
    for (const auto& b : blocks_) reference_.emplace_back(b->pages(), b->pages() + b->pageBytes());
}

::testing::AssertionResult GuardedFrame::compare(bool pixelsToo) const {
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const GuardedBlock& block = *blocks_[b];
        const uint8_t* bytes = block.pages();
        for (size_t i = 0; i < block.pageBytes(); ++i) {
            if (bytes[i] == reference_[b][i] || (!pixelsToo && pixelMask_[b][i])) continue;
            // Offset from the block's first byte, negative in front of it. In a block of 100
            // bytes, -3 is reported as 3 bytes before it and 100 as 1 byte past it.
            const int64_t at = bytes + i - block.data();
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            failure << describe() << ", block " << b << " of " << block.size() << " bytes: ";
            if (at < 0 || at >= int64_t(block.size()))
                failure << "written " << (at < 0 ? -at : at - int64_t(block.size()) + 1)
                        << (at < 0 ? " bytes before it" : " bytes past it");
            else
                failure << "byte " << at << (pixelMask_[b][i] ? " (a pixel)" : " (not a pixel)")
                        << " changed from " << int(reference_[b][i]) << " to " << int(bytes[i]);
            return failure;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GuardedFrame::onlyPixelsChanged() const { return compare(false); }
::testing::AssertionResult GuardedFrame::unchanged() const { return compare(true); }

size_t GuardedFrame::changedPixelBytes() const {
    size_t n = 0;
    for (size_t b = 0; b < blocks_.size(); ++b)
        for (size_t i = 0; i < blocks_[b]->pageBytes(); ++i)
            n += pixelMask_[b][i] && blocks_[b]->pages()[i] != reference_[b][i];
    // Compares values, so a pixel rewritten with its old value is not counted.
    return n;
}

bool GuardedFrame::changed(const uint8_t* p) const {
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const uint8_t* pages = blocks_[b]->pages();
        if (p >= pages && p < pages + blocks_[b]->pageBytes())
            return *p != reference_[b][size_t(p - pages)];
    }
    // An address outside the blocks fails the test here, whatever the caller does with the result.
    ADD_FAILURE() << "no block holds the byte asked for";
    return true;
}

void GuardedFrame::loadPixelsFrom(const GuardedFrame& other) {
    // A failed ASSERT returns from this function alone: the caller runs on, and planes copied
    // before the mismatch keep their new pixels.
    ASSERT_EQ(planes_.size(), other.planes_.size());
    for (size_t i = 0; i < planes_.size(); ++i) {
        const FramePlane &to = planes_[i], &from = other.planes_[i];
        ASSERT_TRUE(to.rows == from.rows && to.rowBytes == from.rowBytes) << "plane " << i;
        for (int64_t y = 0; y < to.rows; ++y)
            std::memcpy(to.line(y), from.line(y), size_t(to.rowBytes));
    }
}

std::string GuardedFrame::describe() const { return describeShape(desc_); }

int32_t convertGuarded(GuardedFrame& source, GuardedFrame& destination, int32_t quality) {
    return convertGuarded(source, source.desc(), destination, destination.desc(), quality);
}

int32_t convertGuarded(GuardedFrame& source, FrameDesc s, GuardedFrame& destination, FrameDesc d,
                       int32_t quality) {
    // The snapshots come before the call so that the checks afterwards measure this conversion
    // alone. The descriptors are by-value copies, so changes made to them during the call don't
    // reach the caller.
    source.snapshot();
    destination.snapshot();
    source.setReadOnly(true);
    const int32_t r = TlxConvert(&s, &d, quality);
    // Made writable again so that the test can refill the source for another call.
    source.setReadOnly(false);
    return r;
}

::testing::AssertionResult samePixels(const GuardedFrame& a, const GuardedFrame& b) {
    if (a.planes().size() != b.planes().size())
        return ::testing::AssertionFailure() << "plane counts differ";
    // Lines are matched through line(), so frames that differ in pitch, direction or storage can
    // be equal; padding is not compared.
    for (size_t i = 0; i < a.planes().size(); ++i) {
        const FramePlane &pa = a.planes()[i], &pb = b.planes()[i];
        if (pa.rows != pb.rows || pa.rowBytes != pb.rowBytes)
            return ::testing::AssertionFailure() << "plane " << i << " differs in shape";
        for (int64_t y = 0; y < pa.rows; ++y)
            for (int64_t x = 0; x < pa.rowBytes; ++x)
                if (pa.line(y)[x] != pb.line(y)[x])
                    return ::testing::AssertionFailure()
                           << a.describe() << " and " << b.describe() << ": plane " << i << " line "
                           << y << " byte " << x << ": " << int(pa.line(y)[x]) << " and "
                           << int(pb.line(y)[x]);
    }
    return ::testing::AssertionSuccess();
}

GuardedPicture::GuardedPicture(const PictureFormat& format) : format_(format) {
    // The builder's own layout of each buffer, then the same layout over
    // blocks of exactly its size.
    Picture probe(&format_, 1, 1);
    uint8_t* planes[4] = {};
    int32_t pitches[4] = {};
    uint32_t buffers = 0;
    for (uint32_t i = 0; i < probe.planeCount() && buffers < 4; ++i) {
        // Neighbouring planes that share a buffer get one block: buffers 0, 0, 1 give two blocks,
        // each sized by the first plane in it.
        if (i > 0 && probe.planeBuffer(i) == probe.planeBuffer(i - 1)) continue;
        const uint32_t bytes = probe.planeImageSize(i);
        blocks_.push_back(std::make_unique<GuardedBlock>(bytes, 7 + buffers));
        planes[buffers] = blocks_.back()->data();
        // A buffer with pitch 0 is taken as a single row, so its whole size serves as the pitch.
        pitches[buffers] = probe.planePitch(i) != 0 ? probe.planePitch(i) : int32_t(bytes);
        ++buffers;
    }
    // The picture works on the blocks' memory. blocks_ is declared before picture_ and so is
    // destroyed after it.
    picture_ = std::make_unique<Picture>(planes, pitches, &format_, 1, 1);
    snapshot();
}

void GuardedPicture::addAlphaPlane(int32_t width, int32_t height) {
    const int32_t w = width < 0 ? format_.width : width, h = height < 0 ? format_.height : height;
    // Growing the vector moves the owning pointers, not the blocks, so the addresses the picture
    // already has stay valid.
    blocks_.push_back(std::make_unique<GuardedBlock>(size_t(w) * h, 99));
    PlaneDesc alpha;
    alpha.initExtraPlane(0.0f, w, h, format_.fieldOrder, 0, 8);
    ASSERT_GE(picture_->addPlane(blocks_.back()->data(), w, alpha, 1, 1), 0);
    // Needed so that pages_ has an entry for the new block; nothingWrittenOutside indexes it by
    // block. Earlier changes become part of the new reference.
    snapshot();
}

void GuardedPicture::snapshot() {
    pages_.clear();
    for (const auto& b : blocks_) pages_.emplace_back(b->pages(), b->pages() + b->pageBytes());
}

::testing::AssertionResult GuardedPicture::nothingWrittenOutside() const {
    for (size_t k = 0; k < blocks_.size(); ++k) {
        const GuardedBlock& b = *blocks_[k];
        for (size_t i = 0; i < b.pageBytes(); ++i) {
            const uint8_t* at = b.pages() + i;
            // Writes inside a block are accepted even when they hit line padding.
            const bool inside = at >= b.data() && at < b.data() + b.size();
            if (!inside && *at != pages_[k][i])
                return ::testing::AssertionFailure() << "written outside block " << k;
        }
    }
    return ::testing::AssertionSuccess();
}

PictureFormat pictureFormat(int32_t w, int32_t h, int32_t model, int32_t sampling, int32_t order,
                            int32_t planar, int32_t fields) {
    return PictureFormat(w, h, model, sampling, order, planar, fields, 0, 0, 1.0f, 0);
}

std::string describeShape(const FrameDesc& f) {
    // Gives, for example, "2/3 16x8 p -16 fo 0".
    return std::to_string(f.colourSpace) + "/" + std::to_string(f.layout) + " " +
           std::to_string(f.width) + "x" + std::to_string(f.height) + " p " +
           std::to_string(f.pitch) + " fo " + std::to_string(f.fieldOrder);
}

FrameDesc frameShape(int32_t colourSpace, int32_t layout, int32_t width, int32_t height,
                     int32_t pitch, int32_t fieldOrder) {
    // The plane address stays null because GuardedFrame supplies its own.
    return makeFrameDesc(colourSpace, layout, width, height, pitch, nullptr, fieldOrder);
}

}  // namespace tlx::testing
