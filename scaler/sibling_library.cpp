#include "scaler/sibling_library.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "scaler/registry_utils.h"

namespace tlx {
namespace {

std::mutex g_ownFolderLock;
char g_ownFolderOverride[4096];  // empty: no override

// The folder searched first: the override, else the folder of the object
// that holds this code (libtlxconv.so, or a program that links the static
// library). Empty when it cannot be found.
std::string ownFolder() noexcept {
    try {
        {
            std::lock_guard<std::mutex> guard(g_ownFolderLock);
            if (g_ownFolderOverride[0] != '\0') return std::string(g_ownFolderOverride);
        }
        return platform::ownModuleFolder();
    } catch (...) {
        return std::string();
    }
}

platform::ModuleHandle loadFromFolder(const std::string& folder, const char* fileName) {
    if (folder.empty() || folder[0] != '/') return nullptr;
    return platform::loadModule(platform::joinPath(folder, fileName).c_str());
}

}  // namespace

platform::ModuleHandle loadSiblingLibrary(const char* fileName, const char* subKey) {
    if (fileName == nullptr || fileName[0] == '\0') return nullptr;
    if (platform::hasFolder(fileName)) return platform::loadModule(fileName);

    if (platform::ModuleHandle module = loadFromFolder(ownFolder(), fileName)) return module;
    for (const std::string& folder : configuredLibraryFolders(subKey)) {
        if (platform::ModuleHandle module = loadFromFolder(folder, fileName)) return module;
    }
    return platform::loadModule(fileName);
}

bool setOwnFolderOverride(const char* folder) {
    std::lock_guard<std::mutex> guard(g_ownFolderLock);
    if (folder == nullptr) {
        g_ownFolderOverride[0] = '\0';
        return true;
    }
    size_t length = std::strlen(folder);
    if (length == 0 || length >= sizeof g_ownFolderOverride) return false;
    std::memcpy(g_ownFolderOverride, folder, length + 1);
    return true;
}

}  // namespace tlx
