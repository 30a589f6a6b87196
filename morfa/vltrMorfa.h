/*
 * vltrMorfa: the companion image scaler. Resamples one 8-bit plane into
 * another, in both directions independently, for the chroma planes that the
 * conversion library doubles or halves in height.
 *
 * Planes are FrameDesc records (tlxconv.h) with colourSpace 18: width and
 * height in samples and lines, pitch in bytes (negative for bottom-up
 * storage, plane0 always addressing the top line), plane0 the pixels. The
 * layout, field order and the other plane pointers are not read. A plane
 * wider or taller than MORFA_MAX_DIMENSION, a pitch smaller in magnitude than
 * the width, or a null plane0 is refused. Source and destination must not
 * overlap.
 *
 * Sampling: sample i of n lies at (i + 0.5) / n of the plane's extent, on both
 * axes. Vertically this is the siting of 4:2:0 chroma, each chroma line
 * midway between two luma lines, so doubling a chroma plane's height gives
 * lines that sit on the luma lines. Samples beyond an edge repeat the edge.
 *
 * Filters: reduction (fewer output samples than input samples on an axis)
 * averages the input over each output sample's footprint (an exact area
 * filter). Enlargement interpolates by quality: 10000 or more Lanczos-3,
 * 5000..9999 Catmull-Rom bicubic, below 5000 linear; Lanczos-3 and bicubic
 * results are held between the two input samples they lie between, so edges
 * do not ring and monotone input stays monotone. Equal sizes copy. Weights
 * have 14 fractional bits and sum exactly to one; results are rounded half
 * up and saturated to 0..255, so a flat plane stays flat. When both widths
 * and heights differ, the vertical pass rounds to 8 bits before the
 * horizontal one.
 *
 * An instance keeps the filter tables of its last few size pairs, so calls
 * that repeat a pair build nothing. An instance serves one thread at a time;
 * instances are independent.
 */
#ifndef VLTRMORFA_H
#define VLTRMORFA_H

#include <stdint.h>

#include "../include/tlxconv.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MORFA_API __attribute__((visibility("default")))

typedef struct MorfaInstance* MorfaHandle;

/* Results: negative is failure. */
#define MORFA_OK 0
#define MORFA_TABLES_BUILT 1                   /* MorfaInit built new tables */
#define MORFA_E_POINTER ((int32_t)-2147467261) /* 0x80004003 null instance, plane or descriptor */
#define MORFA_E_INVALIDARG ((int32_t)-2147024809)  /* 0x80070057 descriptor not a plane it takes */
#define MORFA_E_OUTOFMEMORY ((int32_t)-2147024882) /* 0x8007000E tables could not be built */
#define MORFA_E_UNEXPECTED \
    ((int32_t)-2147418113) /* 0x8000FFFF MorfaDo without MorfaInit for the sizes */

#define MORFA_COLOUR_SPACE 18
#define MORFA_MAX_DIMENSION 65536
#define MORFA_BEST_QUALITY 10000

/* A new instance; null when memory runs out. */
MORFA_API MorfaHandle MorfaCreate(void);

/* Prepares the instance for planes of these sizes at this quality (0..10000).
 * MORFA_OK when the tables were already there, MORFA_TABLES_BUILT when they
 * were built, negative for a bad instance or descriptor. reserved is 0. */
MORFA_API int32_t MorfaInit(MorfaHandle instance, const FrameDesc* source,
                            const FrameDesc* destination, int32_t quality, int32_t reserved);

/* Resamples source into destination with the tables that the last MorfaInit
 * prepared; the sizes must be the ones it was given. Writes only the
 * destination's width samples of each of its lines; on failure writes
 * nothing. */
MORFA_API int32_t MorfaDo(MorfaHandle instance, const FrameDesc* source,
                          const FrameDesc* destination);

/* MORFA_OK when the pair of descriptors is one the scaler takes; needs no
 * instance and changes nothing. */
MORFA_API int32_t MorfaCheck(const FrameDesc* source, const FrameDesc* destination);

/* Ends the instance; null gives MORFA_E_POINTER. */
MORFA_API int32_t MorfaClose(MorfaHandle instance);

/* The entry points' types, for hosts that look them up by name. */
typedef MorfaHandle (*MorfaCreateFn)(void);
typedef int32_t (*MorfaInitFn)(MorfaHandle, const FrameDesc*, const FrameDesc*, int32_t, int32_t);
typedef int32_t (*MorfaDoFn)(MorfaHandle, const FrameDesc*, const FrameDesc*);
typedef int32_t (*MorfaCheckFn)(const FrameDesc*, const FrameDesc*);
typedef int32_t (*MorfaCloseFn)(MorfaHandle);

#ifdef __cplusplus
}
#endif

#endif /* VLTRMORFA_H */
