// Converters between planar 4:2:0, 4:1:1 and 4:2:2 and into Block422: the
// luma plane is copied, the chroma is produced line by line in spans of 16
// pixels (8 for 4:2:2 into 4:2:0); pixels after the last whole span of a line
// keep what the destination held. Where the equal-size paths are on and the
// destination's chroma lies apart from the source's, whole steps of the lines
// run in SSE2 and the rest in the byte loops.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "classic/converters.h"
#include "classic/equal_size_paths.h"
#include "classic/frame_lines.h"
#include "frame/frame.h"

namespace tlx {
namespace {

constexpr int32_t kSpan = 16;

inline uint8_t truncatingAverage(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a + b) >> 1);
}
inline uint8_t roundingAverage(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a + b + 1) >> 1);
}

// The common start: equal sizes (else false), both frames completed, luma
// copied with the source's width and height.
bool startPlanar(FrameDesc* s, FrameDesc* d) {
    if (!sameSize(s, d)) return false;
    completePlanes(s);
    completePlanes(d);
    copyLines(s->plane0, s->pitch, d->plane0, d->pitch, s->width, s->height);
    return true;
}

// One chroma plane of each frame with its pitch.
struct ChromaPair {
    const uint8_t* source;
    int32_t sourcePitch;
    uint8_t* destination;
    int32_t destinationPitch;
};

// The units of each chroma line the SSE2 steps take: `units` rounded down to
// `step`, or 0 where the paths are off or a destination line overlaps another
// destination line or a source chroma line (the byte loops' order of reads
// and writes then shows).
ptrdiff_t chromaSteps(ptrdiff_t units, ptrdiff_t step,
                      std::initializer_list<PlaneBytes> destinations,
                      std::initializer_list<PlaneBytes> sources) {
    if (units < step || !equalSizePathsEnabled() || !destinationsApart(destinations, sources))
        return 0;
    return units - units % step;
}

// The same for chroma planes to chroma planes: `sourceLines` lines of
// `readBytes` of each source plane, `destinationLines` of `writtenBytes` of
// each destination plane.
ptrdiff_t chromaSteps(ptrdiff_t units, ptrdiff_t step, const FrameDesc* s, const FrameDesc* d,
                      int64_t sourceLines, int64_t readBytes, int64_t destinationLines,
                      int64_t writtenBytes) {
    const int32_t sc = chromaPitchOf(*s), dc = chromaPitchOf(*d);
    return chromaSteps(
        units, step,
        {{d->plane1, dc, destinationLines, writtenBytes},
         {d->plane2, dc, destinationLines, writtenBytes}},
        {{s->plane1, sc, sourceLines, readBytes}, {s->plane2, sc, sourceLines, readBytes}});
}

// Runs body on Cb and then on Cr.
template <class Body>
void forEachChroma(const FrameDesc* s, const FrameDesc* d, Body body) {
    const int32_t sc = chromaPitchOf(*s), dc = chromaPitchOf(*d);
    body(ChromaPair{s->plane1, sc, d->plane1, dc});
    body(ChromaPair{s->plane2, sc, d->plane2, dc});
}

// The three ways a chroma line of the destination follows the source's:
// body(in, out) for line L from line L, body(in, out) for lines 2k and 2k + 1
// from line k, and merge(top, bottom, out) for line k from lines 2k and 2k + 1.
template <class Body>
void sameChromaLines(const FrameDesc* s, const FrameDesc* d, Body body) {
    const int32_t lines = s->height;
    forEachChroma(s, d, [&](const ChromaPair& c) {
        for (int32_t line = 0; line < lines; ++line)
            body(lineAt(c.source, c.sourcePitch, line),
                 lineAt(c.destination, c.destinationPitch, line));
    });
}

template <class Body>
void spreadChromaLines(const FrameDesc* s, const FrameDesc* d, Body body) {
    const int32_t rows = s->height / 2;
    forEachChroma(s, d, [&](const ChromaPair& c) {
        for (int32_t k = 0; k < rows; ++k) {
            const uint8_t* in = lineAt(c.source, c.sourcePitch, k);
            body(in, lineAt(c.destination, c.destinationPitch, 2 * k));
            body(in, lineAt(c.destination, c.destinationPitch, 2 * k + 1));
        }
    });
}

template <class Merge>
void mergeChromaLines(const FrameDesc* s, const FrameDesc* d, Merge merge) {
    const int32_t rows = s->height / 2;
    forEachChroma(s, d, [&](const ChromaPair& c) {
        for (int32_t k = 0; k < rows; ++k) {
            merge(lineAt(c.source, c.sourcePitch, 2 * k),
                  lineAt(c.source, c.sourcePitch, 2 * k + 1),
                  lineAt(c.destination, c.destinationPitch, k));
        }
    });
}

// Each sample written twice.
void doubleSamples(const uint8_t* in, uint8_t* out, ptrdiff_t samples) {
    for (ptrdiff_t i = 0; i < samples; ++i) out[2 * i] = out[2 * i + 1] = in[i];
}

