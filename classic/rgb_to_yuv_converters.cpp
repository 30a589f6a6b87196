// RGB (Bgra32, Bgr24) to planar YUV, Planar422Alpha, UyvyAlpha and Yuy2.
// Equal sizes go to the general engine first; its refusal selects the
// converter's own road.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "classic/colour_converter_checks.h"
#include "classic/converters.h"
#include "classic/engine_bridge.h"
#include "classic/equal_size_paths.h"
#include "classic/frame_lines.h"
#include "classic/rgb_to_yuv.h"
#include "classic/yuv_to_rgb_mmx.h"
#include "frame/frame.h"

namespace tlx {
namespace {

// One row of the RGB-to-YUV matrix applied to the pixel at p (B, G, R).
double rowOf(const double* k, int r, int g, int b, const uint8_t* p) {
    // The sum runs left to right, R, then G, then B. The packed-double steps add in the same
    // order, so regrouping the terms here could round differently and make the two roads disagree
    // in a sample.
    return k[r] * p[2] + k[g] * p[1] + k[b] * p[0];
}

}  // namespace

// Each block is walked once: every pixel inside the frame writes its own luma at once and adds to
// the two chroma sums, which are stored after the fourth pixel. The source size is not checked
// here, so a caller must make sure that the source covers the destination, as rgbToPlanar does.
int32_t rgbToPlanarYuv(const FrameDesc* s, FrameDesc* d, ChromaMode mode, int32_t bitsPerPixel,
                       const CoefSet& set) {
    // This comes first because the chroma pitch and both chroma planes are taken from the
    // descriptor below.
    completePlanes(d);
    const double* k = set.rgbToYuv;
    const ptrdiff_t n = bitsPerPixel / 8;
    const bool is420 = mode == kChroma420;
    // A block is two pixels of two lines, or four pixels of one line. A block
    // cut by the frame's edge still gives its pixels their luma; the chroma
    // planes (width / 2 or / 4 samples, height / 2 lines for 4:2:0) hold no
    // sample for it.
    const int32_t blockWidth = is420 ? 2 : 4, blockHeight = is420 ? 2 : 1;
    // Both counts round down. A 7 x 5 frame in 4:2:0 has 3 chroma columns and 2 rows, so the block
    // at x = 6 gets column 3 and the blocks at y = 4 get row 2, and both are dropped before the
    // chroma store.
    const int32_t chromaColumns = d->width / blockWidth;
    const int32_t chromaRows = is420 ? d->height / 2 : d->height;
    const ptrdiff_t chromaPitch = chromaPitchForMode(*d, mode);
    for (int32_t y = 0; y < d->height; y += blockHeight) {
        for (int32_t x = 0; x < d->width; x += blockWidth) {
            double cb = 0.0, cr = 0.0;
            for (int i = 0; i < 4; ++i) {
                // For 4:2:0, i = 0..3 visits (0,0), (1,0), (0,1), (1,1) of the block; otherwise it
                // visits four neighbours on one line. The SSE2 means add their pixels in this same
                // order.
                const int32_t px = x + (is420 ? i & 1 : i), py = y + (is420 ? i >> 1 : 0);
                if (px >= d->width || py >= d->height) continue;
                const uint8_t* p = s->plane0 + static_cast<ptrdiff_t>(py) * s->pitch + px * n;
                // 16.5 is the luma offset 16 plus a half, so dropping the fraction rounds to
                // nearest: a row sum of 100.7 gives 117.2 and is stored as 117.
                d->plane0[static_cast<ptrdiff_t>(py) * d->pitch + px] =
                    clampToByte(rowOf(k, kYR, kYG, kYB, p) + 16.5);
                // The block's chroma is the mean before any limit.
                cb += rowOf(k, kCbR, kCbG, kCbB, p) + 128.5;
                cr += rowOf(k, kCrR, kCrG, kCrB, p) + 128.5;
            }
            const int32_t column = x / blockWidth, row = is420 ? y / 2 : y;
            if (column >= chromaColumns || row >= chromaRows) continue;
            const ptrdiff_t c = static_cast<ptrdiff_t>(row) * chromaPitch + column;
            // Each of the four terms brought its own 128.5, so the quotient is the mean plus 128.5
            // and still holds the rounding half. Row values 10, 12, 14 and 17 sum to 53 + 514 =
            // 567, and 567 / 4 = 141.75 is stored as 141. The fixed divisor is right because a
            // block that reaches this line has all four pixels inside the frame.
            d->plane1[c] = clampToByte(cb / 4);
            d->plane2[c] = clampToByte(cr / 4);
        }
    }
    return 0;
}

namespace {

using namespace mmx;

// Per pixel, the row's four lanes times (B, G, R, A), summed and floored by
// 2^15; the sums of pixels 2j and 2j+1 as the two 32-bit halves.
TLX_TARGET_MMX inline __m64 rowSums(__m64 first, __m64 second, __m64 row) {
    // Each multiply-add leaves a pixel's B and G products summed in the low half and its R and A
    // products in the high half. The two unpacks regroup those halves by pixel, so a single add
    // finishes both pixels.
    const __m64 a = _mm_madd_pi16(first, row), b = _mm_madd_pi16(second, row);
    return _mm_srai_pi32(_mm_add_pi32(_mm_unpacklo_pi32(a, b), _mm_unpackhi_pi32(a, b)), 15);
}

// The width must be a multiple of 8, which rgb32ToPlanar422Mmx checks: the MMX loop has no tail
// and would read and write past the line's pixels, while the SSE2 line would leave the rest
// unconverted.
TLX_TARGET_MMX void rgb32ToPlanar422Lines(const FrameDesc* s, const FrameDesc* d,
                                          const CoefSet& set) {
    const __m64 lumaRow = word(set.rgbToYuvFixed[0]);
    const __m64 cbRow = word(set.rgbToYuvFixed[1]), crRow = word(set.rgbToYuvFixed[2]);
    const __m64 zero = _mm_setzero_si64();
    const __m64 byteMask = _mm_set1_pi32(0xFF), chromaOffset = _mm_set1_pi32(128);
    const ptrdiff_t chromaPitch = chromaPitchOf(*d);
    const int64_t w = d->width, h = d->height;
    // Decided once for the whole frame, since planes and pitches stay the same for every line. The
    // extents are bytes per line: w for luma, w / 2 for each chroma plane and 4 * w for the
    // source.
    const bool sse2 =
        equalSizePathsEnabled() && destinationsApart({{d->plane0, d->pitch, h, w},
                                                      {d->plane1, chromaPitch, h, w / 2},
                                                      {d->plane2, chromaPitch, h, w / 2}},
                                                     {{s->plane0, s->pitch, h, 4 * w}});
    for (int32_t line = 0; line < d->height; ++line) {
        const uint8_t* in = s->plane0 + static_cast<ptrdiff_t>(line) * s->pitch;
        uint8_t* yOut = d->plane0 + static_cast<ptrdiff_t>(line) * d->pitch;
        uint8_t* cbOut = d->plane1 + static_cast<ptrdiff_t>(line) * chromaPitch;
        uint8_t* crOut = d->plane2 + static_cast<ptrdiff_t>(line) * chromaPitch;
        if (sse2) {
            rgb32ToPlanar422LineSse2(set, in, yOut, cbOut, crOut, d->width);
            continue;
        }
        for (int32_t x = 0; x < d->width; x += 8, in += 32) {
            __m64 luma[4], chroma[4];
            for (int j = 0; j < 4; ++j) {
                const __m64 pair = load64(in + 8 * j);
                const __m64 first = _mm_unpacklo_pi8(pair, zero),
                            second = _mm_unpackhi_pi8(pair, zero);
                luma[j] = rowSums(first, second, lumaRow);
                // Chroma from the pair's channel sums: the low 8 bits of the
                // quotient plus 128.
                const __m64 sum = _mm_add_pi16(first, second);
                // The channel sums reach at most 510, which fits a signed 16-bit lane. They are
                // not halved before or after the multiply, so the chroma rows act on the sum of
                // two pixels, while the luma row acts on one.
                const __m64 cb = _mm_madd_pi16(sum, cbRow), cr = _mm_madd_pi16(sum, crRow);
                const __m64 cbCr = _mm_srai_pi32(
                    _mm_add_pi32(_mm_unpacklo_pi32(cb, cr), _mm_unpackhi_pi32(cb, cr)), 15);
                // The low half now holds Cb and the high half Cr. A quotient of -20 becomes 108.
                // The mask leaves 0..255 in each half, so the packs below pass the values through
                // unchanged, and the SSE2 line masks in the same place to give the same bytes.
                chroma[j] = _mm_and_si64(_mm_add_pi32(cbCr, chromaOffset), byteMask);
            }
            // The offset saturates: a luma row that sums to nearly 1 must
            // keep white at 255 rather than wrap it to a dark grey.
            const __m64 y =
                _mm_packs_pu16(_mm_packs_pi32(luma[0], luma[1]), _mm_packs_pi32(luma[2], luma[3]));
            store64(yOut + x, _mm_adds_pu8(y, _mm_set1_pi8(16)));
            const __m64 cbCr = _mm_packs_pu16(_mm_packs_pi32(chroma[0], chroma[1]),
                                              _mm_packs_pi32(chroma[2], chroma[3]));
            // The bytes stand as Cb0 Cr0 Cb1 Cr1 and so on. The mask keeps the even bytes (Cb),
            // the shift brings down the odd ones (Cr), and the pack puts four Cb in the low half
            // and four Cr in the high half.
            const __m64 planes =
                _mm_packs_pu16(_mm_and_si64(cbCr, _mm_set1_pi16(0xFF)), _mm_srli_pi16(cbCr, 8));
            const int32_t cbBytes = _mm_cvtsi64_si32(planes),
                          crBytes = _mm_cvtsi64_si32(_mm_srli_si64(planes, 32));
            std::memcpy(cbOut + x / 2, &cbBytes, 4);
            std::memcpy(crOut + x / 2, &crBytes, 4);
        }
    }
    // MMX registers share their state with the x87 floating-point unit, so it must be released
    // before any x87 code runs. This is needed on the SSE2 road too, because the constants above
    // were already set up in MMX registers.
    _mm_empty();
}

TLX_TARGET_MMX void liftZeroBytesLines(uint8_t* plane, int32_t pitch, int32_t widthInBytes,
                                       int32_t lines) {
    const __m64 zero = _mm_setzero_si64(), one = _mm_set1_pi8(1);
    for (int32_t y = 0; y < lines; ++y) {
        uint8_t* p = plane + static_cast<ptrdiff_t>(y) * pitch;
        for (int32_t g = 0; g < widthInBytes / 8; ++g, p += 8) {
            const __m64 v = load64(p);
            const __m64 zeros = _mm_cmpeq_pi8(v, zero);
            // Groups without a zero are not written.
            if (_mm_cvtsi64_si32(_mm_packs_pi16(zeros, zeros)) == 0) continue;
            // A match is 0xFF, cut to 1 by the mask, so 1 is added only where the byte was 0 and
            // no sum can overflow.
            store64(p, _mm_add_pi8(v, _mm_and_si64(zeros, one)));
        }
    }
    _mm_empty();
}

// No overlap test is needed here: each byte's result depends on that byte alone, and lifting it
// twice is the same as lifting it once. Going line by line keeps the bytes between the lines
// untouched.
void liftZeros(uint8_t* plane, ptrdiff_t pitch, int32_t width, int32_t lines) {
    const bool sse2 = equalSizePathsEnabled();
    for (int32_t y = 0; y < lines; ++y) {
        uint8_t* p = plane + y * pitch;
        if (sse2) {
            liftZeroBytesSse2(p, width);
            continue;
        }
        for (int32_t x = 0; x < width; ++x) p[x] += p[x] == 0;
    }
}

}  // namespace

int32_t rgb32ToPlanar422Mmx(const FrameDesc* s, FrameDesc* d, const CoefSet& set) {
    // Refused before anything is written, so the destination's samples are still as they were when
    // E_FAIL comes back.
    if (!sameSize(s, d) || d->width % 8 != 0) return E_FAIL;
    completePlanes(d);
    rgb32ToPlanar422Lines(s, d, set);
    return 0;
}

int32_t liftZeroSamples(FrameDesc* f) {
    if (f->colourSpace != TLX_CS_YUV420 && f->colourSpace != TLX_CS_YUV411) return 0;
    completePlanes(f);
    const bool is420 = f->colourSpace == TLX_CS_YUV420;
    const ptrdiff_t chromaPitch = chromaPitchOf(*f);
    // Rounded down like the chroma planes that rgbToPlanarYuv fills, so the lift stays within the
    // samples written there.
    const int32_t chromaWidth = is420 ? f->width / 2 : f->width / 4,
                  chromaLines = is420 ? f->height / 2 : f->height;
    liftZeros(f->plane0, f->pitch, f->width, f->height);
    liftZeros(f->plane1, chromaPitch, chromaWidth, chromaLines);
    liftZeros(f->plane2, chromaPitch, chromaWidth, chromaLines);
    return 0;
}

void liftZeroBytesMmx(uint8_t* plane, int32_t pitch, int32_t widthInBytes, int32_t lines) {
    liftZeroBytesLines(plane, pitch, widthInBytes, lines);
}

int32_t liftZeroSamplesMmx(FrameDesc* f) {
    // Tested before the layout is looked at, so 4:1:1 and packed frames need an even height as
    // well, though their chroma is not shared between lines.
    if (f->width % 16 != 0 || f->height % 2 != 0) return E_FAIL;
    const int32_t cs = f->colourSpace;
    if (f->layout == TLX_LAYOUT_PLANAR3 && (cs == TLX_CS_YUV420 || cs == TLX_CS_YUV411)) {
        completePlanes(f);
        const bool is420 = cs == TLX_CS_YUV420;
        const int32_t chromaWidth = is420 ? f->width / 2 : f->width / 4,
                      chromaLines = is420 ? f->height / 2 : f->height;
        const int32_t chromaPitch = chromaPitchOf(*f);
        liftZeroBytesMmx(f->plane0, f->pitch, f->width, f->height);
        liftZeroBytesMmx(f->plane1, chromaPitch, chromaWidth, chromaLines);
        liftZeroBytesMmx(f->plane2, chromaPitch, chromaWidth, chromaLines);
        return 0;
    }
    if (f->layout == TLX_LAYOUT_PACKED && cs == TLX_CS_YUV422) {
        // A packed 4:2:2 line holds two bytes per pixel.
        liftZeroBytesMmx(f->plane0, f->pitch, 2 * f->width, f->height);
        return 0;
    }
    return E_FAIL;
}

// Pixels are matched by coordinate from the top left corner, with no scaling when the sizes
// differ. The layout field of either descriptor is not read, only sizes, pitches and plane0.
int32_t extractAlphaPlane(const FrameDesc* a, const FrameDesc* s) {
    // Only what the source covers: the engine may have converted frames of
    // different sizes.
    const int32_t lines = std::min(a->height, s->height), groups = std::min(a->width, s->width) / 4;
    for (int32_t y = 0; y < lines; ++y) {
        const uint8_t* in = s->plane0 + static_cast<ptrdiff_t>(y) * s->pitch;
        uint8_t* out = a->plane0 + static_cast<ptrdiff_t>(y) * a->pitch;
        for (int32_t x = 0; x < 4 * groups; ++x) out[x] = in[4 * x + 3];
    }
    return 0;
}

namespace {

// Equal sizes whose blocks fill whole steps of eight pixels (and, for
// 4:2:0, line pairs): the double form in SSE2 steps; any other frame as
// rgbToPlanarYuv converts it.
int32_t rgbToPlanarYuvInSteps(const FrameDesc* s, FrameDesc* d, ChromaMode mode,
                              int32_t bitsPerPixel, const CoefSet& set) {
    // The overlap test and the step loop both read the chroma planes, so they must be filled in
    // before either.
    completePlanes(d);
    const bool is420 = mode == kChroma420;
    const int64_t w = d->width, h = d->height, n = bitsPerPixel / 8;
    const ptrdiff_t chromaPitch = chromaPitchForMode(*d, mode);
    const int64_t chromaLines = is420 ? h / 2 : h, chromaBytes = is420 ? w / 2 : w / 4;
    // A step of eight pixels is four 4:2:0 blocks or two 4:1:1 blocks. With an odd height, the
    // last 4:2:0 pass would read and write a line y + 1 outside the frame.
    const bool whole = w % 8 == 0 && (!is420 || h % 2 == 0);
    // A step loads all its pixels before it stores any, while rgbToPlanarYuv stores each luma
    // sample before it reads the next pixel. With overlapping planes the two would give different
    // samples, so such frames take the scalar road.
    if (!whole || !equalSizePathsEnabled() ||
        !destinationsApart({{d->plane0, d->pitch, h, w},
                            {d->plane1, chromaPitch, chromaLines, chromaBytes},
                            {d->plane2, chromaPitch, chromaLines, chromaBytes}},
                           {{s->plane0, s->pitch, h, n * w}}))
        return rgbToPlanarYuv(s, d, mode, bitsPerPixel, set);
    const int32_t steps = d->width / 8, bytes = bitsPerPixel / 8;
    for (int32_t y = 0; y < d->height; y += is420 ? 2 : 1) {
        const uint8_t* in = lineAt(s->plane0, s->pitch, y);
        uint8_t* luma = lineAt(d->plane0, d->pitch, y);
        const ptrdiff_t c = static_cast<ptrdiff_t>(is420 ? y / 2 : y) * chromaPitch;
        if (is420)
            rgbToPlanar420StepsSse2(set, in, lineAt(s->plane0, s->pitch, y + 1), bytes, luma,
                                    lineAt(d->plane0, d->pitch, y + 1), d->plane1 + c,
                                    d->plane2 + c, steps);
        else
            rgbToPlanar411StepsSse2(set, in, bytes, luma, d->plane1 + c, d->plane2 + c, steps);
    }
    return 0;
}

// The frames are checked and the coefficients prepared first, then the engine is tried for equal
// sizes, and only its refusal (a negative result) or a size difference leads to the
// double-precision road.
int32_t rgbToPlanar(FrameDesc* s, FrameDesc* d, ChromaMode mode, int32_t bitsPerPixel) {
    CoefSet set;
    if (const int32_t r = prepareColourConversion(d, *s, *d, &set); r != 0) return r;
    if (sameSize(s, d)) {
        const int32_t r = rgbToYuvViaEngine(s, d);
        // What the engine converted is returned as it is; the lifting of zero samples below
        // applies to this converter's own road only.
        if (r >= 0) return r;
    }
    // A larger source is read at the destination's coordinates, a smaller
    // one could not be.
    if (!sourceCovers(*s, *d)) return E_NOTIMPL;
    // The stepped form describes the source with the destination's width and height in its overlap
    // test, so it is used for equal sizes only.
    const int32_t r = sameSize(s, d) ? rgbToPlanarYuvInSteps(s, d, mode, bitsPerPixel, set)
                                     : rgbToPlanarYuv(s, d, mode, bitsPerPixel, set);
    // 32-bit sources keep their converted samples off 0.
    if (bitsPerPixel == 32 && r >= 0) liftZeroSamples(d);
    return r;
}

ChromaMode modeOfCode(int32_t code) { return code == 9 ? kChroma411 : kChroma420; }

}  // namespace

int32_t convBgraToPlanar420(FrameDesc* s, FrameDesc* d) {
    return rgbToPlanar(s, d, kChroma420, 32);
}
int32_t convBgraToPlanar411(FrameDesc* s, FrameDesc* d) {
    return rgbToPlanar(s, d, kChroma411, 32);
}
int32_t convBgr24ToPlanar420(FrameDesc* s, FrameDesc* d) {
    return rgbToPlanar(s, d, kChroma420, 24);
}
int32_t convBgr24ToPlanar411(FrameDesc* s, FrameDesc* d) {
    return rgbToPlanar(s, d, kChroma411, 24);
}
int32_t convBgraToPlanar420Spare(FrameDesc* s, FrameDesc* d) { return convBgraToPlanar420(s, d); }
int32_t convBgr24ToPlanar420Spare(FrameDesc* s, FrameDesc* d) { return convBgr24ToPlanar420(s, d); }
int32_t convBgraToPlanarByCode(FrameDesc* s, FrameDesc* d, int32_t code) {
    return rgbToPlanar(s, d, modeOfCode(code), 32);
}
int32_t convBgr24ToPlanarByCode(FrameDesc* s, FrameDesc* d, int32_t code) {
    return rgbToPlanar(s, d, modeOfCode(code), 24);
}

int32_t convBgraToPlanar422(FrameDesc* s, FrameDesc* d) {
    CoefSet set;
    if (const int32_t r = prepareColourConversion(d, *s, *d, &set); r != 0) return r;
    // Unlike rgbToPlanar, this offers the engine frames of different sizes too. If it declines,
    // the fixed-point road still refuses unequal sizes and widths that are not a multiple of 8,
    // and that E_FAIL becomes the result.
    const int32_t r = rgbToYuvViaEngine(s, d);
    if (r >= 0) return r;
    return rgb32ToPlanar422Mmx(s, d, set);
}

int32_t convBgraToYuy2(FrameDesc* s, FrameDesc* d) {
    // Only the check is needed, without a coefficient set, because nothing here converts pixels
    // itself.
    if (const int32_t r = checkColourFrames(*s, *d); r != 0) return r;
    // No own road: the planar 4:2:2 one would write planes a packed frame
    // does not have.
    return rgbToYuvViaEngine(s, d);
}

int32_t convBgraToPlanar422Alpha(FrameDesc* s, FrameDesc* d) {
    CoefSet set;
    if (const int32_t r = prepareColourConversion(d, *s, *d, &set); r != 0) return r;
    // The colour part is converted through a copy relabelled as plain three-plane, so the caller's
    // descriptor keeps its own layout.
    FrameDesc colour = *d;
    colour.layout = TLX_LAYOUT_PLANAR3;
    int32_t r = rgbToYuvViaEngine(s, &colour);
    if (r < 0) r = rgb32ToPlanar422Mmx(s, &colour, set);
    // Alpha is written only after the colour planes succeeded on one of the two roads.
    if (r < 0) return r;
    // The copy keeps the luma plane's size and pitch, which suit alpha at one byte per pixel; only
    // the start of the plane changes.
    FrameDesc alpha = colour;
    alpha.plane0 = planarAlphaPlane(*d);
    alpha.layout = TLX_LAYOUT_PACKED;
    return extractAlphaPlane(&alpha, s);
}

int32_t convBgraToUyvyAlpha(FrameDesc* s, FrameDesc* d) {
    if (const int32_t r = checkColourFrames(*s, *d); r != 0) return r;
    // The alpha plane the caller named, or where the derivation puts it.
    completePlanes(d);
    // Copied after the planes are completed, so the descriptor and its copy name the same ones.
    FrameDesc colour = *d;
    colour.layout = TLX_LAYOUT_UYVY;
    const int32_t r = rgbToYuvViaEngine(s, &colour);
    // There is no second road for this layout: the engine's refusal is the result, and the alpha
    // plane is left unwritten.
    if (r < 0) return r;
    FrameDesc alpha = *d;
    // Here alpha lies in plane1 and its lines are a chroma pitch apart, whereas
    // convBgraToPlanar422Alpha steps its alpha plane by the luma pitch.
    alpha.plane0 = d->plane1;
    alpha.pitch = chromaPitchOf(*d);
    alpha.layout = TLX_LAYOUT_PACKED;
    return extractAlphaPlane(&alpha, s);
}

}  // namespace tlx
