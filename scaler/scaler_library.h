// The bridge to the companion image-scaler library: the process-wide holder
// of the loaded library, the one-time resolution of its five entry points,
// and each thread's scaler instance and scratch buffer.
//
// The quality-2 converters resample single 8-bit chroma planes vertically
// through scaleFramePlane, describing each plane with scalerPlaneDesc, and
// take their scratch memory from getScalerScratchBuffer. Both run on the
// calling thread's own state, so conversions on different threads share no
// scaler state.
#pragma once

#include <cstdint>

#include "morfa/vltrMorfa.h"
#include "platform/module_loader.h"
#include "tlxconv.h"

namespace tlx {

// The image-scaler library that the product family ships as "vltrMorfa.dll"
// is vltrMorfa.so here, built from morfa/. The one place that names it.
inline constexpr char kScalerLibraryFileName[] = "vltrMorfa.so";

// The quality every caller in the library passes: the scaler's best filter.
inline constexpr int32_t kScalerQuality = 10000;

// Holds the loaded scaler library. The process-wide instance is constant
// data with a null module; freeScalerLibraryAtExit does what its destructor
// would, at the point the unload order gives it.
class ScalerLibrary {
public:
    constexpr ScalerLibrary() = default;

    // Unloads, then loads name through the sibling-library search (no
    // sub-key). True when a module was loaded.
    virtual bool load(const char* name);
    // Frees the module when one is loaded and clears the handle.
    virtual void unload();

    platform::ModuleHandle module = nullptr;
};

// Caches one entry point of the scaler library.
struct ScalerProc {
    const char* name = nullptr;
    void* address = nullptr;

    // The address, resolved through resolveScalerProc on first use.
    void* get();
    void* getAddress() const { return address; }
};

// Loads the scaler library into the holder when it holds none, then looks
// name up in it and records both in record. Null when the library cannot be
// loaded or lacks the name.
void* resolveScalerProc(ScalerProc& record, const char* name);

// Resolves the five entry points once; true when at least MorfaCreate was
// found. Safe when several threads make their first call at once: they end
// with one table and one reference on the library. A failed resolution is
// tried again by the next call.
bool resolveScalerApi();

// Grow-only memory: reserve keeps the block when it holds at least size
// bytes and otherwise replaces it (contents not kept). Blocks are 16-byte
// aligned.
struct ScratchBuffer {
    uint8_t* data = nullptr;
    uint32_t capacity = 0;

    // Null (and capacity 0) when the memory cannot be had.
    uint8_t* reserve(uint32_t size);
    void free();
};

// One per thread that has used the scaler, in the scaler state slot.
struct ScalerThreadState {
    MorfaHandle instance = nullptr;  // from MorfaCreate
    uint8_t* scratch = nullptr;
    uint32_t scratchSize = 0;
    // Which load of the scaler library made the instance; an instance of a
    // library that has since been freed is never handed to it again.
    uint32_t generation = 0;

    // Ends the instance (when its library is still the loaded one) and frees
    // the scratch buffer.
    void close();
};

// The calling thread's state. With create, a thread without one gets one,
// with its scaler instance; null when the slot is missing, the scaler
// library or MorfaCreate is missing, or memory runs out.
ScalerThreadState* getScalerThreadState(bool create);

// The calling thread's scratch buffer with at least size bytes, kept for
// the thread's later calls and grown only when a larger one is asked for.
// Null when the thread has no state (and cannot get one) or memory runs out.
uint8_t* getScalerScratchBuffer(uint32_t size);

// Describes one 8-bit plane for the scaler: top is the plane's top line,
// pitch negative for bottom-up storage.
FrameDesc scalerPlaneDesc(uint8_t* top, int32_t width, int32_t height, int32_t pitch,
                          int32_t fieldOrder);

// Resamples the plane src into the plane dst on the calling thread's
// instance: MorfaInit (quality), then MorfaDo. E_FAIL without a state or
// without MorfaInit or MorfaDo; a negative result of either is returned as
// it is, and MorfaDo is not called when MorfaInit fails.
int32_t scaleFramePlane(FrameDesc* src, FrameDesc* dst, int32_t quality);

// Load-time set-up: registers freeScalerLibraryAtExit with the exit list.
void initScalerLibraryStatics();
// Exit routine: clears the entry-point table and frees the scaler library.
// Thread states closed afterwards free their memory without calling into the
// freed library.
void freeScalerLibraryAtExit();

// Closes a thread's state and frees it; null does nothing. The caller has
// taken the state out of the slot (the slot's thread-exit destructor, the
// library's detach).
void releaseScalerThreadState(void* state);
// The same for the calling thread's own state: clears the slot, then closes
// and frees what it held.
void releaseScalerThreadState();

}  // namespace tlx
