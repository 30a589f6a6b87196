/*
 * Works out which bytes of a frame's memory are pixels and holds a library call to changing only
 * the allowed ones. The constructor takes pitch and size from TlxFrameSize, picks a PixelRule,
 * lists the planes as regions, then maps guarded blocks and points a descriptor into them. From
 * then on regions_, tops_ and regionBlock_ run in parallel: one index gives a plane's shape, its
 * top line and its block. Callers test skipped() first, as a skipped frame has no blocks, then set
 * an allowance, take a snapshot, make the call and run check().
 */
#include "fuzz/guarded_frame.h"

#include <algorithm>
#include <cstdio>

#include "fuzz/fuzz_input.h"

namespace tlx::fuzz {
namespace {

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }
int64_t atLeastZero(int64_t v) { return v < 0 ? 0 : v; }
// Rounds towards minus infinity, for b > 0, where plain division rounds towards zero: floorDiv(-1,
// 2) is -((1 + 1) / 2) = -1, and ceilDiv(3, 2) is -floorDiv(-3, 2) = 2.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// The colour planes of `lines` lines of the frame from `base` on.
void addColourRegions(const FrameDesc& f, int64_t p, int64_t lines, int64_t base, int field,
                      std::vector<PlaneRegion>* out) {
    const int64_t w = f.width, lumaEnd = base + lines * p;
    const auto add = [&](int slot, int64_t start, int64_t rowBytes, int64_t rows, int64_t stride,
                         int32_t groupPixels, int32_t groupBytes, int32_t lineDivisor) {
        out->push_back({slot, field, start, atLeastZero(rowBytes), rows, stride, groupPixels,
                        groupBytes, lineDivisor});
    };
    // Chroma starts where luma ends, and each plane takes its rows times its stride. A 16x4 YUV420
    // frame at pitch 16 has slot 1 at 64, with 2 rows of stride 8, and slot 2 at 64 + 16 = 80,
    // ending at 96.
    const auto threePlanes = [&](int64_t chromaBytes, int64_t chromaRows, int64_t chromaStride,
                                 int32_t groupPixels, int32_t lineDivisor) {
        add(0, base, w, lines, p, 1, 1, 1);
        add(1, lumaEnd, chromaBytes, chromaRows, chromaStride, groupPixels, 1, lineDivisor);
        add(2, lumaEnd + chromaRows * chromaStride, chromaBytes, chromaRows, chromaStride,
            groupPixels, 1, lineDivisor);
    };
    switch (f.colourSpace) {
    case TLX_CS_YUV420: threePlanes(w / 2, lines / 2, p / 2, 2, 2); break;
    case TLX_CS_YUV411: threePlanes(w / 4, lines, p / 4, 4, 1); break;
    case TLX_CS_YUV422:
        // The comparison makes the numeric order of the layout codes matter: those below
        // TLX_LAYOUT_PLANAR are taken as packed pairs. The alpha plane in slot 3 is added by
        // regionsOf.
        if (f.layout >= TLX_LAYOUT_PLANAR) {
            threePlanes(w / 2, lines, p / 2, 2, 1);
        } else {
            // A line of odd width ends with a whole pair.
            add(0, base, 4 * ((w + 1) / 2), lines, p, 2, 4, 1);
            if (f.layout == TLX_LAYOUT_UYVY_ALPHA) add(1, lumaEnd, w, lines, p / 2, 1, 1, 1);
        }
        break;
    case TLX_CS_BLOCK422:
        add(0, base, w, lines, p, 1, 1, 1);
        // A pixel's Cb and Cr lie in different halves of its 16 bytes, so a column range has to
        // widen to whole groups: column 20 alone gives bytes 16 to 32.
        add(1, lumaEnd, w, lines, p, 16, 16, 1);  // 8 Cb then 8 Cr bytes per 16 pixels
        break;
    case TLX_CS_RGB24: add(0, base, 3 * w, lines, p, 1, 3, 1); break;
    case TLX_CS_RGB555:
    case TLX_CS_RGB565: add(0, base, 2 * w, lines, p, 1, 2, 1); break;
    default: add(0, base, 4 * w, lines, p, 1, 4, 1); break;  // Bgra32, Yuva
    }
}

std::vector<PlaneRegion> regionsOf(const FrameDesc& f, int64_t pitch) {
    const int64_t h = magnitude(f.height), p = magnitude(pitch);
    const bool alpha = f.layout == TLX_LAYOUT_PLANAR_ALPHA;
    std::vector<PlaneRegion> r;
    if (!separateFields(f.fieldOrder)) {
        addColourRegions(f, p, h, 0, -1, &r);
        // Luma and two half-pitch chroma planes take h * p + 2 * h * (p / 2) bytes, at most 2 * h
        // * p, so alpha cannot overlap them; an odd pitch leaves a gap before it.
        if (alpha) r.push_back({3, -1, 2 * h * p, atLeastZero(f.width), h, p, 1, 1, 1});
        return r;
    }
    // With an odd height the last line belongs to neither field: 5 lines give two fields of 2.
    const int64_t n = h / 2;
    for (int field = 0; field < 2; ++field) {
        addColourRegions(f, p, n, field * h * p, field, &r);
        if (alpha)
            r.push_back({3, field, 2 * h * p + field * n * p, atLeastZero(f.width), n, p, 1, 1, 1});
    }
    return r;
}

// Layouts whose third plane word is a value (the alpha to write), not a
// plane: they have no third plane.
bool thirdWordIsValue(int32_t colourSpace, int32_t layout) {
    if (colourSpace == TLX_CS_YUV420 && layout == TLX_LAYOUT_PACKED)
        return false;  // read as planar
    return layout == TLX_LAYOUT_UYVY_ALPHA || layout == TLX_LAYOUT_UYVY ||
           layout == TLX_LAYOUT_PACKED;
}

// TlxFrameSize's answer, or false when it reports none.
bool reportedSize(const FrameDesc& shape, int32_t* pitch, uint64_t* bytes) {
    // Two calls with different starting values tell a written size from one
    // left alone.
    FrameDesc a = shape, b = shape;
    uint32_t sizeA = 0, sizeB = 1;
    const int32_t ra = TlxFrameSize(&a, &sizeA), rb = TlxFrameSize(&b, &sizeB);
    *pitch = a.pitch;
    // The pitch has been passed back by now, so the constructor gets one even when no size is
    // reported; bytes then keeps the caller's value.
    if (ra < 0 || rb < 0 || sizeA != sizeB) return false;
    *bytes = sizeA;
    return true;
}

}  // namespace

