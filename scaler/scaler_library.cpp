#include "scaler/scaler_library.h"

#include <atomic>
#include <mutex>
#include <new>

#include "platform/exit_routines.h"
#include "platform/library_slots.h"
#include "scaler/sibling_library.h"

namespace tlx {
namespace {

// The five entry points. Written only under g_tableLock; read without it,
// each load seeing either null or an address of the loaded library.
struct ScalerEntryPoints {
    std::atomic<MorfaCreateFn> MorfaCreate{nullptr};
    std::atomic<MorfaCloseFn> MorfaClose{nullptr};
    std::atomic<MorfaCheckFn> MorfaCheck{nullptr};
    std::atomic<MorfaInitFn> MorfaInit{nullptr};
    std::atomic<MorfaDoFn> MorfaDo{nullptr};
};

// Lock order: g_tableLock, then g_holderLock. The table lock is held while
// the table is resolved or cleared and while an instance is closed, so no
// MorfaClose runs as the library is freed.
std::mutex g_tableLock;
std::mutex g_holderLock;
ScalerEntryPoints g_api;
ScalerLibrary g_scalerLibrary;
// Counts the frees of the scaler library; a state's instance belongs to the
// load whose count it recorded.
std::atomic<uint32_t> g_generation{0};

constexpr size_t kScratchAlignment = 16;

void freeScratch(uint8_t*& data, uint32_t& capacity) {
    if (data != nullptr) ::operator delete[](data, std::align_val_t(kScratchAlignment));
    data = nullptr;
    capacity = 0;
}

// The grow-only rule shared by the thread's buffer and ScratchBuffer.
uint8_t* reserveScratch(uint8_t*& data, uint32_t& capacity, uint32_t size) {
    if (data != nullptr && capacity >= size) return data;
    freeScratch(data, capacity);
    // A request for 0 bytes still gets a block, so null always means failure.
    const uint32_t bytes = size != 0 ? size : 1;
    data = static_cast<uint8_t*>(
        ::operator new[](bytes, std::align_val_t(kScratchAlignment), std::nothrow));
    if (data != nullptr) capacity = size;
    return data;
}

template <typename Fn>
Fn resolveEntryPoint(const char* name) {
    ScalerProc proc{name};
    return reinterpret_cast<Fn>(proc.get());
}

// The calling thread's state leaves the slot and is closed and freed.
void destroyState(ScalerThreadState* state) {
    state->close();
    delete state;
}

}  // namespace

bool ScalerLibrary::load(const char* name) {
    unload();
    module = loadSiblingLibrary(name, nullptr);
    return module != nullptr;
}

void ScalerLibrary::unload() {
    if (module != nullptr) platform::freeModule(module);
    module = nullptr;
}

void* ScalerProc::get() {
    if (address == nullptr) resolveScalerProc(*this, name);
    return address;
}

void* resolveScalerProc(ScalerProc& record, const char* name) {
    std::lock_guard<std::mutex> guard(g_holderLock);
    if (g_scalerLibrary.module == nullptr) g_scalerLibrary.load(kScalerLibraryFileName);
    record.name = name;
    record.address = platform::findSymbol(g_scalerLibrary.module, name);
    return record.address;
}

bool resolveScalerApi() {
    if (g_api.MorfaCreate.load(std::memory_order_acquire) != nullptr) return true;
    std::lock_guard<std::mutex> guard(g_tableLock);
    // A second first caller finds the work done: one table, one reference.
    if (g_api.MorfaCreate.load(std::memory_order_relaxed) != nullptr) return true;
    MorfaCreateFn create = resolveEntryPoint<MorfaCreateFn>("MorfaCreate");
    if (create == nullptr) return false;
    g_api.MorfaClose.store(resolveEntryPoint<MorfaCloseFn>("MorfaClose"),
                           std::memory_order_relaxed);
    g_api.MorfaCheck.store(resolveEntryPoint<MorfaCheckFn>("MorfaCheck"),
                           std::memory_order_relaxed);
    g_api.MorfaInit.store(resolveEntryPoint<MorfaInitFn>("MorfaInit"), std::memory_order_relaxed);
    g_api.MorfaDo.store(resolveEntryPoint<MorfaDoFn>("MorfaDo"), std::memory_order_relaxed);
    // Published last: whoever sees MorfaCreate sees the whole table.
    g_api.MorfaCreate.store(create, std::memory_order_release);
    return true;
}

uint8_t* ScratchBuffer::reserve(uint32_t size) { return reserveScratch(data, capacity, size); }

void ScratchBuffer::free() { freeScratch(data, capacity); }

void ScalerThreadState::close() {
    if (instance != nullptr) {
        std::lock_guard<std::mutex> guard(g_tableLock);
        MorfaCloseFn closeFn = g_api.MorfaClose.load(std::memory_order_relaxed);
        if (closeFn != nullptr && generation == g_generation.load(std::memory_order_relaxed))
            closeFn(instance);
        instance = nullptr;
    }
    freeScratch(scratch, scratchSize);
}

ScalerThreadState* getScalerThreadState(bool create) {
    if (platform::scalerStateSlot == platform::kNoSlot) return nullptr;
    auto* state = static_cast<ScalerThreadState*>(platform::slotGet(platform::scalerStateSlot));
    if (!create) return state;
    // An instance made by a scaler library that has been freed since (the
    // exit routine ran) is dropped, never passed to another load.
    if (state != nullptr && state->generation == g_generation.load(std::memory_order_acquire))
        return state;
    if (!resolveScalerApi()) return nullptr;
    const bool fresh = state == nullptr;
    if (fresh) {
        state = new (std::nothrow) ScalerThreadState();
        if (state == nullptr) return nullptr;
        if (!platform::slotSet(platform::scalerStateSlot, state)) {
            delete state;
            return nullptr;
        }
    }
    state->instance = nullptr;
    state->generation = g_generation.load(std::memory_order_acquire);
    MorfaCreateFn createFn = g_api.MorfaCreate.load(std::memory_order_acquire);
    if (createFn != nullptr) state->instance = createFn();
    if (state->instance == nullptr) {
        platform::slotSet(platform::scalerStateSlot, nullptr);
        destroyState(state);
        return nullptr;
    }
    return state;
}

uint8_t* getScalerScratchBuffer(uint32_t size) {
    ScalerThreadState* state = getScalerThreadState(true);
    if (state == nullptr) return nullptr;
    return reserveScratch(state->scratch, state->scratchSize, size);
}

FrameDesc scalerPlaneDesc(uint8_t* top, int32_t width, int32_t height, int32_t pitch,
                          int32_t fieldOrder) {
    return FrameDesc{
        width,     height, pitch, top, nullptr, nullptr, TLX_CS_SCALER_PLANE, TLX_LAYOUT_PACKED,
        fieldOrder};
}

int32_t scaleFramePlane(FrameDesc* src, FrameDesc* dst, int32_t quality) {
    ScalerThreadState* state = getScalerThreadState(true);
    if (state == nullptr) return E_FAIL;
    MorfaInitFn init = g_api.MorfaInit.load(std::memory_order_acquire);
    MorfaDoFn run = g_api.MorfaDo.load(std::memory_order_acquire);
    if (init == nullptr || run == nullptr) return E_FAIL;
    int32_t r = init(state->instance, src, dst, quality, 0);
    if (r < 0) return r;
    return run(state->instance, src, dst);
}

void initScalerLibraryStatics() { platform::registerExitRoutine(&freeScalerLibraryAtExit); }

void freeScalerLibraryAtExit() {
    std::lock_guard<std::mutex> table(g_tableLock);
    g_api.MorfaCreate.store(nullptr, std::memory_order_relaxed);
    g_api.MorfaClose.store(nullptr, std::memory_order_relaxed);
    g_api.MorfaCheck.store(nullptr, std::memory_order_relaxed);
    g_api.MorfaInit.store(nullptr, std::memory_order_relaxed);
    g_api.MorfaDo.store(nullptr, std::memory_order_relaxed);
    g_generation.fetch_add(1, std::memory_order_release);
    std::lock_guard<std::mutex> holder(g_holderLock);
    g_scalerLibrary.unload();
}

void releaseScalerThreadState(void* state) {
    if (state != nullptr) destroyState(static_cast<ScalerThreadState*>(state));
}

void releaseScalerThreadState() {
    void* state = platform::slotGet(platform::scalerStateSlot);
    if (state != nullptr && platform::slotSet(platform::scalerStateSlot, nullptr))
        releaseScalerThreadState(state);
}

}  // namespace tlx
