#include "frame/fill.h"

#include <cstring>

#include "frame/frame.h"

namespace tlx {
namespace {

// Writes a value of N bytes count times per line.
template <size_t N>
int32_t fillPlaneValues(const uint8_t (&value)[N], const PlaneSpan& plane) {
    if (plane.count <= 0 || plane.lines <= 0) return 0;
    for (int32_t y = 0; y < plane.lines; ++y) {
        uint8_t* line = plane.start + static_cast<ptrdiff_t>(y) * plane.pitch;
        if (N == 1) {
            std::memset(line, value[0], static_cast<size_t>(plane.count));
        } else {
            for (int32_t x = 0; x < plane.count; ++x)
                std::memcpy(line + static_cast<ptrdiff_t>(x) * N, value, N);
        }
    }
    return 0;
}

uint8_t lowByte(int32_t v) { return static_cast<uint8_t>(v); }

// A chroma plane: the luma span with the count, lines and pitch divided.
PlaneSpan chromaSpan(const FrameDesc& f, uint8_t* plane, int32_t widthDivisor,
                     int32_t heightDivisor) {
    return {f.width / widthDivisor, f.height / heightDivisor, f.pitch / widthDivisor, plane};
}

int32_t fillPlanar(FrameDesc* f, int32_t widthDivisor, int32_t heightDivisor, int32_t c1,
                   int32_t c2, int32_t c3) {
    fillPlaneBytes(lowByte(c2), planeSpanOf(*f));
    fillPlaneBytes(lowByte(c3), chromaSpan(*f, f->plane1, widthDivisor, heightDivisor));
    return fillPlaneBytes(lowByte(c1), chromaSpan(*f, f->plane2, widthDivisor, heightDivisor));
}

bool hasFillRoutine(int32_t index) {
    return index <= kIndexPlanar422 || (index >= kIndexYuy2 && index <= kIndexRgb565) ||
           index == kIndexYuva;
}

uint32_t packBytes(int32_t b0, int32_t b1, int32_t b2, int32_t b3) {
    return uint32_t(lowByte(b0)) | uint32_t(lowByte(b1)) << 8 | uint32_t(lowByte(b2)) << 16 |
           uint32_t(lowByte(b3)) << 24;
}

}  // namespace

int32_t fillPlaneBytes(uint8_t value, const PlaneSpan& plane) {
    const uint8_t v[1] = {value};
    return fillPlaneValues(v, plane);
}

int32_t fillPlaneWords(uint16_t value, const PlaneSpan& plane) {
    uint8_t v[2];
    std::memcpy(v, &value, sizeof v);
    return fillPlaneValues(v, plane);
}

int32_t fillPlaneDwords(uint32_t value, const PlaneSpan& plane) {
    uint8_t v[4];
    std::memcpy(v, &value, sizeof v);
    return fillPlaneValues(v, plane);
}

int32_t fillPlaneTriples(uint8_t b0, uint8_t b1, uint8_t b2, const PlaneSpan& plane) {
    const uint8_t v[3] = {b0, b1, b2};
    return fillPlaneValues(v, plane);
}

void fillDwords(uint8_t* dst, size_t n, uint32_t value) {
    for (size_t i = 0; i < n; ++i) std::memcpy(dst + 4 * i, &value, 4);
}

int32_t fillByFormat(FrameDesc* f, int32_t c1, int32_t c2, int32_t c3) {
    const int32_t index = formatIndexOf(*f);
    if (!hasFillRoutine(index)) return E_NOTIMPL;
    if (f->plane0 == nullptr) return E_POINTER;  // planes derived from it would be wild
    PlaneSpan pairs = planeSpanOf(*f);
    pairs.count = f->width / 2;
    switch (index) {
    case kIndexPlanar420:
    case kIndexPlanar420Twin: return fillPlanar(f, 2, 2, c1, c2, c3);
    case kIndexPlanar411: return fillPlanar(f, 4, 1, c1, c2, c3);
    case kIndexPlanar422: return fillPlanar(f, 2, 1, c1, c2, c3);
    case kIndexYuy2: return fillPlaneDwords(packBytes(c2, c3, c2, c1), pairs);
    case kIndexUyvy: return fillPlaneDwords(packBytes(c3, c2, c1, c2), pairs);
    case kIndexBgra32: return fillPlaneDwords(packBytes(c3, c2, c1, 255), planeSpanOf(*f));
    case kIndexYuva: return fillPlaneDwords(packBytes(c2, c3, c1, 255), planeSpanOf(*f));
    case kIndexBgr24:
        return fillPlaneTriples(lowByte(c3), lowByte(c2), lowByte(c1), planeSpanOf(*f));
    // The 16-bit formats take the components at their own widths.
    case kIndexRgb555:
        return fillPlaneWords(static_cast<uint16_t>((c1 & 31) << 10 | (c2 & 31) << 5 | (c3 & 31)),
                              planeSpanOf(*f));
    case kIndexRgb565:
        return fillPlaneWords(static_cast<uint16_t>((c1 & 31) << 11 | (c2 & 63) << 5 | (c3 & 31)),
                              planeSpanOf(*f));
    default: return E_NOTIMPL;
    }
}

}  // namespace tlx
