#include "engine/engine_context.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/classify.h"
#include "engine/colour_matrix.h"
#include "engine/engine_format.h"
#include "engine/roads.h"
#include "picture/picture.h"

namespace tlx {

static_assert(kLibraryConversionPath == kPathSimd);

namespace {

constexpr uint32_t kPlaneSlots = 4;

// A host's view as the engine reads it: its picture, its rectangle clipped to
// the picture as setRect clips (a packed 4:2:2 view starts on a pair), its
// field. False for a view the engine cannot read.
bool readableView(const PictureView* view, PictureView* out) {
    if (view == nullptr || view->getPicture() == nullptr) return false;
    Picture* picture = view->getPicture();
    if (picture->getFormat() == nullptr || !extraPlanesCoverPicture(*picture)) return false;
    if (view->getField() < kViewWholeFrame || view->getField() > kViewOddLines) return false;
    out->set(picture, view->getRect(), view->getField());
    return true;
}

// Slot i := plane i of the view; false at the first plane without an origin
// (its pitch is already stored).
bool gatherPlanes(const PictureView& view, uint8_t* planes[4], int32_t pitches[4]) {
    const uint32_t count = view.getPicture()->planeCount();
    for (uint32_t i = 0; i < count; ++i) {
        planes[i] = view.planeOrigin(i);
        pitches[i] = view.planePitch(i);
        if (planes[i] == nullptr) return false;
    }
    return true;
}

// The smaller as unsigned numbers: a negative value loses to any other.
int32_t smallerUnsigned(int32_t a, int32_t b) { return uint32_t(a) < uint32_t(b) ? a : b; }

// A 4:2:0 chroma plane of a view whose lines need more chroma lines than the
// plane holds from the view's first one: the odd lines of a picture of
// 4k + 2 lines end on a line whose chroma line would lie past the plane. The
// road is handed a copy of the lines the plane has, the missing ones neutral
// (128); a destination's lines are copied back afterwards, the missing ones
// dropped. No kernel then reads or writes past the plane.
struct ChromaStandIn {
    uint8_t** slot;
    int32_t* pitchSlot;
    uint8_t* origin;
    int32_t pitch;
    int64_t lines;  // the lines the plane has
    size_t rowBytes;
    std::vector<uint8_t> rows;
};

// The view's first line in a plane of half the lines, as PictureView's plane
// origins count it.
int64_t halfRowOf(const PictureView& view) {
    int64_t y = view.getRect().y / 2;
    if (view.getField() != kViewWholeFrame) {
        const int32_t parity = fieldToParity(view.getPicture(), view.getField());
        if ((parity == kViewEvenLines || parity == kViewOddLines) && lineParity(y) != parity) ++y;
    }
    return y;
}

void standInShortChroma(const PictureView& view, uint8_t* planes[4], int32_t pitches[4],
                        int32_t width, int32_t lines, std::vector<ChromaStandIn>* out) {
    if (width <= 0 || lines <= 0) return;
    const Picture& picture = *view.getPicture();
    const int64_t needed = (int64_t(lines) + 1) / 2;
    const int64_t step = view.getField() != kViewWholeFrame ? 2 : 1;
    for (uint32_t i = 0; i < 4 && i < picture.planeCount(); ++i) {
        if (picture.plane(i)->subsampling != kSubHalfHV) continue;
        const int64_t first = halfRowOf(view), rows = picture.planeHeight(i);
        const int64_t available = first < rows ? (rows - 1 - first) / step + 1 : 0;
        if (available >= needed) continue;
        ChromaStandIn s{
            &planes[i], &pitches[i], planes[i], pitches[i], available, (size_t(width) + 1) / 2, {}};
        s.rows.assign(s.rowBytes * size_t(needed), 128);
        for (int64_t y = 0; y < available; ++y)
            std::memcpy(&s.rows[size_t(y) * s.rowBytes], s.origin + ptrdiff_t(y) * s.pitch,
                        s.rowBytes);
        planes[i] = s.rows.data();
        pitches[i] = static_cast<int32_t>(s.rowBytes);
        out->push_back(std::move(s));
    }
}

}  // namespace

EngineContext::EngineContext()
    : srcPlanes{},
      dstPlanes{},
      width(0),
      lines(0),
      srcPitches{},
      dstPitches{},
      srcFormat(0),
      dstFormat(0),
      srcPremultiplied(0),
      dstPremultiplied(0),
      path(0),
      alphaMode(0),
      matrix{
          {1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}},
      offsets{},
      singleBuffer(0),
      hasUserMatrix(0),
      hasUserOffsets(0),
      disableMmxExt(0),
      alphaFill(255) {}

int32_t EngineContext::convert(const PictureView* src, const PictureView* dst, int32_t pathValue,
                               const double userMatrix[4][4], const double userOffsets[2][4]) {
    singleBuffer = 0;

    PictureView source, destination;
    if (!readableView(src, &source) || !readableView(dst, &destination)) return kEngineMissingPlane;
    // The context has four slots per side; no layout the engine knows has more.
    if (source.getPicture()->planeCount() > kPlaneSlots ||
        destination.getPicture()->planeCount() > kPlaneSlots)
        return kEngineUnsupportedPair;
    if (!gatherPlanes(source, srcPlanes, srcPitches)) return kEngineMissingPlane;
    if (!gatherPlanes(destination, dstPlanes, dstPitches)) return kEngineMissingPlane;

    width = smallerUnsigned(source.width(), destination.width());
    lines = smallerUnsigned(source.lineCount(), destination.lineCount());
    // Nothing to convert: no road walks up to 2^31 lines of no pixel.
    if (width == 0 || lines == 0) width = lines = 0;
    srcPremultiplied = source.getPicture()->alphaPremultiplied();
    dstPremultiplied = destination.getPicture()->alphaPremultiplied();
    path = pathValue;

    srcFormat = classifyPicture(source.getPicture());
    dstFormat = classifyPicture(destination.getPicture());
    matchExtraPlaneCodes(&source, srcFormat, dstFormat);

    takeCallerTransform(userMatrix, userOffsets);

    std::vector<ChromaStandIn> sourceStandIns, destinationStandIns;
    standInShortChroma(source, srcPlanes, srcPitches, width, lines, &sourceStandIns);
    standInShortChroma(destination, dstPlanes, dstPitches, width, lines, &destinationStandIns);
    const int32_t result = roadForPath(path)(*this);
    for (const ChromaStandIn& s : destinationStandIns)
        for (int64_t y = 0; y < s.lines; ++y)
            std::memcpy(s.origin + ptrdiff_t(y) * s.pitch, &s.rows[size_t(y) * s.rowBytes],
                        s.rowBytes);
    for (auto* standIns : {&sourceStandIns, &destinationStandIns})
        for (const ChromaStandIn& s : *standIns) {
            *s.slot = s.origin;
            *s.pitchSlot = s.pitch;
        }
    return result;
}

void EngineContext::takeCallerTransform(const double userMatrix[4][4],
                                        const double userOffsets[2][4]) {
    hasUserMatrix = userMatrix != nullptr ? 1 : 0;
    if (userMatrix != nullptr)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) matrix[r][k] = userMatrix[r][k];
    hasUserOffsets = userOffsets != nullptr ? 1 : 0;
    if (userOffsets != nullptr)
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 4; ++k) offsets[r][k] = userOffsets[r][k];
}

