// Path helpers for tests that load libraries from folders and move the
// working folder.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/module_loader.h"

namespace tlx::test {

// The path with every link resolved; the path itself when it does not exist.
inline std::string canonicalPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string result = resolved;
    free(resolved);
    return result;
}

// Restores the working folder whatever a test does to it.
class KeepCurrentFolder {
public:
    KeepCurrentFolder() : saved_(platform::currentFolder()) {}
    ~KeepCurrentFolder() {
        if (!saved_.empty() && chdir(saved_.c_str()) != 0) abort();
    }
    KeepCurrentFolder(const KeepCurrentFolder&) = delete;
    KeepCurrentFolder& operator=(const KeepCurrentFolder&) = delete;

private:
    std::string saved_;
};

}  // namespace tlx::test
