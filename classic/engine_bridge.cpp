// The engine bridge: frames as pictures for the general engine, and pictures
// as frames for the classic road.
#include "classic/engine_bridge.h"

#include <atomic>
#include <new>

#include "classic/field_pieces.h"
#include "colour/coef_set.h"
#include "engine/engine_context.h"
#include "frame/frame.h"
#include "picture/picture.h"
#include "platform/numeric.h"

namespace tlx {
namespace {

// Constant-initialised; only tests switch it.
std::atomic<bool> gBridgeEnabled{true};

// How a (colour space, layout) is described as a picture, and its chroma
// planes' pitch and rows from the frame's pitch magnitude p and height h.
struct FramePictureLayout {
    int32_t colourModel;
    int32_t sampling;
    int32_t componentOrder;
    int32_t planar;
    int32_t layoutVariant;
    uint32_t chromaPitch;
    uint32_t chromaRows;
};

FramePictureLayout pictureLayoutOf(const FrameDesc& f, uint32_t p) {
    // Halves round down, as unsigned shifts.
    const uint32_t h = static_cast<uint32_t>(f.height);
    switch (f.colourSpace) {
    case TLX_CS_YUV420: return {kColourYuv, kSampling420, kOrderPlanarYuv, 1, 0, p >> 1, h >> 1};
    case TLX_CS_YUV411: return {kColourYuv, kSampling411, kOrderPlanarYuv, 1, 0, p >> 2, h};
    case TLX_CS_YUV422:
        if (f.layout == TLX_LAYOUT_UYVY_ALPHA || f.layout == TLX_LAYOUT_UYVY)
            return {kColourYuv, kSampling422, kOrderChromaFirst, 0, 0, p >> 1, h};
        if (f.layout == TLX_LAYOUT_PACKED)
            return {kColourYuv, kSampling422, kOrderLumaFirst422, 0, 0, p >> 1, h};
        if (f.layout == TLX_LAYOUT_PLANAR3)
            return {kColourYuv, kSampling422, kOrderPlanarYuv, 1, 0, p >> 1, h};
        return {kColourYuv, kSampling422, kOrderNone, 0, 0, p >> 1, h};
    case TLX_CS_RGB24:
    case TLX_CS_RGB555:
    case TLX_CS_RGB565: return {kColourRgb, kSampling444, kOrderNone, 0, 0, p >> 1, h};
    case TLX_CS_YUV444:
        if (f.layout <= TLX_LAYOUT_PACKED)
            return {kColourYuv, kSampling444, kOrderLumaFirst422, 0, 0, p, h};
        return {kColourYuv, kSampling444, kOrderPlanarYuv, 1, 0, p, h};
    case TLX_CS_BLOCK420: return {kColourYuv, kSampling420, kOrderPlanarBlock, 1, 1, p, h >> 1};
    case TLX_CS_BLOCK411: return {kColourYuv, kSampling411, kOrderPlanarBlock, 1, 1, p >> 1, h};
    case TLX_CS_BLOCK422: return {kColourYuv, kSampling422, kOrderPlanarBlock, 1, 1, p, h};
    case TLX_CS_BLOCK444: return {kColourYuv, kSampling444, kOrderPlanarBlock, 1, 1, p << 1, h};
    default: return {kColourRgb, kSampling4444, kOrderNone, 0, 0, p >> 1, h};
    }
}

// FrameFieldOrder to PictureFieldOrder; -1 for a code outside 0..6.
int32_t pictureFieldOrder(int32_t frameFieldOrder) {
    switch (frameFieldOrder) {
    case TLX_FIELDS_PROGRESSIVE: return kFieldsProgressive;
    case TLX_FIELDS_INTERLACED:
    case TLX_FIELDS_TOP_FIRST:
    case TLX_FIELDS_SEPARATE:
    case TLX_FIELDS_SEPARATE_TOP_FIRST: return kFieldsFirstEven;
    case TLX_FIELDS_BOTTOM_FIRST:
    case TLX_FIELDS_SEPARATE_BOTTOM_FIRST: return kFieldsFirstOdd;
    default: return -1;
    }
}

void releasePicture(Picture* picture) {
    picture->release();
    delete picture;
}

// The engine would address past the frame (a size raised to the chroma grid)
// or convert nothing (a 4:1:1 width cut to 0) and still report success.
bool pictureKeepsFrameSize(const Picture& picture, const FrameDesc& frame) {
    return picture.width() == frame.width && picture.height() == frame.height;
}

int32_t viaEngineWithThreadMatrix(FrameDesc* source, FrameDesc* destination,
                                  CoefMatrix (*toMatrix)(const CoefSet&)) {
    CoefSet set;
    const int32_t r = getThreadCoefSet(&set);
    if (r != 0) return r;
    const CoefMatrix matrix = toMatrix(set);
    return convertViaEngine(source, destination, matrix.m, nullptr);
}

// An extra plane in a buffer of its own (the alpha of packed 4:4:4:4 shares
// plane 0's buffer).
bool hasSeparateExtraPlane(const Picture& picture) {
    for (uint32_t i = 1, n = picture.planeCount(); i < n; ++i)
        if (picture.plane(i)->kind == kPlaneExtra &&
            picture.planeBuffer(i) != picture.planeBuffer(0))
            return true;
    return false;
}

// The frame colour space of a picture; 0 when the frame codes have none.
int32_t frameColourSpace(const Picture& picture) {
    const int32_t order = picture.componentOrder();
    const int32_t sampling = picture.sampling();
    if (picture.colourModel() == kColourRgb) {
        switch (platform::truncToInt32(8.0 * picture.bytesPerPixel())) {
        case 16: return picture.bytesPerSample(1) < 0.6875 ? TLX_CS_RGB555 : TLX_CS_RGB565;
        case 24: return TLX_CS_RGB24;
        case 32: return TLX_CS_RGB32;
        default: return 0;
        }
    }
    if (picture.colourModel() != kColourYuv) return 0;
    if (order == kOrderChromaFirst) return sampling == kSampling422 ? TLX_CS_YUV422 : 0;
    if (order == kOrderLumaFirst422 || order == kOrderPlanarYuv || order == kOrderPlanarBlock) {
        const bool block = order == kOrderPlanarBlock;
        switch (sampling) {
        case kSampling444: return block ? TLX_CS_BLOCK444 : TLX_CS_YUV444;
        case kSampling422: return block ? TLX_CS_BLOCK422 : TLX_CS_YUV422;
        case kSampling420: return block ? TLX_CS_BLOCK420 : TLX_CS_YUV420;
        case kSampling411: return block ? TLX_CS_BLOCK411 : TLX_CS_YUV411;
        default: return 0;
        }
    }
    return 0;
}

}  // namespace

void setEngineBridgeEnabledForTests(bool enabled) { gBridgeEnabled.store(enabled); }

Picture* pictureFromFrame(const FrameDesc* f) {
    const int32_t fieldOrder = pictureFieldOrder(f->fieldOrder);
    if (fieldOrder < 0) return nullptr;
    const uint32_t p = absInt32(f->pitch);
    FramePictureLayout layout = pictureLayoutOf(*f, p);
    // A field piece's chroma (or alpha) lines lie at its field's own pitch.
    if (const PieceGeometry* piece = pieceGeometryOf(*f))
        layout.chromaPitch = absInt32(piece->secondPitch);
    const bool bottomUp = f->pitch < 0;

    uint8_t* planes[3] = {f->plane0, f->plane1, f->plane2};
    if (bottomUp) {
        // The builder wants each plane's lowest line; the frame names its top one.
        planes[0] = offsetPointer(planes[0], (int64_t(f->height) - 1) * f->pitch);
        const int64_t chromaBack = (int64_t(layout.chromaRows) - 1) * int64_t(layout.chromaPitch);
        for (int i = 1; i < 3; ++i)
            if (planes[i] != nullptr) planes[i] = offsetPointer(planes[i], -chromaBack);
    }
    // Row bytes of the builder's buffers: signed, as the pitches of a picture.
    const int32_t chromaPitch = static_cast<int32_t>(layout.chromaPitch);
    const int32_t pitches[3] = {static_cast<int32_t>(p), chromaPitch, chromaPitch};

    const PictureFormat format(f->width, f->height, layout.colourModel, layout.sampling,
                               layout.componentOrder, layout.planar, fieldOrder,
                               layout.layoutVariant, bottomUp ? 1 : 0, 4.0f / 3.0f, 0);
    return new (std::nothrow) Picture(planes, pitches, &format, 1, 1);
}

int32_t convertViaEngine(FrameDesc* s, FrameDesc* d, const double matrix[4][4],
                         const double offsets[2][4]) {
    if (!gBridgeEnabled.load()) return E_FAIL;
    completePlanes(s);
    completePlanes(d);
    Picture* sp = pictureFromFrame(s);
    if (sp == nullptr) return E_UNSUPPORTED_PICTURE;
    Picture* dp = pictureFromFrame(d);
    if (dp == nullptr) {
        releasePicture(sp);
        return E_UNSUPPORTED_PICTURE;
    }

    int32_t result;
    if (sp->getFormat() == nullptr || dp->getFormat() == nullptr) {
        result = E_UNSUPPORTED_PICTURE;
    } else if (!pictureKeepsFrameSize(*sp, *s) || !pictureKeepsFrameSize(*dp, *d)) {
        result = E_FAIL;
    } else {
        const PictureView sourceView(sp);
        const PictureView destinationView(dp);
        EngineContext context;
        // Destinations without a third plane carry the alpha to write in its word.
        if (d->layout >= TLX_LAYOUT_UYVY_ALPHA && d->layout <= TLX_LAYOUT_PLANAR)
            context.setAlphaFill(static_cast<uint8_t>(reinterpret_cast<uintptr_t>(d->plane2)));
        const int32_t r =
            context.convert(&sourceView, &destinationView, kLibraryConversionPath, matrix, offsets);
        result = r == 0 ? 0 : E_FAIL;
    }
    releasePicture(sp);
    releasePicture(dp);
    return result;
}

int32_t yuvToRgbViaEngine(FrameDesc* source, FrameDesc* destination) {
    return viaEngineWithThreadMatrix(source, destination, &yuvToRgbMatrix);
}

int32_t rgbToYuvViaEngine(FrameDesc* source, FrameDesc* destination) {
    return viaEngineWithThreadMatrix(source, destination, &rgbToYuvMatrix);
}

int32_t frameFromPictureView(const PictureView* view, FrameDesc* f) {
    Picture* picture = view != nullptr ? view->getPicture() : nullptr;
    if (picture == nullptr) return E_UNSUPPORTED_PICTURE;
    // Frame converters take an alpha plane at the frame's size.
    if (!extraPlanesCoverPicture(*picture)) return E_UNSUPPORTED_PICTURE;

    // A component that shares plane 0's buffer (a packed layout) is not a
    // plane of the frame.
    uint8_t* const data0 = picture->planeData(0);
    const auto ownPlane = [&](uint32_t i) {
        uint8_t* data = picture->planeData(i);
        return data != nullptr && data != data0;
    };
    const bool has1 = ownPlane(1), has2 = ownPlane(2);

    // A bottom-up picture becomes a bottom-up frame: a negative pitch, every
    // plane at its top line.
    const bool bottomUp = picture->bottomUp() == 1;
    const PictureView whole(picture);
    const auto planeAt = [&](uint32_t i) {
        return bottomUp ? whole.planeOrigin(i) : picture->planeData(i);
    };
    // A buffer of one row reports pitch 0; its one line holds the bytes of
    // its image. Completing a zero pitch instead would take the default
    // pitch, rounded up past the row.
    const auto pitchOf = [&](uint32_t i) {
        const int32_t pitch = bottomUp ? whole.planePitch(i) : picture->planePitch(i);
        return pitch != 0 ? pitch : static_cast<int32_t>(picture->planeImageSize(i));
    };
    const auto oneRow = [&](uint32_t i) { return picture->planePitch(i) == 0; };
    f->width = picture->width();
    f->height = picture->height();
    f->pitch = pitchOf(0);
    f->plane0 = planeAt(0);
    f->plane1 = has1 ? planeAt(1) : nullptr;
    f->plane2 = has2 ? planeAt(2) : nullptr;
    const int32_t layout = !has2  ? TLX_LAYOUT_PACKED
                           : has1 ? TLX_LAYOUT_PLANAR3
                                  : TLX_LAYOUT_PLANAR;
    f->layout = picture->componentOrder() == kOrderChromaFirst ? -layout : layout;

    const int32_t colourSpace = frameColourSpace(*picture);
    if (colourSpace == 0) return E_UNSUPPORTED_PICTURE;
    // No frame layout has RGB with a plane of its own for alpha: its pixels
    // would be read as 32-bit ones over a buffer of 24-bit ones.
    if (picture->colourModel() == kColourRgb && hasSeparateExtraPlane(*picture))
        return E_UNSUPPORTED_PICTURE;
    f->colourSpace = colourSpace;
    // A frame's chroma pitch follows from its first pitch; chroma planes laid
    // out otherwise would be read at the wrong lines.
    // (A plane of one row has no line to put anywhere else.)
    const int32_t framePitch = chromaPitch(colourSpace, f->layout, f->pitch);
    const auto pitchDiffers = [&](uint32_t i) { return !oneRow(i) && pitchOf(i) != framePitch; };
    if (framePitch != 0 && ((has1 && pitchDiffers(1)) || (has2 && pitchDiffers(2))))
        return E_UNSUPPORTED_PICTURE;

    // A picture's fields are its even and odd lines in every plane, block
    // chroma included: interleaved frame fields, never fields stored one
    // after the other, which would be addressed past its buffers.
    switch (picture->fieldOrder()) {
    case kFieldsProgressive: f->fieldOrder = TLX_FIELDS_PROGRESSIVE; break;
    case kFieldsFirstEven: f->fieldOrder = TLX_FIELDS_TOP_FIRST; break;
    case kFieldsFirstOdd: f->fieldOrder = TLX_FIELDS_BOTTOM_FIRST; break;
    default: return E_UNSUPPORTED_PICTURE;
    }
    return 0;
}

}  // namespace tlx