bool separateFields(int32_t fieldOrder) {
    return fieldOrder >= TLX_FIELDS_SEPARATE && fieldOrder <= TLX_FIELDS_SEPARATE_BOTTOM_FIRST;
}

// A combination not listed gets kNone, under which no byte may change. Planar with alpha is
// settled before the switch because it gives kAnyByte even for colour spaces the switch does not
// know.
PixelRule pixelRuleOf(int32_t cs, int32_t layout) {
    if (layout == TLX_LAYOUT_PLANAR_ALPHA)
        return cs == TLX_CS_YUV422 ? PixelRule::kStated : PixelRule::kAnyByte;
    const bool planar = layout == TLX_LAYOUT_PLANAR || layout == TLX_LAYOUT_PLANAR3;
    switch (cs) {
    case TLX_CS_YUV420:
        return planar || layout == TLX_LAYOUT_PACKED ? PixelRule::kStated : PixelRule::kNone;
    case TLX_CS_YUV411: return planar ? PixelRule::kStated : PixelRule::kNone;
    case TLX_CS_YUV422:
        return planar || layout == TLX_LAYOUT_PACKED || layout == TLX_LAYOUT_UYVY ||
                       layout == TLX_LAYOUT_UYVY_ALPHA
                   ? PixelRule::kStated
                   : PixelRule::kNone;
    case TLX_CS_BLOCK422:
        return planar || layout == TLX_LAYOUT_PACKED ? PixelRule::kStated : PixelRule::kNone;
    case TLX_CS_RGB24:
    case TLX_CS_RGB555:
    case TLX_CS_RGB565:
    case TLX_CS_RGB32:
    case TLX_CS_YUVA444: return layout == TLX_LAYOUT_PACKED ? PixelRule::kStated : PixelRule::kNone;
    default: return PixelRule::kNone;
    }
}

