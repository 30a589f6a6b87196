// TlxConvert on two frames of random descriptors, each laid out exactly as
// large as its descriptor says and ending at guard pages; the source is
// read-only during the call, and the destination may change only in its
// pixels (only in its crop, when it was cropped first).
#include <cstddef>
#include <cstdint>

#include "fuzz/frame_cases.h"
#include "fuzz/target_setup.h"

using namespace tlx::fuzz;

namespace {

int64_t roundUpTo8(int64_t v) { return (v + 7) / 8 * 8; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    clearCaseNotes();
    librarySwitches(in);
    const int32_t quality = in.pick<int32_t>({10000, 7501, 7500, 5000, 4999, 0, -1, in.i32()});
    const FrameDesc sourceShape = frameShape(in, 260, 40);
    const FrameDesc destinationShape = frameShape(in, 260, 40);
    GuardedFrame source = guardedFrame(in, sourceShape, in.u32());
    GuardedFrame destination = guardedFrame(in, destinationShape, in.u32());
    if (source.skipped() || destination.skipped()) return 0;
    noteCase("source %s", source.describe());
    noteCase("destination %s", destination.describe());
    noteCase("quality %d", quality);

    FrameDesc s = source.desc(), d = destination.desc();
    const bool nullSource = in.oneIn(24), nullDestination = in.oneIn(24);
    if (nullSource) s.plane0 = nullptr, noteCase("source plane0 null");
    if (nullDestination) d.plane0 = nullptr, noteCase("destination plane0 null");
    FrameRect rect = wholeFrame(destination);
    if (!nullSource && in.oneIn(6)) cropChecked(in, source, &s, wholeFrame(source));
    if (!nullDestination && in.oneIn(4)) rect = cropChecked(in, destination, &d, rect);
    const int32_t width = d.width;

    source.snapshot();
    destination.snapshot();
    source.setReadOnly(true);
    const int32_t r = TlxConvert(&s, &d, quality);
    source.setReadOnly(false);
    noteCase("TlxConvert -> %d", r);

    // Converters into 16- and 24-bit RGB may widen each line to a multiple of
    // 8 pixels where the pitch holds them, and say so in the descriptor.
    const bool widened = d.width > width && d.width <= roundUpTo8(width);
    if (widened) {
        noteCase("destination widened to %d", d.width);
        const int64_t stride =
            destination.pitch() < 0 ? -int64_t(destination.pitch()) : destination.pitch();
        if ((rect.x0 + d.width) * destination.plane0BytesPerPixel() > stride)
            fail("TlxConvert widened the destination to %d pixels, past its pitch", d.width);
    }
    destination.allowRect(rect.x0, rect.y0, widened ? rect.x0 + d.width : rect.x1, rect.y1,
                          widened);
    destination.check("TlxConvert");
    if ((nullSource || nullDestination) && source.hasPixels() && destination.hasPixels() && r >= 0)
        fail("TlxConvert answered %d for a null first plane", r);
    return 0;
}
