// Frames for the colour converter tests. Sources are planes of exactly the
// bytes their frame holds (so a read past them is an AddressSanitizer
// error); destinations are framed by guard bytes and have a line pitch
// wider than their pixels, so every byte written outside the picture shows.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "interface/test_memory.h"
#include "support/frame_desc.h"
#include "tlxconv.h"

namespace tlx::testing {

// The test name of a parameter with a `name`: every character that is not a
// letter or a digit becomes '_'.
struct ParamName {
    template <class Info>
    std::string operator()(const Info& info) const {
        std::string n = info.param.name;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    }
};

// One 8-bit plane of `lines` lines of `pitch` bytes.
struct SourcePlane {
    int32_t pitch = 0, lines = 0;
    std::vector<uint8_t> bytes;

    SourcePlane(int32_t pitch_, int32_t lines_)
        : pitch(pitch_), lines(lines_), bytes(size_t(pitch_) * lines_, 0) {}
    uint8_t& at(int32_t x, int32_t y) { return bytes[size_t(y) * pitch + x]; }
    uint8_t* data() { return bytes.data(); }
};

// Planar 4:2:0, 4:1:1 or 4:2:2 (colour space 5, 6 or 7, layout 3) with its
// planes apart; chroma lines as fill and crop count them (height / 2 for
// 4:2:0), each a chroma pitch long.
struct PlanarFrame {
    int32_t colourSpace;
    SourcePlane y, cb, cr;
    FrameDesc desc;

    static int32_t chromaDivisor(int32_t cs) { return cs == TLX_CS_YUV411 ? 4 : 2; }
    static int32_t chromaLines(int32_t cs, int32_t h) { return cs == TLX_CS_YUV420 ? h / 2 : h; }

    PlanarFrame(int32_t cs, int32_t width, int32_t height, int32_t pitch)
        : colourSpace(cs),
          y(pitch, height),
          cb(pitch / chromaDivisor(cs), chromaLines(cs, height)),
          cr(pitch / chromaDivisor(cs), chromaLines(cs, height)) {
        desc = makeFrameDesc(cs, TLX_LAYOUT_PLANAR3, width, height, pitch, y.data());
        desc.plane1 = cb.data();
        desc.plane2 = cr.data();
    }
    PlanarFrame(const PlanarFrame&) = delete;
    PlanarFrame& operator=(const PlanarFrame&) = delete;
    int32_t chromaX(int32_t x) const { return x / chromaDivisor(colourSpace); }
    int32_t chromaY(int32_t line) const { return colourSpace == TLX_CS_YUV420 ? line / 2 : line; }

    // Fills every luma sample and every chroma sample from functions of
    // their own coordinates.
    void fill(const std::function<uint8_t(int32_t, int32_t)>& luma,
              const std::function<uint8_t(int32_t, int32_t)>& blue,
              const std::function<uint8_t(int32_t, int32_t)>& red) {
        for (int32_t j = 0; j < y.lines; ++j)
            for (int32_t i = 0; i < y.pitch; ++i) y.at(i, j) = luma(i, j);
        for (int32_t j = 0; j < cb.lines; ++j)
            for (int32_t i = 0; i < cb.pitch; ++i) {
                cb.at(i, j) = blue(i, j);
                cr.at(i, j) = red(i, j);
            }
    }
};

// A packed destination (or source) in one guarded buffer; a negative pitch
// stores it bottom-up, plane0 then addressing the top line.
struct PackedFrame {
    int32_t bytesPerPixel;
    GuardedBuffer buffer;
    FrameDesc desc;

    PackedFrame(int32_t cs, int32_t layout, int32_t bytesPerPixel_, int32_t width, int32_t height,
                int32_t pitch)
        : bytesPerPixel(bytesPerPixel_), buffer(size_t(pitch < 0 ? -pitch : pitch) * height) {
        uint8_t* top = pitch < 0 ? buffer.data() + size_t(-pitch) * (height - 1) : buffer.data();
        desc = makeFrameDesc(cs, layout, width, height, pitch, top);
    }
    PackedFrame(const PackedFrame&) = delete;
    PackedFrame& operator=(const PackedFrame&) = delete;

