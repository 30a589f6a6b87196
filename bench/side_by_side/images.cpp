/*
 * Describes how each pixel format lays out its planes, makes repeatable test pictures and measures
 * how far two pictures differ. The layout functions fit together: planeCountOf bounds the planes,
 * planeExtent sizes each one in bytes and rows, and largestDifference walks those extents.
 * Converters join a process-wide list through ReferenceRegistration objects, and references()
 * hands out a copy sorted by rank, so it sees whatever has been registered by the time it is
 * called.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "side_by_side.h"

namespace tlx::bench {

const char* refFormatName(RefFormat f) {
    switch (f) {
    case RefFormat::kNone: return "none";
    case RefFormat::kI420: return "I420";
    case RefFormat::kI411: return "I411";
    case RefFormat::kI422: return "I422";
    case RefFormat::kI422Alpha: return "I422A";
    case RefFormat::kYuy2: return "YUY2";
    case RefFormat::kUyvy: return "UYVY";
    case RefFormat::kBgra: return "BGRA";
    case RefFormat::kBgr24: return "BGR24";
    case RefFormat::kRgb565: return "RGB565";
    case RefFormat::kRgb555: return "RGB555";
    }
    return "none";
}

bool isYuv(RefFormat f) {
    switch (f) {
    case RefFormat::kI420:
    case RefFormat::kI411:
    case RefFormat::kI422:
    case RefFormat::kI422Alpha:
    case RefFormat::kYuy2:
    case RefFormat::kUyvy: return true;
    default: return false;
    }
}

int32_t planeCountOf(RefFormat f) {
    switch (f) {
    case RefFormat::kNone: return 0;
    case RefFormat::kI420:
    case RefFormat::kI411:
    case RefFormat::kI422: return 3;
    case RefFormat::kI422Alpha: return 4;
    default: return 1;
    }
}

// The width is in bytes, not pixels: at 640x480, I420 gives 640x480 and then 320x240 twice, while
// YUY2 gives one plane of 1280x480. The plane check comes first because the packed cases ignore
// the plane number and would otherwise report an extent for planes that do not exist.
PlaneExtent planeExtent(RefFormat f, int32_t plane, int32_t w, int32_t h) {
    if (plane >= planeCountOf(f)) return {0, 0};
    switch (f) {
    case RefFormat::kI420: return plane == 0 ? PlaneExtent{w, h} : PlaneExtent{w / 2, h / 2};
    case RefFormat::kI411: return plane == 0 ? PlaneExtent{w, h} : PlaneExtent{w / 4, h};
    case RefFormat::kI422:
    case RefFormat::kI422Alpha:
        return plane == 0 || plane == 3 ? PlaneExtent{w, h} : PlaneExtent{w / 2, h};
    case RefFormat::kYuy2:
    case RefFormat::kUyvy:
    case RefFormat::kRgb565:
    case RefFormat::kRgb555: return {2 * w, h};
    case RefFormat::kBgra: return {4 * w, h};
    case RefFormat::kBgr24: return {3 * w, h};
    case RefFormat::kNone: break;
    }
    return {0, 0};
}

// The same seed and sizes give the same bytes whatever the pitch, and padding beyond rowBytes is
// left untouched.
void fillOrdinary(uint8_t* data, int32_t rowBytes, int32_t rows, ptrdiff_t pitch, uint32_t seed) {
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* line = data + ptrdiff_t(y) * pitch;
        uint32_t s = seed ^ (uint32_t(y) * 0x9E3779B9u);
        for (int32_t x = 0; x < rowBytes; ++x) {
            s = s * 1664525u + 1013904223u;
            // A triangle wave over 16..235 (no edges) plus noise of 0..3.
            const int32_t t = (x / 3 + 2 * y + int32_t(seed % 211)) % 432;
            // Folding makes 215 and 216 both 215, and 431 becomes 0, so the wave wraps without a
            // jump. Its peak plus noise of 3 is 218, which gives a byte of 234.
            const int32_t ramp = t < 216 ? t : 431 - t;
            line[x] = uint8_t(16 + std::min(219, ramp + int32_t(s >> 30)));
        }
    }
}

ChromaGrid chromaGridOf(RefFormat f) {
    switch (f) {
    case RefFormat::kI420: return {2, 2};
    case RefFormat::kI411: return {4, 1};
    case RefFormat::kI422:
    case RefFormat::kI422Alpha:
    case RefFormat::kYuy2:
    case RefFormat::kUyvy: return {2, 1};
    default: return {1, 1};
    }
}

// Format and size come from a alone, so b must match them; the pitches may differ. Alpha is set to
// 0 only for formats that carry it, and otherwise keeps its default.
Difference largestDifference(const Image& a, const Image& b) {
    Difference most;
    const auto note = [](int32_t& m, int32_t x, int32_t y) { m = std::max(m, std::abs(x - y)); };
    if (a.format == RefFormat::kBgra || a.format == RefFormat::kI422Alpha) most.alpha = 0;
    for (int32_t p = 0; p < planeCountOf(a.format); ++p) {
        const PlaneExtent e = planeExtent(a.format, p, a.width, a.height);
        for (int32_t y = 0; y < e.rows; ++y) {
            const uint8_t* u = a.planes[p] + ptrdiff_t(y) * a.pitches[p];
            const uint8_t* v = b.planes[p] + ptrdiff_t(y) * b.pitches[p];
            if (a.format == RefFormat::kRgb565 || a.format == RefFormat::kRgb555) {
                // Fields are compared separately, since a byte of these pixels mixes two colours.
                // RGB565 has red at bit 11 and a green mask of 63; RGB555 has red at bit 10 and a
                // mask of 31, leaving its top bit uncompared.
                const int32_t greenBits = a.format == RefFormat::kRgb565 ? 6 : 5;
                const int32_t gMask = (1 << greenBits) - 1, redShift = 5 + greenBits;
                for (int32_t x = 0; x + 1 < e.rowBytes; x += 2) {
                    const int32_t c = u[x] | u[x + 1] << 8, d = v[x] | v[x + 1] << 8;
                    note(most.colour, c & 31, d & 31);
                    note(most.colour, c >> 5 & gMask, d >> 5 & gMask);
                    note(most.colour, c >> redShift & 31, d >> redShift & 31);
                }
                continue;
            }
            for (int32_t x = 0; x < e.rowBytes; ++x) {
                const bool alpha = (a.format == RefFormat::kBgra && x % 4 == 3) || p == 3;
                note(alpha ? most.alpha : most.colour, u[x], v[x]);
            }
        }
    }
    return most;
}

// A local static is built on first use, so registrations during static initialisation work in
// whichever order the source files are initialised.
std::vector<const Reference*>& registered() {
    static std::vector<const Reference*> all;
    return all;
}

ReferenceRegistration::ReferenceRegistration(const Reference* r) { registered().push_back(r); }

std::vector<const Reference*> references() {
    std::vector<const Reference*> all = registered();
    std::sort(all.begin(), all.end(),
              [](const Reference* a, const Reference* b) { return a->rank() < b->rank(); });
    return all;
}

}  // namespace tlx::bench
