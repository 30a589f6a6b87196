// Finding and loading the product family's other libraries at run time.
#pragma once

#include "platform/module_loader.h"

namespace tlx {

// Loads a library of the product family by file name. A name with a folder
// is loaded as given, without any search. A bare name is tried, in order, in
// the folder that holds libtlxconv.so itself, in the folders that the
// machine-wide registry names (configuredLibraryFolders (subKey)), and last
// through the system's own search order. The working folder is never
// searched, and a configured folder that is not absolute is skipped, since
// either would let a library planted in the host's working folder run
// inside the host. Null when no candidate loads.
platform::ModuleHandle loadSiblingLibrary(const char* fileName, const char* subKey);

// Test seam: folder non-null stands in for the folder of libtlxconv.so in
// the search; null restores it. False when the name is empty or too long to
// keep.
bool setOwnFolderOverride(const char* folder);

}  // namespace tlx
