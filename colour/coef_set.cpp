/*
 * Turns a thread's stored selector into colour conversion factors, first as rows of doubles and
 * then as packed 16-bit words. Both builders write the rows before calling buildFixedWords, which
 * reads them back from the same CoefSet, so that order must hold. Only the selector lives on
 * between calls, in the thread's slot; getThreadCoefSet rebuilds the whole set from it. The matrix
 * functions rearrange the double rows of a set that is already built.
 */
#include "colour/coef_set.h"

#include "platform/library_slots.h"
#include "platform/thread_slots.h"
#include "tlxconv.h"

namespace tlx {
namespace {

// The packed words are defined in 64-bit two's complement taken modulo 2^64,
// so the arithmetic runs on unsigned values; T truncates toward zero.
uint64_t T(double x) { return static_cast<uint64_t>(static_cast<int64_t>(x)); }
// The constant has ones at bits 0, 16, 32 and 48, so v lands in all four lanes. It must stay below
// 65536, or it carries into the lane above.
uint64_t rep4(uint64_t v) { return v * 0x0001000100010001ull; }
uint64_t rep2(uint64_t v) { return v * 0x0000000100000001ull; }

void buildFixedWords(CoefSet* out) {
    const double* y2r = out->yuvToRgb;
    const double* r2y = out->rgbToYuv;
    const uint64_t luma = rep4(T(16384 * y2r[kBY]));
    out->yuvToRgbFixed[0] = luma;
    // The 0.01 on the Cb factors is a bias the MMX loops rely on.
    out->yuvToRgbFixed[1] = rep2(T(8192 * y2r[kRCr]) * 65536 - T(-8192 * (y2r[kBCb] + 0.01)));
    // For BT.601 the lower pair holds -12517 for Cb and -26641 for Cr, because the negative low
    // lane borrows one from -26640. A negative pair also has ones above bit 31, so rep2 leaves the
    // upper Cb lane at -12518.
    out->yuvToRgbFixed[2] = rep2(T(32768 * y2r[kGCr]) * 65536 - T(-32768 * (y2r[kGCb] + 0.01)));
    out->yuvToRgbFixed[3] = rep2(T(8192 * y2r[kBCb]) - T(-8192 * y2r[kRCr]) * 65536);
    out->yuvToRgbFixed[4] = rep2(T(32768 * y2r[kGCb]) - T(-32768 * y2r[kGCr]) * 65536);
    out->yuvToRgbFixed[5] = luma;
    out->rgbToYuvFixed[0] =
        T(32768 * r2y[kYB]) - (T(-32768 * r2y[kYR]) * 65536 + T(-32768 * r2y[kYG])) * 65536;
    // Negative factors borrow from the lane above: BT.601 gives 7192 for B, -4767 for G and -2425
    // for R, one below the truncated -2424, with -1 in the top lane.
    out->rgbToYuvFixed[1] =
        T(16384 * r2y[kCbB]) - (T(-16384 * r2y[kCbR]) * 65536 + T(-16384 * r2y[kCbG])) * 65536;
    out->rgbToYuvFixed[2] =
        T(16384 * r2y[kCrB]) - (T(-16384 * r2y[kCrR]) * 65536 + T(-16384 * r2y[kCrG])) * 65536;
}

void setRows(double* dst, const double (&values)[9]) {
    for (int i = 0; i < 9; ++i) dst[i] = values[i];
}

// The selector lives in the slot's pointer-sized value.
void* selectorToSlotValue(int32_t selector) {
    // Going through uint32_t avoids sign extension, so -1 is stored as 0xFFFFFFFF and read back as
    // -1.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(selector)));
}
int32_t slotValueToSelector(void* value) {
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value)));
}

}  // namespace

void buildCoefSet709(CoefSet* out) {
    setRows(out->rgbToYuv, {0.2126, 0.7152, 0.0722,                          //
                            0.5, -0.4541529083058166, -0.04584709169418339,  //
                            -0.11457210605733995, -0.3854278939426601, 0.5});
    setRows(out->yuvToRgb, {1.8556, 1.0, 0.0,                   //
                            -0.1873242729, 1.0, -0.4681242729,  //
                            0.0, 1.0, 1.5748});
    buildFixedWords(out);
}

int32_t buildCoefSet(int32_t selector, CoefSet* out) {
    if (selector == kCoefBt709) {
        buildCoefSet709(out);
        return 0;
    }
    const double s = selector == kCoefBt601Scaled ? 8.0 / 7.0 : 1.0;
    out->chromaScale = s;
    out->lumaScale = s;
    // Chroma factors are multiplied by 1/s, the luma factor divided by s.
    const double inv = 1.0 / s;
    // The forward rows grow by s and the inverse rows shrink by it, so the scale cancels over a
    // round trip. With s = 8/7 this factor is 1.0185.
    const double luma = 1.164 / s;
    setRows(out->rgbToYuv, {0.257 * s, 0.504 * s, 0.098 * s,    //
                            0.439 * s, -0.368 * s, -0.071 * s,  //
                            -0.148 * s, -0.291 * s, 0.439 * s});
    setRows(out->yuvToRgb, {2.017 * inv, luma, 0.0,            //
                            -0.392 * inv, luma, -0.813 * inv,  //
                            0.0, luma, 1.596 * inv});
    buildFixedWords(out);
    return 0;
}

int32_t getThreadCoefSet(CoefSet* out) {
    // pthread keys report no read error, so a missing slot is the only one.
    if (platform::coefSelectorSlot == platform::kNoSlot) return E_FAIL;
    // A null slot value converts to 0 and so selects BT.601.
    return buildCoefSet(slotValueToSelector(platform::slotGet(platform::coefSelectorSlot)), out);
}

int32_t setThreadCoefSelector(int32_t selector) {
    void* const value = selectorToSlotValue(selector);
    return platform::slotSet(platform::coefSelectorSlot, value) ? 0 : E_FAIL;
}

CoefMatrix rgbToYuvMatrix(const CoefSet& c) {
    const double* e = c.rgbToYuv;
    return CoefMatrix{{{e[kCbB], e[kCbG], e[kCbR], 0.0},
                       {e[kYB], e[kYG], e[kYR], 0.0},
                       {e[kCrB], e[kCrG], e[kCrR], 0.0},
                       {0.0, 0.0, 0.0, 1.0}}};
}

CoefMatrix yuvToRgbMatrix(const CoefSet& c) {
    const double* e = c.yuvToRgb;
    return CoefMatrix{{{e[kBCb], e[kBY], e[kBCr], 0.0},
                       {e[kGCb], e[kGY], e[kGCr], 0.0},
                       {e[kRCb], e[kRY], e[kRCr], 0.0},
                       {0.0, 0.0, 0.0, 1.0}}};
}

}  // namespace tlx
