// Makes the folder of a loaded module the working folder for the lifetime of
// the object, and restores the previous one afterwards.
//
// Not safe in a host with other threads: the working folder belongs to the
// whole process, so every thread's relative paths move with it. Nothing in
// this library uses it; it is kept for the product family's tools.
#pragma once

#include <string>

namespace tlx {

class CurrentFolderSwitch {
public:
    // moduleName: a loaded shared object, by file name ("libfoo.so") or full
    // path; null names the program itself. When the module is not loaded the
    // working folder stays as it is.
    explicit CurrentFolderSwitch(const char* moduleName);
    // Returns to the remembered folder unless it could not be read.
    ~CurrentFolderSwitch();

    CurrentFolderSwitch(const CurrentFolderSwitch&) = delete;
    CurrentFolderSwitch& operator=(const CurrentFolderSwitch&) = delete;

    const std::string& previousFolder() const { return previous_; }

private:
    std::string previous_;  // empty when the working folder could not be read
};

// The full path of a loaded module as CurrentFolderSwitch finds it; empty when
// it is not loaded.
std::string loadedModulePath(const char* moduleName);

}  // namespace tlx
