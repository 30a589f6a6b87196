#include "scaler/scaler_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_morfa/fake_morfa.h"
#include "scaler/registry_utils.h"
#include "support/sibling_search.h"

namespace tlx {
namespace {

using test::TempSiblingSearch;

// Every test starts and ends with no scaler library loaded and no scaler
// state on the main thread, and searches only its own temporary places.
class ScalerBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(search_.ready());
        resetBridge();
    }
    void TearDown() override {
        resetBridge();
        dropControl();
    }

    // The order matters: releasing the state closes its instance through the function table, which
    // freeing the library clears. The other way round the instance would stay open. Only the
    // calling thread's state is released, so other threads have to end by themselves.
    static void resetBridge() {
        releaseScalerThreadState();
        freeScalerLibraryAtExit();
    }

    std::string libraryPath() const { return search_.ownFolder() + "/" + kScalerLibraryFileName; }

    // Puts a stand-in where the bridge looks first, and keeps a handle on it
    // so its counters stay readable while the bridge loads and frees it.
    void installFake(const char* built) {
        unlink(libraryPath().c_str());  // a new file, never one still mapped
        ASSERT_TRUE(test::copyFile(built, libraryPath()));
        // The bridge later opens the same path and gets this same mapped copy, not a second one,
        // so both sides see one set of counters.
        control_ = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(control_, nullptr) << dlerror();
        counts_ = reinterpret_cast<FakeMorfaCountsFn>(dlsym(control_, "FakeMorfaGetCounts"));
        closesOf_ = reinterpret_cast<FakeMorfaClosesOfFn>(dlsym(control_, "FakeMorfaClosesOf"));
        setResults_ =
            reinterpret_cast<FakeMorfaSetResultsFn>(dlsym(control_, "FakeMorfaSetResults"));
        ASSERT_TRUE(counts_ && closesOf_ && setResults_);
    }
    // Clearing the handle lets TearDown call this again after a test has already dropped it. The
    // three function pointers are not cleared and must not be called once the library is unmapped.
    void dropControl() {
        if (control_ != nullptr) dlclose(control_);
        control_ = nullptr;
    }
    // Whether any reference on the library at libraryPath () is left.
    bool libraryStillLoaded() const {
        // RTLD_NOLOAD gives a handle only if the library is already mapped, but that handle counts
        // as a reference too, so it is closed again at once.
        void* probe = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (probe != nullptr) dlclose(probe);
        return probe != nullptr;
    }

    TempSiblingSearch search_;
    void* control_ = nullptr;
    FakeMorfaCountsFn counts_ = nullptr;
    FakeMorfaClosesOfFn closesOf_ = nullptr;
    FakeMorfaSetResultsFn setResults_ = nullptr;
};

// A small chroma plane with guard bytes around it.
struct GuardedPlane {
    static constexpr uint8_t kGuard = 0xA5;
    static constexpr int32_t kGuardBytes = 32;
    // The whole buffer starts as guard bytes, samples included, so a sample nobody wrote still
    // reads kGuard. For height 4 and pitch -12 it takes 2 * 32 + 12 * 4 = 112 bytes.
    GuardedPlane(int32_t width, int32_t height, int32_t pitch)
        : width(width),
          height(height),
          pitch(pitch),
          bytes(static_cast<size_t>(2 * kGuardBytes + std::abs(pitch) * height), kGuard) {}

    // With a negative pitch the top row lies last in memory. For height 4 and pitch -12 it starts
    // at byte 32 + 3 * 12 = 68, and row 3 then ends up at 68 - 36 = 32, just behind the leading
    // guard.
    uint8_t* top() {
        uint8_t* first = bytes.data() + kGuardBytes;
        return pitch < 0 ? first + static_cast<ptrdiff_t>(height - 1) * -pitch : first;
    }
    uint8_t& at(int32_t x, int32_t y) { return top()[static_cast<ptrdiff_t>(y) * pitch + x]; }
    // The descriptor is built on this plane's own memory, so the plane has to outlive it.
    FrameDesc desc() {
        return scalerPlaneDesc(top(), width, height, pitch, TLX_FIELDS_PROGRESSIVE);
    }
    // Every byte outside the samples still holds the guard.
    bool onlySamplesWritten() {
        // The samples are blanked in a copy, so any other value left there was written outside
        // them. That covers the padding at the end of each row as well: three bytes for width 9
        // and pitch 12.
        std::vector<uint8_t> copy = bytes;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                copy[static_cast<size_t>(&at(x, y) - bytes.data())] = kGuard;
        return std::all_of(copy.begin(), copy.end(), [](uint8_t b) { return b == kGuard; });
    }

