/*
 * Repackages video samples with two pair loops and one per-pixel loop that the 32-bit kernels
 * share, plus two self-contained 24-bit kernels. The exported 32-bit kernels hold no logic: they
 * choose an alpha source, a word order and an alpha scaling, then call a shared loop. Pair loops
 * advance two pixels at a time and drop an odd last pixel; the luma-first expansion and the 24-bit
 * kernels visit each pixel and find its unit with x >> 1. Nothing is kept between calls.
 */
#include "kernels/scalar/alpha_plane.h"

#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/scalar/kernel_frame.h"

namespace tlx {

using namespace scalar;

namespace {

// Where a pixel's alpha comes from: a plane (one byte per pixel) or a constant.
struct AlphaSource {
    const uint8_t* plane;
    int32_t pitch;
    uint8_t fill;

    const uint8_t* row(uint32_t y) const {
        // A null plane yields a null row, which alphaAt takes as the signal to use fill; pitch is
        // not read in that case.
        return plane ? plane + byteRowOffset(y, pitch) : nullptr;
    }
};

uint8_t alphaAt(const uint8_t* row, uint8_t fill, uint32_t x) { return row ? row[x] : fill; }

// Each unit u0 u1 u2 u3 becomes the words (u0, u1, u2, A0) and (u0, u3, u2, A1), so both pixels
// share chroma and differ in luma and alpha.
void uyvyToYuva32Pairs(const uint8_t* src, AlphaSource alpha, uint8_t* dst, int32_t width,
                       int32_t lines, int32_t srcPitch, int32_t dstPitch) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* in = src + unitRowOffset(y, srcPitch);
        const uint8_t* a = alpha.row(y);
        uint8_t* out = dst + unitRowOffset(y, dstPitch);
        // Width 5 runs x = 0 and 2, then stops because 4 + 2 > 5, leaving pixel 4 alone. A count
        // is at most INT32_MAX, so x + 2 cannot wrap.
        for (uint32_t x = 0; x + 2 <= w; x += 2) {
            // x is even here, so two bytes per pixel lands on a unit start: x = 2 gives byte 4,
            // the second unit.
            const uint8_t* u = in + 2 * (ptrdiff_t)x;
            store32(out + 4 * (ptrdiff_t)x, packPixel(u[0], u[1], u[2], alphaAt(a, alpha.fill, x)));
            // Reads u again after the first store, so the destination must not overlap the source.
            store32(out + 4 * (ptrdiff_t)(x + 1),
                    packPixel(u[0], u[3], u[2], alphaAt(a, alpha.fill, x + 1)));
        }
    }
}

// Byte positions of the 4:4:4 source words.
struct Yuva32Word {
    static constexpr unsigned cb = 0, y = 1, cr = 2;
};
// Swaps the first two positions of Yuva32Word. Alpha is byte 3 in both orders, which is why the
// loop below reads it without asking Word.
struct Yuva32LumaWord {
    static constexpr unsigned y = 0, cb = 1, cr = 2;
};

// Word tells where Cb, Y and Cr sit in the source pixel, so one loop serves both orders with the
// choice made at compile time. A null dstAlpha discards the alpha.
template <class Word>
void yuva32ToUyvyPairs(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha, int32_t width,
                       int32_t lines, int32_t srcPitch, int32_t dstPitch, int32_t dstAlphaPitch) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* in = src + unitRowOffset(y, srcPitch);
        uint8_t* out = dst + unitRowOffset(y, dstPitch);
        // The null test comes before the offset is added, so that the row pointer itself can serve
        // as the flag inside the loop.
        uint8_t* a = dstAlpha ? dstAlpha + byteRowOffset(y, dstAlphaPitch) : nullptr;
        for (uint32_t x = 0; x + 2 <= w; x += 2) {
            const uint8_t* p0 = in + 4 * (ptrdiff_t)x;
            const uint8_t* p1 = p0 + 4;
            // Takes all three samples of p0 but only the luma of p1; the odd pixel's chroma is
            // lost.
            store32(out + 2 * (ptrdiff_t)x,
                    packPixel(p0[Word::cb], p0[Word::y], p0[Word::cr], p1[Word::y]));
            // Alpha keeps full resolution, one byte for each pixel of the pair. It is read after
            // the unit is stored, so dst must not overlap src when alpha is wanted.
            if (a) {
                a[x] = p0[3];
                a[x + 1] = p1[3];
            }
        }
    }
}

// Selects what happens to the colour samples only; the alpha byte is stored unchanged in each
// mode.
enum class AlphaScale { None, Premultiply, Unpremultiply };

// Unlike the pair loops this converts the last pixel of an odd width too. That pixel reads the
// first three bytes of its unit, so the source line must hold them.
void uyvyToYuva32Luma(const uint8_t* src, AlphaSource alpha, uint8_t* dst, int32_t width,
                      int32_t lines, int32_t srcPitch, int32_t dstPitch, AlphaScale scale) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* in = src + unitRowOffset(y, srcPitch);
        const uint8_t* a = alpha.row(y);
        uint8_t* out = dst + unitRowOffset(y, dstPitch);
        for (uint32_t x = 0; x < w; ++x) {
            // Pixel 5 uses unit 2, at byte 8, and takes its luma from byte 3 of that unit.
            const uint8_t* u = in + 4 * (ptrdiff_t)(x >> 1);
            uint8_t luma = u[(x & 1) ? 3 : 1];
            // Chroma is copied per pixel because scaling uses the pixel's own alpha: two pixels of
            // one pair can end with different Cb and Cr.
            uint8_t cb = u[0];
            uint8_t cr = u[2];
            const uint8_t av = alphaAt(a, alpha.fill, x);
            if (scale == AlphaScale::Premultiply) {
                luma = premultiplyYuvSample(luma, kLumaBase, av);
                cb = premultiplyYuvSample(cb, kChromaBase, av);
                cr = premultiplyYuvSample(cr, kChromaBase, av);
            } else if (scale == AlphaScale::Unpremultiply) {
                // The argument order is Cr, Y, Cb, the reverse of the word's chroma order, and the
                // addresses are those of the locals, not of the source unit.
                alphaUnpremulYuvPixel(&cr, &luma, &cb, av);
            }
            store32(out + 4 * (ptrdiff_t)x, packPixel(luma, cb, cr, av));
        }
    }
}

}  // namespace

