#include "scaler/sibling_library.h"

#include <string>

#include "platform/folder_override.h"
#include "scaler/registry_utils.h"

namespace tlx {
namespace {

platform::FolderOverride g_ownFolder;  // test seam

// The folder searched first: the override, else the folder of the object
// that holds this code (libtlxconv.so, or a program that links the static
// library). Empty when it cannot be found.
std::string ownFolder() noexcept {
    try {
        std::string folder = g_ownFolder.get();
        return folder.empty() ? platform::ownModuleFolder() : folder;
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

bool setOwnFolderOverride(const char* folder) { return g_ownFolder.set(folder); }

}  // namespace tlx
