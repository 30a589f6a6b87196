/*
 * Finds a module's path, moves the process into its folder and moves back on destruction. The
 * constructor records the working folder first, then asks loadedModulePath, which reads the
 * program's own link for null and otherwise walks the loaded objects with matchModule. Failed
 * lookups give empty strings, and an empty previous_ makes the destructor do nothing.
 */
#include "scaler/current_folder_switch.h"

#include <errno.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace tlx {
namespace {

std::string workingFolder() {
    std::vector<char> buf(256);
    for (;;) {
        if (getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
        if (errno != ERANGE || buf.size() >= (size_t{1} << 20)) return std::string();
        buf.resize(buf.size() * 2);
    }
}

std::string programPath() {
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return std::string();
        // readlink does not report truncation, so a result that fills the buffer may be cut: 256
        // bytes read into 256 leads to a retry with 512.
        if (static_cast<size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<size_t>(n));
        if (buf.size() >= (size_t{1} << 20)) return std::string();
        buf.resize(buf.size() * 2);
    }
}

struct ModuleSearch {
    const char* name;
    bool byPath;
    std::string found;
};

int matchModule(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<ModuleSearch*>(data);
    const char* path = info->dlpi_name;
    if (path == nullptr || *path == '\0') return 0;  // the program, or the vDSO
    const char* slash = std::strrchr(path, '/');
    const char* base = slash != nullptr ? slash + 1 : path;
    if (std::strcmp(search->byPath ? path : base, search->name) != 0) return 0;
    search->found = path;
    // A nonzero return ends dl_iterate_phdr, so the first match wins.
    return 1;
}

}  // namespace

std::string loadedModulePath(const char* moduleName) {
    try {
        if (moduleName == nullptr) return programPath();
        ModuleSearch search{moduleName, std::strchr(moduleName, '/') != nullptr, std::string()};
        dl_iterate_phdr(&matchModule, &search);
        return search.found;
    } catch (...) {
        return std::string();
    }
}

CurrentFolderSwitch::CurrentFolderSwitch(const char* moduleName) {
    try {
        previous_ = workingFolder();
        std::string module = loadedModulePath(moduleName);
        size_t slash = module.rfind('/');
        if (slash == std::string::npos) return;
        // For "/libfoo.so" the part before the slash is empty, which chdir would refuse.
        std::string folder = slash == 0 ? std::string("/") : module.substr(0, slash);
        if (chdir(folder.c_str()) != 0) return;  // stays where it was
    } catch (...) {
        // Whatever can throw runs before chdir, so the folder has not moved and there is nothing
        // to restore.
        previous_.clear();
    }
}

CurrentFolderSwitch::~CurrentFolderSwitch() {
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
        // Nothing to report to: the folder was removed while we were away.
    }
}

}  // namespace tlx
