// Planar and packed 4:2:x re-layout converters: copies between equal
// layouts, the Yuy2/Uyvy swap, planar 4:2:0 into packed 4:2:2, and the
// UyvyAlpha converters around the general engine.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "classic/alpha_steps.h"
#include "classic/converters.h"
#include "classic/engine_bridge.h"
#include "classic/equal_size_paths.h"
#include "classic/frame_lines.h"
#include "classic/packed422_rows.h"
#include "classic/planar_to_packed.h"
#include "frame/frame.h"

namespace tlx {
namespace {

// Swaps the bytes of each 16-bit word; `in` and `out` are the same line or
// do not overlap.
void swapBytePairs(const uint8_t* in, uint8_t* out, ptrdiff_t words) {
    // In place, the first byte must be saved before it is overwritten; swapYuy2UyvyInPlace depends
    // on this branch.
    if (in == out) {
        for (ptrdiff_t i = 0; i < words; ++i) {
            const uint8_t a = out[2 * i];
            out[2 * i] = out[2 * i + 1];
            out[2 * i + 1] = a;
        }
        return;
    }
    for (ptrdiff_t i = 0; i < words; ++i) {
        out[2 * i] = in[2 * i + 1];
        out[2 * i + 1] = in[2 * i];
    }
}

// Equal sizes: each 4:2:0 chroma line serves two luma lines; 8 pixels per
// step, an odd last line left alone.
template <PackedOrder Order>
int32_t repackPlanar420(FrameDesc* s, FrameDesc* d) {
    completePlanes(s);
    // Whole groups of 8 pixels: width 22 gives 8 pairs, so the last 6 pixels of each line are not
    // written.
    const ptrdiff_t pairs = 4 * ptrdiff_t(s->width / 8);
    const int32_t chromaPitch = chromaPitchOf(*s);
    const int64_t lines = 2 * int64_t{s->height / 2};
    // The extents describe exactly what the loops below touch: even line counts, 4 output bytes, 2
    // luma and one sample of each chroma per pair. The result counts the pairs per line left to
    // packLineSse2.
    const ptrdiff_t stepped = equalSizeSteps(pairs, 8, {d->plane0, d->pitch, lines, 4 * pairs},
                                             {{s->plane0, s->pitch, lines, 2 * pairs},
                                              {s->plane1, chromaPitch, lines / 2, pairs},
                                              {s->plane2, chromaPitch, lines / 2, pairs}});
    for (int32_t k = 0; k < s->height / 2; ++k) {
        const uint8_t* cb = lineAt(s->plane1, chromaPitch, k);
        const uint8_t* cr = lineAt(s->plane2, chromaPitch, k);
        // Both luma lines read the same cb and cr lines, which is how 4:2:0 becomes 4:2:2 without
        // interpolation.
        for (int32_t line = 2 * k; line <= 2 * k + 1; ++line) {
            const uint8_t* y = lineAt(s->plane0, s->pitch, line);
            uint8_t* out = lineAt(d->plane0, d->pitch, line);
            if (stepped > 0)
                packLineSse2(y, cb, cr, out, stepped, Order == PackedOrder::kUyvy, false);
            // Continues at pair number `stepped`, or does the whole line when that is 0.
            packPairs<Order>(y + 2 * stepped, cb + stepped, cr + stepped, out + 4 * stepped,
                             pairs - stepped);
        }
    }
    return 0;
}

}  // namespace

// Extents come from the destination alone and sizes are not compared, so the source must hold at
// least as many lines and bytes.
int32_t copyPlane(const FrameDesc* s, const FrameDesc* d) {
    copyLines(s->plane0, s->pitch, d->plane0, d->pitch, d->width, d->height);
    return 0;
}

// One frame serves as both source and destination, so the size test passes and each line is
// swapped in place.
int32_t swapYuy2UyvyInPlace(FrameDesc* frame) { return swapYuy2Uyvy(frame, frame); }

int32_t copyPlanar420(FrameDesc* s, FrameDesc* d) {
    // A smaller source (an interlaced field reaches here at half height)
    // would be read past its end.
    if (!sameSize(s, d)) return E_NOTIMPL;
    // Both frames need their chroma pointers here, as both are planar.
    completePlanes(s);
    completePlanes(d);
    copyLines(s->plane0, s->pitch, d->plane0, d->pitch, d->width, d->height);
    const int32_t sc = chromaPitchOf(*s), dc = chromaPitchOf(*d);
    // Odd sizes round down: a 5 x 5 frame copies 2 x 2 samples of each chroma.
    copyLines(s->plane1, sc, d->plane1, dc, d->width / 2, d->height / 2);
    copyLines(s->plane2, sc, d->plane2, dc, d->width / 2, d->height / 2);
    return 0;
}

int32_t convYuy2ToYuy2(FrameDesc* s, FrameDesc* d) {
    if (!sameSize(s, d)) return E_NOTIMPL;
    copyLines(s->plane0, s->pitch, d->plane0, d->pitch, 2 * int64_t(d->width), d->height);
    return 0;
}

int32_t swapYuy2Uyvy(FrameDesc* s, FrameDesc* d) {
    if (!sameSize(s, d)) return E_NOTIMPL;
    // One 16-bit word per pixel, limited to whole pairs: width 7 swaps 6 words and leaves the last
    // pixel as it was.
    const ptrdiff_t words = 2 * ptrdiff_t(d->width / 2);
    for (int32_t y = 0; y < d->height; ++y)
        swapBytePairs(lineAt(s->plane0, s->pitch, y), lineAt(d->plane0, d->pitch, y), words);
    return 0;
}

int32_t convPlanar420ToYuy2(FrameDesc* s, FrameDesc* d) {
    return planarToPacked<PackedOrder::kYuy2>(s, d, kChromaMode420,
                                              &repackPlanar420<PackedOrder::kYuy2>);
}

// When sizes differ, the destination holds Yuy2 order until the final swap, so it must not be read
// before this returns.
int32_t convPlanar420ToUyvy(FrameDesc* s, FrameDesc* d) {
    return planarToPacked<PackedOrder::kUyvy>(s, d, kChromaMode420,
                                              &repackPlanar420<PackedOrder::kUyvy>);
}

int32_t convPlanar420TwinToYuy2(FrameDesc* s, FrameDesc* d) { return convPlanar420ToYuy2(s, d); }
int32_t convPlanar420ToYuy2Hq(FrameDesc* s, FrameDesc* d) { return convPlanar420ToYuy2(s, d); }
int32_t convPlanar420ToUyvyHq(FrameDesc* s, FrameDesc* d) { return convPlanar420ToUyvy(s, d); }

int32_t convPackedToPlanarViaEngine(FrameDesc* s, FrameDesc* d) {
    return convertViaEngine(s, d, nullptr, nullptr);
}

// Only the descriptor is copied and relabelled; the caller's frame keeps its own layout.
int32_t dropAlphaPlane(FrameDesc* s, FrameDesc* d) {
    FrameDesc colour = *s;
    colour.layout = TLX_LAYOUT_UYVY;
    return TlxConvert(&colour, d, 10000);
}

// Alpha is read from the source's plane1 at the chroma pitch and copied without scaling. With
// unequal sizes only the common top-left area is written. The destination's planes must already be
// complete.
void copyUyvyAlphaToPlanarAlpha(FrameDesc* s, const FrameDesc* d) {
    completePlanes(s);
    copyLines(s->plane1, chromaPitchOf(*s), planarAlphaPlane(*d), d->pitch,
              std::min(s->width, d->width), std::min(s->height, d->height));
}

int32_t convUyvyAlphaToPlanar422Alpha(FrameDesc* s, FrameDesc* d) {
    // Done before the descriptor is copied below, so that the copy carries the completed plane
    // pointers too.
    completePlanes(d);
    FrameDesc colourSource = *s;
    colourSource.layout = TLX_LAYOUT_UYVY;
    FrameDesc colourDestination = *d;
    colourDestination.layout = TLX_LAYOUT_PLANAR3;
    const int32_t r = convertViaEngine(&colourSource, &colourDestination, nullptr, nullptr);
    // A failed colour conversion leaves the alpha plane untouched.
    if (r < 0) return r;
    copyUyvyAlphaToPlanarAlpha(s, d);
    return 0;
}

// Writes only byte 3 of each 4-byte pixel (pixel 5 is byte 23), so the colour already there
// survives. Alpha is matched by position, not resampled.
void mergeUyvyAlphaIntoBgra(FrameDesc* s, const FrameDesc* d) {
    completePlanes(s);
    const int32_t width = std::min(s->width, d->width);
    const int32_t lines = std::min(s->height, d->height);
    const int32_t alphaPitch = chromaPitchOf(*s);
    for (int32_t y = 0; y < lines; ++y) {
        const uint8_t* alpha = lineAt(s->plane1, alphaPitch, y);
        uint8_t* out = lineAt(d->plane0, d->pitch, y);
        for (int32_t x = 0; x < width; ++x) out[4 * ptrdiff_t(x) + 3] = alpha[x];
    }
}

int32_t convUyvyAlphaToBgra(FrameDesc* s, FrameDesc* d) {
    FrameDesc colour = *s;
    colour.layout = TLX_LAYOUT_UYVY;
    const int32_t r = yuvToRgbViaEngine(&colour, d);
    if (r < 0) return r;
    // Runs after the colour conversion so that the source's alpha is what finally stands in byte
    // 3.
    mergeUyvyAlphaIntoBgra(s, d);
    // Passes on the engine's non-negative result, whereas convUyvyAlphaToPlanar422Alpha returns 0.
    return r;
}

}  // namespace tlx
