// The general engine's small codes, shared by the engine, its roads and every
// pixel kernel. Kernels take them as plain int32_t, so these are unscoped
// enums with fixed values; the values are part of the engine's contract.
#pragma once

#include <cstdint>

namespace tlx {

// A picture layout as the engine sees it. Pixel bytes from the lowest address
// are (Cb, Y, Cr, A) for YUV and (B, G, R, A) for RGB unless a name says
// otherwise. 33..39 and 43..99 are never produced.
enum EngineFormat : int32_t {
    kFmtRgb32 = 0,            // full-range levels and clip range, straight alpha
    kFmtYuva32 = 1,           // Cb Y Cr A, BT.601
    kFmtUyvy = 2,             // Cb Y0 Cr Y1, BT.601
    kFmtRgb32Clip = 3,        // full-range levels, narrower clip range
    kFmtRgb32StudioClip = 4,  // neither full-range levels nor clip range
    kFmtRgb32Studio = 5,      // studio-range levels (16..235), full clip range
    kFmtPlanar420 = 6,        // Y, Cb, Cr planes, progressive
    kFmtPlanar422 = 7,
    kFmtPlanar420Interlaced = 8,  // chroma lines alternate between the fields
    kFmtPlanar411 = 9,
    kFmtRgb24 = 10,       // B G R
    kFmtYuy2 = 11,        // Y0 Cb Y1 Cr
    kFmtBlock422 = 12,    // luma plane, 8 Cb then 8 Cr per 16 pixels
    kFmtYuva32Luma = 13,  // Y Cb Cr A, any levels
    kFmtRgb32Premul = 14,
    kFmtYuva32Premul = 15,     // either standard
    kFmtUyvyAlphaPremul = 16,  // Uyvy plus an alpha plane in slot 3
    kFmtUyvyAlpha = 17,
    kFmtUyvyGrey = 18,  // chroma mode 3
    kFmtUyvyAlphaGrey = 19,
    kFmtRgb32PremulUsage2 = 20,  // named by callers only; classification gives 14
    kFmtYuv24 = 21,              // Cb Y Cr
    kFmtUyvyAlphaGreyPremul = 22,
    kFmtYuva32LumaPremul = 23,
    kFmtYuv24Luma = 24,  // Y Cb Cr
    kFmtAlphaOnly = 25,  // one byte per pixel
    kFmtUyvy709 = 26,
    kFmtUyvyAlpha709 = 27,
    kFmtUyvyAlphaPremul709 = 28,
    kFmtUyvyGrey709 = 29,
    kFmtUyvyAlphaGrey709 = 30,
    kFmtYuva32_709 = 31,
    kFmtUyvyAlphaGreyPremul709 = 32,
    kFmtUyvy10 = 40,       // 10-bit Cb Y0 Cr Y1 bit stream, BT.709
    kFmtUyvy10Alpha = 41,  // plus a 10-bit alpha plane, straight
    kFmtUyvy10_601 = 42,
    kFmtUnknown = 100,  // no classification rule matched
};

// The engine's implementation family for one call. Any other value takes the
// SIMD road's twin.
enum ConversionPath : int32_t {
    kPathScalar = 0,
    kPathPlain = 1,
    kPathSimd = 2,  // what every caller inside the library passes
    kPathSseFloat = 3,
    kPathCombined = 5,  // SIMD, then scalar, then per pixel, each when the previous answers 4
    kPathPerPixel = 6,
};

// Result of a conversion through the engine; callers treat any non-zero value
// as a refusal.
enum EngineResult : int32_t {
    kEngineDone = 0,
    kEngineMissingPlane = 1,
    kEngineBadPitch = 2,  // first-plane pitch not a multiple of 4
    kEngineNegativeWidth = 3,
    kEngineUnsupportedPair = 4,  // also a caller transform the SIMD block cannot hold
    kEngineBadSetting = 5,       // alpha mode out of range, or SSE missing
    kEngineBadRawPath = 100,     // raw-pointer entry only
};

// Alpha treatment of Rgb32 (3 or 4) into Yuva32 (1).
enum AlphaMode : int32_t {
    kAlphaKeep = 0,
    kAlphaInvert = 1,             // alpha := 255 - alpha
    kAlphaPremultiply = 2,        // colour x alpha / 255
    kAlphaInvertPremultiply = 3,  // invert, then premultiply by the new alpha
    kAlphaBlendBlack = 4,         // colour -= (128, 16, 128) x (255 - alpha) / 255
    kAlphaBlendWhite = 5,         // colour -= (128, 235, 128) x (255 - alpha) / 255
    kAlphaOpaque = 6,             // alpha := 255
};

constexpr bool isAlphaMode(int32_t mode) { return mode >= kAlphaKeep && mode <= kAlphaOpaque; }

// The conversion a colour matrix performs. Studio RGB is 16..235 per
// component; YCbCr has Y in 16..235 and Cb, Cr in 16..240.
enum MatrixKind : int32_t {
    kMatrixIdentity = 0,
    kMatrixYcbcrToStudioRgb601 = 1,
    kMatrixStudioRgbToYcbcr601 = 2,
    kMatrixFullRgbToYcbcr601 = 3,
    kMatrixYcbcrToFullRgb601 = 4,
    kMatrixYcbcrToStudioRgb709 = 5,
    kMatrixStudioRgbToYcbcr709 = 6,
    kMatrixFullRgbToYcbcr709 = 7,
    kMatrixYcbcrToFullRgb709 = 8,
    kMatrixStudioToFullRgb = 9,
    kMatrixFullToStudioRgb = 10,
    kMatrixYcbcr601To709 = 11,
    kMatrixYcbcr709To601 = 12,
};

constexpr bool isMatrixKind(int32_t kind) {
    return kind >= kMatrixIdentity && kind <= kMatrixYcbcr709To601;
}

}  // namespace tlx