    int32_t width, height, pitch;
    std::vector<uint8_t> bytes;
};

// One call through the bridge on a plane pair that any scaler takes.
int32_t scaleOnce() {
    // The scaled picture is thrown away; callers look at the result code and at what the call did
    // to the thread's state.
    GuardedPlane src(8, 4, 8), dst(8, 8, 8);
    FrameDesc s = src.desc(), d = dst.desc();
    return scaleFramePlane(&s, &d, kScalerQuality);
}

TEST_F(ScalerBridge, TwoFirstCallsAtOnceShareOneTableAndOneReference) {
    // A race may not show in one try, so it is run twenty times. Each round ends with the library
    // unmapped, so the next one has a true first call and counters that start from zero.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        installFake(TLX_FAKE_MORFA_PATH);
        constexpr int kThreads = 4;
        // A starting gate: every thread counts itself in and spins until the count is zero, so the
        // four first calls fall as close together as possible.
        std::atomic<int> waiting{kThreads};
        std::vector<MorfaHandle> instances(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0) std::this_thread::yield();
                ScalerThreadState* state = getScalerThreadState(true);
                // Each thread writes only its own element, so no lock is needed, and the joins
                // make the values visible here.
                instances[t] = state != nullptr ? state->instance : nullptr;
                EXPECT_EQ(scaleOnce(), 0);
            });
        }
        // A join returns only after the thread's own cleanup has run, so the close counts read
        // below are final.
        for (std::thread& t : threads) t.join();
        ScalerProc create{"MorfaCreate"};
        EXPECT_EQ(create.get(), dlsym(control_, "MorfaCreate"));
        FakeMorfaCounts counts = counts_();
        // Each thread asks for its state and then scales, yet creates one instance, so all three
        // counts are 4.
        EXPECT_EQ(counts.creates, kThreads);
        EXPECT_EQ(counts.dos, kThreads);
        EXPECT_EQ(counts.closes, kThreads);
        EXPECT_EQ(counts.badCloses, 0);
        std::sort(instances.begin(), instances.end());
        // Sorting puts equal handles side by side, so unique reaches the end only if no two
        // threads shared an instance.
        EXPECT_EQ(std::unique(instances.begin(), instances.end()), instances.end());
        // One free of the library and the test's own handle leave nothing.
        freeScalerLibraryAtExit();
        dropControl();
        // Had two racing first calls each kept a reference, the single free above would leave one
        // behind and the library would still be mapped.
        EXPECT_FALSE(libraryStillLoaded());
    }
}

TEST_F(ScalerBridge, OneInstancePerThreadReusedAndClosedOnceWhenTheThreadEnds) {
    installFake(TLX_FAKE_MORFA_PATH);
    MorfaHandle first = nullptr;
    MorfaHandle second = nullptr;
    std::thread([&] {
        ScalerThreadState* state = getScalerThreadState(true);
        ASSERT_NE(state, nullptr);
        first = state->instance;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(scaleOnce(), 0);
        // Passing false only looks the state up; passing true creates one just when the thread has
        // none.
        EXPECT_EQ(getScalerThreadState(false), state);
        EXPECT_EQ(getScalerThreadState(true)->instance, first);
        EXPECT_NE(getScalerScratchBuffer(64), nullptr);
    }).join();
    // The close was already counted when join returned, without any explicit release by the
    // thread.
    EXPECT_EQ(closesOf_(first), 1);
    std::thread([&] {
        EXPECT_EQ(getScalerThreadState(false), nullptr);  // nothing until first use
        EXPECT_EQ(scaleOnce(), 0);
        second = getScalerThreadState(false)->instance;
    }).join();
    EXPECT_NE(second, first);
    EXPECT_EQ(closesOf_(second), 1);
    FakeMorfaCounts counts = counts_();
    EXPECT_EQ(counts.creates, 2);
    // MorfaInit runs once per scaling call, not once per instance: three calls on the first thread
    // and one on the second make 4.
    EXPECT_EQ(counts.inits, 4);
    EXPECT_EQ(counts.closes, 2);
    EXPECT_EQ(counts.badCloses, 0);
    // The main thread's own release, as at unload.
    EXPECT_EQ(scaleOnce(), 0);
    MorfaHandle mine = getScalerThreadState(false)->instance;
    releaseScalerThreadState();
    EXPECT_EQ(getScalerThreadState(false), nullptr);
    EXPECT_EQ(closesOf_(mine), 1);
}