int32_t EngineContext::convertSimd() { return runSimdRoad(*this); }
int32_t EngineContext::convertScalar() { return runScalarRoad(*this); }
int32_t EngineContext::convertPlain() { return runPlainRoad(*this); }
int32_t EngineContext::convertPerPixel() { return runPerPixelRoad(*this); }

void EngineContext::getMatrix(double out[4][4]) const {
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) out[r][k] = matrix[r][k];
}

void EngineContext::getOffsets(double out[2][4]) const {
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) out[r][k] = offsets[r][k];
}

RoadFn roadForPath(int32_t path) {
    switch (path) {
    case kPathScalar: return runScalarRoad;
    case kPathPlain: return runPlainRoad;
    case kPathSseFloat: return runSseFloatRoad;
    case kPathCombined: return runCombinedRoad;
    case kPathPerPixel: return runPerPixelRoad;
    default: return runSimdRoad;  // path 2, and the twin road of every other value
    }
}

int32_t checkRoadBasics(const EngineContext& c) {
    if (c.srcPlanes[0] == nullptr || c.dstPlanes[0] == nullptr) return kEngineMissingPlane;
    if (c.width < 0 || c.lines < 0) return kEngineNegativeWidth;
    return kEngineDone;
}

void storeKindTransform(EngineContext& c, int32_t kind, bool noQuantise) {
    if (c.hasUserMatrix != 0 && c.hasUserOffsets != 0) return;
    ColourMatrix m = {};
    ColourOffsets o = {};
    buildMatrixForKind(m, o, kind, noQuantise, 12);  // the builder does not read the 12
    if (c.hasUserMatrix == 0)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) c.matrix[r][k] = m[r][k];
    if (c.hasUserOffsets == 0)
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 4; ++k) c.offsets[r][k] = o[r][k];
}

int32_t runCombinedRoad(EngineContext& c) {
    int32_t r = runSimdRoad(c);
    if (r != kEngineUnsupportedPair) return r;
    r = runScalarRoad(c);
    if (r != kEngineUnsupportedPair) return r;
    return runPerPixelRoad(c);
}

}  // namespace tlx
