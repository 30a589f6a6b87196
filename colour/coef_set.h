// Per-thread colour coefficients: the thread's CoefSelector and the CoefSet
// rebuilt from it on every use, as doubles and as the packed 16-bit words
// the MMX converters multiply with.
#pragma once

#include <cstdint>

namespace tlx {

// 0 BT.601 studio range (also any value other than 1 and 2), 1 BT.601
// scaled by 8/7, 2 BT.709.
enum CoefSelector : int32_t {
    kCoefBt601 = 0,
    kCoefBt601Scaled = 1,
    kCoefBt709 = 2,
};

// Entries of CoefSet::rgbToYuv: rows Y, Cr, Cb; columns R, G, B.
enum RgbToYuvEntry : int32_t { kYR, kYG, kYB, kCrR, kCrG, kCrB, kCbR, kCbG, kCbB };
// Entries of CoefSet::yuvToRgb: rows B, G, R; columns Cb, Y, Cr.
enum YuvToRgbEntry : int32_t { kBCb, kBY, kBCr, kGCb, kGY, kGCr, kRCb, kRY, kRCr };

struct CoefSet {
    double chromaScale;  // 1.0 or 8/7; left as it was for BT.709
    double lumaScale;
    double rgbToYuv[9];
    double yuvToRgb[9];
    // Four signed 16-bit lanes each, lane 0 lowest: luma factor; Cb-to-B and
    // Cr-to-R with bias; Cb/Cr-to-G with bias; the same two without bias;
    // luma factor again.
    uint64_t yuvToRgbFixed[6];
    // The Y, Cb and Cr rows for B, G, R (Y with 15 fractional bits, chroma
    // with 14), the subtraction's borrows included.
    uint64_t rgbToYuvFixed[3];
};

// Builds the set of `selector` into out; always 0.
int32_t buildCoefSet(int32_t selector, CoefSet* out);
// The BT.709 set; leaves the two scale fields as they were.
void buildCoefSet709(CoefSet* out);

// The calling thread's set: 0, or E_FAIL when the thread's selector cannot be
// read (no slot), out untouched.
int32_t getThreadCoefSet(CoefSet* out);
// Stores the calling thread's selector unchanged: 0, or E_FAIL.
int32_t setThreadCoefSelector(int32_t selector);

// The set as 4x4 matrices on the component vector (Cb or B, Y or G, Cr or R,
// A), without offsets: rows Cb, Y, Cr, A of B, G, R, A; and rows B, G, R, A of
// Cb, Y, Cr, A.
struct CoefMatrix {
    double m[4][4];
};
CoefMatrix rgbToYuvMatrix(const CoefSet& set);
CoefMatrix yuvToRgbMatrix(const CoefSet& set);

}  // namespace tlx
