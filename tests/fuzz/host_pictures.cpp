/*
 * Builds pictures and views from fuzz input in guarded memory and holds a library call to changing
 * only the picture's samples. HostPicture draws a template, has planPictureLayout work out the
 * buffers, gives each a block through addBuffer and constructs the Picture inside another block,
 * sometimes with an extra plane and other levels. Draws from the input happen in a fixed order, so
 * moving one changes what a given input builds. Callers test skipped() first, since a skipped case
 * may have no Picture, and run snapshot() before the call and check() after it. HostView sets up a
 * PictureView over such a picture in the same way.
 */
#include "fuzz/host_pictures.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace tlx::fuzz {
namespace {

struct PictureKind {
    int32_t colourModel, sampling, componentOrder, planar, sampleSize;
};

// The layouts the engine and the frame bridge know, then any template now
// and then.
constexpr PictureKind kKinds[] = {
    {kColourRgb, kSampling4444, kOrderNone, 0, kSample8},         // 32-bit RGB
    {kColourRgb, kSampling444, kOrderNone, 0, kSample8},          // 24-bit RGB
    {kColourYuv, kSampling422, kOrderChromaFirst, 0, kSample8},   // UYVY
    {kColourYuv, kSampling422, kOrderLumaFirst422, 0, kSample8},  // YUY2
    {kColourYuv, kSampling422Extra, kOrderChromaFirst, 0, kSample8},
    {kColourYuv, kSampling422, kOrderChromaFirst, 0, kSample10},
    {kColourYuv, kSampling420, kOrderPlanarYuv, 1, kSample8},
    {kColourYuv, kSampling422, kOrderPlanarYuv, 1, kSample8},
    {kColourYuv, kSampling411, kOrderPlanarYuv, 1, kSample8},
    {kColourYuv, kSampling422, kOrderPlanarBlock, 1, kSample8},
    {kColourYuv, kSampling4444, kOrderChromaFirst, 0, kSample8},  // Cb, Y, Cr, A
    {kColourYuv, kSampling4444, kOrderLumaFirst444, 0, kSample8},
    {kColourYuv, kSampling444, kOrderChromaFirst, 0, kSample8},
    {kColourYuv, kSampling444, kOrderLumaFirst444, 0, kSample8},
    {kColourExtraOnly, kSampling4444, kOrderNone, 0, kSample8},
    {kColourRgb, kSampling4444, kOrderNone, 0, kSample16},
};
constexpr uint32_t kKindCount = sizeof kKinds / sizeof kKinds[0];

}  // namespace

// Chooses the pitch, makes the guarded block and appends both to buffers_. On false nothing was
// appended and the constructor gives the case up as skipped.
bool HostPicture::addBuffer(int64_t rowBytes, int64_t rows, FuzzInput& in, uint32_t seed) {
    if (rowBytes < 0 || rows < 0) return false;
    int64_t pitch = rowBytes;
    const uint8_t padding = in.byte();
    // Bytes 248 to 254 make the pitch 1 to 4 bytes shorter than the row: 250 & 3 is 2, so 3
    // shorter. When narrowPitches() is false they fall through to the padding branch.
    if (padding >= 248 && narrowPitches()) {
        // Hostile: a pitch shorter than the row, or none at all.
        pitch = padding == 255 ? 0 : rowBytes - 1 - (padding & 3);
        if (pitch < 0) pitch = 0;
        anyByte_ = true;
    } else if (padding >= 160) {
        // Adds 0 to 15 bytes: 171 % 16 gives 11.
        pitch += padding % 16;
    }
    if (pitch > INT32_MAX) return false;
    // Held to the block limit before the product, which need not fit 64 bits.
    const int64_t lines = rows > 1 ? rows : rows == 1 ? 1 : 0;
    // The first test keeps a zero pitch out of the division. At pitch 1000, 4194304 / 1000 allows
    // up to 4194 rows.
    if (pitch != 0 && lines > int64_t(kMaxBlockBytes) / pitch) return false;
    const int64_t bytes = pitch * lines;
    buffers_.push_back(
        {std::make_unique<GuardedBlock>(size_t(bytes), seed + uint32_t(buffers_.size()),
                                        in.flag() ? GuardSide::kBefore : GuardSide::kAfter),
         pitch, rowBytes, rows});
    noteCase("buffer %zu: %lld rows of %lld bytes at pitch %lld, %p..%p", buffers_.size() - 1,
             (long long)rows, (long long)rowBytes, (long long)pitch,
             static_cast<void*>(buffers_.back().block->data()),
             static_cast<void*>(buffers_.back().block->data() + bytes));
    return true;
}