TEST_F(ScalerBridge, ScratchOnlyGrows) {
    installFake(TLX_FAKE_MORFA_PATH);
    ScratchBuffer own;
    using Reserve = uint8_t* (*)(ScratchBuffer&, uint32_t);
    // Both ways of holding scratch memory have to follow the same rules, so they run through the
    // same steps. The thread's buffer ignores the ScratchBuffer passed in.
    struct Holder {
        const char* name;
        Reserve reserve;
    } holders[] = {
        {"thread", [](ScratchBuffer&, uint32_t size) { return getScalerScratchBuffer(size); }},
        {"ScratchBuffer", [](ScratchBuffer& b, uint32_t size) { return b.reserve(size); }},
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.name);
        uint8_t* a = h.reserve(own, 1000);
        ASSERT_NE(a, nullptr);
        std::memset(a, 1, 1000);
        // A smaller request gets the same block back, so its 1000 bytes keep what was written to
        // them.
        EXPECT_EQ(h.reserve(own, 500), a);
        EXPECT_EQ(a[999], 1);  // kept, not replaced
        uint8_t* c = h.reserve(own, 2000);
        ASSERT_NE(c, nullptr);
        std::memset(c, 2, 2000);
        // The grown block has to start on a 16-byte boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 16, 0u);
        EXPECT_EQ(h.reserve(own, 2000), c);
        // A request for zero bytes still returns a block, since 2000 bytes are held by now.
        EXPECT_NE(h.reserve(own, 0), nullptr);
    }
    // The recorded size is the largest request itself, neither rounded up nor lowered by the later
    // request for zero.
    EXPECT_EQ(getScalerThreadState(false)->scratchSize, 2000u);
    EXPECT_EQ(own.capacity, 2000u);
    own.free();
    EXPECT_EQ(own.data, nullptr);
    EXPECT_EQ(own.capacity, 0u);
}

TEST_F(ScalerBridge, ScalerResultsPassThrough) {
    installFake(TLX_FAKE_MORFA_PATH);
    struct Case {
        int32_t init, run, expected, dos;
    } cases[] = {
        {-5, 0, -5, 0},                        // MorfaDo never runs after a failed MorfaInit
        {E_FAIL, 0, E_FAIL, 0}, {1, 0, 0, 1},  // positive MorfaInit results are successes
        {0, -7, -7, 1},         {0, 3, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.init);
        setResults_(c.init, c.run);
        // The counter runs on through all the cases, so only its increase belongs to this one.
        int32_t dosBefore = counts_().dos;
        EXPECT_EQ(scaleOnce(), c.expected);
        EXPECT_EQ(counts_().dos - dosBefore, c.dos);
    }
    // One instance serves every case: a failed MorfaInit does not make the bridge discard it.
    EXPECT_EQ(counts_().creates, 1);
}

