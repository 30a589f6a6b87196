/*
 * Splits packed 4:2:2 pictures into luma, Cb and Cr planes, keeping every chroma line for 4:2:2
 * and averaging line pairs for 4:2:0. The loops themselves are rows422 and rows420; the code here
 * binds them to a byte order and decides what the CPU flag does. UYVY hands the flag to
 * runWideLoopCopy, while YUY2 runs the integer-SSE loop or, with the flag clear, the scalar twin.
 * The flat kernels derive plane pointers and pitches within one buffer, then call the plane-array
 * kernels.
 */
#include "kernels/simd/packed422_planar.h"
#include "kernels/simd/packed422_planar_steps.h"

namespace tlx {

namespace simd {
namespace {

template <class Bytes>
struct ToPlanar422 {
    // Ops stays open so that the runner settles the loop copy; the arguments are forwarded as they
    // come, so their order must be that of rows422.
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        rows422<Bytes, Ops>(a...);
    }
};

template <class Bytes>
struct ToPlanar420 {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        // Two lines share one chroma line holding their truncated mean: Cb 100 above Cb 103 gives
        // 203 >> 1 = 101.
        rows420<Bytes, Ops>(a...);
    }
};

// Only the integer-SSE copy: without the extensions the twin converts the
// whole picture.
template <class Kernel>
void integerSseOrTwin(uint8_t flag, KernToPlanarFn* twin, const uint8_t* src,
                      uint8_t* const planes[4], int32_t width, int32_t lines, int32_t srcPitch,
                      const int32_t pitches[4]) {
    if (flag)
        runIntegerSseCopy<Kernel>(src, planes, width, countOf(lines), srcPitch, pitches);
    else
        twin(src, planes, width, lines, srcPitch, pitches);
    // MMX registers share state with the x87 stack; left unreleased, they could make later x87
    // code fail.
    _mm_empty();
}

}  // namespace
}  // namespace simd

void kernUyvyToPlanar422Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                            int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                            uint8_t useMmxExt) {
    using namespace simd;
    runWideLoopCopy<ToPlanar422<UyvyBytes>>(useMmxExt, src, dstPlanes, width, countOf(lines),
                                            srcPitch, dstPitches);
}

void kernUyvyToPlanar422FlatMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                int32_t srcPitch, int32_t dstPitch, uint8_t useMmxExt) {
    const auto flat = scalar::flatPlanes(scalar::FlatLayout::Planar422, dst, scalar::countOf(width),
                                         scalar::countOf(lines), dstPitch);
    kernUyvyToPlanar422Mmx(src, flat.planes, width, lines, srcPitch, flat.pitches, useMmxExt);
}

void kernYuy2ToPlanar422Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                            int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                            uint8_t useMmxExt) {
    using namespace simd;
    // The twin passed is twinPicture422, not the bare scalar kernel, because it also handles
    // pitches that are no multiple of 4: at 1442 bytes it goes line by line at the exact pitch.
    integerSseOrTwin<ToPlanar422<Yuy2Bytes>>(useMmxExt, twinPicture422<Yuy2Bytes>, src, dstPlanes,
                                             width, lines, srcPitch, dstPitches);
}

void kernYuy2ToPlanar420Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                            int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                            uint8_t useSse) {
    using namespace simd;
    integerSseOrTwin<ToPlanar420<Yuy2Bytes>>(useSse, twinPicture420<Yuy2Bytes>, src, dstPlanes,
                                             width, lines, srcPitch, dstPitches);
}

void kernUyvyToPlanar420Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                            int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                            uint8_t useMmxExt) {
    using namespace simd;
    runWideLoopCopy<ToPlanar420<UyvyBytes>>(useMmxExt, src, dstPlanes, width, countOf(lines),
                                            srcPitch, dstPitches);
}

void kernUyvyToPlanar420FlatMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                int32_t srcPitch, int32_t dstPitch, uint8_t useMmxExt) {
    const auto flat = simd::flatPlanar420(dst, width, lines, dstPitch);
    kernUyvyToPlanar420Mmx(src, flat.planes, width, lines, srcPitch, flat.pitches, useMmxExt);
}

}  // namespace tlx