GuardedFrame::GuardedFrame(const FrameDesc& shape, Storage storage, GuardSide side, uint32_t seed)
    : desc_(shape) {
    // The caller's plane pointers are dropped so that the descriptor points only into the blocks
    // made below; a third word that carries a value is kept.
    desc_.plane0 = nullptr;
    desc_.plane1 = nullptr;
    if (!thirdWordIsValue(shape.colourSpace, shape.layout)) desc_.plane2 = nullptr;
    rule_ = pixelRuleOf(shape.colourSpace, shape.layout);

    uint64_t bytes = 0;
    if (!reportedSize(shape, &pitch_, &bytes)) {
        // No size: nothing of the frame may be touched.
        rule_ = PixelRule::kNone;
        bytes = 0;
    }
    // Frames far beyond what can be mapped here are only held to their size:
    // their planes are not worked out.
    const uint64_t base = uint64_t(magnitude(shape.height)) * uint64_t(magnitude(pitch_));
    // Both magnitudes are at most 2^31, so the unsigned product fits. Larger frames must not reach
    // regionsOf, whose signed 2 * h * p could otherwise come to 2^63 and overflow.
    if (rule_ == PixelRule::kStated && base > (uint64_t(1) << 32)) {
        if (shape.width > 0 && bytes != UINT32_MAX)
            fail(
                "TlxFrameSize reports %llu bytes for %d/%d %dx%d p %d fo %d, fewer than its "
                "first plane",
                (unsigned long long)bytes, shape.colourSpace, shape.layout, shape.width,
                shape.height, pitch_, shape.fieldOrder);
        if (shape.width > 0) {
            skipped_ = true;
            return;
        }
        rule_ = PixelRule::kNone;
        bytes = 0;
    }
    if (rule_ == PixelRule::kStated) {
        regions_ = regionsOf(shape, pitch_);
        int64_t reach = 0;
        bool overlapping = false;
        for (const PlaneRegion& r : regions_) {
            if (r.rows <= 0) continue;
            reach = std::max(reach, r.start + r.rows * r.stride);
            // Luma of width 10 at pitch 8 overlaps: the last 2 bytes of a line are the first 2 of
            // the next.
            overlapping = overlapping || r.rowBytes > r.stride;
        }
        if (overlapping) {
            // Lines longer than the pitch overlap: no layout to hold the call
            // to but the block itself.
            if (!narrowPitches()) {
                skipped_ = true;
                return;
            }
            rule_ = PixelRule::kAnyByte;
            regions_.clear();
        } else if (reach > int64_t(bytes) && bytes != UINT32_MAX) {
            // (UINT32_MAX: 4 GiB or more, which no 32-bit size can report.)
            fail("TlxFrameSize reports %llu bytes for %d/%d %dx%d p %d fo %d, its planes span %lld",
                 (unsigned long long)bytes, shape.colourSpace, shape.layout, shape.width,
                 shape.height, pitch_, shape.fieldOrder, (long long)reach);
        }
    }
    if (bytes > kMaxBlockBytes) {
        if (hasPixels()) {
            skipped_ = true;
            return;
        }
        // A frame without pixels may not be touched at all: its first plane
        // lies against the guard page.
        bytes = 0;
        regions_.clear();
        rule_ = PixelRule::kNone;
    }

    const bool bottomUp = pitch_ < 0;
    // Only slots 0 to 2 of a whole frame have a descriptor word to point at them. The second
    // field's planes and the slot 3 alpha plane have none, so such frames stay in one block.
    const bool ownBlocks = storage == Storage::kOwnBlocks && rule_ == PixelRule::kStated &&
                           regions_.size() > 1 && !separateFields(shape.fieldOrder) &&
                           shape.layout != TLX_LAYOUT_PLANAR_ALPHA;
    if (ownBlocks) {
        for (size_t i = 0; i < regions_.size(); ++i) {
            const PlaneRegion& r = regions_[i];
            blocks_.push_back(std::make_unique<GuardedBlock>(size_t(r.rows * r.stride),
                                                             seed + uint32_t(i), side));
            regionBlock_.push_back(i);
            // The top line of a bottom-up plane is its last in memory: with 4 rows of stride 16 it
            // starts at byte 48.
            tops_.push_back(blocks_.back()->data() +
                            (bottomUp && r.rows > 0 ? (r.rows - 1) * r.stride : 0));
        }
        desc_.plane0 = tops_[0];
        desc_.plane1 = tops_[1];
        if (regions_.size() > 2 && regions_[2].slot == 2) desc_.plane2 = tops_[2];
    } else {
        // Only plane 0 is pointed at the single block; the other plane words stay null, apart from
        // a carried value.
        blocks_.push_back(std::make_unique<GuardedBlock>(size_t(bytes), seed, side));
        uint8_t* base = blocks_[0]->data();
        for (const PlaneRegion& r : regions_) {
            regionBlock_.push_back(0);
            tops_.push_back(base + r.start +
                            (bottomUp && r.rows > 0 ? (r.rows - 1) * r.stride : 0));
        }
        if (!tops_.empty()) {
            desc_.plane0 = tops_[0];
        } else {
            // Without regions there is no stored top line, so a bottom-up frame's is computed here
            // and used only if it starts inside the block.
            const int64_t lastLine = (magnitude(shape.height) - 1) * magnitude(pitch_);
            desc_.plane0 =
                base + (bottomUp && lastLine > 0 && lastLine < int64_t(bytes) ? lastLine : 0);
        }
    }
    std::snprintf(text_, sizeof text_, "%d/%d %dx%d p %d fo %d, %s of %llu bytes, guard %s",
                  shape.colourSpace, shape.layout, shape.width, shape.height, shape.pitch,
                  shape.fieldOrder, ownBlocks ? "own blocks" : "one block",
                  (unsigned long long)bytes, side == GuardSide::kAfter ? "after" : "before");
}

