/*
 * Checks that CurrentFolderSwitch makes a loaded module's folder current for the length of a scope
 * and then returns to the earlier folder. The C library serves as the module, with its path taken
 * independently from dladdr. The inner blocks matter: each switch must be destroyed before the
 * starting folder is checked again.
 */
#include "scaler/current_folder_switch.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/temp_folder.h"

namespace tlx {
namespace {

std::string workingFolder() {
    char buf[8192];
    return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// The C library is loaded in every test program; dladdr tells where from.
std::string libcPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&std::fopen), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    return info.dli_fname;
}

TEST(CurrentFolderSwitch, MovesToTheModulesFolderAndBack) {
    test::TempFolder temp;
    // Deeper than the 260 characters a fixed buffer would have held.
    std::string deep = temp.path();
    // mkdir makes one level at a time, and each round adds 26 characters until the path reaches
    // 400.
    while (deep.size() < 400) {
        deep += "/a-rather-long-folder-name";
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    ASSERT_EQ(chdir(deep.c_str()), 0);
    const std::string start = workingFolder();

    std::string libc = libcPath();
    ASSERT_FALSE(libc.empty());
    std::string libcName = libc.substr(libc.rfind('/') + 1);
    EXPECT_EQ(loadedModulePath(libcName.c_str()), libc);
    {
        CurrentFolderSwitch sw(libcName.c_str());
        EXPECT_EQ(sw.previousFolder(), start);
        char real[8192];
        // getcwd reports a path without symbolic links, but the loader's name for the library may
        // run through one, so it is resolved before comparing.
        ASSERT_NE(realpath(folderOf(libc).c_str(), real), nullptr);
        EXPECT_EQ(workingFolder(), std::string(real));
    }
    EXPECT_EQ(workingFolder(), start);
    {
        CurrentFolderSwitch sw(nullptr);  // the program itself
        EXPECT_EQ(workingFolder(), folderOf(loadedModulePath(nullptr)));
    }
    {
        // With a module that is not loaded there is nowhere to go, so the current folder stays
        // put.
        CurrentFolderSwitch sw("libnot-loaded-anywhere.so");
        EXPECT_EQ(workingFolder(), start);
    }
    EXPECT_EQ(workingFolder(), start);
    // Leaves the deep folder before temp, which holds it, goes out of scope.
    ASSERT_EQ(chdir("/"), 0);
}

}  // namespace
}  // namespace tlx
