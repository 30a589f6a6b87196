// TlxFillFrame.
#include "frame/fill.h"
#include "frame/frame.h"
#include "interface/export_guard.h"

using namespace tlx;

extern "C" int32_t TlxFillFrame(FrameDesc* frame, int32_t c1, int32_t c2, int32_t c3) {
    return guardedExport([&] {
        if (frame == nullptr) return E_POINTER;
        // A line too long for the pitch field would wrap to a short pitch.
        if (!completePitch(frame)) return E_NOTIMPL;
        completePlanes(frame);
        if (storesFieldsSeparately(frame->fieldOrder)) {
            // Each field is a frame of its own; the frame's derived planes
            // would run past the first field's block.
            for (int i = 0; i < 2; ++i) {
                FrameDesc field = separateField(*frame, i);
                if (const int32_t r = fillByFormat(&field, c1, c2, c3); r != 0) return r;
            }
            return 0;
        }
        return fillByFormat(frame, c1, c2, c3);
    });
}