HostPicture::HostPicture(FuzzInput& in, uint32_t seed) {
    const uint8_t choice = in.byte();
    PictureKind kind = kKinds[choice % kKindCount];
    // Choices 0 to 239 hit each of the 16 rows of kKinds 15 times. From 240 on the row is replaced
    // by free values, and the braces guarantee that these are drawn left to right.
    if (choice >= 240) {
        kind = {int32_t(in.byte() % 5), int32_t(in.byte() % 7), int32_t(in.byte() % 7),
                int32_t(in.byte() % 2), in.pick<int32_t>({0, 1, 2, 4, 3})};
    }
    const uint8_t fields = in.byte();
    const int32_t fieldOrder = fields < 160 ? 0 : fields < 250 ? fields % 3 : in.i32();
    const int32_t width = in.extent(200), height = in.extent(40);
    const uint8_t flags = in.byte();
    template_ = PictureFormat(width, height, kind.colourModel, kind.sampling, kind.componentOrder,
                              kind.planar, fieldOrder, flags >> 7, (flags >> 1) & 1,
                              kind.sampleSize, 4.0f / 3.0f, (flags >> 2) & 1);
    template_.matrixStandard = (flags >> 3) & 1;
    template_.chromaMode = in.pick<int32_t>({0, 0, 0, 1, 3});
    std::snprintf(text_, sizeof text_,
                  "picture %dx%d model %d sampling %d order %d planar %d size %d fields %d "
                  "bottom-up %d premultiplied %d standard %d chroma mode %d",
                  width, height, kind.colourModel, kind.sampling, kind.componentOrder, kind.planar,
                  kind.sampleSize, fieldOrder, template_.bottomUp, template_.alphaPremultiplied,
                  template_.matrixStandard, template_.chromaMode);

    // The builder's own plan of the buffers, then blocks of exactly that
    // size with the host's pitches.
    PictureFormat planned;
    planned.copyHeaderFrom(template_);
    tlx::PictureLayout layout;
    uint8_t* planes[3] = {};
    int32_t pitches[3] = {};
    // When planning fails no buffer is made, and the Picture is still constructed, from null
    // planes and zero pitches.
    if (tlx::planPictureLayout(planned, layout)) {
        for (uint32_t k = 0; k < layout.bufferCount; ++k) {
            // A row above the block limit is passed as -1, which addBuffer refuses, so the case is
            // skipped.
            if (!addBuffer(int64_t(layout.rowBytes[k] > kMaxBlockBytes ? -1 : layout.rowBytes[k]),
                           layout.rows[k], in, seed)) {
                skipped_ = true;
                return;
            }
            planes[k] = buffers_.back().block->data();
            pitches[k] = int32_t(buffers_.back().pitch);
        }
    }
    // sizeof(Picture) is a multiple of its alignment, so a block that ends at a page boundary
    // still gives the placement new below an aligned address.
    handle_ =
        std::make_unique<GuardedBlock>(sizeof(Picture), seed ^ 0x5A5A5A5Au, GuardSide::kAfter);
    const uint32_t alignment = in.pick<uint32_t>({1, 1, 1, 1, 16, 64});
    const uint32_t pitchAlignment = in.pick<uint32_t>({1, 1, 1, 1, 4, 16, 128});
    picture_ =
        new (handle_->data()) Picture(planes, pitches, &template_, alignment, pitchAlignment);

    if (picture_->getFormat() != nullptr && in.oneIn(3)) {
        // An extra (alpha) plane of its own, mostly of the picture's size.
        const bool mismatched = in.oneIn(8);
        const int32_t w = mismatched ? in.extent(200) : picture_->width();
        const int32_t h = mismatched ? in.extent(40) : picture_->height();
        const int32_t bits = in.pick<int32_t>({8, 8, 8, 16, 10});
        PlaneDesc extra;
        extra.initExtraPlane(0.0f, w, h, picture_->fieldOrder(), 0, bits);
        // Samples that do not fill whole bytes are rounded up one at a time: 10 bits take (10 + 7)
        // / 8 = 2 bytes, so a width of 100 needs 200.
        const int64_t rowBytes = bits % 8 == 0 ? int64_t(w) * bits / 8 : int64_t(bits + 7) / 8 * w;
        if (!addBuffer(rowBytes, h, in, seed)) {
            skipped_ = true;
            return;
        }
        const int32_t index = picture_->addPlane(buffers_.back().block->data(),
                                                 int32_t(buffers_.back().pitch), extra, 1, 1);
        // in.i32() is drawn even when another entry is picked, so the draws after it do not depend
        // on the choice.
        picture_->setExtraPlaneUsage(in.pick<int32_t>({0, 0, 2, 3, in.i32()}));
        std::snprintf(text_ + std::strlen(text_), sizeof text_ - std::strlen(text_),
                      ", extra plane %dx%d of %d bits (%d)", w, h, bits, index);
    }
    if (picture_->getFormat() != nullptr) {
        // Levels the host declares for its planes: the engine tells studio
        // from full range by them.
        const uint8_t levels = in.byte();
        // The three bits are independent and their settings combine: 5 sets the levels and flips
        // the row order.
        if (levels & 1)
            for (uint32_t i = 0; i < 3; ++i) picture_->setPlaneLevels(0.0f, 1.0f, i);
        if (levels & 2) picture_->setPlaneClip(16.0f / 255, 235.0f / 255, 0);
        if (levels & 4) picture_->setBottomUp(!picture_->bottomUp());
    }
}

