// Every classic converter of the converter table. One family per source
// file; each converter completes or changes both descriptors in place as its
// own rules say and returns a result code.
#pragma once

#include <cstdint>

#include "tlxconv.h"

namespace tlx {

using ConverterFn = int32_t (*)(FrameDesc* source, FrameDesc* destination);

// The default of every table cell: E_NOTIMPL, arguments untouched.
int32_t notImplementedConverter(FrameDesc* source, FrameDesc* destination);

// Planar and packed 4:2:x re-layout (relayout_converters.cpp).
int32_t copyPlanar420(FrameDesc* source, FrameDesc* destination);
// The signature has to match ConverterFn exactly, since a table cell stores just the function's
// address. A converter may change both descriptors, so a caller that needs them as they were must
// keep its own copy.
int32_t convPlanar420ToYuy2(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar420ToUyvy(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar420TwinToYuy2(FrameDesc* source, FrameDesc* destination);
// Fits the same cell as convPlanar420ToYuy2, their signatures being equal. Class 2 departs from
// class 1 just where deriveQuality2Table replaces a cell; quality 7500 still gives class 1, 7501
// gives class 2.
int32_t convPlanar420ToYuy2Hq(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar420ToUyvyHq(FrameDesc* source, FrameDesc* destination);
int32_t convPackedToPlanarViaEngine(FrameDesc* source, FrameDesc* destination);
int32_t convYuy2ToYuy2(FrameDesc* source, FrameDesc* destination);
// Yuy2 stores Y0 Cb Y1 Cr and Uyvy Cb Y0 Cr Y1, so exchanging the two bytes of each 16-bit word
// converts in either direction.
int32_t swapYuy2Uyvy(FrameDesc* source, FrameDesc* destination);
int32_t dropAlphaPlane(FrameDesc* source, FrameDesc* destination);
int32_t convUyvyAlphaToBgra(FrameDesc* source, FrameDesc* destination);
int32_t convUyvyAlphaToPlanar422Alpha(FrameDesc* source, FrameDesc* destination);

// YUV layout converters (yuv_layout_converters.cpp).
int32_t convPlanar420ToPlanar411(FrameDesc* source, FrameDesc* destination);
// With pitch 720 and height 480 each chroma plane grows from 360 x 240 to 360 x 480 bytes, so one
// source chroma line has to supply two destination lines.
int32_t convPlanar420ToPlanar422(FrameDesc* source, FrameDesc* destination);
// Block422 chroma lies in 16-byte spans, 8 Cb samples and then 8 Cr, so its chroma pitch equals
// the luma pitch, twice that of a planar 4:2:2 plane.
int32_t convPlanar420ToBlock422(FrameDesc* source, FrameDesc* destination);
// The FormatIndex values that select a cell are not passed on, so a converter can learn its source
// layout from the descriptors alone.
int32_t convToPlanar422Alpha(FrameDesc* source, FrameDesc* destination);
// Chroma changes in both directions: at pitch 720 and height 480 a plane goes from 180 x 480 to
// 360 x 240 bytes.
int32_t convPlanar411ToPlanar420(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar411ToPlanar422(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar411ToYuy2(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar411ToUyvy(FrameDesc* source, FrameDesc* destination);
// MMX registers alias the x87 stack, so MMX code must execute emms before any x87 floating-point
// code runs.
int32_t convPlanar411ToYuy2Mmx(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar411ToUyvyMmx(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar411ToYuy2Scalar(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar411ToBlock422(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar411ToYuy2Hq(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar411ToUyvyHq(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar422ToPlanar420(FrameDesc* source, FrameDesc* destination);
// halvePairsSse2 truncates when it halves chroma columns: 10 and 13 give 11, not 12. Scalar code
// finishing such a line must truncate too, or the bytes would differ where the SSE2 steps end.
int32_t convPlanar422ToPlanar411(FrameDesc* source, FrameDesc* destination);
int32_t copyPlanar422(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar422ToYuy2(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar422ToUyvy(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar422ToBlock422(FrameDesc* source, FrameDesc* destination);
int32_t convToUyvyAlpha(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar422AlphaToPlanar422(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar422AlphaToUyvy(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar422AlphaToUyvyAlpha(FrameDesc* source, FrameDesc* destination);
int32_t convYuv444ToPlanar420(FrameDesc* source, FrameDesc* destination);
int32_t convYuv444ToPlanar422(FrameDesc* source, FrameDesc* destination);
int32_t convYuv444ToYuy2(FrameDesc* source, FrameDesc* destination);
int32_t convYuv444ToUyvy(FrameDesc* source, FrameDesc* destination);

// Converters to packed YUVA (yuva_converters.cpp).
int32_t convPlanar420ToYuva(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar420ToYuvaHq(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar411ToYuva(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar422ToYuva(FrameDesc* source, FrameDesc* destination);
// A Yuy2 pair of 4 bytes becomes two Yuva pixels of 4 bytes each, both with the pair's chroma, so
// the output line is twice as long as the input.
int32_t convYuy2ToYuva(FrameDesc* source, FrameDesc* destination);
int32_t convUyvyToYuva(FrameDesc* source, FrameDesc* destination);

// Planar YUV to BGRA (yuv_to_bgra_converters.cpp).
int32_t convPlanar420ToBgra(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar420TwinToBgra(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar420ToBgraHq(FrameDesc* source, FrameDesc* destination);
// The five-bit line helpers for 4:2:0 and 4:1:1 write A = 0, while bgr24LineToBgraSse2 writes 255,
// so the fourth byte depends on the road and cannot be read as opacity.
int32_t convPlanar411ToBgra(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar422ToBgra(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar422AlphaToBgra(FrameDesc* source, FrameDesc* destination);

// RGB to RGB (rgb_to_rgb_converters.cpp).
int32_t convBgraToBgra(FrameDesc* source, FrameDesc* destination);
// Alpha does not survive a round trip through Bgr24: a pixel with alpha 128 loses it here and gets
// 255 on the way back.
int32_t convBgraToBgr24(FrameDesc* source, FrameDesc* destination);
int32_t convBgr24ToBgra(FrameDesc* source, FrameDesc* destination);
int32_t convBgr24ToBgr24(FrameDesc* source, FrameDesc* destination);

// RGB to YUV (rgb_to_yuv_converters.cpp).
int32_t convBgraToPlanar420(FrameDesc* source, FrameDesc* destination);
// In rgbToPlanar411StepsSse2 a step of eight pixels yields eight luma bytes but two Cb and two Cr,
// one chroma sample for four pixels.
int32_t convBgraToPlanar411(FrameDesc* source, FrameDesc* destination);
// The SSE2 line helper for 4:2:2 works in 16-bit fixed point, those for 4:2:0 and 4:1:1 in double,
// so one colour may round differently between these destinations.
int32_t convBgraToPlanar422(FrameDesc* source, FrameDesc* destination);
int32_t convBgraToYuy2(FrameDesc* source, FrameDesc* destination);
int32_t convBgraToPlanar422Alpha(FrameDesc* source, FrameDesc* destination);
int32_t convBgraToUyvyAlpha(FrameDesc* source, FrameDesc* destination);
int32_t convBgr24ToPlanar420(FrameDesc* source, FrameDesc* destination);
int32_t convBgr24ToPlanar411(FrameDesc* source, FrameDesc* destination);

// Planar YUV to 16-bit and 24-bit RGB (yuv_to_rgb16_24_converters.cpp).
int32_t convPlanar420ToBgr24(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar420TwinToBgr24(FrameDesc* source, FrameDesc* destination);
// yuy2RowToRgb565Sse2 reads whole groups of 16 pixels: a 20-pixel row must be readable for 32
// pixels, that is 64 bytes of Yuy2.
int32_t convPlanar420ToRgb565(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar411ToBgr24(FrameDesc* source, FrameDesc* destination);
// For 4:1:1 the line helper gives pixel pair k chroma sample k / 2, so pixels 0 to 3 share sample
// 0.
int32_t convPlanar411ToRgb565(FrameDesc* source, FrameDesc* destination);
int32_t convPlanar422ToBgr24(FrameDesc* source, FrameDesc* destination);

// The engine-backed converters (yuvToRgbViaEngine, rgbToYuvViaEngine) are
// declared in classic/engine_bridge.h.

}  // namespace tlx