// The truncating average of each pair of samples.
void halveSamples(const uint8_t* in, uint8_t* out, ptrdiff_t samples) {
    for (ptrdiff_t i = 0; i < samples; ++i) out[i] = truncatingAverage(in[2 * i], in[2 * i + 1]);
}

// Writes `count` samples of a span into the Block422 chroma line: Cb at the
// span's first 8 bytes, Cr at its last 8; Repeat writes each sample twice.
template <int Repeat>
void blockSpans(const uint8_t* cb, const uint8_t* cr, uint8_t* out, ptrdiff_t spans) {
    constexpr ptrdiff_t perSpan = 8 / Repeat;
    for (ptrdiff_t j = 0; j < spans; ++j) {
        uint8_t* o = out + kSpan * j;
        for (ptrdiff_t i = 0; i < 8; ++i) {
            o[i] = cb[perSpan * j + i / Repeat];
            o[8 + i] = cr[perSpan * j + i / Repeat];
        }
    }
}

// Planar 4:2:2 (Repeat 1) or 4:1:1 (Repeat 2) into Block422, line by line.
template <int Repeat>
int32_t planarToBlock422(FrameDesc* s, FrameDesc* d) {
    if (!startPlanar(s, d)) return E_NOTIMPL;
    const ptrdiff_t spans = s->width / kSpan;
    const int32_t chromaPitch = chromaPitchOf(*s), blockPitch = chromaPitchOf(*d);
    const int64_t lines = s->height, read = spans * (8 / Repeat);
    const ptrdiff_t stepped =
        chromaSteps(spans, 2 * Repeat, {{d->plane1, blockPitch, lines, kSpan * spans}},
                    {{s->plane1, chromaPitch, lines, read}, {s->plane2, chromaPitch, lines, read}});
    for (int32_t line = 0; line < s->height; ++line) {
        const uint8_t* cb = lineAt(s->plane1, chromaPitch, line);
        const uint8_t* cr = lineAt(s->plane2, chromaPitch, line);
        uint8_t* out = lineAt(d->plane1, blockPitch, line);
        if (stepped > 0) blockSpansSse2(cb, cr, out, nullptr, stepped, Repeat == 2);
        const ptrdiff_t taken = stepped * (8 / Repeat);
        blockSpans<Repeat>(cb + taken, cr + taken, out + kSpan * stepped, spans - stepped);
    }
    return 0;
}

}  // namespace

int32_t copyPlanar422(FrameDesc* s, FrameDesc* d) {
    if (!sameSize(s, d)) return E_NOTIMPL;
    completePlanes(s);
    completePlanes(d);
    const int32_t w = s->width, h = s->height;
    auto backToBack = [&](const FrameDesc& f) {
        return f.pitch == w && bytesFrom(f.plane0, f.plane1) == int64_t(h) * w &&
               bytesFrom(f.plane1, f.plane2) == int64_t(h) * (w / 2);
    };
    if (w > 0 && h > 0 && backToBack(*s) && backToBack(*d)) {
        copyLines(s->plane0, 0, d->plane0, 0, int64_t(h) * w + 2 * int64_t(h) * (w / 2), 1);
        return 0;
    }
    copyLines(s->plane0, s->pitch, d->plane0, d->pitch, w, h);
    forEachChroma(s, d, [&](const ChromaPair& c) {
        copyLines(c.source, c.sourcePitch, c.destination, c.destinationPitch, w / 2, h);
    });
    return 0;
}

int32_t convPlanar422ToBlock422(FrameDesc* s, FrameDesc* d) { return planarToBlock422<1>(s, d); }
int32_t convPlanar411ToBlock422(FrameDesc* s, FrameDesc* d) { return planarToBlock422<2>(s, d); }

int32_t convPlanar420ToBlock422(FrameDesc* s, FrameDesc* d) {
    if (!startPlanar(s, d)) return E_NOTIMPL;
    const ptrdiff_t spans = s->width / kSpan;
    const int32_t chromaPitch = chromaPitchOf(*s), blockPitch = chromaPitchOf(*d);
    const int64_t rows = s->height / 2;
    const ptrdiff_t stepped = chromaSteps(
        spans, 2, {{d->plane1, blockPitch, 2 * rows, kSpan * spans}},
        {{s->plane1, chromaPitch, rows, 8 * spans}, {s->plane2, chromaPitch, rows, 8 * spans}});
    for (int32_t k = 0; k < s->height / 2; ++k) {
        const uint8_t* cb = lineAt(s->plane1, chromaPitch, k);
        const uint8_t* cr = lineAt(s->plane2, chromaPitch, k);
        uint8_t* const out[2] = {lineAt(d->plane1, blockPitch, 2 * k),
                                 lineAt(d->plane1, blockPitch, 2 * k + 1)};
        // Both lines from one pass over the chroma.
        if (stepped > 0) blockSpansSse2(cb, cr, out[0], out[1], stepped, false);
        for (uint8_t* o : out)
            blockSpans<1>(cb + 8 * stepped, cr + 8 * stepped, o + kSpan * stepped, spans - stepped);
    }
    return 0;
}

