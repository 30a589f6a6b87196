// TlxFrameSize and the entry points that do no work.
#include "frame/frame.h"
#include "interface/export_guard.h"

using namespace tlx;

extern "C" {

int32_t TlxFrameSize(FrameDesc* frame, uint32_t* size) {
    return guardedExport([&] {
        if (frame == nullptr) return E_POINTER;
        // A line too long for the pitch field has no size to report.
        if (!completePitch(frame)) return E_NOTIMPL;
        uint64_t bytes;
        if (size != nullptr && frameSizeBytes(*frame, &bytes)) {
            // A frame beyond 4 GiB cannot be reported; never report less.
            *size = bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
        }
        return 0;
    });
}

// The table is built while the library loads; nothing is left to initialise.
int32_t TlxInitialize(void) { return 0; }

// Two separate entry points with one answer; hosts only probe them.
int32_t TlxGetECS(void) { return E_FAIL; }
int32_t TlxSwitchECS(void) { return E_FAIL; }

}  // extern "C"
