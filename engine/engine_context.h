// The general engine's state for one conversion, built on the caller's stack
// and used for one call. EngineContext::convert gathers both views into it,
// classifies both pictures and hands it to the road its path names; every
// road reads it and answers an EngineResult (engine/engine_format.h).
#pragma once

#include <cstdint>

#include "engine/engine_format.h"
#include "tlxconv_picture.h"

namespace tlx {

// The road both callers inside the library take: the SIMD kernels
// (ConversionPath 2).
inline constexpr int32_t kLibraryConversionPath = kPathSimd;

class EngineContext {
public:
    // Identity matrix, zero offsets, alpha fill 255, every plane slot, pitch
    // and premultiplied copy cleared.
    EngineContext();

    // Converts src into dst on the road of `path` (ConversionPath), with the
    // caller's matrix and offsets where given (null: the pair's defaults).
    // Reads both views and their pictures, writes only the destination's
    // pixels and this context.
    int32_t convert(const PictureView* src, const PictureView* dst, int32_t path,
                    const double matrix[4][4], const double offsets[2][4]);

    // For callers without pictures: plane 0 of each side, the size, the first
    // pitches and the two EngineFormat codes as given (no classification),
    // the caller's matrix and offsets where given; a planar side of a pair
    // that the road converts with a single-buffer kernel holds its planes
    // back to back in that one buffer (pitch = width). Runs the scalar,
    // plain or SIMD road or the floating-point road (paths 0 to 3), whose
    // result it answers; 100 for any other path. Slots 1 to 3 and the
    // settings keep what the context holds.
    int32_t convertRaw(const uint8_t* srcPlane, uint8_t* dstPlane, int32_t width, int32_t lines,
                       int32_t srcPitch, int32_t dstPitch, int32_t srcFormat, int32_t dstFormat,
                       int32_t path, const double matrix[4][4], const double offsets[2][4]);

    // Multiplies the colour of a picture with straight alpha by its alpha,
    // in place, and marks the picture premultiplied: 32-bit RGBA, or UYVY
    // with an alpha plane, 8-bit samples, the view covering the whole
    // picture (else 4, nothing changed); 1 without a plane origin. Path 0 or
    // 1 takes the scalar kernels, any other the SIMD kernels of this
    // processor class (4 when the one chosen has not landed). Reads only
    // disableMmxExt of this context.
    int32_t premultiplyInPlace(const PictureView* view, int32_t path);

    // One road on a context whose fields are already filled.
    int32_t convertSimd();
    int32_t convertScalar();
    int32_t convertPlain();
    int32_t convertPerPixel();

    void setAlphaFill(uint8_t value) { alphaFill = value; }
    void setAlphaMode(int32_t mode) { alphaMode = mode; }  // roads test the range
    void setDisableMmxExt(uint8_t value) { disableMmxExt = value; }
    void getMatrix(double out[4][4]) const;
    void getOffsets(double out[2][4]) const;

    // Slot i is plane i of the picture as the view sees it; slot 3 is the
    // extra (alpha) plane of the four-plane layouts.
    uint8_t* srcPlanes[4];
    uint8_t* dstPlanes[4];
    int32_t width;
    int32_t lines;
    // Signed line-to-line distances as the views step (negative bottom-up,
    // doubled for a field).
    int32_t srcPitches[4];
    int32_t dstPitches[4];
    int32_t srcFormat;  // EngineFormat
    int32_t dstFormat;
    int32_t srcPremultiplied;
    int32_t dstPremultiplied;
    int32_t path;       // ConversionPath
    int32_t alphaMode;  // AlphaMode of the Rgb32 (3 or 4) into Yuva32 conversions
    // Components in the order Cb or B, Y or G, Cr or R, A; offsets row 0 is
    // added before the product, row 1 after it, in 8-bit sample units.
    double matrix[4][4];
    double offsets[2][4];
    uint8_t singleBuffer;  // each side's planes back to back in slot 0's buffer
    uint8_t hasUserMatrix;
    uint8_t hasUserOffsets;
    // Switches the integer-SSE and SSE loops off; the SSE2 choices stay.
    uint8_t disableMmxExt;
    uint8_t alphaFill;

private:
    // The caller's matrix and offsets where given, and the flags that say so.
    void takeCallerTransform(const double userMatrix[4][4], const double userOffsets[2][4]);
};

// The way back for a premultiplied picture of the same layouts, marking it
// straight; no context takes part.
int32_t unpremultiplyInPlace(const PictureView* view, int32_t path);

}  // namespace tlx
