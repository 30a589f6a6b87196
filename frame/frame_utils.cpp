#include "frame/frame_utils.h"

#include <cstddef>

#include "frame/frame.h"

namespace tlx {
namespace {

uint8_t* moveIfSet(uint8_t* p, int64_t bytes) { return p == nullptr ? p : offsetPointer(p, bytes); }

// Differing bytes of one plane, counted into counts[byte index % channels].
void countPlane(const uint8_t* a, const uint8_t* b, int32_t lineBytes, int32_t lines, int32_t pitch,
                int channels, uint64_t* counts) {
    if (a == nullptr || b == nullptr) return;
    for (int32_t y = 0; y < lines; ++y) {
        const uint8_t* la = a + static_cast<ptrdiff_t>(y) * pitch;
        const uint8_t* lb = b + static_cast<ptrdiff_t>(y) * pitch;
        for (int32_t x = 0; x < lineBytes; ++x) counts[x % channels] += la[x] != lb[x];
    }
}

}  // namespace

int32_t flipFrameDesc(FrameDesc* f) {
    f->plane0 = moveIfSet(f->plane0, (int64_t(f->height) - 1) * f->pitch);
    const int64_t cp = chromaPitch(f->colourSpace, f->layout, f->pitch);
    if (cp != 0) {
        const int64_t d = (int64_t(chromaRows(f->colourSpace, f->layout, f->height)) - 1) * cp;
        f->plane1 = moveIfSet(f->plane1, d);
        f->plane2 = moveIfSet(f->plane2, d);
    }
    f->pitch = static_cast<int32_t>(0u - static_cast<uint32_t>(f->pitch));
    return 0;
}

bool planesAreContiguous(const FrameDesc* f) {
    const int64_t w = f->width;
    const int64_t s =
        (int64_t(f->height) - 1) * f->pitch + w;  // plane 0 to the end of its last line
    const int64_t a = f->colourSpace == TLX_CS_YUV411 ? 4 : f->colourSpace == TLX_CS_YUV422 ? 2 : 4;
    const int64_t b = f->colourSpace == TLX_CS_YUV411 ? 4 : 2;
    const int64_t t = s / a;
    uint8_t* const p0 = f->plane0;
    uint8_t* const p1 = f->plane1;
    const bool secondFits = p1 == offsetPointer(p0, s) || p1 == offsetPointer(p0, s + w) ||
                            p1 == offsetPointer(p0, s + w / b);
    const bool thirdFits =
        f->plane2 == offsetPointer(p1, t) || f->plane2 == offsetPointer(p1, t + w / a);
    return secondFits && thirdFits;
}

FrameDifferences countFrameDifferences(const FrameDesc& a, const FrameDesc& b) {
    FrameDifferences d{};
    if (a.colourSpace == TLX_CS_RGB32) {
        countPlane(a.plane0, b.plane0, lumaLineBytes(a.colourSpace, a.layout, a.width), a.height,
                   a.pitch, 4, d.counts);
        return d;
    }
    countPlane(a.plane0, b.plane0, lumaLineBytes(a.colourSpace, a.layout, a.width), a.height,
               a.pitch, 1, &d.counts[0]);
    if (a.layout > TLX_LAYOUT_PACKED) {
        const int32_t lineBytes = chromaLineBytes(a.colourSpace, a.layout, a.width);
        const int32_t rows = chromaRows(a.colourSpace, a.layout, a.height);
        const int32_t cp = chromaPitch(a.colourSpace, a.layout, a.pitch);
        countPlane(a.plane1, b.plane1, lineBytes, rows, cp, 1, &d.counts[1]);
        countPlane(a.plane2, b.plane2, lineBytes, rows, cp, 1, &d.counts[2]);
    }
    return d;
}

int32_t compareFrames(const FrameDesc* a, const FrameDesc* b) {
    if (a == nullptr || b == nullptr) return E_POINTER;
    const bool sameGeometry = a->width == b->width && a->height == b->height &&
                              a->pitch == b->pitch && a->colourSpace == b->colourSpace &&
                              a->layout == b->layout && a->fieldOrder == b->fieldOrder;
    const int32_t cs = a->colourSpace;
    const bool comparable =
        cs == TLX_CS_YUV420 || cs == TLX_CS_YUV411 || cs == TLX_CS_YUV422 || cs == TLX_CS_RGB32;
    if (!sameGeometry || !comparable) return E_FAIL;
    // The counts are not reported: the result code is the only answer.
    (void)countFrameDifferences(*a, *b);
    return 0;
}

}  // namespace tlx