TEST_F(ScalerBridge, MissingLibraryOrEntryPointsFail) {
    // Nothing to find: no state, no scratch, E_FAIL, and later calls retry.
    EXPECT_FALSE(resolveScalerApi());
    EXPECT_EQ(getScalerThreadState(true), nullptr);
    EXPECT_EQ(getScalerScratchBuffer(16), nullptr);
    EXPECT_EQ(scaleOnce(), E_FAIL);
    ScalerProc proc;
    // The lookup fails, but the entry still takes on the name it was asked for.
    EXPECT_EQ(resolveScalerProc(proc, "MorfaCreate"), nullptr);
    EXPECT_STREQ(proc.name, "MorfaCreate");

    // Found later: the next call loads it.
    installFake(TLX_FAKE_MORFA_PARTIAL_PATH);
    ASSERT_TRUE(resolveScalerApi());
    EXPECT_EQ(resolveScalerProc(proc, "MorfaInit"), nullptr);
    EXPECT_EQ(proc.getAddress(), nullptr);
    ASSERT_NE(getScalerThreadState(true), nullptr);
    EXPECT_EQ(scaleOnce(), E_FAIL);
    MorfaHandle instance = getScalerThreadState(false)->instance;
    releaseScalerThreadState();
    // A missing MorfaInit does not keep the release from closing the instance.
    EXPECT_EQ(closesOf_(instance), 1);
}

// The exit routine clears the table before it frees the library: a thread
// that ends afterwards frees its memory without calling the freed library,
// and a thread that calls again gets an instance of the library loaded anew.
TEST_F(ScalerBridge, StatesOutlivingTheLibraryNeverCallIntoIt) {
    installFake(TLX_FAKE_MORFA_PATH);
    std::mutex lock;
    std::condition_variable changed;
    // Stage 1 means the worker holds its state, stage 2 that the main thread has freed the
    // library. The worker must not end before stage 2.
    int stage = 0;
    MorfaHandle early = nullptr;
    std::thread worker([&] {
        early = getScalerThreadState(true)->instance;
        // Gives the worker memory of its own to free after the library is gone.
        EXPECT_NE(getScalerScratchBuffer(256), nullptr);
        std::unique_lock<std::mutex> held(lock);
        stage = 1;
        changed.notify_all();
        changed.wait(held, [&] { return stage == 2; });
    });
    {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return stage == 1; });
    }
    // Gives the main thread a state from before the free as well, which is out of date afterwards.
    ASSERT_EQ(scaleOnce(), 0);
    MorfaHandle mainEarly = getScalerThreadState(false)->instance;
    freeScalerLibraryAtExit();
    {
        std::lock_guard<std::mutex> held(lock);
        stage = 2;
        changed.notify_all();
    }
    worker.join();
    EXPECT_EQ(closesOf_(early), 0);
    EXPECT_EQ(counts_().closes, 0);

    // The main thread still has its old state here. This call has to load the library again and
    // replace the old instance, not use it.
    EXPECT_EQ(scaleOnce(), 0);
    MorfaHandle mainLater = getScalerThreadState(false)->instance;
    EXPECT_NE(mainLater, mainEarly);
    releaseScalerThreadState();
    // The old instance is given up unclosed; only the one made after the reload is closed.
    EXPECT_EQ(closesOf_(mainEarly), 0);
    EXPECT_EQ(closesOf_(mainLater), 1);
    EXPECT_EQ(counts_().badCloses, 0);
}

// The companion library, found through the "SharedFiles" folder.
class CompanionScaler : public ScalerBridge {
protected:
    void SetUp() override {
        // The base part comes first, since it checks that the temporary search is ready before a
        // value is set in it.
        ScalerBridge::SetUp();
        std::string built = TLX_MORFA_PATH;
        ASSERT_TRUE(TempSiblingSearch::setFolderValue(kSettingsKey, kSharedFilesValue,
                                                      built.substr(0, built.rfind('/'))));
    }
};

