// The image scaler as the quality-2 converters find it: the real companion
// library through the "SharedFiles" folder of a temporary registry store, or
// no scaler findable at all. The bridge starts and ends the object's life
// with no scaler library loaded and no scaler state on the calling thread,
// so a test sees only the scaler it asked for. One at a time.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "scaler/registry_utils.h"
#include "scaler/scaler_library.h"
#include "support/kernel_harness.h"
#include "support/sibling_search.h"

namespace tlx::test {

enum class Scaler { kCompanion, kNone };

class ScalerOnOffer {
public:
    explicit ScalerOnOffer(Scaler scaler) : scaler_(scaler) {
        resetBridge();
        if (scaler == Scaler::kCompanion) {
            const std::string built = TLX_MORFA_PATH;
            offered_ = TempSiblingSearch::setFolderValue(kSettingsKey, kSharedFilesValue,
                                                         built.substr(0, built.rfind('/')));
        }
    }
    ~ScalerOnOffer() { resetBridge(); }
    ScalerOnOffer(const ScalerOnOffer&) = delete;
    ScalerOnOffer& operator=(const ScalerOnOffer&) = delete;

    bool ready() const { return search_.ready() && (scaler_ == Scaler::kNone || offered_); }

private:
    static void resetBridge() {
        releaseScalerThreadState();
        freeScalerLibraryAtExit();
    }

    Scaler scaler_;
    TempSiblingSearch search_;
    bool offered_ = false;
};

// What the companion library itself makes of a plane resampled to `lines`
// lines, called directly; an empty image when it refuses.
inline Image resampledByCompanion(const Image& plane, int32_t lines) {
    Image out(plane.rowBytes, lines);
    void* library = dlopen(TLX_MORFA_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return Image();
    auto create = reinterpret_cast<MorfaCreateFn>(dlsym(library, "MorfaCreate"));
    auto init = reinterpret_cast<MorfaInitFn>(dlsym(library, "MorfaInit"));
    auto run = reinterpret_cast<MorfaDoFn>(dlsym(library, "MorfaDo"));
    auto close = reinterpret_cast<MorfaCloseFn>(dlsym(library, "MorfaClose"));
    MorfaHandle instance = create();
    FrameDesc src = scalerPlaneDesc(const_cast<uint8_t*>(plane.bytes.data()), plane.rowBytes,
                                    plane.lines, plane.rowBytes, TLX_FIELDS_PROGRESSIVE);
    FrameDesc dst = scalerPlaneDesc(out.bytes.data(), out.rowBytes, lines, out.rowBytes,
                                    TLX_FIELDS_PROGRESSIVE);
    if (init(instance, &src, &dst, kScalerQuality, 0) < 0 || run(instance, &src, &dst) < 0)
        out = Image();
    close(instance);
    dlclose(library);
    return out;
}

}  // namespace tlx::test
