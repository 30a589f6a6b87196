#include "interface/crop.h"

#include <algorithm>

#include "frame/frame.h"
#include "interface/export_guard.h"

namespace tlx {
namespace {

struct CropAlignment {
    int32_t horizontal;
    int32_t vertical;  // 0: the format cannot be cropped
};

// An interlaced frame is cropped by whole line pairs so that it keeps its
// fields.
CropAlignment cropAlignmentOf(int32_t formatIndex, int32_t fieldOrder) {
    const int32_t f = fieldOrder == TLX_FIELDS_PROGRESSIVE ? 1 : 2;
    switch (formatIndex) {
    case kIndexPlanar420:
    case kIndexPlanar420Twin:
    case kIndexYuv420Layout1: return {2, 2 * f};
    case kIndexPlanar411:
    case kIndexBgr24: return {4, f};
    case kIndexPlanar422:
    case kIndexYuy2:
    case kIndexUyvy:
    case kIndexRgb555:
    case kIndexRgb565: return {2, f};
    case kIndexBgra32:
    case kIndexYuva: return {1, f};
    default: return {0, 0};
    }
}

void moveChroma(FrameDesc* f, int64_t bytes) {
    f->plane1 = offsetPointer(f->plane1, bytes);
    f->plane2 = offsetPointer(f->plane2, bytes);
}

}  // namespace

int32_t clampCropRect(const FrameDesc* f, int32_t* xy, int32_t* wh, int32_t hAlign,
                      int32_t vAlign) {
    // 64-bit sums: x + w must not overflow for any pair of 32-bit inputs.
    int64_t x = xy[0], y = xy[1];
    if (x >= f->width || y >= f->height) return S_CROP_EMPTY;
    int64_t right = x + wh[0], bottom = y + wh[1];
    if (right <= 0 || bottom <= 0) return S_CROP_EMPTY;
    x = std::max<int64_t>(x, 0);
    y = std::max<int64_t>(y, 0);
    right = std::min<int64_t>(right, f->width);
    bottom = std::min<int64_t>(bottom, f->height);
    x -= x % hAlign;
    y -= y % vAlign;
    // Edges rounded up past an unaligned frame edge stop at the frame, so the
    // cropped descriptor never reaches beyond it.
    right = std::min<int64_t>(roundUpToMultiple(right, hAlign), f->width);
    bottom = std::min<int64_t>(roundUpToMultiple(bottom, vAlign), f->height);
    if (right <= x || bottom <= y) return S_CROP_EMPTY;
    xy[0] = static_cast<int32_t>(x);
    xy[1] = static_cast<int32_t>(y);
    wh[0] = static_cast<int32_t>(right - x);
    wh[1] = static_cast<int32_t>(bottom - y);
    return wh[0] == f->width && wh[1] == f->height ? S_CROP_WHOLE_FRAME : 0;
}

void cropPlane0(FrameDesc* f, int32_t x, int32_t y, int32_t w, int32_t h, int32_t bytesPerPixel) {
    f->plane0 = offsetPointer(f->plane0, int64_t(f->pitch) * y + int64_t(x) * bytesPerPixel);
    f->width = w;
    f->height = h;
}

int32_t cropByFormat(FrameDesc* f, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Chroma moves by whole chroma lines of the frame's chroma pitch: with
    // odd pitches a product halved afterwards lands between lines.
    const int64_t cp = chromaPitch(f->colourSpace, f->layout, f->pitch);
    switch (formatIndexOf(*f)) {
    case kIndexPlanar420:
    case kIndexPlanar420Twin:
        moveChroma(f, (y / 2) * cp + x / 2);
        cropPlane0(f, x, y, w, h, 1);
        return 0;
    case kIndexPlanar411:
        moveChroma(f, y * cp + x / 4);
        cropPlane0(f, x, y, w, h, 1);
        return 0;
    case kIndexPlanar422:
        moveChroma(f, y * cp + x / 2);
        cropPlane0(f, x, y, w, h, 1);
        return 0;
    case kIndexYuy2:
    case kIndexUyvy:
    case kIndexRgb555:
    case kIndexRgb565: cropPlane0(f, x, y, w, h, 2); return 0;
    case kIndexBgra32:
    case kIndexYuva: cropPlane0(f, x, y, w, h, 4); return 0;
    case kIndexBgr24: cropPlane0(f, x, y, w, h, 3); return 0;
    default: return E_NOTIMPL;
    }
}

}  // namespace tlx

using namespace tlx;

extern "C" int32_t TlxCropFrame(FrameDesc* frame, int32_t x, int32_t y, int32_t w, int32_t h) {
    return guardedExport([&] {
        if (frame == nullptr) return E_POINTER;
        if (!completePitch(frame)) return E_NOTIMPL;
        completePlanes(frame);
        const CropAlignment align = cropAlignmentOf(formatIndexOf(*frame), frame->fieldOrder);
        int32_t xy[2] = {x, y};
        int32_t wh[2] = {w, h};
        const int32_t r = align.vertical == 0
                              ? S_CROP_EMPTY
                              : clampCropRect(frame, xy, wh, align.horizontal, align.vertical);
        if (r == S_CROP_EMPTY) {
            frame->width = 0;
            frame->height = 0;
            return S_CROP_EMPTY;
        }
        if (r == S_CROP_WHOLE_FRAME) return 0;
        // No descriptor names part of separately stored fields: the second
        // field's place follows from the height.
        if (storesFieldsSeparately(frame->fieldOrder)) {
            frame->width = 0;
            frame->height = 0;
            return S_CROP_EMPTY;
        }
        return cropByFormat(frame, xy[0], xy[1], wh[0], wh[1]);
    });
}