    // Every byte back to its untouched value, for the next conversion.
    void reset() { std::memset(buffer.data(), kUntouched, buffer.size()); }
    uint8_t* pixel(int32_t x, int32_t y) {
        return desc.plane0 + static_cast<ptrdiff_t>(y) * desc.pitch + ptrdiff_t(x) * bytesPerPixel;
    }
    // True when no byte outside the first `pixels` pixels of the first
    // `lines` lines was written, guard bytes included.
    bool untouchedBeyond(int32_t pixels, int32_t lines) {
        if (!buffer.guardsIntact()) return false;
        for (int32_t y = 0; y < desc.height; ++y)
            for (int32_t b = 0; b < (desc.pitch < 0 ? -desc.pitch : desc.pitch); ++b) {
                const bool inside = y < lines && b < pixels * bytesPerPixel;
                if (!inside && pixel(0, y)[b] != kUntouched) return false;
            }
        return true;
    }
    bool untouched() { return buffer.writtenBytes() == 0 && buffer.guardsIntact(); }
};

inline PackedFrame bgraFrame(int32_t width, int32_t height, int32_t pitch) {
    return PackedFrame(TLX_CS_RGB32, TLX_LAYOUT_PACKED, 4, width, height, pitch);
}

// An RGB source of exactly its bytes: Bgr24 (3 bytes per pixel) or Bgra32.
struct RgbSource {
    int32_t bytesPerPixel;
    std::vector<uint8_t> bytes;
    FrameDesc desc;

    RgbSource(int32_t bytesPerPixel_, int32_t width, int32_t height, int32_t pitch)
        : bytesPerPixel(bytesPerPixel_), bytes(size_t(pitch) * height, 0) {
        desc = makeFrameDesc(bytesPerPixel == 4 ? TLX_CS_RGB32 : TLX_CS_RGB24, TLX_LAYOUT_PACKED,
                             width, height, pitch, bytes.data());
    }
    RgbSource(const RgbSource&) = delete;
    RgbSource& operator=(const RgbSource&) = delete;
    uint8_t* pixel(int32_t x, int32_t y) {
        return bytes.data() + size_t(y) * desc.pitch + size_t(x) * bytesPerPixel;
    }
};

// One guarded 8-bit plane.
struct GuardedPlane {
    int32_t pitch, lines;
    GuardedBuffer buffer;

    GuardedPlane(int32_t pitch_, int32_t lines_)
        : pitch(pitch_), lines(lines_), buffer(size_t(pitch_) * lines_) {}
    uint8_t& at(int32_t x, int32_t y) { return buffer.data()[size_t(y) * pitch + x]; }
    // True when nothing outside the first `width` bytes of the first `rows`
    // lines was written, guard bytes included.
    bool untouchedBeyond(int32_t width, int32_t rows) {
        if (!buffer.guardsIntact()) return false;
        for (int32_t y = 0; y < lines; ++y)
            for (int32_t x = 0; x < pitch; ++x)
                if (!(y < rows && x < width) && at(x, y) != kUntouched) return false;
        return true;
    }
};

// A planar destination (colour space 5, 6 or 7, layout 3) with its planes
// apart and guarded.
struct PlanarDestination {
    int32_t colourSpace;
    GuardedPlane y, cb, cr;
    FrameDesc desc;

    PlanarDestination(int32_t cs, int32_t width, int32_t height, int32_t pitch)
        : colourSpace(cs),
          y(pitch, height),
          cb(pitch / PlanarFrame::chromaDivisor(cs), PlanarFrame::chromaLines(cs, height)),
          cr(pitch / PlanarFrame::chromaDivisor(cs), PlanarFrame::chromaLines(cs, height)) {
        desc = makeFrameDesc(cs, TLX_LAYOUT_PLANAR3, width, height, pitch, y.buffer.data());
        desc.plane1 = cb.buffer.data();
        desc.plane2 = cr.buffer.data();
    }
    PlanarDestination(const PlanarDestination&) = delete;
    PlanarDestination& operator=(const PlanarDestination&) = delete;

    bool untouchedBeyond(int32_t lumaWidth, int32_t lumaLines, int32_t chromaWidth,
                         int32_t chromaLines) {
        return y.untouchedBeyond(lumaWidth, lumaLines) &&
               cb.untouchedBeyond(chromaWidth, chromaLines) &&
               cr.untouchedBeyond(chromaWidth, chromaLines);
    }
    bool untouched() { return untouchedBeyond(0, 0, 0, 0); }
};

// Values that exercise the forms' edges: below 16, black, grey, white,
// above 235 and the chroma extremes.
inline constexpr uint8_t kEdgeValues[] = {0,   1,   15,  16,  17,  100, 127, 128,
                                          129, 200, 235, 236, 240, 254, 255};
inline constexpr size_t kEdgeCount = sizeof kEdgeValues;

// A sample pattern that walks through the edge values and gives the two
// chroma pairs of a step different values.
inline uint8_t edgePattern(int32_t x, int32_t y, int32_t salt) {
    return kEdgeValues[size_t(x * 7 + y * 3 + salt) % kEdgeCount];
}

}  // namespace tlx::testing
