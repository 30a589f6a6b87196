/*
 * Lays two chroma planes out in one scratch block and has the image scaler resample chroma one
 * plane per call. The doubling takes the scratch first, scales Cb and then Cr into it, pads their
 * lines, and fills the caller's descriptor last, so any failure leaves that descriptor untouched.
 * The chroma pointers it hands out lead into the thread's scratch, while luma stays in the source.
 */
#include "classic/scaler_chroma.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "classic/frame_lines.h"
#include "frame/frame.h"
#include "scaler/scaler_library.h"

namespace tlx {

bool takeScratchChroma(int32_t pitch, int32_t lines, int32_t samples, ScratchChroma* planes) {
    const int32_t chromaPitch = pitch / 2;
    const uint32_t line = absInt32(chromaPitch);
    if (samples < 0 || line < static_cast<uint32_t>(samples)) return false;
    // Asked for in 32 bits, a wrapped size would give a block the planes
    // run past.
    const uint64_t bytes = uint64_t{absInt32(pitch)} * absInt32(lines);
    if (bytes > UINT32_MAX) return false;
    uint8_t* scratch = getScalerScratchBuffer(static_cast<uint32_t>(bytes));
    if (scratch == nullptr) return false;
    // Zero lines give a half of 0, where the guard on `top` keeps half - line from wrapping.
    const size_t half = static_cast<size_t>(bytes / 2);
    // Bottom-up planes start from the last half-pitch line of their half.
    const size_t top = chromaPitch < 0 && half >= line ? half - line : 0;
    // Pitch -8 with 4 lines gives 32 bytes: Cb starts at 12 and steps down to 0, Cr starts at 28
    // and steps down to 16.
    planes->cb = scratch + top;
    planes->cr = scratch + half + top;
    planes->pitch = chromaPitch;
    return true;
}

int32_t scaleChromaLines(uint8_t* from, int32_t fromLines, int32_t fromPitch, uint8_t* to,
                         int32_t toLines, int32_t toPitch, int32_t samples, int32_t fieldOrder) {
    // Both descriptions carry the same width, so only the line count changes.
    FrameDesc in = scalerPlaneDesc(from, samples, fromLines, fromPitch, fieldOrder);
    FrameDesc out = scalerPlaneDesc(to, samples, toLines, toPitch, fieldOrder);
    return scaleFramePlane(&in, &out, kScalerQuality);
}

int32_t doublePlanar420Chroma(const FrameDesc& s, int32_t samplesRead, FrameDesc* as422) {
    const int32_t samples = s.width / 2, chromaLines = s.height / 2;
    if (samples <= 0 || chromaLines <= 0) return kNoScalerRoad;
    ScratchChroma scratch;
    if (!takeScratchChroma(s.pitch, s.height, samplesRead, &scratch)) return kNoScalerRoad;
    uint8_t* const planes[2][2] = {{s.plane1, scratch.cb}, {s.plane2, scratch.cr}};
    for (const auto& plane : planes) {
        uint8_t* const to = plane[1];
        const int32_t r = scaleChromaLines(plane[0], chromaLines, chromaPitchOf(s), to, s.height,
                                           scratch.pitch, samples, s.fieldOrder);
        if (r < 0) return r;
        // Samples the converter reads past the scaled ones would otherwise be
        // whatever the scratch held before.
        for (int32_t line = 0; line < s.height && samplesRead > samples; ++line) {
            uint8_t* row = lineAt(to, scratch.pitch, line);
            // Width 10 with samplesRead 8 gives 5 scaled samples, and sample 4 is repeated into 5
            // to 7.
            std::memset(row + samples, row[samples - 1],
                        static_cast<size_t>(samplesRead - samples));
        }
    }
    *as422 = s;
    as422->colourSpace = TLX_CS_YUV422;
    as422->plane1 = scratch.cb;
    as422->plane2 = scratch.cr;
    return 0;
}

}  // namespace tlx
