/*
 * tlxconv picture objects: the layout planner (the planes, row bytes and levels
 * a picture format asks for) and the buffers made for them from the caller's
 * sources.
 * Include tlxconv_picture.h, not this file.
 */
#ifndef TLXCONV_PICTURE_LAYOUT_PLANNER_H
#define TLXCONV_PICTURE_LAYOUT_PLANNER_H

#ifndef TLXCONV_PICTURE_H
#error "include tlxconv_picture.h"
#endif

#include <new>

namespace tlx {

/* Where a picture's buffers take their memory, in this order: caller blocks
 * with caller pitches; the allocator with caller pitches; the allocator; own
 * memory. The counts bound what may be read of the arrays. */
struct PictureSources {
    uint8_t* const* planes;
    uint32_t planeCount;
    const int32_t* pitches;
    uint32_t pitchCount;
    void* context;
    PixelAllocFn allocFn;
    PixelFreeFn freeFn;

    bool hasAllocator() const {
        return context != nullptr && allocFn != nullptr && freeFn != nullptr;
    }
};

constexpr uint32_t kUnbounded = 0xFFFFFFFFu;

/* Bits per sample and row bytes of one packed line, 64 bits; rowBytes is
 * kSizeOverflow for a layout without a packed row or a negative width. */
struct PackedRow {
    int32_t bitsPerSample;
    uint64_t rowBytes;
};

inline PackedRow packedRowBytes(int32_t sampleSize, int32_t width, int32_t colourModel,
                                int32_t sampling) {
    PackedRow row = {8, kSizeOverflow};
    uint64_t k = 1;
    if (sampleSize == kSample10) row.bitsPerSample = 10;
    if (sampleSize == kSample16) row.bitsPerSample = 16, k = 2;
    if (sampleSize == kSample32) row.bitsPerSample = 32, k = 4;
    if (width < 0) return row;
    uint64_t w = uint64_t(width);
    bool tenBit = sampleSize == kSample10;
    if (colourModel == kColourExtraOnly) {
        // 10-bit samples packed bit-tight, lines padded to whole words.
        row.rowBytes = tenBit ? ((10 * w + 7) / 8 + 3) / 4 * 4 : k * w;
    } else if (sampling == kSampling4444) {
        row.rowBytes = tenBit ? 5 * w : 4 * k * w;
    } else if (sampling == kSampling444) {
        row.rowBytes = tenBit ? 4 * w : 3 * k * w;
    } else if (sampling == kSampling422 || sampling == kSampling422Extra) {
        row.rowBytes = tenBit ? (w / 2) * 5 : 2 * k * w;
    }
    return row;
}

enum PlaneLevels : uint8_t { kLevelsFull, kLevelsLuma, kLevelsChroma };

struct PlanePlan {
    int32_t width;
    int32_t height;
    int32_t subsampling;
    uint8_t extra;
    uint8_t levels;
    uint8_t bufferIndex;
};

/* What a template turns into: planes (or default records), buffers. */
struct PictureLayout {
    uint32_t planeCount;
    PlanePlan planes[4];
    bool defaultRecords; /* a packed layout whose component order has no plane order */
    int32_t bitsPerSample;
    uint32_t bufferCount;
    uint64_t rowBytes[3];
    int32_t rows[3];
};

/* Lays out the picture whose header f holds, raising its width and height to
 * the chroma grid; false when construction must fail. A layout without planes
 * is not a failure. */
inline bool planPictureLayout(PictureFormat& f, PictureLayout& out) {
    out = PictureLayout();
    out.bitsPerSample = 8;
    const int32_t model = f.colourModel, sampling = f.sampling, order = f.componentOrder;
    const bool planar = f.planar != 0;
    enum {
        kNone,
        kRgb,
        kExtraOnly,
        kPlanar422,
        kPlanarBlock422,
        kPlanar420,
        kPlanar411,
        kPacked
    } shape = kNone;
    if (model == kColourRgb && !planar && (sampling == kSampling4444 || sampling == kSampling444)) {
        shape = kRgb;
    } else if (model == kColourExtraOnly) {
        shape = kExtraOnly;
    } else if (model == kColourYuv && planar) {
        if (sampling == kSampling422) {
            if (order == kOrderPlanarYuv)
                shape = kPlanar422;
            else if (order == kOrderPlanarBlock)
                shape = kPlanarBlock422;
            else
                return false;
        }
        if (sampling == kSampling420) shape = kPlanar420;
        if (sampling == kSampling411) shape = kPlanar411;
    } else if (model == kColourYuv && sampling >= kSampling4444 && sampling <= kSampling422Extra) {
        shape = kPacked;
    }
    if (shape == kNone) return true;

    if (f.width < 0 || f.height < 0) return false;
    int64_t w = f.width, h = f.height;
    bool evenWidth =
        shape == kPlanar422 || shape == kPlanarBlock422 || shape == kPlanar420 ||
        (shape == kPacked && (sampling == kSampling422 || sampling == kSampling422Extra));
    if (evenWidth) w += w & 1;
    if (shape == kPlanar420) h += h & 1;
    if (shape == kPlanar411 && w % 4 != 0) w = 0;
    if (w > INT32_MAX || h > INT32_MAX) return false;
    if (shape == kRgb || shape == kExtraOnly) f.componentOrder = kOrderNone;
    if (shape == kExtraOnly) f.sampling = kSampling4444, f.planar = 0;
    f.width = int32_t(w);
    f.height = int32_t(h);

    const int32_t width = f.width, height = f.height;
    auto plane = [&out](int32_t pw, int32_t ph, int32_t sub, uint8_t levels, uint8_t buffer) {
        out.planes[out.planeCount++] = PlanePlan{pw, ph, sub, 0, levels, buffer};
    };
    auto extra = [&out, width, height](uint8_t buffer) {
        out.planes[out.planeCount++] = PlanePlan{width, height, kSubFull, 1, kLevelsFull, buffer};
    };
    auto buffer = [&out](uint64_t rowBytes, int32_t rows) {
        out.rowBytes[out.bufferCount] = rowBytes;
        out.rows[out.bufferCount++] = rows;
    };
    const uint64_t uw = uint64_t(width);
    switch (shape) {
    case kPlanar422:
    case kPlanarBlock422:
        plane(width, height, kSubFull, kLevelsLuma, 0);
        plane(width / 2, height, kSubHalfH, kLevelsChroma, 1);
        plane(width / 2, height, kSubHalfH, kLevelsChroma, shape == kPlanar422 ? 2 : 1);
        buffer(uw, height);
        if (shape == kPlanar422) {
            buffer(uw / 2, height);
            buffer(uw / 2, height);
        } else {
            buffer(uw, height);  // 8 Cb then 8 Cr per 16 pixels: full-width rows
        }
        return true;
    case kPlanar420:
        plane(width, height, kSubFull, kLevelsLuma, 0);
        plane(width / 2, height / 2, kSubHalfHV, kLevelsChroma, 1);
        plane(width / 2, height / 2, kSubHalfHV, kLevelsChroma, 2);
        buffer(uw, height);
        buffer(uw / 2, height / 2);
        buffer(uw / 2, height / 2);
        return true;
    case kPlanar411:
        plane(width, height, kSubFull, kLevelsLuma, 0);
        plane(width / 4, height, kSubQuarterH, kLevelsChroma, 1);
        plane(width / 4, height, kSubQuarterH, kLevelsChroma, 2);
        buffer(uw, height);
        buffer(uw / 4, height);
        buffer(uw / 4, height);
        return true;
    default: break;
    }

    PackedRow row = packedRowBytes(f.sampleSize, width, f.colourModel, f.sampling);
    out.bitsPerSample = row.bitsPerSample;
    buffer(row.rowBytes, height);
    if (shape == kExtraOnly) {
        extra(0);
        return true;
    }
    if (shape == kRgb) {
        for (int i = 0; i < 3; ++i) plane(width, height, kSubFull, kLevelsFull, 0);
        if (sampling == kSampling4444) extra(0);
        return true;
    }
    // Packed YUV.
    const bool hasExtra = sampling == kSampling4444 || sampling == kSampling422Extra;
    if (sampling == kSampling422Extra) buffer(row.rowBytes / 2, height);
    const bool halfChroma = sampling == kSampling422 || sampling == kSampling422Extra;
    const int32_t cw = halfChroma ? width / 2 : width;
    const int32_t csub = halfChroma ? kSubHalfH : kSubFull;
    if (order == kOrderChromaFirst) {
        plane(cw, height, csub, kLevelsChroma, 0);
        plane(width, height, kSubFull, kLevelsLuma, 0);
        plane(cw, height, csub, kLevelsChroma, 0);
    } else if ((order == kOrderLumaFirst422 && sampling == kSampling422) ||
               (order == kOrderLumaFirst444 &&
                (sampling == kSampling4444 || sampling == kSampling444))) {
        plane(width, height, kSubFull, kLevelsLuma, 0);
        plane(cw, height, csub, kLevelsChroma, 0);
        plane(cw, height, csub, kLevelsChroma, 0);
    } else {
        out.defaultRecords = true;
        out.planeCount = hasExtra ? 4 : 3;
        return true;
    }
    if (hasExtra) extra(sampling == kSampling422Extra ? 1 : 0);
    return true;
}

/* Makes buffer k of a picture or plane from the first source that applies;
 * false unless a buffer with memory results. The buffer is held by `out` from
 * the moment it exists. */
inline bool makeSourcedBuffer(const PictureSources& s, uint32_t k, uint64_t computedRowBytes,
                              int32_t rows, uint32_t addressAlignment, uint32_t pitchAlignment,
                              PixelBufferRef* out) {
    if (rows < 0) return false;
    PixelBuffer* made = nullptr;
    if (s.planes != nullptr) {
        if (k >= s.planeCount || s.planes[k] == nullptr || s.pitches == nullptr ||
            k >= s.pitchCount || s.pitches[k] < 0)
            return false;
        made = new (std::nothrow) PixelBuffer(s.planes[k], uint32_t(s.pitches[k]), uint32_t(rows),
                                              addressAlignment, pitchAlignment);
    } else {
        uint64_t rowBytes = computedRowBytes;
        if (s.hasAllocator() && s.pitches != nullptr && k < s.pitchCount) {
            if (s.pitches[k] < 0) return false;
            rowBytes = uint64_t(s.pitches[k]);
        }
        if (rowBytes > kMaxBufferBytes) return false;
        if (s.hasAllocator())
            made =
                new (std::nothrow) PixelBuffer(s.context, s.allocFn, s.freeFn, uint32_t(rowBytes),
                                               uint32_t(rows), addressAlignment, pitchAlignment);
        else
            made = new (std::nothrow)
                PixelBuffer(uint32_t(rowBytes), uint32_t(rows), addressAlignment, pitchAlignment);
    }
    if (made == nullptr) return false;
    *out = made;
    return made->data != nullptr;
}

inline PictureSources noSources() {
    return PictureSources{nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr};
}

}  // namespace tlx

#endif /* TLXCONV_PICTURE_LAYOUT_PLANNER_H */
