/*
 * Scales UYVY pictures by a separate alpha plane, in either direction, without any colour matrix.
 * One worker handles the pairing of samples with alphas, the odd last pixel and the optional copy
 * of the alpha plane; the kernels supply only the function that scales one sample about its base.
 */
#include "kernels/scalar/premultiply_uyvy_alpha.h"

#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/scalar/kernel_frame.h"

namespace tlx {

using namespace scalar;

namespace {

// Scale is called as scale(sample, base, alpha), with the base for luma or chroma chosen here by
// the byte's place in the unit.
template <class Scale>
void scaleUyvyAlpha(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst, uint8_t* dstAlpha,
                    int32_t width, int32_t lines, int32_t srcPitch, int32_t srcAlphaPitch,
                    int32_t dstPitch, int32_t dstAlphaPitch, const Scale& scale) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* in = src + unitRowOffset(y, srcPitch);
        const uint8_t* inAlpha = srcAlpha + byteRowOffset(y, srcAlphaPitch);
        uint8_t* out = dst + unitRowOffset(y, dstPitch);
        // A null dstAlpha means that no alpha is written. The offset is added only to a real
        // pointer, so the later tests on outAlpha remain valid.
        uint8_t* outAlpha = dstAlpha ? dstAlpha + byteRowOffset(y, dstAlphaPitch) : nullptr;
        for (uint32_t x = 0; x < w; x += 2) {
            const uint8_t* u = in + 2 * (ptrdiff_t)x;
            uint8_t* o = out + 2 * (ptrdiff_t)x;
            // All samples and alphas of a unit are read before anything of it is stored, which is
            // what lets the source and destination be the same planes.
            const uint8_t a0 = inAlpha[x];
            const uint8_t cb = scale(u[0], kChromaBase, a0);
            const uint8_t y0 = scale(u[1], kLumaBase, a0);
            const uint8_t cr = scale(u[2], kChromaBase, a0);
            // Only a complete pair may write four bytes and read a second alpha. For a width of 5
            // the unit at x = 4 takes the other branch, which reads one alpha and stores three
            // single bytes.
            if (x + 1 < w) {
                const uint8_t a1 = inAlpha[x + 1];
                store32(o, packPixel(cb, y0, cr, scale(u[3], kLumaBase, a1)));
                if (outAlpha) {
                    outAlpha[x] = a0;
                    outAlpha[x + 1] = a1;
                }
            } else {
                o[0] = cb;
                o[1] = y0;
                o[2] = cr;
                if (outAlpha) outAlpha[x] = a0;
            }
        }
    }
}

}  // namespace

void kernUyvyAlphaToUyvyAlphaPremul(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                    uint8_t* dstAlpha, int32_t width, int32_t lines,
                                    int32_t srcPitch, int32_t srcAlphaPitch, int32_t dstPitch,
                                    int32_t dstAlphaPitch) {
    scaleUyvyAlpha(src, srcAlpha, dst, dstAlpha, width, lines, srcPitch, srcAlphaPitch, dstPitch,
                   dstAlphaPitch, premultiplyYuvSample);
}

void kernUyvyAlphaToUyvyAlphaUnpremul(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                      uint8_t* dstAlpha, int32_t width, int32_t lines,
                                      int32_t srcPitch, int32_t srcAlphaPitch, int32_t dstPitch,
                                      int32_t dstAlphaPitch) {
    UnpremulTable table;
    // Filled once per call, before the worker starts; the lambda holds a reference to it and is
    // used only while the call runs.
    buildUnpremulTable(table);
    scaleUyvyAlpha(src, srcAlpha, dst, dstAlpha, width, lines, srcPitch, srcAlphaPitch, dstPitch,
                   dstAlphaPitch, [&table](uint8_t c, uint8_t base, uint8_t a) {
                       return unpremultiplyYuvTable(c, base, a, table);
                   });
}

void kernUyvyAlphaToUyvyAlphaUnpremulExact(const uint8_t* src, const uint8_t* srcAlpha,
                                           uint8_t* dst, uint8_t* dstAlpha, int32_t width,
                                           int32_t lines, int32_t srcPitch, int32_t srcAlphaPitch,
                                           int32_t dstPitch, int32_t dstAlphaPitch) {
    // A chroma of 108 with alpha 51 lies 20 below its base; 20 x 255 / 51 = 100, so the result is
    // 28.
    scaleUyvyAlpha(src, srcAlpha, dst, dstAlpha, width, lines, srcPitch, srcAlphaPitch, dstPitch,
                   dstAlphaPitch, unpremultiplyYuvSample);
}

}  // namespace tlx
