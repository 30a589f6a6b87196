#include "platform/module_loader.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace tlx::platform {
namespace {

// The folder part of a file path: everything before the last '/'; "/" for a
// file in the root folder.
std::string folderOfFile(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file the kernel mapped at address, always absolute; empty when none.
std::string mappedFilePath(const void* address) {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return std::string();
    uintptr_t target = reinterpret_cast<uintptr_t>(address);
    std::string path;
    char line[PATH_MAX + 128];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        uintptr_t start = 0, end = 0;
        if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR, &start, &end) != 2) continue;
        if (target < start || target >= end) continue;
        if (const char* slash = std::strchr(line, '/')) {
            path = slash;
            if (!path.empty() && path.back() == '\n') path.pop_back();
        }
        break;
    }
    std::fclose(maps);
    return path;
}

std::string programPath() {
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return std::string();
    return std::string(buffer.data(), static_cast<size_t>(length));
}

}  // namespace

ModuleHandle loadModule(const char* nameOrPath) {
    // dlopen treats null and "" as the program itself, which is never meant.
    if (nameOrPath == nullptr || nameOrPath[0] == '\0') return nullptr;
    return dlopen(nameOrPath, RTLD_NOW | RTLD_LOCAL);
}

void* findSymbol(ModuleHandle module, const char* name) {
    if (module == nullptr || name == nullptr) return nullptr;
    return dlsym(module, name);
}

bool freeModule(ModuleHandle module) { return module != nullptr && dlclose(module) == 0; }

bool hasFolder(const char* fileName) {
    return fileName != nullptr && std::strchr(fileName, '/') != nullptr;
}

std::string joinPath(const std::string& folder, const char* name) noexcept {
    try {
        std::string path = folder;
        if (path.empty() || path.back() != '/') path += '/';
        path += name != nullptr ? name : "";
        return path;
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

std::string currentFolder() noexcept {
    try {
        std::vector<char> buffer(256);
        for (;;) {
            if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
            if (errno != ERANGE) return std::string();
            buffer.resize(buffer.size() * 2);
        }
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

std::string moduleFolderOf(const void* address) noexcept {
    try {
        Dl_info info;
        link_map* map = nullptr;
        if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
            map == nullptr)
            return std::string();
        // The program's own entry has an empty name.
        std::string path = map->l_name[0] == '\0' ? programPath() : std::string(map->l_name);
        // Loaded through a relative path, perhaps from another working
        // folder: the kernel's mapping knows where the file really is.
        if (!path.empty() && path[0] != '/') path = mappedFilePath(address);
        return folderOfFile(path);
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

std::string ownModuleFolder() noexcept {
    return moduleFolderOf(reinterpret_cast<const void*>(&ownModuleFolder));
}

}  // namespace tlx::platform
