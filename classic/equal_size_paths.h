// The equal-size paths of the classic converters between planar YUV and
// RGB. Where source and destination have one size, the converters read
// their samples contiguously, at the indices their resamplers would compute,
// and convert 8 or 16 pixels per step in SSE2 registers with the arithmetic
// of the roads they stand in for, so every byte is the same.
//
// The paths are taken on the x86-64 build only, where SSE2 is part of the
// architecture and so asks for no processor class of its own; the 32-bit
// build compiles them (so both builds check them) and keeps its MMX roads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "colour/coef_set.h"

namespace tlx {

// False on the 32-bit build, and while a test has switched the paths off.
bool equalSizePathsEnabled();

// Test seam, never exported: switched off, every converter takes the road it
// takes for other sizes (the resamplers, the frame-sized Yuy2 scratch, the
// MMX loops), the reference the paths are compared with.
void setEqualSizePathsEnabledForTests(bool enabled);

// One plane as the bytes it spans: `lines` lines of `rowBytes` bytes,
// `pitch` apart from origin.
struct PlaneBytes {
    const uint8_t* origin;
    ptrdiff_t pitch;
    int64_t lines;
    int64_t rowBytes;
};

// The paths read and write in other steps and orders than the roads they
// stand in for; those orders agree only while no destination line overlaps
// another one or a source plane.
bool destinationApart(const PlaneBytes& destination, std::initializer_list<PlaneBytes> sources);
// The same for destinations of several planes, none overlapping another.
bool destinationsApart(std::initializer_list<PlaneBytes> destinations,
                       std::initializer_list<PlaneBytes> sources);

// The units of each line (pixels, pairs) an equal-size path takes: `units`
// rounded down to a multiple of `step`, or 0 where the paths are off or the
// destination overlaps itself or a source.
ptrdiff_t equalSizeSteps(ptrdiff_t units, ptrdiff_t step, const PlaneBytes& destination,
                         std::initializer_list<PlaneBytes> sources);

// One line of planar 4:2:2 in the integer form (luma word 5): `pixels` (a
// multiple of 8) pixels as B, G, R and the alpha plane's byte, or 0 where
// alpha is null.
void planar422LineToBgraSse2(const CoefSet& set, const uint8_t* y, const uint8_t* cb,
                             const uint8_t* cr, const uint8_t* alpha, uint8_t* out, int32_t pixels);

// The five-bit form's luma product floor((Y - 16) * 128 * L / 65536) as one
// unsigned multiply, floor((256 Y + low) * factor / 65536) + offset - 16, and
// its chroma words centred by flipping their sign bit, where fiveBitShortcutOf
// has tried all 256 luma bytes and bounded the green sums for the set at hand.
// Made once per frame: the proof takes longer than a line.
struct FiveBitShortcut {
    bool exact;  // false: the products as the MMX loops make them
    uint8_t low;
    uint16_t factor;
    int16_t offset;  // added, wrapping, to each chroma term
};
FiveBitShortcut fiveBitShortcutOf(const CoefSet& set);

// Two lines of planar 4:2:0 sharing one chroma line, in the five-bit form:
// `groups` steps of four pixels each, A = 0; chroma columns past
// lastChromaColumn are held at it, as the resampler holds them. The bytes
// are the same with and without the shortcut.
void planar420PairToBgraSse2(const CoefSet& set, const FiveBitShortcut& shortcut,
                             const uint8_t* upper, const uint8_t* lower, const uint8_t* cb,
                             const uint8_t* cr, uint8_t* outUpper, uint8_t* outLower,
                             int32_t groups, int64_t lastChromaColumn);

// One line of planar 4:1:1 in the five-bit form: `groups` steps of four
// pixels, each pixel's luma the truncated mean of its column and the next
// (held at lastColumn), each step's chroma its one sample (held at
// lastChromaColumn), A = 0.
void planar411LineToBgraSse2(const CoefSet& set, const uint8_t* luma, const uint8_t* cb,
                             const uint8_t* cr, uint8_t* out, int32_t groups, int64_t lastColumn,
                             int64_t lastChromaColumn);

// One Yuy2 row in the integer form (luma word 0) into `pixels` Rgb565 words
// or Bgr24 pixels. The row must be readable for `pixels` rounded up to 16.
void yuy2RowToRgb565Sse2(const CoefSet& set, const uint8_t* yuy2, uint8_t* out, int32_t pixels);
void yuy2RowToBgr24Sse2(const CoefSet& set, const uint8_t* yuy2, uint8_t* out, int32_t pixels);

// `steps` steps of 16 pixels of one line, or of two lines sharing their
// chroma, straight from planar samples with the Yuy2 rows' arithmetic: luma
// raised to at least 16, pixel pair k taking chroma sample k (k / 2 for
// 4:1:1, `quarter`).
void planarLinesToRgb565Sse2(const CoefSet& set, const uint8_t* const luma[2],
                             uint8_t* const out[2], int32_t lines, const uint8_t* cb,
                             const uint8_t* cr, bool quarter, int32_t steps);
void planarLinesToBgr24Sse2(const CoefSet& set, const uint8_t* const luma[2], uint8_t* const out[2],
                            int32_t lines, const uint8_t* cb, const uint8_t* cr, bool quarter,
                            int32_t steps);

// One line of Bgra32 to planar 4:2:2 in 16-bit fixed point (the MMX loop's
// words and sums): `pixels` (a multiple of 8) luma bytes, pixels / 2 Cb and
// Cr bytes.
void rgb32ToPlanar422LineSse2(const CoefSet& set, const uint8_t* in, uint8_t* y, uint8_t* cb,
                              uint8_t* cr, int32_t pixels);

// The double form of the RGB to planar converters on whole blocks, `steps`
// steps of eight pixels: 4:2:0 from two lines into their two luma lines and
// one chroma line, 4:1:1 from one line; bytesPerPixel 3 (B, G, R) or 4.
void rgbToPlanar420StepsSse2(const CoefSet& set, const uint8_t* upper, const uint8_t* lower,
                             int32_t bytesPerPixel, uint8_t* yUpper, uint8_t* yLower, uint8_t* cb,
                             uint8_t* cr, int32_t steps);
void rgbToPlanar411StepsSse2(const CoefSet& set, const uint8_t* in, int32_t bytesPerPixel,
                             uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t steps);

// The first `pixels` rounded down to 16 pixels of a line: Bgra32 to Bgr24
// (the fourth byte dropped), Bgr24 to Bgra32 (a fourth byte of 255 added).
void bgraLineToBgr24Sse2(const uint8_t* in, uint8_t* out, int32_t pixels);
void bgr24LineToBgraSse2(const uint8_t* in, uint8_t* out, int32_t pixels);

// Packed Yuva from the first `pixels` rounded down to 16 pixels of a line:
// luma and chroma lines of one sample per pixel, or (FromPairs) chroma
// sample k for pixels 2k and 2k+1; every alpha byte `alpha`.
void yuvaLineSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t alpha,
                  uint8_t* out, ptrdiff_t pixels);
void yuvaLineFromPairsSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t alpha,
                           uint8_t* out, ptrdiff_t pixels);

// A chroma line's interpolated samples m = from, from + 1, ... in steps of
// 8 while a step ends by `to`, reading c[m - 1] .. c[m + 2]: out[2m] = c[m]
// and out[2m + 1] the half-position value (4:2:2), or out[4m] = c[m] and
// out[4m + 1..3] the quarter, half and three-quarter values (4:1:1). The
// first m no step took.
ptrdiff_t expand422StepsSse2(const uint8_t* c, uint8_t* out, ptrdiff_t from, ptrdiff_t to);
ptrdiff_t expand411StepsSse2(const uint8_t* c, uint8_t* out, ptrdiff_t from, ptrdiff_t to);
// The same samples expanded in registers and written with luma (pixel 2m or
// 4m on) as packed Yuva straight into `out`, every alpha byte `alpha`; where
// from..to spans a step but not a whole number of them, a last step ends at
// `to` (writing some pixels again, with the same bytes), and `to` is the
// first m not taken. The 4:2:2 one reads up to c[to + 2].
ptrdiff_t yuvaFrom422StepsSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               uint8_t alpha, uint8_t* out, ptrdiff_t from, ptrdiff_t to);
ptrdiff_t yuvaFrom411StepsSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               uint8_t alpha, uint8_t* out, ptrdiff_t from, ptrdiff_t to);

// The first `pairs` rounded down to 4 pairs of a Yuy2 (or Uyvy) line as two
// Yuva pixels each, the pair's chroma in both, every alpha byte `alpha`.
void packedLineToYuvaSse2(const uint8_t* in, uint8_t* out, uint8_t alpha, ptrdiff_t pairs,
                          bool uyvy);

// The first `pairs` rounded down to 8 pixel pairs of a line as packed 4:2:2
// (Yuy2, or Uyvy): luma 2k and 2k + 1 with chroma k, or (quarter) k / 2.
void packLineSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                  ptrdiff_t pairs, bool uyvy, bool quarter);

// Every 0 of `count` bytes raised to 1.
void liftZeroBytesSse2(uint8_t* bytes, int64_t count);

// `steps` x 8 Yuy2 pairs of one line: luma raised to at least 16, chroma
// sample k (or k / 2 for 4:1:1, `quarter`) for pair k.
void planarLineToYuy2Sse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                          ptrdiff_t steps, bool quarter);

// The chroma relayout lines, on the first `samples` (`spans`) rounded down to
// a whole step: out[i] = (in[2i] + in[2i + 1]) >> 1 (steps of 16 outputs);
// out[i] = (top[i] + bottom[i]) >> 1 (16); out[2i] = out[2i + 1] = (top[i] +
// bottom[i] + 1) >> 1 (16 inputs); Block422 spans of 16 bytes, 8 Cb then 8
// Cr samples, or (doubled) 4 of each written twice (steps of 2 spans, or 4
// doubled). A `second` line, where not null, gets the same bytes as `out`
// (not for doubled spans).
void halvePairsSse2(const uint8_t* in, uint8_t* out, uint8_t* second, ptrdiff_t samples);
void truncatingMeanLinesSse2(const uint8_t* top, const uint8_t* bottom, uint8_t* out,
                             ptrdiff_t samples);
void roundingMeanLinesDoubledSse2(const uint8_t* top, const uint8_t* bottom, uint8_t* out,
                                  ptrdiff_t samples);
void blockSpansSse2(const uint8_t* cb, const uint8_t* cr, uint8_t* out, uint8_t* second,
                    ptrdiff_t spans, bool doubled);

// Packed Y, Cb, Cr, A into packed 4:2:2 (Yuy2, or Uyvy) on the first
// `pairs` rounded down to 8 pixel pairs of a line: both lumas, the pair's
// chroma the rounding mean of its two samples, alpha dropped.
void yuvaLineToPackedSse2(const uint8_t* in, uint8_t* out, ptrdiff_t pairs, bool uyvy);
// The same pairs into planar 4:2:2: both lumas to `y`, the chroma means to
// `cb` and `cr`.
void yuvaLineToPlanar422Sse2(const uint8_t* in, uint8_t* y, uint8_t* cb, uint8_t* cr,
                             ptrdiff_t pairs);

}  // namespace tlx