HostPicture::~HostPicture() {
    if (picture_ != nullptr) {
        // Placement new leaves the destructor call to this class. The pages are made writable
        // first because ~Picture may write to its own members; the block is still there, as
        // handle_ is destroyed after this body.
        handle_->setReadOnly(false);
        picture_->~Picture();
    }
}

void HostPicture::snapshot() {
    for (const Buffer& b : buffers_) b.block->snapshot();
    // handle_ is null when the constructor stopped at one of the planned buffers.
    if (handle_) handle_->snapshot();
}

void HostPicture::setReadOnly(bool readOnly) {
    for (const Buffer& b : buffers_) b.block->setReadOnly(readOnly);
    if (handle_) handle_->setReadOnly(readOnly);
}

void HostPicture::allowPixels() {
    for (const Buffer& b : buffers_) {
        b.block->allowNothing();
        // One short pitch sets anyByte_ for the whole picture, extra plane included. Otherwise
        // every pitch is at least rowBytes, so the rows allowed below stay inside their block and
        // the padding between them stays forbidden.
        if (anyByte_) {
            b.block->allow(b.block->data(), b.block->size());
            continue;
        }
        if (b.rowBytes <= 0) continue;
        for (int64_t y = 0; y < b.rows; ++y)
            b.block->allow(b.block->data() + y * b.pitch, size_t(b.rowBytes));
    }
}

void HostPicture::check(const char* what) const {
    for (size_t k = 0; k < buffers_.size(); ++k) {
        int64_t at;
        if (!buffers_[k].block->forbiddenChange(&at)) continue;
        const int64_t size = int64_t(buffers_[k].block->size());
        if (at < 0 || at >= size)
            fail("%s wrote %lld bytes %s buffer %zu (%lld bytes, pitch %lld) of %s", what,
                 (long long)(at < 0 ? -at : at - size + 1), at < 0 ? "before" : "past", k,
                 (long long)size, (long long)buffers_[k].pitch, text_);
        fail(
            "%s changed byte %lld of buffer %zu (%lld bytes, pitch %lld, rows of %lld), not a "
            "sample, of %s",
            what, (long long)at, k, (long long)size, (long long)buffers_[k].pitch,
            (long long)buffers_[k].rowBytes, text_);
    }
}

HostView::HostView(FuzzInput& in, Picture* picture) {
    block_ = std::make_unique<GuardedBlock>(sizeof(PictureView), 77, GuardSide::kAfter);
    view_ = new (block_->data()) PictureView(picture);
    // Below 160 the view stays as its constructor left it, 160 to 239 go through setRect(), and
    // from 240 on the fields are written directly.
    const uint8_t how = in.byte();
    if (how < 160) {
        std::snprintf(text_, sizeof text_, "whole picture");
        return;
    }
    const int32_t x = in.extent(200), y = in.extent(40), w = in.extent(200), h = in.extent(40);
    // One byte value in eight leads to an arbitrary 32-bit field; otherwise a second byte gives 0
    // to 4.
    const int32_t field = in.byte() % 8 == 7 ? in.i32() : in.byte() % 5;
    if (how < 240) {
        view_->setRect(ViewRect(x, y, w, h), field);
    } else {
        // A host that writes the record itself, past every clip.
        view_->rect = ViewRect(x, y, w, h);
        view_->field = field;
    }
    std::snprintf(text_, sizeof text_, "%s (%d, %d, %d, %d) field %d",
                  how < 240 ? "rect" : "raw rect", x, y, w, h, field);
}

}  // namespace tlx::fuzz
