// A folder that a test seam puts in place of one the library would find for
// itself. Constant-initialised, so a process-wide one needs no load-time
// constructor.
#pragma once

#include <cstring>
#include <mutex>
#include <string>

namespace tlx::platform {

class FolderOverride {
public:
    constexpr FolderOverride() = default;

    // folder non-null sets the override, null clears it. False (and nothing
    // changed) for an empty folder or one too long to keep.
    bool set(const char* folder) {
        std::lock_guard<std::mutex> guard(lock_);
        if (folder == nullptr) {
            folder_[0] = '\0';
            return true;
        }
        size_t length = std::strlen(folder);
        if (length == 0 || length >= sizeof folder_) return false;
        std::memcpy(folder_, folder, length + 1);
        return true;
    }
    // The override; empty when none is set. Throws only std::bad_alloc.
    std::string get() const {
        std::lock_guard<std::mutex> guard(lock_);
        return std::string(folder_);
    }

private:
    mutable std::mutex lock_;
    char folder_[4096] = {};
};

}  // namespace tlx::platform
