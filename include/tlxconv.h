/*
 * tlxconv: video frame conversion between pixel formats and colour spaces.
 *
 * The flat C interface of libtlxconv.so. Every function returns a 32-bit
 * result code: 0 or positive is success, negative is failure. Descriptors
 * handed in are completed or changed in place (missing pitches and plane
 * pointers are written back). Frames always belong to the caller.
 */
#ifndef TLXCONV_H
#define TLXCONV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TLX_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define TLX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TLX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Result codes. */
#ifndef E_NOTIMPL
#define E_NOTIMPL ((int32_t)-2147467263) /* 0x80004001 no converter, unsupported sizes */
#endif
#ifndef E_POINTER
#define E_POINTER ((int32_t)-2147467261) /* 0x80004003 a null pointer argument */
#endif
#ifndef E_FAIL
#define E_FAIL ((int32_t)-2147467259) /* 0x80004005 storage, memory, scaler or engine failure */
#endif
#define S_CROP_EMPTY ((int32_t)0x22008001)       /* crop leaves nothing / format not croppable */
#define S_CROP_WHOLE_FRAME ((int32_t)0x22008003) /* crop is the whole frame (never returned) */
#define E_UNSUPPORTED_PICTURE ((int32_t)-1577025529) /* 0xA2008007 frame and picture do not map */

/* ColourSpace codes (FrameDesc::colourSpace). */
enum {
    TLX_CS_YUV420 = 5, /* chroma halved both ways */
    TLX_CS_YUV411 = 6, /* chroma a quarter of the width, full height */
    TLX_CS_YUV422 = 7, /* packed or planar by the layout */
    TLX_CS_RGB24 = 8,  /* bytes B, G, R */
    TLX_CS_RGB555 = 9,
    TLX_CS_RGB565 = 10,
    TLX_CS_RGB32 = 11, /* bytes B, G, R, A */
    TLX_CS_YUV444 = 12,
    TLX_CS_BLOCK420 = 13, /* block-chroma variants: luma plane + one chroma plane */
    TLX_CS_BLOCK411 = 14,
    TLX_CS_BLOCK422 = 15, /* per 16 pixels: 8 Cb bytes then 8 Cr bytes */
    TLX_CS_BLOCK444 = 16,
    TLX_CS_YUVA444 = 17,     /* packed 32 bits, bytes Y, Cb, Cr, A */
    TLX_CS_SCALER_PLANE = 18 /* one 8-bit plane for the image scaler */
};

/* FrameLayout codes (FrameDesc::layout). */
enum {
    TLX_LAYOUT_UYVY_ALPHA = -2, /* packed Cb Y0 Cr Y1 + 8-bit alpha plane in plane1 */
    TLX_LAYOUT_UYVY = -1,       /* packed Cb Y0 Cr Y1 */
    TLX_LAYOUT_NONE = 0,
    TLX_LAYOUT_PACKED = 1,      /* one packed plane (4:2:2 as Y0 Cb Y1 Cr) */
    TLX_LAYOUT_PLANAR = 2,      /* three planes Y, Cb, Cr */
    TLX_LAYOUT_PLANAR3 = 3,     /* three planes Y, Cb, Cr */
    TLX_LAYOUT_PLANAR_ALPHA = 4 /* three planes + alpha plane at plane0 + 2 x height x pitch */
};

/* FrameFieldOrder codes (FrameDesc::fieldOrder). */
enum {
    TLX_FIELDS_PROGRESSIVE = 0,
    TLX_FIELDS_INTERLACED = 1, /* no stated order */
    TLX_FIELDS_TOP_FIRST = 2,  /* fields' lines interleaved */
    TLX_FIELDS_BOTTOM_FIRST = 3,
    TLX_FIELDS_SEPARATE = 4, /* second field stored after the first */
    TLX_FIELDS_SEPARATE_TOP_FIRST = 5,
    TLX_FIELDS_SEPARATE_BOTTOM_FIRST = 6
};

