// Points the sibling-library search at temporary places for the object's
// lifetime: an empty registry store, and an empty folder standing in for the
// folder of libtlxconv.so. Tests put libraries and folder values in them.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/registry_store.h"
#include "scaler/sibling_library.h"
#include "support/temp_folder.h"
#include "support/temp_registry.h"

namespace tlx::test {

class TempSiblingSearch {
public:
    TempSiblingSearch() { setOwnFolderOverride(ownFolder_.path().c_str()); }
    ~TempSiblingSearch() { setOwnFolderOverride(nullptr); }

    bool ready() const { return !registry_.path().empty() && !ownFolder_.path().empty(); }
    const std::string& ownFolder() const { return ownFolder_.path(); }

    // A machine-wide String value, as the product's installer would write it.
    static bool setFolderValue(const char* key, const char* name, const std::string& folder) {
        platform::RegValue value;
        value.type = platform::kRegSz;
        value.data.assign(folder.begin(), folder.end());
        value.data.push_back(0);
        return platform::regUpdateRoot(platform::RegRoot::LocalMachine,
                                       [&](platform::RegKey& root) {
                                           platform::RegKey* k = root.create(key);
                                           return k != nullptr && k->setValue(name, value);
                                       });
    }

private:
    TempRegistry registry_;
    TempFolder ownFolder_;
};

// Copies a file; false when either side cannot be opened or written.
inline bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    out << in.rdbuf();
    return static_cast<bool>(out);
}

inline bool makeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

}  // namespace tlx::test
