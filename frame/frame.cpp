#include "frame/frame.h"

namespace tlx {

int32_t formatIndexOf(int32_t cs, int32_t layout) {
    switch (layout) {
    case TLX_LAYOUT_UYVY_ALPHA: return cs == TLX_CS_YUV422 ? kIndexUyvyAlpha : kIndexUnsupported;
    case TLX_LAYOUT_UYVY: return cs == TLX_CS_YUV422 ? kIndexUyvy : kIndexUnsupported;
    case TLX_LAYOUT_PACKED:
        switch (cs) {
        case TLX_CS_YUV420: return kIndexYuv420Layout1;
        case TLX_CS_YUV411: return kIndexYuv411Layout1;
        case TLX_CS_YUV422: return kIndexYuy2;
        case TLX_CS_RGB24: return kIndexBgr24;
        case TLX_CS_RGB555: return kIndexRgb555;
        case TLX_CS_RGB565: return kIndexRgb565;
        case TLX_CS_RGB32: return kIndexBgra32;
        case TLX_CS_BLOCK422: return kIndexBlock422;
        case TLX_CS_YUVA444: return kIndexYuva;
        default: return kIndexUnsupported;
        }
    case TLX_LAYOUT_PLANAR:
    case TLX_LAYOUT_PLANAR3:
        switch (cs) {
        case TLX_CS_YUV420: return kIndexPlanar420;
        case TLX_CS_YUV411: return kIndexPlanar411;
        case TLX_CS_YUV422: return kIndexPlanar422;
        case TLX_CS_BLOCK422: return kIndexBlock422;
        default: return kIndexUnsupported;
        }
    case TLX_LAYOUT_PLANAR_ALPHA: return kIndexPlanar422Alpha;  // whatever the colour space
    default: return kIndexUnsupported;
    }
}

int64_t defaultPitch(int32_t cs, int32_t layout, int32_t width) {
    const int64_t w = width;
    int64_t n = w;
    switch (cs) {
    case TLX_CS_YUV422:
        if (layout >= TLX_LAYOUT_UYVY_ALPHA && layout <= TLX_LAYOUT_PLANAR &&
            layout != TLX_LAYOUT_NONE)
            n = 2 * w;
        break;
    case TLX_CS_RGB24: n = 3 * w; break;
    case TLX_CS_RGB555:
    case TLX_CS_RGB565: n = 2 * w; break;
    case TLX_CS_RGB32:
    case TLX_CS_YUVA444: n = 4 * w; break;
    case TLX_CS_YUV444:
        if (layout == TLX_LAYOUT_PACKED) n = 3 * w;
        break;
    default: break;
    }
    // Division truncating toward zero: a negative width rounds toward zero.
    return (n + 3) / 4 * 4;
}

bool completePitch(FrameDesc* f) {
    if (f->pitch != 0) return true;
    const int64_t pitch = defaultPitch(f->colourSpace, f->layout, f->width);
    if (pitch < INT32_MIN || pitch > INT32_MAX) return false;
    f->pitch = static_cast<int32_t>(pitch);
    return true;
}

bool frameSizeBytes(const FrameDesc& f, uint64_t* bytes) {
    if (f.fieldOrder >= TLX_FIELDS_SEPARATE && f.fieldOrder <= TLX_FIELDS_SEPARATE_BOTTOM_FIRST) {
        // Two blocks of |height x pitch| bytes, each holding its field as a
        // frame of height / 2 lines; the alpha plane of layout 4 follows both
        // blocks, a field's lines after the other's.
        const uint64_t block = uint64_t(absInt32(f.height)) * absInt32(f.pitch);
        FrameDesc field = f;
        field.height = static_cast<int32_t>(absInt32(f.height) / 2);
        field.fieldOrder = TLX_FIELDS_PROGRESSIVE;
        const uint64_t fieldLine = absInt32(f.pitch), fieldLines = uint64_t(field.height);
        if (f.layout == TLX_LAYOUT_PLANAR_ALPHA) {
            *bytes = 2 * block + 2 * fieldLines * fieldLine;
            return true;
        }
        uint64_t fieldBytes;
        if (!frameSizeBytes(field, &fieldBytes)) return false;
        *bytes = block + fieldBytes;
        return true;
    }
    const uint64_t base = uint64_t(absInt32(f.height)) * absInt32(f.pitch);
    const int32_t l = f.layout;
    uint64_t size;
    switch (f.colourSpace) {
    case TLX_CS_YUV420:
    case TLX_CS_YUV411:
        // Layout 4 carries the alpha plane at plane0 + 2 x base.
        size = l == TLX_LAYOUT_PLANAR_ALPHA ? 3 * base : 3 * base / 2;
        break;
    case TLX_CS_YUV422:
        switch (l) {
        case TLX_LAYOUT_UYVY_ALPHA: size = 3 * base / 2; break;
        case TLX_LAYOUT_PLANAR: size = 2 * base; break;  // derived planes end at 2 x base
        case TLX_LAYOUT_UYVY:
        case TLX_LAYOUT_PACKED: size = base; break;
        case TLX_LAYOUT_PLANAR3: size = 2 * base; break;
        case TLX_LAYOUT_PLANAR_ALPHA: size = 3 * base; break;
        default: return false;
        }
        break;
    default:
        if (f.colourSpace == TLX_CS_BLOCK422 && l == TLX_LAYOUT_PACKED) {
            size = 2 * base;  // luma plane plus a chroma plane of the same size
        } else if (l == TLX_LAYOUT_UYVY_ALPHA) {
            size = 3 * base / 2;  // packed plane plus an alpha plane at half the pitch
        } else if (l < 0) {
            size = base;
        } else {
            size = uint64_t(l) * base;  // the layout read as the number of planes
        }
        break;
    }
    *bytes = size;
    return true;
}

int32_t chromaPitch(int32_t cs, int32_t layout, int32_t pitch) {
    if (layout == TLX_LAYOUT_PACKED) return cs == TLX_CS_BLOCK422 ? pitch : 0;
    switch (cs) {
    case TLX_CS_YUV420:
    case TLX_CS_YUV422: return pitch / 2;
    case TLX_CS_YUV411: return pitch / 4;
    case TLX_CS_BLOCK422: return pitch;
    default: return 0;
    }
}

int32_t chromaRows(int32_t cs, int32_t layout, int32_t height) {
    if (layout == TLX_LAYOUT_PACKED) return cs == TLX_CS_BLOCK422 ? height : 0;
    switch (cs) {
    case TLX_CS_YUV420: return height / 2;
    case TLX_CS_YUV411:
    case TLX_CS_YUV422:
    case TLX_CS_BLOCK422: return height;
    default: return 0;
    }
}

int32_t lumaLineBytes(int32_t cs, int32_t layout, int32_t width) {
    if (layout != TLX_LAYOUT_PACKED) return width;
    const int64_t w = width;
    int64_t n = w;
    switch (cs) {
    case TLX_CS_YUV422:
    case TLX_CS_RGB555:
    case TLX_CS_RGB565: n = 2 * w; break;
    case TLX_CS_RGB24:
    case TLX_CS_YUV444: n = 3 * w; break;
    case TLX_CS_RGB32:
    case TLX_CS_YUVA444: n = 4 * w; break;
    default: break;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(n));
}

int32_t chromaLineBytes(int32_t cs, int32_t layout, int32_t width) {
    if (layout == TLX_LAYOUT_PACKED) return cs == TLX_CS_BLOCK422 ? width : 0;
    switch (cs) {
    case TLX_CS_YUV420:
    case TLX_CS_YUV422: return width / 2;
    case TLX_CS_YUV411: return width / 4;
    default: return width;
    }
}

void completePlanes(FrameDesc* f) {
    if (f->layout == TLX_LAYOUT_NONE || (f->plane1 != nullptr && f->plane2 != nullptr)) return;
    // 4:2:0 with layout 1 is read as three planes by its converter, so it is
    // derived as planar 4:2:0 is.
    const bool yuv420Layout1 = f->colourSpace == TLX_CS_YUV420 && f->layout == TLX_LAYOUT_PACKED;
    const int32_t layout = yuv420Layout1 ? TLX_LAYOUT_PLANAR3 : f->layout;
    // The magnitude of the height: a negative height must not put planes
    // before plane 0.
    const int64_t h = absInt32(f->height);
    const int64_t p = f->pitch;
    const int64_t cp = chromaPitch(f->colourSpace, layout, f->pitch);
    const int64_t absCp = cp < 0 ? -cp : cp;
    const int64_t signedRows = chromaRows(f->colourSpace, layout, f->height);
    const int64_t rows = signedRows < 0 ? -signedRows : signedRows;
    const int64_t chromaSize = rows * absCp;
    if (f->plane1 == nullptr) {
        // Bottom-up: plane pointers address the top line, the last in memory.
        f->plane1 = p >= 0 ? offsetPointer(f->plane0, h * p)
                           : offsetPointer(f->plane0, -p + chromaSize - absCp);
    }
    if (f->plane2 == nullptr && layout > TLX_LAYOUT_PACKED)
        f->plane2 = offsetPointer(f->plane1, chromaSize);
}

FrameDesc separateField(const FrameDesc& f, int i) {
    FrameDesc field = f;
    field.height = f.height / 2;
    field.fieldOrder = TLX_FIELDS_PROGRESSIVE;
    field.plane0 = offsetPointer(f.plane0, i * int64_t(absInt32(f.height)) * absInt32(f.pitch));
    if (f.layout > TLX_LAYOUT_PACKED || f.colourSpace == TLX_CS_YUV420) {
        field.plane1 = nullptr;
        field.plane2 = nullptr;
        completePlanes(&field);
    }
    return field;
}

PlanarGeometry::PlanarGeometry(const FrameDesc& f)
    : bitsPerPixel(f.colourSpace == TLX_CS_YUV422 ? 16 : 12),
      chromaDivisor(16 / (bitsPerPixel - 8)),
      verticalFactor(f.colourSpace == TLX_CS_YUV420 ? 2 : 1) {}

int32_t PlanarGeometry::chromaPitchFor(int32_t pitch) const {
    return static_cast<int32_t>(int64_t(verticalFactor) * pitch / chromaDivisor);
}

int64_t roundUpToMultiple(int64_t value, int64_t multiple) {
    if (multiple == 0) return value;
    return (value + multiple - 1) / multiple * multiple;
}

}  // namespace tlx
