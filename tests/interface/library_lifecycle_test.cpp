#include "lifecycle/library_lifecycle.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/module_loader.h"

namespace tlx {
namespace {

TEST(LibraryLifecycle, BothSlotsExistAfterLoad) {
    EXPECT_NE(platform::scalerStateSlot, platform::kNoSlot);
    EXPECT_NE(platform::coefSelectorSlot, platform::kNoSlot);
    EXPECT_NE(platform::scalerStateSlot, platform::coefSelectorSlot);
}

// The two lowest free keys; glibc hands keys out lowest first.
std::pair<pthread_key_t, pthread_key_t> twoFreeKeys() {
    pthread_key_t first, second;
    if (pthread_key_create(&first, nullptr) != 0 || pthread_key_create(&second, nullptr) != 0)
        std::abort();
    pthread_key_delete(first);
    pthread_key_delete(second);
    return {first, second};
}

// A second copy of the library, loaded and unloaded as a host would: its
// attach takes two slots and its detach gives both back.
TEST(LibraryLifecycle, UnloadFreesTheSlotsThatLoadTook) {
    const char* dir = std::getenv("TLX_TEST_BINARY_DIR");
    if (dir == nullptr) GTEST_SKIP() << "TLX_TEST_BINARY_DIR not set (run through ctest)";
    std::string path = platform::joinPath(dir, "libtlxconv.so");
    for (int round = 0; round < 2; ++round) {
        auto freeBefore = twoFreeKeys();
        platform::ModuleHandle library = platform::loadModule(path.c_str());
        ASSERT_NE(library, nullptr);
        auto freeWhileLoaded = twoFreeKeys();
        EXPECT_NE(freeWhileLoaded.first, freeBefore.first);
        EXPECT_NE(freeWhileLoaded.first, freeBefore.second);
        ASSERT_TRUE(platform::freeModule(library));
        EXPECT_EQ(twoFreeKeys(), freeBefore);
    }
}

}  // namespace
}  // namespace tlx