int32_t convPlanar411ToPlanar422(FrameDesc* s, FrameDesc* d) {
    if (!startPlanar(s, d)) return E_NOTIMPL;
    const ptrdiff_t samples = 4 * ptrdiff_t(s->width / kSpan);  // 4:1:1 samples of the whole spans
    sameChromaLines(s, d,
                    [&](const uint8_t* in, uint8_t* out) { doubleSamples(in, out, samples); });
    return 0;
}

int32_t convPlanar420ToPlanar422(FrameDesc* s, FrameDesc* d) {
    if (!startPlanar(s, d)) return E_NOTIMPL;
    const ptrdiff_t samples = 8 * ptrdiff_t(s->width / kSpan);
    spreadChromaLines(
        s, d, [&](const uint8_t* in, uint8_t* out) { copyLines(in, 0, out, 0, samples, 1); });
    return 0;
}

int32_t convPlanar420ToPlanar411(FrameDesc* s, FrameDesc* d) {
    if (!startPlanar(s, d)) return E_NOTIMPL;
    const ptrdiff_t samples = 4 * ptrdiff_t(s->width / kSpan);  // 4:1:1 samples written per line
    const int64_t rows = s->height / 2;
    const ptrdiff_t stepped = chromaSteps(samples, 16, s, d, rows, 2 * samples, 2 * rows, samples);
    if (stepped > 0) {
        // Both lines of a source line from one pass.
        forEachChroma(s, d, [&](const ChromaPair& c) {
            for (int32_t k = 0; k < rows; ++k) {
                const uint8_t* in = lineAt(c.source, c.sourcePitch, k);
                uint8_t* const out[2] = {lineAt(c.destination, c.destinationPitch, 2 * k),
                                         lineAt(c.destination, c.destinationPitch, 2 * k + 1)};
                halvePairsSse2(in, out[0], out[1], stepped);
                for (uint8_t* o : out)
                    halveSamples(in + 2 * stepped, o + stepped, samples - stepped);
            }
        });
        return 0;
    }
    spreadChromaLines(s, d,
                      [&](const uint8_t* in, uint8_t* out) { halveSamples(in, out, samples); });
    return 0;
}

int32_t convPlanar411ToPlanar420(FrameDesc* s, FrameDesc* d) {
    if (!startPlanar(s, d)) return E_NOTIMPL;
    const ptrdiff_t samples = 4 * ptrdiff_t(s->width / kSpan);  // 4:1:1 samples read per line
    const int64_t rows = s->height / 2;
    const ptrdiff_t stepped = chromaSteps(samples, 16, s, d, 2 * rows, samples, rows, 2 * samples);
    mergeChromaLines(s, d, [&](const uint8_t* top, const uint8_t* bottom, uint8_t* out) {
        if (stepped > 0) roundingMeanLinesDoubledSse2(top, bottom, out, stepped);
        for (ptrdiff_t i = stepped; i < samples; ++i)
            out[2 * i] = out[2 * i + 1] = roundingAverage(top[i], bottom[i]);
    });
    return 0;
}

int32_t convPlanar422ToPlanar411(FrameDesc* s, FrameDesc* d) {
    if (!startPlanar(s, d)) return E_NOTIMPL;
    const ptrdiff_t samples = 4 * ptrdiff_t(s->width / kSpan);  // 4:1:1 samples written per line
    const int64_t lines = s->height;
    const ptrdiff_t stepped = chromaSteps(samples, 16, s, d, lines, 2 * samples, lines, samples);
    sameChromaLines(s, d, [&](const uint8_t* in, uint8_t* out) {
        if (stepped > 0) halvePairsSse2(in, out, nullptr, stepped);
        halveSamples(in + 2 * stepped, out + stepped, samples - stepped);
    });
    return 0;
}

int32_t convPlanar422ToPlanar420(FrameDesc* s, FrameDesc* d) {
    if (!startPlanar(s, d)) return E_NOTIMPL;
    const ptrdiff_t samples = 4 * ptrdiff_t(s->width / 8);  // spans of 8 pixels
    const int64_t rows = s->height / 2;
    const ptrdiff_t stepped = chromaSteps(samples, 16, s, d, 2 * rows, samples, rows, samples);
    mergeChromaLines(s, d, [&](const uint8_t* top, const uint8_t* bottom, uint8_t* out) {
        if (stepped > 0) truncatingMeanLinesSse2(top, bottom, out, stepped);
        for (ptrdiff_t i = stepped; i < samples; ++i) out[i] = truncatingAverage(top[i], bottom[i]);
    });
    return 0;
}

}  // namespace tlx
