/*
 * Runs the module functions against the real dynamic linker and file system: path building,
 * loading by name and by path, symbol lookup, and finding the folder a loaded address came from. A
 * handle goes from loadModule through findSymbol to freeModule, and addresses taken from it are
 * used before it is freed. The tests that load libtlxconv.so skip when binaryDir() is empty. Tests
 * that call chdir hold a KeepCurrentFolder, because the current folder is shared by the whole
 * process.
 */
#include "platform/module_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/folder_paths.h"

namespace tlx::platform {
namespace {

using test::canonicalPath;
using test::KeepCurrentFolder;

// The build folder that holds libtlxconv.so; ctest passes it in.
std::string binaryDir() {
    const char* dir = std::getenv("TLX_TEST_BINARY_DIR");
    return dir != nullptr ? dir : "";
}

TEST(ModulePaths, HasFolderMeansASlash) {
    // A backslash is an ordinary character here, so "Filter\\vltrMorfa.so" counts as a bare name,
    // while "./" is enough to make a path.
    struct Case {
        const char* name;
        bool hasFolder;
    } cases[] = {
        {"vltrMorfa.so", false},       {"./vltrMorfa.so", true},        {"lib/vltrMorfa.so", true},
        {"/opt/x/vltrMorfa.so", true}, {"Filter\\vltrMorfa.so", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hasFolder(c.name), c.hasFolder) << c.name;
    EXPECT_FALSE(hasFolder(nullptr));
}

TEST(ModulePaths, JoinPutsOneSlashBetween) {
    EXPECT_EQ(joinPath("/opt/shared", "vltrMorfa.so"), "/opt/shared/vltrMorfa.so");
    EXPECT_EQ(joinPath("/opt/shared/", "vltrMorfa.so"), "/opt/shared/vltrMorfa.so");
    EXPECT_EQ(joinPath("/", "vltrMorfa.so"), "/vltrMorfa.so");
    EXPECT_EQ(joinPath("relative", "Filter"), "relative/Filter");
    EXPECT_EQ(joinPath(joinPath("/opt/shared", "Filter"), "vltrMorfa.so"),
              "/opt/shared/Filter/vltrMorfa.so");
}

TEST(ModulePaths, CurrentFolderFollowsChdirAndIsEmptyWhenItIsGone) {
    KeepCurrentFolder keep;
    // mkdtemp writes the final name over the X characters, so this must be a writable array, and
    // it holds the real path afterwards.
    char pattern[] = "/tmp/tlx_cwd_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ASSERT_EQ(chdir(pattern), 0);
    EXPECT_EQ(currentFolder(), canonicalPath(pattern));
    // Linux lets an empty folder be removed while it is current; asking for the current folder
    // then fails, which must show as an empty string.
    ASSERT_EQ(rmdir(pattern), 0);
    EXPECT_EQ(currentFolder(), "");
}

TEST(ModuleLoading, RefusesWhatCannotBeLoaded) {
    EXPECT_EQ(loadModule(nullptr), nullptr);
    EXPECT_EQ(loadModule(""), nullptr);  // would otherwise be the program itself
    EXPECT_EQ(loadModule("libtlx-no-such-library.so"), nullptr);
    EXPECT_EQ(loadModule("/nonexistent/folder/libtlxconv.so"), nullptr);
    EXPECT_EQ(findSymbol(nullptr, "strlen"), nullptr);
    EXPECT_FALSE(freeModule(nullptr));
}

TEST(ModuleLoading, BareNameUsesTheSystemSearch) {
    ModuleHandle libc = loadModule("libc.so.6");
    ASSERT_NE(libc, nullptr);
    auto length = reinterpret_cast<size_t (*)(const char*)>(findSymbol(libc, "strlen"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("morfa"), 5u);
    EXPECT_EQ(findSymbol(libc, "tlx_no_such_symbol"), nullptr);
    EXPECT_TRUE(freeModule(libc));
}

TEST(ModuleLoading, LoadsByPathKeepsSymbolsLocalAndFindsItsFolder) {
    if (binaryDir().empty()) GTEST_SKIP() << "TLX_TEST_BINARY_DIR not set (run through ctest)";
    // Taken before the load, so the comparison below also holds if the program itself already
    // exports this name.
    void* globalBefore = dlsym(RTLD_DEFAULT, "TlxInitialize");
    ModuleHandle library = loadModule(joinPath(binaryDir(), "libtlxconv.so").c_str());
    ASSERT_NE(library, nullptr) << dlerror();
    auto initialize = reinterpret_cast<int32_t (*)()>(findSymbol(library, "TlxInitialize"));
    ASSERT_NE(initialize, nullptr);
    EXPECT_EQ(initialize(), 0);
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "TlxInitialize"), globalBefore);
    EXPECT_EQ(moduleFolderOf(reinterpret_cast<const void*>(initialize)),
              canonicalPath(binaryDir()));
    EXPECT_TRUE(freeModule(library));
}

TEST(ModuleLoading, RelativePathIsAnchoredToAnAbsoluteFolder) {
    if (binaryDir().empty()) GTEST_SKIP() << "TLX_TEST_BINARY_DIR not set (run through ctest)";
    KeepCurrentFolder keep;
    ASSERT_EQ(chdir(binaryDir().c_str()), 0);
    ModuleHandle library = loadModule("./libtlxconv.so");
    ASSERT_NE(library, nullptr) << dlerror();
    const void* symbol = findSymbol(library, "TlxInitialize");
    // Leaving the folder before asking shows that the answer does not depend on it: "./" resolved
    // at this point would give "/".
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(moduleFolderOf(symbol), canonicalPath(binaryDir()));
    EXPECT_TRUE(freeModule(library));
}

TEST(ModuleFolder, OwnFolderIsThePrograms) {
    // These tests link the library's code statically, into the program.
    std::string program = canonicalPath("/proc/self/exe");
    EXPECT_EQ(ownModuleFolder(), program.substr(0, program.rfind('/')));
    // An address on the stack lies in no loaded module, so no folder can be reported for it.
    int onTheStack = 0;
    EXPECT_EQ(moduleFolderOf(&onTheStack), "");
}

}  // namespace
}  // namespace tlx::platform
