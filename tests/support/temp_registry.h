// Points the registry store at a temporary folder for the object's lifetime.
#pragma once

#include "platform/registry_store.h"
#include "support/temp_folder.h"

namespace tlx::test {

class TempRegistry : public TempFolder {
public:
    TempRegistry() { platform::setRegistryFolderOverride(path().c_str()); }
    ~TempRegistry() { platform::setRegistryFolderOverride(nullptr); }
};

}  // namespace tlx::test
