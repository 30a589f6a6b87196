// The single-colour exports and the coefficient switch and read-out.
#include <cstring>

#include "colour/coef_set.h"
#include "interface/export_guard.h"
#include "tlxconv.h"

namespace tlx {
namespace {

// Clamped first, so the truncation is always in range.
uint8_t clampToByte(double v, double lo, double hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return static_cast<uint8_t>(static_cast<int32_t>(v));
}

// The single-colour exports' frame: all three bytes present and the
// thread's set built before anything is written.
template <class Convert>
int32_t convertColour(uint8_t* a, uint8_t* b, uint8_t* c, Convert convert) {
    return guardedExport([&] {
        if (a == nullptr || b == nullptr || c == nullptr) return E_POINTER;
        CoefSet set;
        const int32_t r = getThreadCoefSet(&set);
        if (r != 0) return r;
        convert(set, a, b, c);
        return 0;
    });
}

int32_t readCoefMatrix(double* m, CoefMatrix (*toMatrix)(const CoefSet&)) {
    if (m == nullptr) return E_POINTER;
    CoefSet set;
    const int32_t r = getThreadCoefSet(&set);
    if (r != 0) return r;
    const CoefMatrix matrix = toMatrix(set);
    std::memcpy(m, matrix.m, sizeof matrix.m);
    return 0;
}

}  // namespace
}  // namespace tlx

using namespace tlx;

extern "C" {

int32_t TlxSwitchCSCoef(int32_t selector) {
    return guardedExport([&] { return setThreadCoefSelector(selector); });
}

int32_t Tlx_RGB_YUV(uint8_t* a, uint8_t* b, uint8_t* c) {
    return convertColour(a, b, c, [](const CoefSet& set, uint8_t* a, uint8_t* b, uint8_t* c) {
        const double* k = set.rgbToYuv;
        const double R = *a, G = *b, B = *c;
        // The same offsets and studio-range bounds for every selector.
        const double y = ((k[kYB] * B + k[kYG] * G) + k[kYR] * R) + 16.5;
        const double cb = ((k[kCbB] * B + k[kCbG] * G) + k[kCbR] * R) + 128.5;
        const double cr = ((k[kCrB] * B + k[kCrG] * G) + k[kCrR] * R) + 128.5;
        *a = clampToByte(cr, 16.0, 240.0);
        *b = clampToByte(y, 16.0, 235.0);
        *c = clampToByte(cb, 16.0, 240.0);
    });
}

// Reads (Cb, Y, Cr) and writes (R, G, B): the first and third bytes are in
// the opposite order of Tlx_RGB_YUV's output.
int32_t Tlx_YUV_RGB(uint8_t* a, uint8_t* b, uint8_t* c) {
    return convertColour(a, b, c, [](const CoefSet& set, uint8_t* a, uint8_t* b, uint8_t* c) {
        const double* k = set.yuvToRgb;
        const double cb = *a - 128.0, y = *b - 16.0, cr = *c - 128.0;
        const double R = ((k[kRCr] * cr + k[kRY] * y) + k[kRCb] * cb) + 0.5;
        const double G = ((k[kGCr] * cr + k[kGY] * y) + k[kGCb] * cb) + 0.5;
        const double B = ((k[kBCr] * cr + k[kBY] * y) + k[kBCb] * cb) + 0.5;
        *a = clampToByte(R, 0.0, 255.0);
        *b = clampToByte(G, 0.0, 255.0);
        *c = clampToByte(B, 0.0, 255.0);
    });
}

int32_t Tlx_ReadCoef_RGBYUV(double m[16]) {
    return guardedExport([&] { return readCoefMatrix(m, &rgbToYuvMatrix); });
}

int32_t Tlx_ReadCoef_YUVRGB(double m[16]) {
    return guardedExport([&] { return readCoefMatrix(m, &yuvToRgbMatrix); });
}

}  // extern "C"