void kernUyvyToYuva32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                      int32_t srcPitch, int32_t dstPitch, uint8_t alphaFill) {
    // The null plane makes every pixel take alphaFill; the zero pitch is a placeholder that is not
    // read.
    uyvyToYuva32Pairs(src, {nullptr, 0, alphaFill}, dst, width, lines, srcPitch, dstPitch);
}

void kernYuva32ToUyvy(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                      int32_t srcPitch, int32_t dstPitch) {
    // Passing no alpha plane drops the source alpha, so the zero alpha pitch is not used either.
    yuva32ToUyvyPairs<Yuva32Word>(src, dst, nullptr, width, lines, srcPitch, dstPitch, 0);
}

void kernUyvyAlphaToYuva32(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst, int32_t width,
                           int32_t lines, int32_t srcPitch, int32_t srcAlphaPitch,
                           int32_t dstPitch) {
    // The fill of 0 matters only when srcAlpha is null: each pixel then gets alpha 0.
    uyvyToYuva32Pairs(src, {srcAlpha, srcAlphaPitch, 0}, dst, width, lines, srcPitch, dstPitch);
}

void kernYuva32ToUyvyAlpha(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha, int32_t width,
                           int32_t lines, int32_t srcPitch, int32_t dstPitch,
                           int32_t dstAlphaPitch) {
    yuva32ToUyvyPairs<Yuva32Word>(src, dst, dstAlpha, width, lines, srcPitch, dstPitch,
                                  dstAlphaPitch);
}

void kernYuva32LumaToUyvyAlpha(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha, int32_t width,
                               int32_t lines, int32_t srcPitch, int32_t dstPitch,
                               int32_t dstAlphaPitch) {
    yuva32ToUyvyPairs<Yuva32LumaWord>(src, dst, dstAlpha, width, lines, srcPitch, dstPitch,
                                      dstAlphaPitch);
}

void kernUyvyAlphaToYuva32Luma(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                               int32_t width, int32_t lines, int32_t srcPitch,
                               int32_t srcAlphaPitch, int32_t dstPitch) {
    uyvyToYuva32Luma(src, {srcAlpha, srcAlphaPitch, 0}, dst, width, lines, srcPitch, dstPitch,
                     AlphaScale::None);
}

void kernUyvyToYuva32Luma(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                          int32_t srcPitch, int32_t dstPitch, uint8_t alphaFill) {
    uyvyToYuva32Luma(src, {nullptr, 0, alphaFill}, dst, width, lines, srcPitch, dstPitch,
                     AlphaScale::None);
}

void kernUyvyToYuva32LumaPremul(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                int32_t srcPitch, int32_t dstPitch, uint8_t alphaFill) {
    // The constant alpha scales every pixel by the same factor and is also stored in byte 3.
    uyvyToYuva32Luma(src, {nullptr, 0, alphaFill}, dst, width, lines, srcPitch, dstPitch,
                     AlphaScale::Premultiply);
}

void kernUyvyAlphaToYuva32LumaPremul(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                     int32_t width, int32_t lines, int32_t srcPitch,
                                     int32_t srcAlphaPitch, int32_t dstPitch) {
    uyvyToYuva32Luma(src, {srcAlpha, srcAlphaPitch, 0}, dst, width, lines, srcPitch, dstPitch,
                     AlphaScale::Premultiply);
}

void kernUyvyAlphaToYuva32LumaUnpremul(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                       int32_t width, int32_t lines, int32_t srcPitch,
                                       int32_t srcAlphaPitch, int32_t dstPitch) {
    uyvyToYuva32Luma(src, {srcAlpha, srcAlphaPitch, 0}, dst, width, lines, srcPitch, dstPitch,
                     AlphaScale::Unpremultiply);
}

// Writes single bytes rather than a word, since a 32-bit store would run into the next 3-byte
// pixel and past the end of the last one.
void kernUyvyToYuv24Luma(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* in = src + unitRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* u = in + 4 * (ptrdiff_t)(x >> 1);
            uint8_t* p = out + 3 * (ptrdiff_t)x;
            // Pixel 3 reads unit 1, takes luma from its byte 3 and writes bytes 9 to 11 of the
            // output line.
            p[0] = u[(x & 1) ? 3 : 1];
            p[1] = u[0];
            p[2] = u[2];
        }
    }
}

// Relies on putPixelUyvy to store chroma for even pixels and only luma for odd ones. With width 5,
// pixel 4 writes bytes 8 to 10 and leaves byte 11 as it was.
void kernYuv24LumaToUyvy(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = in + 3 * (ptrdiff_t)x;
            putPixelUyvy(dst, w, n, dstPitch, x, y, p[0], p[1], p[2]);
        }
    }
}

}  // namespace tlx