/* CoefSelector values for TlxSwitchCSCoef. */
enum {
    TLX_COEF_BT601 = 0,        /* BT.601 studio range (default) */
    TLX_COEF_BT601_SCALED = 1, /* BT.601 scaled by 8/7 */
    TLX_COEF_BT709 = 2         /* BT.709 */
};

/*
 * One video frame in caller memory. On 32-bit x86 this is nine 32-bit
 * fields, 36 bytes. On x86-64 the same fields in the same order with natural
 * alignment: width, height, pitch at 0, 4, 8; plane0..2 at 16, 24, 32;
 * colourSpace, layout, fieldOrder at 40, 44, 48; 56 bytes in all.
 *
 * pitch: bytes per line of plane0; 0 = not given (TlxFrameSize, TlxFillFrame
 * and TlxCropFrame write the default); negative = lines stored bottom-up, every
 * plane pointer addressing the frame's top line.
 * plane1/plane2: 0 = derive. In a destination without a third plane the low
 * byte of plane2 is the constant alpha value to write.
 */
typedef struct FrameDesc {
    int32_t width;
    int32_t height;
    int32_t pitch;
    uint8_t* plane0;
    uint8_t* plane1;
    uint8_t* plane2;
    int32_t colourSpace;
    int32_t layout;
    int32_t fieldOrder;
} FrameDesc;

#if defined(__i386__)
TLX_STATIC_ASSERT(sizeof(FrameDesc) == 36, "FrameDesc is nine 32-bit fields on 32-bit x86");
#elif defined(__x86_64__)
TLX_STATIC_ASSERT(sizeof(FrameDesc) == 56, "FrameDesc layout on x86-64");
#endif

struct PictureView; /* declared in tlxconv_picture.h */

/* Converts one frame into another; quality 0..10000 picks the quality class. */
TLX_API int32_t TlxConvert(FrameDesc* source, FrameDesc* destination, int32_t quality);

/* Converts one picture view into another, with an optional 4x4 colour matrix
 * and 2x4 offsets (null for the pair's default). */
TLX_API int32_t TlxConvertRvo(const struct PictureView* source,
                              const struct PictureView* destination, const double matrix[4][4],
                              const double offsets[2][4], int32_t quality);

/* Completes the pitch and reports the frame's size in bytes (size may be null). */
TLX_API int32_t TlxFrameSize(FrameDesc* frame, uint32_t* size);

/* Fills a frame with one colour: c1, c2, c3 are R, G, B or Cr, Y, Cb. */
TLX_API int32_t TlxFillFrame(FrameDesc* frame, int32_t c1, int32_t c2, int32_t c3);

/* Crops a frame in place to an aligned rectangle. */
TLX_API int32_t TlxCropFrame(FrameDesc* frame, int32_t x, int32_t y, int32_t w, int32_t h);

/* Sets the calling thread's colour coefficients (TLX_COEF_...). */
TLX_API int32_t TlxSwitchCSCoef(int32_t selector);

/* Convert one colour triple in place with the calling thread's coefficients. */
TLX_API int32_t Tlx_RGB_YUV(uint8_t* a, uint8_t* b, uint8_t* c);
TLX_API int32_t Tlx_YUV_RGB(uint8_t* a, uint8_t* b, uint8_t* c);

/* The calling thread's coefficients as a 4x4 matrix of doubles, row by row. */
TLX_API int32_t Tlx_ReadCoef_RGBYUV(double m[16]);
TLX_API int32_t Tlx_ReadCoef_YUVRGB(double m[16]);

/* Entry points kept for hosts that call them; they do no work. */
TLX_API int32_t TlxInitialize(void);
TLX_API int32_t TlxGetECS(void);
TLX_API int32_t TlxSwitchECS(void);

#ifdef __cplusplus
}
#endif

#endif /* TLXCONV_H */
