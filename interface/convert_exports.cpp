// TlxConvert and TlxConvertRvo.
#include "classic/convert.h"
#include "classic/engine_bridge.h"
#include "engine/engine_context.h"
#include "frame/frame.h"
#include "interface/export_guard.h"

using namespace tlx;

extern "C" int32_t TlxConvert(FrameDesc* source, FrameDesc* destination, int32_t quality) {
    // A converter that throws leaves a failure, not a success, and whatever
    // it wrote before.
    return guardedExport([&] {
        if (source == nullptr || destination == nullptr) return E_POINTER;
        // A zero pitch would put every line on line 0; one that does not fit
        // would wrap to a short pitch.
        if (!completePitch(source) || !completePitch(destination)) return E_NOTIMPL;
        return convertFrames(source, destination, quality);
    });
}

extern "C" int32_t TlxConvertRvo(const PictureView* source, const PictureView* destination,
                                 const double matrix[4][4], const double offsets[2][4],
                                 int32_t quality) {
    return tlx::guardedExport([&] {
        if (source == nullptr || destination == nullptr) return E_POINTER;
        tlx::EngineContext context;
        if (context.convert(source, destination, tlx::kLibraryConversionPath, matrix, offsets) == 0)
            return 0;
        // The classic road knows no caller transform.
        if (matrix != nullptr || offsets != nullptr) return E_NOTIMPL;
        FrameDesc s{}, d{};
        int32_t r = tlx::frameFromPictureView(source, &s);
        if (r < 0) return r;
        r = tlx::frameFromPictureView(destination, &d);
        if (r < 0) return r;
        // The descriptors are the library's own: a width written back into
        // them would reach no host.
        if (!completePitch(&s) || !completePitch(&d)) return E_NOTIMPL;
        return convertViewFrames(&s, &d, quality);
    });
}
