// Reference arithmetic for the kernel tests, written from the stated rules of
// each conversion and independent of the kernels' own code: the transform,
// the guarded sample reads of each layout, the alpha rules, and the plane
// shapes of each layout.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "support/kernel_harness.h"

namespace tlx::test {

using Px = std::array<uint8_t, 4>;  // c0, c1, c2, A

struct Matrix {
    double m[4][4];
    double o[2][4];
};

Matrix identityMatrix();
// The identity but for rows Cb, Y and Cr over the columns (B, G, R, A): the
// named cases of the kernels into YCbCr.
Matrix rowsMatrix(const double cb[4], const double y[4], const double cr[4]);
// Offsets row 0 `pre` on the three colour inputs, row 1 the bases with their
// rounding halves (128.5, 16.5, 128.5, 0.5).
Matrix withYcbcrOffsets(Matrix mx, double pre);
// BT.601 YCbCr to full-range RGB and back, as the engine's defaults build
// them (multiples of 1/4096, the rounding halves in the output offsets).
Matrix yuvToRgbMatrix();
Matrix rgbToYuvMatrix();
// One of: identity, the two BT.601 matrices, or random coefficients; rows and
// columns 3 and the alpha offsets random, so their (non-)effect is seen.
Matrix pickMatrix(Rng& rng);

// forEachKernelCase with a matrix drawn first for each case: body(case, rng, mx).
template <class Body>
void forEachMatrixCase(Body&& body, int32_t maxWidth = 70, int32_t maxLines = 5) {
    forEachKernelCase(
        [&](const KernelCase& c, Rng& rng) {
            const Matrix mx = pickMatrix(rng);
            body(c, rng, mx);
        },
        maxWidth, maxLines);
}

// Limit to 0..255, truncate toward zero.
uint8_t refByte(double v);
// p = in + o[0]; out_r = ((p2 m[r][2] + p1 m[r][1]) + p0 m[r][0]) + o[1][r];
// alpha = p3 + o[1][3].
Px refTransform(const Px& in, const Matrix& mx);
// The alpha treatments of 32-bit RGB with a clip range (source formats 3 and
// 4): colour bytes limited to 16..235, the transform, then mode 0..6 on the
// unlimited results; any other source is the plain transform.
Px refAlphaMode(const Px& in, int32_t srcFormat, int32_t mode, const Matrix& mx);
uint32_t word(const Px& p);
Px bytesOf(uint32_t w);

// Guarded reads of source images (x, y in pixels; w, l the picture size).
Px rgb32At(const Image& img, int32_t x, int32_t y, int32_t w, int32_t l);  // 0 outside
Px rgb24At(const Image& img, int32_t x, int32_t y, int32_t w, int32_t l);  // 0 outside, A 0
// Packed 4:2:2 pixel as (Cb, Y, Cr); Y 16, Cb Cr 128 outside. yuy2 selects the
// Y0 Cb Y1 Cr order.
Px packedAt(const Image& img, bool yuy2, int32_t x, int32_t y, int32_t w, int32_t l);
void setPackedLuma(Image& img, bool yuy2, int32_t x, int32_t y, uint8_t luma);
void setPackedChroma(Image& img, bool yuy2, int32_t x, int32_t y, uint8_t cb, uint8_t cr);

// Interlaced 4:2:0 chroma line of luma line y; the planes have the 4:2:0
// line count, so a line mapped past them has no chroma (neutral on reading,
// nothing written).
int32_t refInterlacedChromaLine(int32_t y);
// Block422: column of a pair's Cb and Cr in the chroma line, which has as
// many bytes as the luma line; a Cr past it is outside the picture.
int32_t refBlockCb(int32_t x);
int32_t refBlockCr(int32_t x);

// The scalar conversions through the transform, pixel by pixel.
// Planar 4:2:0 (interlaced: each field's own chroma lines) to RGB32: each
// chroma sample over the pixels it covers, neutral where a line maps past
// the chroma planes, alpha input 0.
void refPlanar420ToRgb32(const std::array<Image, 4>& in, Image& out, int32_t w, int32_t l,
                         bool interlaced, const Matrix& mx);
// RGB32 or RGB24 to planar 4:2:0: the luma of every pixel, the chroma of a
// 2x2 block the truncated mean of its four transformed pixels (all-zero RGB
// past the picture).
void refRgbToPlanar420(const Image& in, std::array<Image, 4>& out, int32_t w, int32_t l, bool rgb24,
                       const Matrix& mx);
// RGB32 to interlaced planar 4:2:0: the luma of every pixel; chroma line c
// of field c % 2 the truncated mean of the four transformed pixels of luma
// lines o and o + 2 (o = 4 (c / 2) + c % 2), all-zero RGB past the picture.
void refRgb32ToPlanar420Interlaced(const Image& in, std::array<Image, 4>& out, int32_t w, int32_t l,
                                   const Matrix& mx);
// Packed 4:2:2 to RGB32 (alpha input `fill`) or RGB24: both pixels of a pair
// take the pair's chroma.
void refPackedToRgb(const Image& in, Image& out, int32_t w, int32_t l, bool yuy2, bool rgb24,
                    uint8_t fill, const Matrix& mx);
// RGB32 or RGB24 to packed 4:2:2: a pair's chroma the truncated mean of its
// two transformed pixels, a pair cut by the end of the line completed with
// an all-zero pixel whose luma only kernRgb24ToYuy2 writes (wholeUnits).
void refRgbToPacked(const Image& in, Image& out, int32_t w, int32_t l, bool rgb24, bool yuy2,
                    bool wholeUnits, const Matrix& mx);

// RGB32 or RGB24 to planar 4:2:2 or Block422 (one chroma line per line, Cb
// then Cr per 16 pixels behind slot 1): a pair's chroma the truncated mean
// of its two transformed pixels, a pair cut by the end of the line completed
// with an all-zero pixel.
void refRgbToPlanar422(const Image& in, std::array<Image, 4>& out, int32_t w, int32_t l, bool rgb24,
                       bool block, const Matrix& mx);

// How a conversion between 32-bit RGB and UYVY with an alpha plane treats
// premultiplied colour.
enum class AlphaRule { kStraight, kPremultiply, kUnpremultiply };
// UYVY with alpha (slot 3) to RGB32, every pixel: (Cb, Y, Cr, A) through the
// transform; kPremultiply then scales B, G, R by the result's alpha (biased
// form), kUnpremultiply first divides the samples (Y by its pixel's alpha,
// the pair's chroma by its even pixel's).
void refUyvyAlphaToRgb32(const std::array<Image, 4>& in, Image& out, int32_t w, int32_t l,
                         AlphaRule rule, const Matrix& mx);
// RGB32 to UYVY with alpha: pairs (chroma the truncated mean of the two
// transformed pixels), then an odd last pixel with its own chroma and its
// unit's byte 3 kept; the source alpha bytes to the plane. kPremultiply
// scales Cb, Cr, Y0 by the even pixel's source alpha and Y1 by the odd
// one's; kUnpremultiply first divides each source pixel (rule R).
void refRgb32ToUyvyAlpha(const Image& in, std::array<Image, 4>& out, int32_t w, int32_t l,
                         AlphaRule rule, const Matrix& mx);
// 32-bit YUVA (Cb, Y, Cr, A; Y, Cb, Cr, A when lumaFirst) to UYVY, whole
// pairs only: the even pixel's chroma, both lumas; with an alpha plane
// (slot 3) each pixel's A.
void refYuva32ToUyvy(const Image& in, std::array<Image, 4>& out, int32_t w, int32_t l,
                     bool lumaFirst, bool alphaPlane);

// Layout conversions between packed 4:2:2 (Uyvy, or Yuy2 where `yuy2` says
// so) and planar 4:2:2 or 4:2:0, as the scalar kernels state them; the SIMD
// repackers write the same bytes. Each writes into `out` (the destination
// images as they were) what the conversion writes and leaves every other
// byte.

// Whole pairs only: luma copied, the pair's chroma at column x / 2.
void refPackedToPlanar422(const std::array<Image, 4>& in, std::array<Image, 4>& out, bool yuy2,
                          int32_t w, int32_t l);
// Whole pairs of line pairs: chroma the truncating mean of the two lines'
// (each read with the pair's odd pixel); a line past the picture counts 128.
void refPackedToPlanar420(const std::array<Image, 4>& in, std::array<Image, 4>& out, bool yuy2,
                          int32_t w, int32_t l);
// Each field on its own: chroma line c the mean of luma lines o and o + 2 of
// its field (o = 4 (c / 2) + c % 2).
void refPackedToPlanar420Interlaced(const std::array<Image, 4>& in, std::array<Image, 4>& out,
                                    bool yuy2, int32_t w, int32_t l);
// Pairs while x < w: chroma of line y / 2 repeated over the line pair; a pair
// cut by the end of the line takes 128 and keeps its second luma byte.
void refPlanar420ToPacked(const std::array<Image, 4>& in, std::array<Image, 4>& out, bool yuy2,
                          int32_t w, int32_t l);

// Plane shapes.
PlaneGeometry rgb32Plane(int32_t w, int32_t l);
PlaneGeometry rgb24Plane(int32_t w, int32_t l);
PlaneGeometry packed422Plane(int32_t w, int32_t l);
PlaneGeometry bytePlane(int32_t w, int32_t l);
PlaneGeometry chroma420Plane(int32_t w, int32_t l);  // (w + 1) / 2 x (l + 1) / 2
PlaneGeometry chroma422Plane(int32_t w, int32_t l);  // (w + 1) / 2 x l
PlaneGeometry chroma411Plane(int32_t w, int32_t l);  // (w + 3) / 4 x l

// Alpha rules, from their statements.
int32_t refRoundHalfAway(double v);
uint8_t refPremulYuv(int32_t c, int32_t base, int32_t a);    // b + R((c - b) a k)
uint8_t refUnpremulYuv(int32_t c, int32_t base, int32_t a);  // rule U / form X
uint8_t refUnpremulRgb(int32_t c, int32_t a);                // rule R / form E
uint8_t refPremulRgbBiased(int32_t c, int32_t a);            // (c a + 128) / 255
uint8_t refPremulRgbNearest(int32_t c, int32_t a);           // nearest integer to c a / 255
// The table forms of un-premultiplying: the reciprocal table
// T[a] = round(66846720 / a), 64-bit products, results limited to their
// ranges; the YUV rule rounds toward minus infinity.
uint8_t refUnpremulRgbTable(int32_t c, int32_t a);
uint8_t refUnpremulYuvTable(int32_t c, int32_t base, int32_t a);

// Single-buffer layouts with the pitch equal to the width: offsets of the
// chroma planes, their pitch and the buffer's size.
struct FlatShape {
    int32_t cb, cr, chromaPitch;
    int32_t bytes;
};
FlatShape flat420(int32_t w, int32_t l);
FlatShape flat422(int32_t w, int32_t l);
FlatShape flat411(int32_t w, int32_t l);

using PlanarCall = std::function<void(uint8_t* const planes[4], const int32_t pitches[4])>;
using FlatCall = std::function<void(uint8_t* base, int32_t pitch)>;

// Runs the planar form on a copy of a random buffer, with its planes laid end
// to end, and the flat form on the guarded buffer: both must leave the same
// bytes.
void expectFlatEqualsPlanar(Rng& rng, int32_t w, int32_t l, const FlatShape& shape,
                            const PlanarCall& planar, const FlatCall& flat);

constexpr int32_t kLuma = 16;
constexpr int32_t kChroma = 128;

}  // namespace tlx::test