// What the companion library itself makes of the pair, called directly.
std::vector<uint8_t> scaledDirectly(const FrameDesc& src, int32_t width, int32_t height) {
    // Rows are packed without padding, so sample (x, y) is at y * width + x. An empty result means
    // failure, which callers notice by its size.
    std::vector<uint8_t> out(static_cast<size_t>(width) * height);
    void* library = dlopen(TLX_MORFA_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return {};
    auto create = reinterpret_cast<MorfaCreateFn>(dlsym(library, "MorfaCreate"));
    auto init = reinterpret_cast<MorfaInitFn>(dlsym(library, "MorfaInit"));
    auto run = reinterpret_cast<MorfaDoFn>(dlsym(library, "MorfaDo"));
    auto close = reinterpret_cast<MorfaCloseFn>(dlsym(library, "MorfaClose"));
    MorfaHandle instance = create();
    FrameDesc dst = scalerPlaneDesc(out.data(), width, height, width, TLX_FIELDS_PROGRESSIVE);
    // MorfaDo is skipped when MorfaInit fails. Either failure empties the result but still goes on
    // to close the instance and then the library, in that order.
    if (init(instance, &src, &dst, kScalerQuality, 0) < 0 || run(instance, &src, &dst) < 0)
        out.clear();
    close(instance);
    dlclose(library);
    return out;
}

TEST_F(CompanionScaler, DoublesAndHalvesChromaPlanes) {
    // Pitch 12 leaves three padding bytes behind each row of nine; -12 stores the same picture
    // bottom row first.
    for (int32_t pitch : {12, -12}) {
        SCOPED_TRACE(pitch);
        GuardedPlane half(9, 4, pitch), full(9, 8, pitch), back(9, 4, pitch);
        // Each row is 50 brighter than the one above, and the largest value, 40 + 150 + 8 = 198,
        // still fits a byte.
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 9; ++x) half.at(x, y) = static_cast<uint8_t>(40 + 50 * y + x);
        FrameDesc h = half.desc(), f = full.desc(), b = back.desc();
        ASSERT_GE(scaleFramePlane(&h, &f, kScalerQuality), 0);
        EXPECT_TRUE(full.onlySamplesWritten());
        std::vector<uint8_t> expected = scaledDirectly(h, 9, 8);
        // 9 * 8 samples; an empty vector from a failed direct call stops the test here, before it
        // is indexed.
        ASSERT_EQ(expected.size(), 72u);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 9; ++x) {
                EXPECT_EQ(full.at(x, y), expected[static_cast<size_t>(y) * 9 + x]) << x << "," << y;
                if (y > 0) {
                    // The source gets brighter downwards, so no row of the doubled plane may be
                    // darker than the one above it.
                    EXPECT_LE(full.at(x, y - 1), full.at(x, y)) << x << "," << y;
                }
            }
        }
        // Halves the plane just doubled, so the second pass works on real scaler output.
        ASSERT_GE(scaleFramePlane(&f, &b, kScalerQuality), 0);
        EXPECT_TRUE(back.onlySamplesWritten());
        expected = scaledDirectly(f, 9, 4);
        ASSERT_EQ(expected.size(), 36u);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 9; ++x)
                EXPECT_EQ(back.at(x, y), expected[static_cast<size_t>(y) * 9 + x]);
    }
}

TEST_F(CompanionScaler, RefusalsPassThroughAndWriteNothing) {
    GuardedPlane src(8, 4, 8), dst(8, 8, 8);
    FrameDesc s = src.desc(), d = dst.desc();
    // Only the destination is changed, so the two descriptors no longer match and the scaler has
    // to refuse the pair.
    d.colourSpace = TLX_CS_YUV420;
    int32_t r = scaleFramePlane(&s, &d, kScalerQuality);
    EXPECT_LT(r, 0);
    EXPECT_NE(r, E_FAIL);  // the scaler's own code, not the bridge's
    EXPECT_TRUE(dst.onlySamplesWritten());
    // onlySamplesWritten leaves the samples themselves out, so one of them is checked here.
    EXPECT_EQ(dst.at(0, 0), GuardedPlane::kGuard);
}

TEST_F(CompanionScaler, EveryThreadClosesItsInstance) {
    // Unclosed instances or scratch buffers show as leaks under the sanitizers.
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // The companion library has no counters to read, so the threads just use both resources
        // and end without releasing them.
        threads.emplace_back([] {
            EXPECT_EQ(scaleOnce(), 0);
            EXPECT_NE(getScalerScratchBuffer(4096), nullptr);
        });
    }
    for (std::thread& t : threads) t.join();
}

}  // namespace
}  // namespace tlx