bool GuardedFrame::hasPixels() const {
    switch (rule_) {
    case PixelRule::kNone: return false;
    // blocks_ is still empty when the constructor asks; answering true there has an oversized
    // kAnyByte frame skipped instead of shrunk to an empty block.
    case PixelRule::kAnyByte: return blocks_.empty() || blocks_[0]->size() > 0;
    case PixelRule::kStated:
        for (const PlaneRegion& r : regions_)
            if (r.rows > 0 && r.rowBytes > 0) return true;
        return false;
    }
    return false;
}

int32_t GuardedFrame::plane0BytesPerPixel() const {
    if (regions_.empty()) return 1;
    return regions_[0].groupBytes / regions_[0].groupPixels;
}

void GuardedFrame::allowNothing() {
    for (const auto& b : blocks_) b->allowNothing();
}

void GuardedFrame::allowPixels() {
    allowNothing();
    if (rule_ == PixelRule::kAnyByte) {
        for (const auto& b : blocks_) b->allow(b->data(), b->size());
        return;
    }
    // allowRegionRect clips the INT32_MAX edges to each region's rows and row bytes, so whole
    // planes open up but the padding after each line does not.
    for (size_t i = 0; i < regions_.size(); ++i)
        allowRegionRect(i, 0, 0, INT32_MAX, INT32_MAX, false);
}

void GuardedFrame::allowRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool intoPadding) {
    allowNothing();
    if (rule_ == PixelRule::kAnyByte) {
        for (const auto& b : blocks_) b->allow(b->data(), b->size());
        return;
    }
    for (size_t i = 0; i < regions_.size(); ++i) allowRegionRect(i, x0, y0, x1, y1, intoPadding);
}

void GuardedFrame::allowRegionRect(size_t i, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                                   bool intoPadding) {
    const PlaneRegion& r = regions_[i];
    int64_t first = y0, last = y1;  // lines of the frame, then of the field
    if (r.field >= 0) {
        // Field 0 holds the frame's lines 2k, field 1 its lines 2k + 1.
        first = ceilDiv(y0 - r.field, 2);
        last = ceilDiv(y1 - r.field, 2);
    }
    first = std::max<int64_t>(floorDiv(first, r.lineDivisor), 0);
    last = std::min<int64_t>(ceilDiv(last, r.lineDivisor), r.rows);
    // Packed 4:2:2 columns 3 to 6 become bytes 4 to 12, because column 3 shares its pair with
    // column 2.
    const int64_t from = std::max<int64_t>(floorDiv(x0, r.groupPixels) * r.groupBytes, 0);
    const int64_t lineEnd = intoPadding && r.slot == 0 ? r.stride : r.rowBytes;
    const int64_t to = std::min<int64_t>(ceilDiv(x1, r.groupPixels) * r.groupBytes, lineEnd);
    // An empty range must stop here: a negative difference would become a huge size_t below.
    if (to <= from) return;
    // tops_ holds the highest line in memory of a bottom-up plane, so its lines are walked towards
    // lower addresses.
    const int64_t step = pitch_ < 0 ? -r.stride : r.stride;
    GuardedBlock& block = *blocks_[regionBlock_[i]];
    for (int64_t y = first; y < last; ++y)
        block.allow(tops_[i] + y * step + from, size_t(to - from));
}

void GuardedFrame::snapshot() {
    for (const auto& b : blocks_) b->snapshot();
}

void GuardedFrame::setReadOnly(bool readOnly) {
    for (const auto& b : blocks_) b->setReadOnly(readOnly);
}

void GuardedFrame::check(const char* what) const {
    for (size_t b = 0; b < blocks_.size(); ++b) {
        int64_t at;
        if (!blocks_[b]->forbiddenChange(&at)) continue;
        const int64_t size = int64_t(blocks_[b]->size());
        // The number reported is the distance from the block's edge to the first changed byte:
        // offset 66 in a block of 64 is 3 past, offset -4 is 4 before.
        if (at < 0 || at >= size) {
            fail("%s wrote %lld bytes %s block %zu (%lld bytes) of %s", what,
                 (long long)(at < 0 ? -at : at - size + 1), at < 0 ? "before" : "past", b,
                 (long long)size, text_);
        }
        fail("%s changed byte %lld of block %zu (%lld bytes), not a pixel it may write, of %s",
             what, (long long)at, b, (long long)size, text_);
    }
}

}  // namespace tlx::fuzz
