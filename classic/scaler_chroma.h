// Chroma planes resampled vertically by the image scaler in the calling
// thread's scaler scratch: 4:2:0 chroma doubled to one line per luma line for
// the 4:2:2 converters, and 4:2:2 chroma halved into a 4:2:0 frame.
#pragma once

#include <cstdint>

#include "tlxconv.h"

namespace tlx {

// Two chroma planes of a frame's lines in the thread's scaler scratch, Cb in
// its first half and Cr in its second, at half the frame's pitch. With a
// negative pitch each is addressed from its top line, the last in memory.
struct ScratchChroma {
    uint8_t* cb = nullptr;
    uint8_t* cr = nullptr;
    int32_t pitch = 0;
};

// Takes |pitch x lines| bytes of scratch and lays the two planes out in it.
// False, with no scratch asked for, when a half-pitch line cannot hold
// `samples` samples (the planes' lines would run past their halves) or the
// size does not fit 32 bits; false when the thread has no scratch (no scaler
// library, or memory exhausted).
bool takeScratchChroma(int32_t pitch, int32_t lines, int32_t samples, ScratchChroma* planes);

// Resamples `samples` columns of one chroma plane from fromLines lines to
// toLines lines, each plane at its own pitch and given by its top line; the
// scaler's result.
int32_t scaleChromaLines(uint8_t* from, int32_t fromLines, int32_t fromPitch, uint8_t* to,
                         int32_t toLines, int32_t toPitch, int32_t samples, int32_t fieldOrder);

// What doublePlanar420Chroma answers when the scaler road cannot be taken.
inline constexpr int32_t kNoScalerRoad = 1;

// The planar 4:2:0 source (planes complete) as planar 4:2:2: a copy of it,
// colour space 7, whose chroma planes are its own doubled in height by the
// scaler in the thread's scratch, with samplesRead samples on each line
// (those past width / 2 repeat the line's last one). 0 with *as422 set;
// kNoScalerRoad when the source has no chroma sample or the scratch cannot
// be had or laid out; a negative result of the scaler as it comes.
int32_t doublePlanar420Chroma(const FrameDesc& source, int32_t samplesRead, FrameDesc* as422);

}  // namespace tlx
